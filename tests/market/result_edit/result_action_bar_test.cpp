// The actions under a finished result: feedback, cost note, copy, links and "创建新爆文".

#include "result_views_fixture.h"

#include "market/result_edit/result_action_bar.h"
#include "market/result_edit/result_actions.h"
#include "settings/url_opener.h"
#include "core/logging.h"
#include "support/temp_data_dir.h"
#include "support/tool_tip.h"
#include "support/udp_collector.h"
#include "workspace/editor_document_json.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>

namespace ltt::market::test {
namespace {

// Covers the cost note, the opening of links and the action bar of a finished result. The note and
// the links are free functions tested without a widget, the links through a replaceable opener
// that each test has to reset. The bar's actions are coroutines run to their end with awaitTask;
// afterwards its state is compared with the requests the back end took. For a new article the
// route, the grid setting and the open loading dialogs show whether the page was left or kept.
TEST(ResultCostNote, roundsThePointsHalvesAwayFromZeroAndNamesTheCharactersWhenCounted)
{
    struct Case {
        qint64 chars;
        double points;
        const char* expected;
    };
    // 2.5 gives 3 and -2.5 gives -3, where rounding halves to even would give 2 and -2. A
    // character count of 0 or below is left out of the note.
    const Case cases[] = {
        {0, 2.5, "（消耗 3 积分）"},
        {1200, 2.5, "（1200 字，消耗 3 积分）"},
        {-4, 2.4, "（消耗 2 积分）"},
        {7, -2.5, "（7 字，消耗 -3 积分）"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(costNoteText(c.chars, c.points), QString::fromUtf8(c.expected)) << c.chars << " " << c.points;
    EXPECT_EQ(costNoteTooltip().split(QLatin1Char('\n')).size(), 5);
    EXPECT_TRUE(costNoteTooltip().split(QLatin1Char('\n'))[1].startsWith(QLatin1Char(' ')));
}

TEST(ResultLinks, onlyWebAddressesReachTheBrowser)
{
    QStringList opened;
    // Records addresses instead of starting a browser. It always returns true, so a false result
    // from openResultLink can only come from the address itself. It holds a reference to opened
    // and is therefore removed before that list goes away.
    settings::setUrlOpener([&](const QUrl& url) {
        opened << url.toString();
        return true;
    });
    const std::pair<const char*, bool> cases[] = {
        {"https://example.com/a", true}, {"http://example.com", true}, {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},   {"ftp://example.com", false}, {"", false},
    };
    for (const auto& [address, opens] : cases)
        EXPECT_EQ(openResultLink(QString::fromUtf8(address)), opens) << address;
    settings::setUrlOpener({});
    // The order and exact spelling are checked too: the two web addresses arrive unchanged, and
    // none of the others gets as far as the opener.
    EXPECT_EQ(opened, (QStringList {QStringLiteral("https://example.com/a"), QStringLiteral("http://example.com")}));
}

// A refused link is logged at error level, to the local file and the collector; a signed link's
// query, its user info and an e-mail address never reach either.
TEST(ResultLinks, aRefusedLinkIsLoggedByHostAndPathOnly)
{
    ltt::test::TempDataDir dir;
    const QString logFile = dir.file(QStringLiteral("logs/app.log"));
    // The local file and the collector have to be in place before the first link is opened, or its
    // log line would be missed.
    LogSink::setLocalFile(logFile);
    ltt::test::UdpCollector collector;
    // The opener refuses everything, so even the https link, whose scheme is accepted, ends as a
    // refused link and is logged.
    settings::setUrlOpener([](const QUrl&) { return false; });
    // The strings searched for later are spread over the user info, the query, the fragment and
    // the mail address, one kind of leak for each.
    const char* links[] = {
        "https://user:pw@bucket.example.com/results/a.docx?X-Amz-Signature=SIGNED0001&X-Amz-Credential=KEY0002#frag",
        "ftp://files.example.com/out/b.pdf?token=SIGNED0003",
        "mailto:writer@example.com?subject=SIGNED0004",
    };
    for (const char* link : links)
        EXPECT_FALSE(openResultLink(QString::fromUtf8(link)));
    settings::setUrlOpener({});
    // Logged lines must have reached the file before it is read back.
    LogSink::flush();
    QFile file(logFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString local = QString::fromUtf8(file.readAll());
    // Detaches the log from the file before the temporary directory is removed at the end of the
    // test.
    LogSink::setLocalFile(QString());
    QString sent;
    // Three links are refused, so three datagrams are awaited.
    for (const QByteArray& datagram : collector.waitFor(3))
        sent += QString::fromUtf8(datagram);
    for (const QString& log : {local, sent}) {
        // For the first link only scheme, host and path remain: "user:pw@", everything after "?"
        // and "#frag" are gone.
        EXPECT_TRUE(log.contains(QStringLiteral("https://bucket.example.com/results/a.docx"))) << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("ftp://files.example.com/out/b.pdf"))) << log.toStdString();
        for (const char* secret : {"SIGNED", "KEY0002", "pw@", "frag", "writer@"})
            EXPECT_FALSE(log.contains(QString::fromUtf8(secret))) << secret << " in " << log.toStdString();
    }
}

class ResultActionBarTest : public ResultViewsTest {
protected:
    // The 1200 characters and 2.5 points are what the cost note is built from: 2.5 rounds to 3,
    // giving "（1200 字，消耗 3 积分）".
    ResultActionBar* bar(qint64 like = 0, const QString& text = QStringLiteral("# 标题\n\n正文"))
    {
        auto r = record(QStringLiteral("501"), like);
        r.validGenerateChars = 1200;
        r.finalDeductionPower = 2.5;
        return place(new ResultActionBar(r, text, [this] { ++m_toggles; }));
    }
    std::vector<int> sentLikes() const
    {
        std::vector<int> likes;
        for (const auto& request : requestsTo(MarketRoutes::kLikePath))
            likes.push_back(request.json()["like"].get<int>());
        return likes;
    }
    int m_toggles = 0;
};

TEST_F(ResultActionBarTest, feedbackSendsTheNewValueAndFollowsOnlyWhatTheBackEndTook)
{
    ResultActionBar* b = bar();
    // The argument says whether the choice is set now and the result whether it is set afterwards.
    // So likeResult(false) sends 1 and yields true, and likeResult(true) sends 0 and yields false.
    EXPECT_TRUE(ltt::test::awaitTask(b->likeResult(false)));
    EXPECT_FALSE(ltt::test::awaitTask(b->likeResult(true)));
    EXPECT_EQ(b->likeState(), 0);
    EXPECT_TRUE(ltt::test::awaitTask(b->likeResult(false)));
    // Changing from like to dislike sends 2 directly, without a 0 in between, which is why the
    // list ends in 1, 2.
    EXPECT_TRUE(ltt::test::awaitTask(b->dislikeResult(false)));
    EXPECT_EQ(b->likeState(), 2);
    EXPECT_EQ(sentLikes(), (std::vector<int> {1, 0, 1, 2}));
    EXPECT_EQ(MarketRoutes::likeOf(m_backend, "501"), 2);

    // When the request is refused, the result equals the argument and the state keeps the dislike.
    m_backend.route("POST", MarketRoutes::kLikePath, [](const backend::Call&) { return backend::Reply::fail(1, "no"); });
    EXPECT_FALSE(ltt::test::awaitTask(b->likeResult(false)));
    EXPECT_EQ(b->likeState(), 2);
    // Without a stored user the withdrawal does not go through either: the argument true comes
    // back and the state stays 2.
    ASSERT_TRUE(clearStoredUser().ok());
    EXPECT_TRUE(ltt::test::awaitTask(b->dislikeResult(true)));
    EXPECT_EQ(b->likeState(), 2);
}

TEST_F(ResultActionBarTest, startsFromTheRecordsFeedbackAndShowsTheCostWithItsRules)
{
    ResultActionBar* b = bar(1);
    EXPECT_EQ(b->likeState(), 1);
    auto* cost = b->findChild<QWidget*>(QStringLiteral("resultCost"));
    ASSERT_NE(cost, nullptr);
    EXPECT_EQ(b->costNote(), QString::fromUtf8("（1200 字，消耗 3 积分）"));
    EXPECT_EQ(ltt::test::toolTipAsRead(cost), costNoteTooltip());
}

TEST_F(ResultActionBarTest, theToggleFlipsItsLabelAndCallsItsOwner)
{
    ResultActionBar* b = bar();
    auto* toggle = b->findChild<QWidget*>(QStringLiteral("resultToggle"));
    // The label names what the next click will show, so it offers the raw text while Markdown is
    // displayed.
    EXPECT_EQ(toggle->toolTip(), QString::fromUtf8("显示原文"));
    b->toggleDisplay();
    EXPECT_EQ(toggle->toolTip(), QString::fromUtf8("显示 Markdown"));
    b->toggleDisplay();
    EXPECT_TRUE(b->showMarkdown());
    EXPECT_EQ(m_toggles, 2);
}

TEST_F(ResultActionBarTest, copyLeavesThePictureMarkersOutAndSaysSo)
{
    // Removing the marker leaves A, four line breaks and B; the breaks are reduced to a single
    // blank line.
    ResultActionBar* b = bar(0, QString::fromUtf8("A[type:image,id:i1,prompt:猫]\n\n\n\nB"));
    // copyResult yields no value, so it is wrapped in a task that does. The bar is a parameter
    // because parameters are copied into the coroutine's frame, while captures stay in the lambda
    // object.
    ltt::test::awaitTask([](ResultActionBar* bar) -> QCoro::Task<bool> {
        co_await bar->copyResult();
        co_return true;
    }(b));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("A\n\nB"));
    EXPECT_TRUE(toastsOf(ToastKind::success).contains(QString::fromUtf8("复制成功")));
}

TEST_F(ResultActionBarTest, aNewArticleIsCreatedFromTheResultAndThePublishingPageOpens)
{
    ResultActionBar* b = bar();
    EXPECT_TRUE(ltt::test::awaitTask(b->createArticleFromResult()));
    const auto creates = requestsTo("/api/v1/create-workspace-view");
    ASSERT_EQ(creates.size(), 1u);
    const Json body = creates.front().json();
    EXPECT_EQ(body["user_workspace_id"], "1");
    EXPECT_TRUE(body["view_type"].is_null());
    // The title is not the heading "标题" from the result text.
    EXPECT_EQ(body["title"], "春日踏青");
    // The Markdown text must have been converted: the content has to decode as an editor document.
    EXPECT_TRUE(workspace::EditorDocumentJson::decode(QString::fromStdString(body["content"].get<std::string>())));
    // Success has several effects that belong together: the grid view is switched off, the
    // publishing page opens, the loading dialog is closed and the new view is selected.
    EXPECT_FALSE(m_appearance->state().isGridView);
    EXPECT_EQ(m_router->currentPath(), QStringLiteral("/creationII"));
    EXPECT_EQ(openLoadingDialogCount(&m_window), 0);
    ASSERT_NE(m_views->state().selectedView(), nullptr);
}

TEST_F(ResultActionBarTest, aRefusedViewKeepsThePageAndSaysTheCreationFailed)
{
    m_backend.route("POST", "/api/v1/create-workspace-view",
                    [](const backend::Call&) { return backend::Reply::fail(1, "refused"); });
    ResultActionBar* b = bar();
    EXPECT_FALSE(ltt::test::awaitTask(b->createArticleFromResult()));
    EXPECT_TRUE(toastsOf(ToastKind::error).contains(QString::fromUtf8("创建新爆文失败，请稍后重试！")));
    // No navigation has happened, so the path is still empty. The grid view is still on, which
    // also shows that the successful case above really switches it off.
    EXPECT_EQ(m_router->currentPath(), QString());
    EXPECT_TRUE(m_appearance->state().isGridView);
    // The loading dialog has to close on failure as well, or it would keep covering the page.
    EXPECT_EQ(openLoadingDialogCount(&m_window), 0);
}

} // namespace
} // namespace ltt::market::test
