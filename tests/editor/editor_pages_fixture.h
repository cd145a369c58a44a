/*
 * Opens an article or video editor page over a document and gives tests short accessors to the
 * nodes and block views behind it. SetUp prepares the theme, the store and the document's
 * appearance; open or openDocument then replaces state and page together. The accessors
 * dereference those two, so they may be called only after a page has been opened.
 */
#pragma once

// The editor pages on screen (offscreen platform), over a document given as compact JSON blocks
// ({"type": "paragraph", "text": "…"}), with the window's holders made for the test and a data
// folder of its own for the stored shortcuts.

#include "core/key_value_storage.h"
#include "editor/core/document.h"
#include "editor/core/editor_state.h"
#include "editor/document_editor.h"
#include "editor/video_content_editor.h"
#include "editor/view/compact_blocks.h"
#include "editor/view/document_layout.h"
#include "editor/view/editor_widget.h"
#include "kit/theme.h"
#include "shell/appearance_settings.h"
#include "shell/document_appearance.h"
#include "support/spin.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace ltt::editor::testing {

enum class PageKind { article, video };

class EditorPagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The controller is shared by the whole process, so a theme left by an earlier test would
        // carry over. Passing false switches at once instead of animating.
        ThemeController::instance().setBrightness(Brightness::light, false);
        m_store = std::make_shared<KeyValueStorage>(m_dir.filePath(QStringLiteral("settings.ini")));
        documentAppearance = std::make_shared<DocumentAppearanceCubit>();
    }

    // The appearance holder as the store holds it (layout direction, theme).
    void storeAppearance(const AppearanceSettingsState& state)
    {
        ASSERT_TRUE(m_store->set(QString::fromLatin1(AppearanceSettingsCubit::kStorageKey),
                                 QString::fromStdString(state.toStoredJson().dump())).ok());
    }

    EditorPageOptions pageOptions()
    {
        EditorPageOptions options;
        // Made on first use so that a test can fill the store beforehand. Once made it is kept for
        // later pages, so a test that stores new settings after an open has to replace it.
        if (!appearance)
            appearance = std::make_shared<AppearanceSettingsCubit>(m_store);
        options.appearance = appearance;
        options.documentAppearance = documentAppearance;
        const QString folder = m_dir.path();
        options.shortcutsFolder = [folder]() -> QCoro::Task<QString> { co_return folder; };
        return options;
    }

    EditorPage* open(PageKind kind, const Json& blocks, QSize size = QSize(800, 600))
    {
        return openDocument(kind, documentOf(blocks), size);
    }

    EditorPage* openDocument(PageKind kind, Document document, QSize size = QSize(800, 600))
    {
        // The old page was built on the old state, so it must go before the next line destroys
        // that state.
        page.reset();
        state = std::make_unique<EditorState>(std::move(document));
        if (kind == PageKind::article)
            page = std::make_unique<DocumentEditor>(*state, pageOptions());
        else
            page = std::make_unique<VideoContentEditor>(*state, pageOptions());
        page->resize(size);
        page->show();
        page->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        settle();
        return page.get();
    }

    void settle()
    {
        // The second pass can pick up events that handlers posted during the first.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    [[nodiscard]] EditorWidget& editor() const { return *page->editor(); }
    [[nodiscard]] const Node* node(const Path& path) const { return state->document().nodeAtPath(path); }
    [[nodiscard]] BlockView* viewAt(const Path& path) const
    {
        const Node* n = node(path);
        return n ? editor().documentLayout().viewFor(*n) : nullptr;
    }
    // Empty also when the block has no view or no text area, so an empty answer alone doesn't show
    // that the block is on screen.
    [[nodiscard]] QString placeholderAt(const Path& path) const
    {
        BlockView* view = viewAt(path);
        return view && view->textArea() ? view->textArea()->options().placeholder : QString();
    }

    // Members are destroyed from the last to the first: the page goes before its state, and the
    // folder outlives the store that has a file in it.
    QTemporaryDir m_dir;
    std::shared_ptr<KeyValueStorage> m_store;
    std::shared_ptr<AppearanceSettingsCubit> appearance;
    std::shared_ptr<DocumentAppearanceCubit> documentAppearance;
    std::unique_ptr<EditorState> state;
    std::unique_ptr<EditorPage> page;
};

} // namespace ltt::editor::testing
