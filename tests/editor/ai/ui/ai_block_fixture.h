/*
 * Puts a real editor page on screen over a recording back end, so that tests can click, type and
 * then compare three things: the widgets, the attributes stored in the document and the requests
 * sent. SetUp signs in and resets shared state, open() builds state and page from JSON blocks, and
 * the accessors look up the current widget or node on each call because edits replace them. The
 * page works on a reference to m_state, so the page has to go first. The static event helpers
 * write the stream frames that tests hand to the back end as scripted answers.
 */
#pragma once

// The article editor over the local back end, signed in, with the AI assistant block installed:
// documents are compact JSON blocks, and the block on screen is found by its node.

#include "editor/ai/ai_node_data.h"
#include "editor/ai/ai_service.h"
#include "editor/ai/ui/ai_assistant_block.h"
#include "editor/ai/ui/ai_assistant_views.h"
#include "editor/ai/ui/ai_input_panel.h"
#include "editor/ai/ui/ai_option_submenu.h"
#include "editor/core/block_types.h"
#include "editor/document_editor.h"
#include "editor/view/compact_blocks.h"
#include "editor/view/editor_widget.h"
#include "kit/text_fields.h"
#include "kit/theme.h"
#include "kit/toasts.h"
#include "local-backend/ai_writing_routes.h"
#include "shell/appearance_settings.h"
#include "shell/document_appearance.h"
#include "support/backend_test.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace ltt::editor::ai {

using backend::AIWritingRoutes;

class AIBlockTest : public test::BackendTest {
protected:
    void SetUp() override
    {
        test::BackendTest::SetUp();
        signInDemoUser();
        // The registry and the theme controller are single instances for the whole process, so
        // what an earlier test left in them has to be cleared here.
        AIServiceRegistry::instance().reset();
        installAIAssistantBlock();
        ThemeController::instance().setBrightness(Brightness::light, false);
        m_store = std::make_shared<KeyValueStorage>(m_dir.filePath(QStringLiteral("settings.ini")));
    }

    void TearDown() override
    {
        // The page holds a reference to the state, so it goes first. The base class ends last,
        // while nothing of the editor is left to call its back end.
        m_page.reset();
        m_state.reset();
        test::BackendTest::TearDown();
    }

    static Json assistant(Json data) { return Json {{"type", "ai_assistant"}, {"data", std::move(data)}}; }
    static Json paragraph(const char* text) { return Json {{"type", "paragraph"}, {"text", text}}; }

    // Waits until the page hosts a widget for an assistant node, so the blocks must contain one;
    // openDocument() serves documents without. It returns void because the ASSERT macros leave a
    // function by a plain return.
    void open(const Json& blocks, QSize size = QSize(760, 720))
    {
        openDocument(blocks, size);
        ASSERT_TRUE(test::spinUntil([&] { return block() != nullptr; }));
    }

    // The page shown and active, whatever blocks the document holds.
    void openDocument(const Json& blocks, QSize size = QSize(760, 720))
    {
        // Lets a test open several documents in turn: the old page goes before the state it refers
        // to is replaced.
        m_page.reset();
        m_state = std::make_unique<EditorState>(testing::documentOf(blocks));
        EditorPageOptions options;
        options.appearance = std::make_shared<AppearanceSettingsCubit>(m_store);
        options.documentAppearance = std::make_shared<DocumentAppearanceCubit>();
        const QString folder = m_dir.path();
        // The callback owns a copy of the path and does not reach into the fixture. Shortcut files
        // stay in the temporary folder of the test.
        options.shortcutsFolder = [folder]() -> QCoro::Task<QString> { co_return folder; };
        m_page = std::make_unique<DocumentEditor>(*m_state, options);
        m_page->resize(size);
        m_page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_page.get()));
    }

    [[nodiscard]] EditorWidget& editor() const { return *m_page->editor(); }

    // The hosted block of the first assistant node.
    [[nodiscard]] AIAssistantBlock* block() const
    {
        if (!m_page)
            return nullptr;
        const QList<AIAssistantBlock*> blocks = m_page->findChildren<AIAssistantBlock*>();
        // A widget may still be a child of the page when its node has left the document, so a
        // block counts only while its node id can be found there.
        for (AIAssistantBlock* candidate : blocks)
            if (m_state->document().nodeById(candidate->nodeId()))
                return candidate;
        return nullptr;
    }
    [[nodiscard]] const Node* assistantNode() const
    {
        // Looks at top-level blocks only, not at nested ones. The pointer is borrowed from the
        // document, so ask again after an edit.
        for (const NodePtr& top : m_state->document().topLevelBlocks())
            if (top->type() == blocks::kAiAssistant)
                return top.get();
        return nullptr;
    }
    [[nodiscard]] QStringList topLevelTexts() const
    {
        QStringList texts;
        for (const NodePtr& top : m_state->document().topLevelBlocks())
            texts << top->plainText();
        return texts;
    }
    // Needs an assistant node in the document, since the result of the lookup is dereferenced at
    // once. After an append or a discard, test assistantNode() against null instead.
    [[nodiscard]] AIAssistantNodeData data() const { return AIAssistantNodeData::read(assistantNode()->attributes()); }
    [[nodiscard]] AIAssistantInputPanel* panel() const { return block() ? block()->inputPanel() : nullptr; }

    // A null point means the centre of the widget, and QPoint(0, 0) is a null point. To press near
    // the corner, pass something like QPoint(2, 2).
    void tap(QWidget* widget, QPoint at = {})
    {
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton, {}, at.isNull() ? widget->rect().center() : at);
    }

    [[nodiscard]] std::vector<backend::RecordedRequest> workflowRequests() const
    {
        return m_backend.requests(AIWritingRoutes::kWorkflowPath);
    }

    [[nodiscard]] QStringList toasts() const
    {
        QStringList texts;
        for (const ShownToast& toast : shownToasts(m_page.get()))
            texts << toast.message;
        return texts;
    }

    // One server-sent event: a data line ended by an empty line. dump() escapes line breaks inside
    // strings, so a text such as "\n\n第二段" cannot end the frame early.
    static std::string event(const Json& object) { return "data: " + object.dump() + "\n\n"; }
    static std::string started(const std::string& taskId)
    {
        return event({{"event", "workflow_started"}, {"task_id", taskId}, {"data", {{"created_at", 1}}}});
    }
    static std::string chunk(const std::string& text)
    {
        return event({{"event", "text_chunk"}, {"data", {{"text", text}}}});
    }
    static std::string finished()
    {
        return event({{"event", "workflow_finished"}, {"data", {{"created_at", 1}, {"finished_at", 2}}}});
    }

    QTemporaryDir m_dir;
    std::shared_ptr<KeyValueStorage> m_store;
    // Members are destroyed in reverse order, so the page goes before the state here too, as in
    // TearDown().
    std::unique_ptr<EditorState> m_state;
    std::unique_ptr<EditorPage> m_page;
};

} // namespace ltt::editor::ai
