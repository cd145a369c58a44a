#pragma once

// The article page with the code block, the callout and the find panel installed, the slots and
// the service registry put back afterwards; a highlighter of the test's own stands in for the
// hidden browser page.

#include "editor_pages_fixture.h"

#include "core/service_registry.h"
#include "editor/application_shortcuts.h"
#include "editor/code_highlighting.h"
#include "editor/editor_extensions.h"
#include "editor/find_panel_host.h"
#include "editor/own_block_install.h"
#include "support/test_paths.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>

namespace ltt::editor::testing {

// Answers every request with the same HTML (none: no result), counting the requests.
class FixedHighlighter : public CodeHighlighter {
public:
    explicit FixedHighlighter(std::optional<QString> html) : m_html(std::move(html)) {}
    QCoro::Task<std::optional<QString>> highlight(QString code, std::optional<QString> language) override
    {
        ++requests;
        lastCode = code;
        lastLanguage = language;
        co_return m_html;
    }
    int requests = 0;
    QString lastCode;
    std::optional<QString> lastLanguage;

private:
    std::optional<QString> m_html;
};

inline QString fixtureText(const QString& name)
{
    QFile file(test::sourcePath(QStringLiteral("tests/editor/fixtures/") + name));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

class OwnTextBlocksTest : public EditorPagesTest {
protected:
    void SetUp() override
    {
        EditorPagesTest::SetUp();
        m_slots = editorExtensions();
        installApplicationShortcuts();
        installCodeAndCalloutBlocks();
        setCodeHighlighter(std::make_shared<FixedHighlighter>(std::nullopt));
    }
    void TearDown() override
    {
        closeFindPanel();
        page.reset();
        editorExtensions() = m_slots;
        setCodeHighlighter(nullptr);
        ServiceRegistry::instance().reset();
    }

    EditorWidget& openArticle(const Json& blocks)
    {
        open(PageKind::article, blocks);
        editor().setFocus();
        return editor();
    }
    void select(const Selection& selection) { state->updateSelection(selection); }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, k, modifiers);
        QApplication::sendEvent(&editor(), &press);
        QKeyEvent release(QEvent::KeyRelease, k, modifiers);
        QApplication::sendEvent(&editor(), &release);
    }
    [[nodiscard]] QString textAt(const Path& path) const
    {
        const Node* n = node(path);
        return n ? n->plainText() : QString();
    }

    EditorExtensions m_slots;
};

} // namespace ltt::editor::testing
