/*
 * Prepares what the AI tests need and gives them short ways to drive a run. SetUp signs in and
 * opens the document; a test then scripts the back end's answer, starts the block's operation and
 * waits for it, and reads the outcome from the node's attributes, the undo depth or the toasts in
 * the window. The static event builders produce stream blocks in the form the back end sends. The
 * block is remembered by id, so the helpers still find it after it has moved.
 */
#pragma once

// A signed-in local back end and an open document "abc" whose text is selected and rewritten by
// an AI assistant block right after it.

#include "toolbar_test_documents.h"

#include "editor/ai/ai_node_data.h"
#include "editor/ai/ai_service.h"
#include "editor/ai_entries.h"
#include "local-backend/ai_writing_routes.h"
#include "support/backend_test.h"

#include "kit/toasts.h"

#include <QWidget>

namespace ltt::editor::ai {

using backend::AIWritingRoutes;

class AIRunTest : public test::BackendTest {
protected:
    void SetUp() override
    {
        test::BackendTest::SetUp();
        signInDemoUser();
        // The registry is one instance for the whole process, so services left by an earlier test
        // would otherwise be handed out here.
        AIServiceRegistry::instance().reset();
        openDocument();
    }

    // Tests call this again to start over in the middle: state, window and m_node are all
    // replaced.
    void openDocument()
    {
        m_window = std::make_unique<QWidget>();
        m_window->show();
        m_state = testing::stateOfBlocks({testing::storedParagraph("abc")});
        // The selection has to be set before the block is inserted, because the block takes its
        // text from it. Offsets 0 to 3 cover "abc", and the block lands behind the paragraph at
        // path 1.
        m_state->updateSelection(Selection {{Path {0}, 0}, {Path {0}, 3}});
        ASSERT_TRUE(insertAIAssistantBlock(*m_state));
        m_node = m_state->document().nodeAtPath(Path {1})->id();
        setAttributes(Json {{"operationType", "contentPolish"}});
    }

    // Attributes that are not named keep their values. The change stays out of the history, so
    // preparing a case does not alter the undo depth a test compares.
    void setAttributes(const Json& attributes)
    {
        Transaction transaction = m_state->transaction();
        transaction.updateNode(block(), attributes).setRecordInHistory(false);
        ASSERT_TRUE(m_state->apply(std::move(transaction)).isApplied());
    }

    // Looks the node up anew on each call, as a transaction may replace it. The block must still
    // be in the document: a failed lookup is dereferenced.
    const Node& block() const { return *m_state->document().nodeById(m_node); }
    AIAssistantNodeData data() const { return AIAssistantNodeData::read(block().attributes()); }

    // Runs the block's operation until its stream has ended.
    void runToEnd()
    {
        QCoro::Task<> run = m_service.runAIOperation(m_state.get(), m_node);
        // Waits for the task, the subscription and the completed flag together. A test that runs
        // the block again has to reset isCompleted first, or that condition is met from the start.
        ASSERT_TRUE(test::spinUntil([&] { return run.isReady() && !m_service.hasLiveSubscription(m_node) && data().isCompleted; }));
    }

    static void finish(QCoro::Task<> task) { ASSERT_TRUE(test::spinUntil([&] { return task.isReady(); })); }

    // The blank line at the end is what closes a block of the stream.
    static std::string chunkEvent(const std::string& text)
    {
        return "data: " + Json {{"event", "text_chunk"}, {"data", {{"text", text}}}}.dump() + "\n\n";
    }
    static std::string startedEvent(const std::string& taskId)
    {
        return "data: " + Json {{"event", "workflow_started"}, {"task_id", taskId}, {"data", {{"created_at", 1}}}}.dump() +
               "\n\n";
    }

    // The task id is always "t1", so it goes with a startedEvent("t1").
    static std::string finishedEvent(const std::string& status, const std::string& error)
    {
        return "data: " +
               Json {{"event", "workflow_finished"},
                     {"task_id", "t1"},
                     {"data", {{"status", status}, {"error", error}, {"created_at", 1}, {"finished_at", 2}}}}
                   .dump() +
               "\n\n";
    }

    QStringList toasts() const
    {
        QStringList texts;
        for (const ShownToast& toast : shownToasts(m_window.get()))
            texts << toast.message;
        return texts;
    }

    // Members are destroyed in reverse order, so the window and the service go before the state
    // the service writes to.
    std::unique_ptr<EditorState> m_state;
    NodeId m_node = 0;
    AIService m_service;
    std::unique_ptr<QWidget> m_window;
};

} // namespace ltt::editor::ai
