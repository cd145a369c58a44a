// A history record in the card panel: its output by the card's render mode, the messages of
// what cannot be shown, the delete control; and the workflow result with its copy rows and
// feedback buttons.

#include "result_views_fixture.h"

#include "kit/buttons.h"
#include "market/market_fixture.h"
#include "market/result_edit/ai_response_view.h"
#include "market/result_edit/completion_result_card.h"
#include "market/result_edit/workflow_result_view.h"

#include <QApplication>
#include <QClipboard>
#include <QEnterEvent>
#include <QTest>

namespace ltt::market::test {
namespace {

// Feeds stored event lists to AIResponseView, and finished events to WorkflowResultView, then
// reads back what each of them shows. The builders here make single events of the stored stream;
// tests join them into an array that becomes a record's rawResponse, and the card's render mode
// decides which event supplies the output. Clicks are judged by the m_deletes counter, the
// clipboard and the requests the back end received. Fades, toasts and feedback complete through
// the event loop, so tests wait with spinUntil or awaitTask before asserting.
Json chunkEvent(const char* text)
{
    return {{"event", "text_chunk"}, {"task_id", "t"}, {"workflow_run_id", "w"}, {"data", {{"text", text}}}};
}

Json messageEvent(const char* answer)
{
    return {{"event", "message"}, {"task_id", "t"}, {"message_id", "m"}, {"answer", answer}};
}

Json finishedEvent(Json outputs)
{
    // The rows a workflow result shows are read from data.outputs of this event, not from the text
    // chunks before it. The outputs are taken by value and moved in, so a caller can pass a
    // temporary.
    return {{"event", "workflow_finished"},
            {"task_id", "t"},
            {"workflow_run_id", "w"},
            {"data", {{"id", "w"}, {"status", "succeeded"}, {"outputs", std::move(outputs)}, {"created_at", 1}, {"finished_at", 2}}}};
}

class RecordViewTest : public ResultViewsTest {
protected:
    // Builds the record view for one render mode and one raw response. The delete callback counts
    // into m_deletes, so a test can tell how often the control fired.
    AIResponseView* view(const char* mode, const QString& raw, const QString& id = QStringLiteral("501"))
    {
        AICard card;
        card.id = QStringLiteral("c1");
        // A null mode leaves renderMode as AICard constructs it, which is how a test asks for a
        // card without a mode.
        if (mode)
            card.renderMode = QString::fromUtf8(mode);
        auto r = record(id);
        r.rawResponse = raw;
        ResultViewServices services;
        // The getter exists but hands out a null pointer, so the views under test are built
        // without an image cache.
        services.imageCache = [] { return std::shared_ptr<workspace::ImageCacheManager>(); };
        return place(new AIResponseView(r, card, [this] { ++m_deletes; }, services));
    }
    // Skips the raw response and its parsing: the event is filled in directly. like is the
    // feedback stored in the record, where 1 is a like, 2 a dislike and 0 neither.
    WorkflowResultView* workflow(Json outputs, qint64 like = 0)
    {
        editor::ai::WorkflowFinishedEvent finished;
        finished.data.outputs = std::move(outputs);
        return place(new WorkflowResultView(finished, record(QStringLiteral("501"), like)));
    }
    std::vector<int> sentLikes() const
    {
        std::vector<int> likes;
        for (const auto& request : requestsTo(MarketRoutes::kLikePath))
            likes.push_back(request.json()["like"].get<int>());
        return likes;
    }
    // A property that was never set converts to false, so an inactive button and one without the
    // property read the same here.
    static bool active(QWidget* button) { return button->property("active").toBool(); }
    int m_deletes = 0;
};

TEST_F(RecordViewTest, whatCannotBeShownIsSaidInPlaceOfTheOutput)
{
    // Must exist before the loop builds the views, because the error line looked up at the end is
    // written while they read their records.
    ConsoleLines console;
    struct Case {
        const char* mode;
        QString raw;
        const char* message;
    };
    // Text has arrived, but there is neither a finished event nor a message, so workflow and
    // completion cards both have nothing to show.
    const Json chunksOnly = Json::array({chunkEvent("甲")});
    // Three kinds of failure are told apart: a list without usable output, valid JSON that is not
    // a list ("{}"), and JSON cut off in the middle, which does not decode at all.
    const Case cases[] = {
        {"workflow", QStringLiteral("[]"), "无内容"},
        {"longtext", QStringLiteral("[]"), "无内容"},
        {"completion", QStringLiteral("[]"), "无内容"},
        {"workflow", jsonText(chunksOnly), "无内容"},
        {"completion", jsonText(chunksOnly), "无内容"},
        {"workflow", QStringLiteral("{}"), "数据格式错误: 响应非列表"},
        {"workflow", QStringLiteral("[{\"event\":"), "数据解析错误"},
        // Cards of another mode, or of none, stream as workflows: so are their records read.
        {"poster", jsonText(chunksOnly), "无内容"},
        {nullptr, jsonText(chunksOnly), "无内容"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(view(c.mode, c.raw)->messageText(), QString::fromUtf8(c.message)) << (c.mode ? c.mode : "none") << " "
                                                                                   << c.raw.toStdString();
    // This line belongs to the "{}" case; 501 is the default id that view() gives the record.
    EXPECT_TRUE(console.contains(
        QStringLiteral("Error parsing AIResponseView data for record 501: rawResponse is not a List after decoding.")));
    // A null raw response is not an error to log or parse: the view simply builds no content.
    EXPECT_EQ(view("workflow", QString())->content(), nullptr);
}

TEST_F(RecordViewTest, eachRenderModeShowsItsViewKeyedByTheRecord)
{
    // Each event carries a different character, so the text shown tells which event it came from:
    // 丙 from the finished event for a workflow, 乙 from the message for a completion.
    const QString events = jsonText(Json::array({chunkEvent("甲"), messageEvent("乙"), finishedEvent({{"text", "丙"}})}));
    AIResponseView* flow = view("workflow", events);
    // qobject_cast gives null for any other class, so the assertion after it checks which view the
    // mode chose.
    auto* result = qobject_cast<WorkflowResultView*>(flow->content());
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->objectName(), QStringLiteral("content_501"));
    EXPECT_EQ(result->textRows(), QStringList {QStringLiteral("丙")});
    auto* completion = qobject_cast<CompletionResultCard*>(view("completion", events, QStringLiteral("7"))->content());
    ASSERT_NE(completion, nullptr);
    EXPECT_EQ(completion->answerText(), QStringLiteral("乙"));
    EXPECT_EQ(completion->objectName(), QStringLiteral("content_7"));
    auto* longText = qobject_cast<LongTextOutput*>(view("longtext", events)->content());
    ASSERT_NE(longText, nullptr);
    EXPECT_EQ(longText->objectName(), QStringLiteral("content_501"));
    // The cast gives both list elements the type const char*; a bare nullptr beside a string
    // literal would leave the loop's list type impossible to deduce.
    for (const char* mode : {static_cast<const char*>(nullptr), "poster"}) {
        auto* unnamed = qobject_cast<WorkflowResultView*>(view(mode, events, QStringLiteral("8"))->content());
        ASSERT_NE(unnamed, nullptr) << (mode ? mode : "none");
        EXPECT_EQ(unnamed->textRows(), QStringList {QStringLiteral("丙")});
    }
}

TEST_F(RecordViewTest, aRecordIsReadAgainOnlyWhenItsIdOrRawResponseChanges)
{
    AIResponseView* v = view("completion", jsonText(Json::array({messageEvent("旧")})));
    // This is a copy, so changing it does not touch the view until setRecord hands it back. A
    // changed like alone leaves the count at 1, the parse made on construction.
    auto r = v->record();
    r.like = 1;
    v->setRecord(r);
    EXPECT_EQ(v->parseCount(), 1);
    r.rawResponse = jsonText(Json::array({messageEvent("新")}));
    v->setRecord(r);
    EXPECT_EQ(v->parseCount(), 2);
    ASSERT_NE(qobject_cast<CompletionResultCard*>(v->content()), nullptr);
    EXPECT_EQ(static_cast<CompletionResultCard*>(v->content())->answerText(), QStringLiteral("新"));
    // The raw response stays the same here; the new id alone forces the third parse, and the
    // content's object name follows it.
    r.id = QStringLiteral("502");
    v->setRecord(r);
    EXPECT_EQ(v->parseCount(), 3);
    EXPECT_EQ(v->content()->objectName(), QStringLiteral("content_502"));
}

TEST_F(RecordViewTest, theDeleteControlFadesInOverTheRecordAndDeletesAtOnce)
{
    // The record has nothing to show, yet its delete control must still work.
    AIResponseView* v = view("completion", QStringLiteral("[]"));
    EXPECT_EQ(v->deleteOpacity(), 0.0);
    // The enter event is sent straight to the view, so the test does not depend on where the real
    // pointer is.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(v, &enter);
    ASSERT_TRUE(ltt::test::spinUntil([&] { return v->deleteOpacity() == 1.0; }));
    EXPECT_EQ(v->deleteButton()->tooltipText(), QStringLiteral("删除"));
    QTest::mouseClick(v->deleteButton(), Qt::LeftButton);
    // The count is read right after the click without waiting, so the callback has to run within
    // the click, with no confirmation in between.
    EXPECT_EQ(m_deletes, 1);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(v, &leave);
    EXPECT_TRUE(ltt::test::spinUntil([&] { return v->deleteOpacity() == 0.0; }));
}

TEST_F(RecordViewTest, workflowOutputsShowEveryNestedTextInOrderWithItsCopyButton)
{
    // Only strings become rows: the 1, true and null in the list are skipped, which leaves two.
    // The expected order puts text before list, so keys must be walked as written and not
    // alphabetically.
    WorkflowResultView* w = workflow({{"text", "第一段"}, {"list", Json::array({"第二段", 1, true, nullptr})}});
    EXPECT_EQ(w->textRows(), (QStringList {QStringLiteral("第一段"), QStringLiteral("第二段")}));
    const QList<AppIconButton*> copies = w->findChildren<AppIconButton*>(QStringLiteral("outputCopy"));
    ASSERT_EQ(copies.size(), 2);
    EXPECT_EQ(copies[1]->tooltipText(), QStringLiteral("复制"));
    QTest::mouseClick(copies[1], Qt::LeftButton);
    // The clipboard is read only after the success toast, because the copy finishes through the
    // event loop.
    EXPECT_TRUE(ltt::test::spinUntil([&] { return !toastsOf(ToastKind::success).isEmpty(); }));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("第二段"));
    EXPECT_EQ(toastsOf(ToastKind::success), QStringList {QStringLiteral("复制成功")});

    // Without outputs there are no rows and no copy buttons, but the feedback buttons remain.
    WorkflowResultView* empty = workflow(Json::object());
    EXPECT_TRUE(empty->textRows().isEmpty());
    EXPECT_TRUE(empty->findChildren<AppIconButton*>(QStringLiteral("outputCopy")).isEmpty());
    EXPECT_NE(empty->likeButton(), nullptr);
}

TEST_F(RecordViewTest, theStoredFeedbackShowsAndEachTapSendsTheNewChoice)
{
    // The stored 2 makes the dislike button active from the start. The first tap on like moves the
    // state from 2 to 1, the second withdraws it to 0, hence the sent values {1, 0}.
    WorkflowResultView* w = workflow({{"text", "段落"}}, 2);
    EXPECT_EQ(w->likeButton()->objectName(), QStringLiteral("like_button_501"));
    EXPECT_EQ(w->dislikeButton()->objectName(), QStringLiteral("unlike_button_501"));
    EXPECT_TRUE(active(w->dislikeButton()));
    EXPECT_FALSE(active(w->likeButton()));
    QTest::mouseClick(w->likeButton(), Qt::LeftButton);
    ASSERT_TRUE(ltt::test::spinUntil([&] { return w->likeState() == 1; }));
    EXPECT_TRUE(active(w->likeButton()));
    EXPECT_FALSE(active(w->dislikeButton()));
    QTest::mouseClick(w->likeButton(), Qt::LeftButton);
    ASSERT_TRUE(ltt::test::spinUntil([&] { return w->likeState() == 0; }));
    EXPECT_FALSE(active(w->likeButton()));
    EXPECT_EQ(sentLikes(), (std::vector<int> {1, 0}));

    // From here the back end refuses feedback: the state must stay at 0 and the button inactive,
    // so the view may not show a choice before it is accepted.
    m_backend.route("POST", MarketRoutes::kLikePath, [](const backend::Call&) { return backend::Reply::fail(1, "no"); });
    EXPECT_FALSE(ltt::test::awaitTask(w->dislikeResult(false)));
    EXPECT_EQ(w->likeState(), 0);
    EXPECT_FALSE(active(w->dislikeButton()));
}

} // namespace
} // namespace ltt::market::test
