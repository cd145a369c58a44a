/*
 * Drives the publish progress panel with progress maps that the tests set by hand, then reads the
 * outcome back from its child widgets by object name. The fixture replaces its base's bloc with
 * one that exposes the map; mixedRun() binds accounts, posts on them, selects the article and only
 * then sets the reports. Some tests build a panel on that state and put in a new map to see what
 * moves, and one writes pictures in both themes. Others follow the detail bar into the navigation
 * history and read the toast that createPublishJob() leaves when no job comes of it.
 */
#include "core/translator.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/choice_controls.h"
#include "kit/theme.h"
#include "kit/toasts.h"
#include "publish/publish_job_creation.h"
#include "publish/publish_progress_panel.h"
#include "shell/navigation_history.h"
#include "state/publish_fixture.h"
#include "support/file_open_watch.h"
#include "support/test_paths.h"
#include "support/tool_tip.h"

#include <QDir>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

namespace ltt::publish::test {
namespace {

using namespace publish_event;

// A holder whose progress map a test sets, as the reports of a run would.
class ProgressBloc : public PublishIIBloc {
public:
    using PublishIIBloc::PublishIIBloc;
    // Replaces the whole map and merges nothing. To change one account, a test copies
    // publishCallbackData from the state, edits that entry and passes the copy back; a map holding
    // just the changed entry would drop the other reports.
    void setProgress(OrderedMap<Json> progress)
    {
        update([&](PublishIIState& next) { next.publishCallbackData = std::move(progress); });
    }
};

class PublishProgressPanelTest : public PublishTest {
protected:
    void SetUp() override
    {
        PublishTest::SetUp();
        // The new bloc is built on the same m_registry before the assignment lets go of the old
        // one, so the two exist side by side for a moment; the old one is closed before that.
        m_bloc->close();
        m_bloc = std::make_unique<ProgressBloc>(m_registry);
        // The theme controller is one instance for the whole test process. Brightness is set here
        // and again in TearDown, so a test that switches to dark does not colour the ones after
        // it.
        ThemeController::instance().setBrightness(Brightness::light, false);
    }
    void TearDown() override
    {
        ThemeController::instance().setBrightness(Brightness::light, false);
        PublishTest::TearDown();
    }
    // The cast is unchecked and holds because SetUp puts a ProgressBloc into m_bloc.
    ProgressBloc& bloc() { return static_cast<ProgressBloc&>(*m_bloc); }

    // Entries in extra, such as expire_at, go into the account as they are, but platform and
    // platform_username are written last and win over the same keys in it. The id returned is the
    // key of the account's report in the progress map.
    QString boundAccount(const std::string& platform, const std::string& name, Json extra = Json::object())
    {
        extra["platform"] = platform;
        extra["platform_username"] = name;
        const Json account = PendingPostRoutes::addAccount(m_backend, LocalBackend::kDemoUserId, extra);
        return QString::fromStdString(account["id"].get<std::string>());
    }
    // Toutiao with one account done and one at 40, Xiaohongshu with two failed before 100, Zhihu
    // with one account not yet reported and one failed at 100.
    void mixedRun()
    {
        // Positions matter, since reports and tests address accounts by index: 0 and 1 are
        // Toutiao, 2 and 3 Xiaohongshu, 4 and 5 Zhihu.
        m_ids = {boundAccount("toutiao", "头条作者", {{"expire_at", "2026-12-31T08:00:00"}}),
                 boundAccount("toutiao", "名字很长很长很长很长很长很长很长的头条账号", {{"is_invalid", true}}),
                 boundAccount("xiaohongshu", "小红书甲"), boundAccount("xiaohongshu", "小红书乙"),
                 boundAccount("zhihu", "知乎答主"), boundAccount("zhihu", "知乎编辑")};
        const workspace::ViewEntity article = view("article");
        // Runs parallel to m_ids. Posts use the short word xhs where accounts and cards use
        // xiaohongshu, so a new account needs an entry in both lists at the same index.
        const char* words[] = {"toutiao", "toutiao", "xhs", "xhs", "zhihu", "zhihu"};
        for (std::size_t i = 0; i < m_ids.size(); ++i)
            postOn(words[i], toStd(m_ids[i]));
        handle({Initial {}});
        handle({SelectView {article}});
        // A response of nullopt leaves the key out of the report, while an empty string stores it
        // empty. The fourth account uses the first form, the others here the second or a real
        // text.
        auto entry = [](double progress, qint64 code, const char* status, std::optional<const char*> response) {
            Json e {{"status", status}, {"progress", progress}, {"error_code", code}};
            if (response)
                e["response"] = *response;
            return e;
        };
        bloc().setProgress({{m_ids[0], entry(100, 0, "success", "")},
                            {m_ids[1], entry(40, 0, "pending", "")},
                            {m_ids[2], entry(0, 300001, "failed", "账号被风控")},
                            {m_ids[3], entry(50, 200002, "failed", std::nullopt)},
                            {m_ids[5], entry(100, 500, "failed", "")}});
    }

    static QWidget* card(const QWidget& panel, const char* platform)
    {
        // Null when the panel has no card for the platform. rows() dereferences what it gets, so
        // an uncertain card has to be checked first.
        return panel.findChild<QWidget*>(QStringLiteral("progressCard:") + QLatin1String(platform));
    }
    // Rows come in the order of the object tree, which the tests take as the order of the
    // accounts: row 0 of the Toutiao card belongs to m_ids[0].
    static QList<QWidget*> rows(QWidget* card) { return card->findChildren<QWidget*>(QStringLiteral("progressRow")); }
    // Null means that no such child exists. A hidden child would still be found, so the absence
    // checks fail if a mark is merely hidden.
    static QWidget* marker(QWidget* row, const char* name) { return row->findChild<QWidget*>(QLatin1String(name)); }
    // A fraction, where the report holds a percentage: progress 40 reads as 0.4. The row must
    // contain a ProgressLine.
    static double bar(QWidget* row) { return row->findChild<ProgressLine*>()->value(); }

    std::vector<QString> m_ids;
};

TEST_F(PublishProgressPanelTest, aPlatformWorksUntilEveryAccountIsAt100OrFailed)
{
    mixedRun();
    QWidget window;
    window.resize(520, 640);
    auto* panel = new PublishProgressPanel(m_bloc.get(), &window);
    // No layout manages the panel in this window, so it gets its size by hand.
    panel->resize(window.size());
    window.show();

    QWidget* toutiao = card(*panel, "toutiao");
    QWidget* xhs = card(*panel, "xiaohongshu");
    QWidget* zhihu = card(*panel, "zhihu");
    ASSERT_TRUE(toutiao && xhs && zhihu);
    EXPECT_NE(toutiao->findChild<TypingDots*>(), nullptr) << "(100, 40) is still working";
    EXPECT_EQ(xhs->findChild<TypingDots*>(), nullptr) << "300001 at 0 and 200002 at 50 finish the group";
    EXPECT_NE(zhihu->findChild<TypingDots*>(), nullptr) << "an account without a report is still working";

    const QList<QWidget*> toutiaoRows = rows(toutiao);
    ASSERT_EQ(toutiaoRows.size(), 2);
    EXPECT_NE(marker(toutiaoRows[0], "progressSuccess"), nullptr);
    // The account's expire_at is 2026-12-31T08:00:00; the tip keeps the date alone, with slashes.
    // An account bound without expire_at shows two dashes, as the first Zhihu row does below.
    EXPECT_EQ(marker(toutiaoRows[0], "progressAvatar")->toolTip(), QStringLiteral("2026/12/31"));
    // An exact comparison of doubles. It holds for 40 / 100, which rounds to the same value as the
    // literal 0.4; another way to scale could miss it by a bit.
    EXPECT_EQ(bar(toutiaoRows[1]), 0.4);
    EXPECT_EQ(marker(toutiaoRows[1], "progressError"), nullptr);
    EXPECT_EQ(marker(toutiaoRows[1], "progressName")->width(), PublishProgressMetrics::kNameWidth);

    const QList<QWidget*> xhsRows = rows(xhs);
    ASSERT_EQ(xhsRows.size(), 2);
    EXPECT_EQ(marker(xhsRows[0], "progressError")->toolTip(), QStringLiteral("账号被风控"));
    EXPECT_EQ(marker(xhsRows[1], "progressError")->toolTip(), QStringLiteral("200002")) << "no response: the code";

    const QList<QWidget*> zhihuRows = rows(zhihu);
    ASSERT_EQ(zhihuRows.size(), 2);
    // This account has no entry in the map. It still gets a row, with an empty bar and no error
    // mark.
    EXPECT_EQ(bar(zhihuRows[0]), 0.0);
    EXPECT_EQ(marker(zhihuRows[0], "progressError"), nullptr);
    EXPECT_EQ(marker(zhihuRows[0], "progressAvatar")->toolTip(), QStringLiteral("--"));
    EXPECT_EQ(bar(zhihuRows[1]), 1.0);
    EXPECT_NE(marker(zhihuRows[1], "progressError"), nullptr);
    EXPECT_EQ(marker(zhihuRows[1], "progressSuccess"), nullptr) << "a failed report at 100 is no success";

    // The last Zhihu report finishes its group.
    auto progress = state().publishCallbackData;
    // Adds the missing entry. The other Zhihu account has already failed, so both are finished
    // after this: one at 100, one by its failure.
    progress[m_ids[4]] = Json {{"status", "success"}, {"progress", 100}, {"error_code", 0}};
    bloc().setProgress(progress);
    // No event loop runs between the new map and this check, and findChild() also returns children
    // that merely await deleteLater(). The dots therefore have to be out of the card when
    // setProgress() returns.
    EXPECT_EQ(card(*panel, "zhihu")->findChild<TypingDots*>(), nullptr);
}

TEST_F(PublishProgressPanelTest, aReportMovesItsOwnRowAndLeavesEveryOtherWidgetInPlace)
{
    mixedRun();
    QWidget window;
    window.resize(520, 640);
    auto* panel = new PublishProgressPanel(m_bloc.get(), &window);
    panel->resize(window.size());
    window.show();
    // A QPointer turns null when its widget is destroyed, so a widget that was rebuilt can be told
    // from one that was kept without touching freed memory.
    std::vector<QPointer<QWidget>> widgets;
    for (QWidget* widget : panel->findChildren<QWidget*>())
        widgets.emplace_back(widget);
    const QList<QWidget*> toutiaoRows = rows(card(*panel, "toutiao"));
    ASSERT_EQ(toutiaoRows.size(), 2);

    auto progress = state().publishCallbackData;
    progress[m_ids[1]] = Json {{"status", "pending"}, {"progress", 70}, {"error_code", 0}};
    bloc().setProgress(progress);
    // Widgets given up with deleteLater() live until this event is delivered. Without this call
    // they would still look alive in the loop below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const QPointer<QWidget>& widget : widgets)
        EXPECT_TRUE(widget) << "a widget went with a report that did not concern it";
    // Compares the pointers and their order: the same row objects, not just as many.
    EXPECT_EQ(rows(card(*panel, "toutiao")), toutiaoRows);
    EXPECT_EQ(bar(toutiaoRows[1]), 0.7);

    // The account's last report: its success mark comes and its platform stops working.
    progress[m_ids[1]] = Json {{"status", "success"}, {"progress", 100}, {"error_code", 0}};
    bloc().setProgress(progress);
    EXPECT_EQ(rows(card(*panel, "toutiao")), toutiaoRows);
    EXPECT_NE(marker(toutiaoRows[1], "progressSuccess"), nullptr);
    EXPECT_EQ(card(*panel, "toutiao")->findChild<TypingDots*>(), nullptr);
}

// A site's answer and an account's name are outside text: each reads as the site wrote it, and
// no file it names is opened.
TEST_F(PublishProgressPanelTest, aSitesAnswerAndAnAccountsNameReadAsWritten)
{
    ltt::test::FileOpenWatch file;
    // Without a working watch the last check of this test would pass whatever the panel did.
    ASSERT_TRUE(file.isWatching());
    // Serves as both account name and answer. Read as rich text, the second image would open the
    // watched file, and the first names a device whose data has no end.
    const QString markup = QStringLiteral("<b>x</b><img src=\"/dev/zero\"><img src=\"%1\">").arg(file.path());
    m_ids = {boundAccount("xiaohongshu", toStd(markup))};
    const workspace::ViewEntity article = view("article");
    postOn("xhs", toStd(m_ids[0]));
    handle({Initial {}});
    handle({SelectView {article}});
    bloc().setProgress({{m_ids[0], Json {{"status", "failed"}, {"progress", 0}, {"error_code", 300001}, {"response", toStd(markup)}}}});
    QWidget window;
    window.resize(520, 640);
    auto* panel = new PublishProgressPanel(m_bloc.get(), &window);
    panel->resize(window.size());
    window.show();

    QWidget* xhs = card(*panel, "xiaohongshu");
    ASSERT_NE(xhs, nullptr);
    const QList<QWidget*> xhsRows = rows(xhs);
    ASSERT_EQ(xhsRows.size(), 1);
    EXPECT_EQ(ltt::test::toolTipAsRead(marker(xhsRows[0], "progressError")), markup);
    EXPECT_EQ(static_cast<AppText*>(marker(xhsRows[0], "progressName"))->text(), markup);
    EXPECT_FALSE(file.opened());
}

TEST_F(PublishProgressPanelTest, theDetailBarOpensThePublishHistory)
{
    std::vector<QString> built;
    // Each page notes its path when the router builds it. The lambda refers to built, which is
    // declared before the router and so outlives it.
    auto page = [&built](const QString& path) {
        return RouteDefinition {path, path.mid(1), RoutePlacement::shell, [&built, path](const RouteExtra&) -> QWidget* {
                                    built.push_back(path);
                                    return new QLabel(path);
                                }};
    };
    Router router({page(QStringLiteral("/my")), page(QStringLiteral("/history"))});
    // Declared after the router it points to, so it is destroyed first.
    NavigationHistory history(&router);
    ViewDetailBar bar;
    bar.resize(400, 40);
    bar.show();
    auto* button = bar.findChild<FlatTextButton*>();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->label()->text(), translate(QStringLiteral("platform.publish.view_detail")));
    EXPECT_EQ(button->width(), bar.width());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(history.backStack().back().path, QStringLiteral("/history"));
    EXPECT_EQ(router.currentPath(), QStringLiteral("/history"));
}

TEST_F(PublishProgressPanelTest, thePublishButtonSaysWhyNoJobWasMade)
{
    postOn("douyin", account("douyin"));
    handle({Initial {}});
    handle({SelectView {view("article")}});
    QWidget window;
    window.resize(600, 400);
    window.show();
    workspace::test::await(createPublishJob(&window, m_bloc.get()));
    ASSERT_FALSE(shownToasts(&window).empty());
    EXPECT_EQ(shownToasts(&window).front().kind, ToastKind::warning);
    // Only a Douyin account is bound, which an article cannot go to.
    EXPECT_EQ(shownToasts(&window).front().message, QStringLiteral("请先绑定可发布该作品的平台账号"));

    // A video can go to the bound Douyin account, so this call gets past the binding check and
    // reaches the backend's reply.
    handle({SelectView {view("video")}});
    m_backend.route("POST", "/api/v1/create-publish-job", [](const backend::Call&) { return backend::Reply::fail(7, "今日发布次数已用完"); });
    workspace::test::await(createPublishJob(&window, m_bloc.get()));
    // The new toast has to come first in the list, whether or not the earlier warning is still
    // there.
    EXPECT_EQ(shownToasts(&window).front().kind, ToastKind::error);
    EXPECT_EQ(shownToasts(&window).front().message, QStringLiteral("今日发布次数已用完"));

    // An answer without a job that can be read: the press is not left without a word.
    m_backend.route("POST", "/api/v1/create-publish-job", [](const backend::Call&) { return backend::Reply::ok(Json {{"status", 3}}); });
    workspace::test::await(createPublishJob(&window, m_bloc.get()));
    ASSERT_FALSE(shownToasts(&window).empty());
    EXPECT_EQ(shownToasts(&window).front().kind, ToastKind::error);
    EXPECT_EQ(shownToasts(&window).front().message, translate(QStringLiteral("publish.jobUnreadable")));
    EXPECT_EQ(m_bloc->state().runOutcome, PublishRunOutcome::none) << "no run started";
}

using PublishProgressGallery = PublishProgressPanelTest;

// Pictures for a person to look at (build/gallery): three platforms in mixed states, both themes.
TEST_F(PublishProgressGallery, threePlatformsInMixedStates)
{
    mixedRun();
    QDir().mkpath(ltt::test::buildPath(QStringLiteral("gallery")));
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        ThemeController::instance().setBrightness(brightness, false);
        // A new window for each theme, so its widgets are built after the brightness is set.
        QWidget window;
        window.setAutoFillBackground(true);
        window.resize(520, 560);
        auto* column = new QVBoxLayout(&window);
        column->addWidget(new PublishProgressPanel(m_bloc.get(), &window), 1);
        column->addWidget(new ViewDetailBar(&window));
        window.show();
        QCoreApplication::processEvents();
        const QString file = ltt::test::buildPath(
            QStringLiteral("gallery/publish_progress_%1.png").arg(brightness == Brightness::dark ? "dark" : "light"));
        EXPECT_TRUE(window.grab().save(file));
    }
}

} // namespace
} // namespace ltt::publish::test
