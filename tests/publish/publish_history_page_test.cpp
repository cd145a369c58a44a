// The publish history: its rows read from the back end's jobs, the page's loads as the search bar
// and the pager ask for them, the job drawer, re-editing and the date-range dialog.

#include "backend_fixture.h"
#include "core/api_client.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/choice_controls.h"
#include "kit/hover_tooltip.h"
#include "kit/modal_panel.h"
#include "kit/overlay.h"
#include "kit/text_fields.h"
#include "kit/theme.h"
#include "local-backend/publish_job_routes.h"
#include "publish/date_range_field.h"
#include "publish/publish_history_metrics.h"
#include "publish/publish_history_page.h"
#include "publish/publish_result_row.h"
#include "shell/navigation_history.h"
#include "shell/provided_holders.h"
#include "shell/router.h"
#include "support/test_paths.h"
#include "workspace/view_list_bloc.h"

#include <QCalendarWidget>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace ltt::publish {
namespace {

using backend::Json;
using backend::LocalBackend;
using backend::PublishJobRoutes;
using workspace::test::BackendTest;
using workspace::test::spinUntil;

// The tests count the page's requests under this path, and the failed-load test replaces the route
// registered for it, so both uses need the same string.
const std::string kJobsPath = "/api/v1/get-publish-jobs";

// Builds one account's entry of a job's publish_data. A null platform leaves the key out
// altogether, which gives the record test an entry whose platform is missing rather than empty.
Json progressEntry(const char* platform, const char* status, const char* response)
{
    Json entry {{"platform_avatar", "https://avatar.invalid/a.png"}, {"platform_username", "账号"},
                {"status", status}, {"response", response}};
    if (platform)
        entry["platform"] = platform;
    return entry;
}

// Results come from publish_data and logos from the per-platform view ids, so the two lists need
// not name the same platforms.
TEST(PublishHistoryRecord, TitleTypeLogosAndResultsComeFromTheJobAndAMissingValueLeavesItsTextEmpty)
{
    // The three entries give each logo case once: a platform with an asset, a named platform that
    // yields none, and no platform at all.
    const Json data {{"a", progressEntry("xiaohongshu", "success", "")},
                     {"b", progressEntry("weibo", "pending", "等待")},
                     {"c", progressEntry(nullptr, "failed", "拒绝")}};
    // Each field sets up a rule. The empty title lets the view's name stand in, the T in
    // completed_at becomes a space, and a view id of "0" or null counts as no platform. View ids
    // come both as numbers and as strings, and both must be understood. publish_data is JSON text
    // inside the job, hence the dump.
    Json job {{"title", ""}, {"cover", "https://cover.invalid/c.png"}, {"completed_at", "2026-11-02T08:30:00"},
              {"view_id", 41}, {"douyin_view_id", "0"}, {"zhihu_view_id", "9"}, {"toutiao_view_id", nullptr},
              {"xhs_view_id", 12}, {"workspace_view", {{"name", "视图名"}, {"view_type", "video"}}},
              {"publish_data", data.dump()}};
    // The page counts from 1 and the row index from 0. With ten rows a page the serial is (2 - 1)
    // * 10 + 2 + 1 = 13.
    const PublishHistoryRecord record = readPublishHistoryRecord(job, 2, 2);
    EXPECT_EQ(record.serial, "13");
    EXPECT_EQ(record.title, QString::fromUtf8("视图名"));
    EXPECT_EQ(record.typeLabel, QString::fromUtf8("视频"));
    EXPECT_EQ(record.completionTime, "2026-11-02 08:30:00");
    EXPECT_EQ(record.viewId, "41");
    // The comparison covers the order too: zhihu has to come before xiaohongshu. douyin with "0"
    // and toutiao with null add nothing.
    EXPECT_EQ(record.logos, (QStringList {"assets/images/platform_logos/zhihu.png", "assets/images/platform_logos/xiaohongshu.png"}));
    // An ASSERT, because the lines below index into the list and a shorter one must end the test
    // here.
    ASSERT_EQ(record.results.size(), 3u);
    EXPECT_EQ(record.results[0].logoAsset, "assets/images/platform_logos/xiaohongshu.png");
    // An entry without a known logo still keeps its row; only the asset name is empty.
    EXPECT_EQ(record.results[1].logoAsset, QString());
    EXPECT_EQ(record.results[2].logoAsset, QString());
    EXPECT_EQ(record.results[1].response, QString::fromUtf8("等待"));

    // A title without a view reads as an article; nothing else needs to be there.
    const PublishHistoryRecord bare = readPublishHistoryRecord(Json {{"title", "标题"}}, 1, 0);
    EXPECT_EQ(bare.title, QString::fromUtf8("标题"));
    EXPECT_EQ(bare.typeLabel, QString::fromUtf8("图文"));
    EXPECT_EQ(bare.completionTime, QString());
    EXPECT_EQ(bare.viewId, QString());
    EXPECT_TRUE(bare.logos.isEmpty());
    EXPECT_TRUE(bare.results.empty());
    // Even a job with no keys at all must read as a record, not throw.
    EXPECT_EQ(readPublishHistoryRecord(Json::object(), 1, 0).title, QString());
}

TEST(PublishHistoryRecord, AnUnreadablePublishDataEmptiesOnlyTheResults)
{
    // Three kinds of unreadable value: text that is not JSON, JSON whose status is a number where
    // text is expected, and a value that is not text at all. The dump in the message tells which
    // one failed.
    for (const Json& data : {Json("not json"), Json(R"({"a": {"status": 1, "response": ""}})"), Json(7)}) {
        // The view id is a string here and a number in the test above; the record holds text
        // either way.
        const Json job {{"title", "标题"}, {"view_id", "3"}, {"publish_data", data}};
        const PublishHistoryRecord record = readPublishHistoryRecord(job, 1, 0);
        EXPECT_TRUE(record.results.empty()) << data.dump();
        EXPECT_EQ(record.title, QString::fromUtf8("标题"));
        EXPECT_EQ(record.viewId, "3");
    }
}

// The page on the local back end, in a window with the publishing route and a view list.
class PublishHistoryPageTest : public BackendTest {
protected:
    // The base's set-up runs first because the steps below use its back end and registry. The view
    // list must exist before it is provided, and the router before the navigation history that
    // takes its pointer.
    void SetUp() override
    {
        BackendTest::SetUp();
        m_window.resize(1200, 720);
        // A global setting that points at a member of this fixture, so TearDown has to reset it
        // before the window is destroyed.
        Overlay::setDefaultWindow(&m_window);
        UserWorkspace userWorkspace;
        userWorkspace.id = QString::fromLatin1(LocalBackend::kDemoWorkspaceId);
        m_views = std::make_shared<workspace::ViewListBloc>(userWorkspace, m_registry);
        // Owned by the window through Qt's parenting. openPage makes the page a child of this
        // widget, the one the view list is provided on.
        m_holderRoot = new QWidget(&m_window);
        m_holderRoot->resize(m_window.size());
        HolderProvider::on(m_holderRoot)->provide(m_views);
        // The single route is the one that editing again must lead to; its page is an empty
        // widget, as only the path is checked.
        m_router = std::make_unique<Router>(std::vector<RouteDefinition> {
            {QStringLiteral("/creationII"), QStringLiteral("creationII"), RoutePlacement::shell,
             [](const RouteExtra&) { return new QWidget; }},
        });
        m_history = std::make_unique<NavigationHistory>(m_router.get());
        // The two views that the seeded jobs refer to by id, one of each type, so that the type
        // filter has something to tell apart.
        backend::WorkspaceRoutes::addView(m_backend, Json {{"id", "500"}, {"name", "文章视图"}, {"view_type", "article"}, {"version", "1"}});
        backend::WorkspaceRoutes::addView(m_backend, Json {{"id", "501"}, {"name", "视频视图"}, {"view_type", "video"}, {"version", "1"}});
    }
    // The page is deleted first, while the view list, the router and the back end still exist.
    // Deleting through an empty QPointer does nothing, so a test that already lost its page is
    // fine here.
    void TearDown() override
    {
        delete m_page;
        m_views->close();
        Overlay::setDefaultWindow(nullptr);
        BackendTest::TearDown();
    }

    // `count` completed jobs, job i (from 1) completed on day i of November; even ones are videos.
    void seedJobs(int count)
    {
        // The day is padded to two digits to make a valid ISO date, so job 3 gets 2026-11-03. Keep
        // the count at 30 or below, since November has no later day.
        for (int i = 1; i <= count; ++i) {
            // Job 1 is the only one with a result other than success, so a test that seeds a
            // single job gets a result that reads as failed.
            const Json data {{"p", progressEntry("zhihu", i == 1 ? "pending" : "success", "审核中")}};
            // The zhihu id is a real one and the douyin id is the "0" that counts as none, so each
            // seeded row shows exactly one logo.
            PublishJobRoutes::addJob(m_backend, LocalBackend::kDemoUserId,
                                     Json {{"status", "complete"}, {"title", "任务 " + std::to_string(i)},
                                           {"cover", ""}, {"view_id", i % 2 == 0 ? "501" : "500"},
                                           {"zhihu_view_id", "7"}, {"douyin_view_id", "0"},
                                           {"completed_at", QStringLiteral("2026-11-%1T08:00:00").arg(i, 2, 10, QLatin1Char('0')).toStdString()},
                                           {"publish_data", data.dump()}});
        }
    }
    // Opens the page and waits for its first answer.
    void openPage()
    {
        // The image loader answers at once with no picture, which keeps the page's images off the
        // network.
        m_page = new PublishHistoryPage([](QString) -> QCoro::Task<std::optional<QImage>> { co_return std::nullopt; },
                                        m_holderRoot);
        m_page->resize(m_holderRoot->size());
        m_window.show();
        // The spy is attached after the page is built, so this relies on the first answer arriving
        // later, through the event loop. Each call replaces the spy, because it belongs to one
        // page.
        m_loaded = std::make_unique<QSignalSpy>(m_page, &PublishHistoryPage::loaded);
        // A failed ASSERT leaves only this helper; the test that called it runs on.
        ASSERT_TRUE(spinUntil([&] { return m_loaded->count() == 1; }));
    }
    // Runs `action` and waits for the load it starts; answers the query it sent.
    std::string loadBy(const std::function<void()>& action)
    {
        // Both counts are taken before the action, so earlier loads do not matter. When nothing
        // loads, or when the count of requests did not grow by exactly one, the answer is a plain
        // sentence. No caller's comparison matches it, so it fails the test and shows up in the
        // message.
        const std::size_t asked = requestsTo(kJobsPath).size();
        const int answered = m_loaded->count();
        action();
        if (!spinUntil([&] { return m_loaded->count() > answered; }))
            return "no load";
        const auto requests = requestsTo(kJobsPath);
        return requests.size() == asked + 1 ? requests.back().query : "more than one load";
    }
    void clickPage(int page)
    {
        // Buttons are found by the number they show, so this reaches only pages the pager
        // currently offers as a button.
        for (AppButton* button : m_page->pager()->findChildren<AppButton*>()) {
            if (button->text() == QString::number(page)) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        }
        FAIL() << "no button for page " << page;
    }
    // Works because the page number is the first parameter: "page=0&size=10" gives "page=0".
    // Without an ampersand the whole text comes back, so loadBy's failure sentences pass through
    // unchanged.
    static std::string pageOf(const std::string& query) { return query.substr(0, query.find('&')); }

    // Declared first and therefore destroyed last of these members, together with the holder
    // widget it owns.
    QWidget m_window;
    QWidget* m_holderRoot = nullptr;
    std::shared_ptr<workspace::ViewListBloc> m_views;
    std::unique_ptr<Router> m_router;
    // Built on a raw pointer to the router. Members are destroyed in reverse order, so declaring
    // it after the router lets it go first.
    std::unique_ptr<NavigationHistory> m_history;
    // The page is owned by its parent widget, but tests and TearDown delete it too. A QPointer
    // turns null when that happens, so it is not deleted twice.
    QPointer<PublishHistoryPage> m_page;
    std::unique_ptr<QSignalSpy> m_loaded;
};

TEST_F(PublishHistoryPageTest, theFirstLoadAsksForPageZeroNewestFirstWithEmptyFiltersAndBareDates)
{
    seedJobs(3);
    openPage();
    ASSERT_EQ(requestsTo(kJobsPath).size(), 1u);
    // The request counts pages from 0, while the pager and the page's own query count from 1. An
    // empty keyword or type keeps its equals sign, but an unset date is sent as a bare name. The
    // whole string is compared, so the order of the parameters is fixed as well.
    EXPECT_EQ(requestsTo(kJobsPath).front().query, "page=0&size=10&sort=-completed_at&keyword=&type=&start&end");
    ASSERT_EQ(m_page->rows().size(), 3u);
    // Newest first: job 3 was completed on the third, the latest of the seeded days.
    EXPECT_EQ(m_page->rows()[0].title, QString::fromUtf8("任务 3"));
    EXPECT_EQ(m_page->rows()[2].serial, "3");
    EXPECT_EQ(m_page->rows()[0].logos, QStringList {"assets/images/platform_logos/zhihu.png"});
    EXPECT_TRUE(m_page->pager()->isVisible());
    EXPECT_FALSE(m_page->emptyState()->isVisible());
}

TEST_F(PublishHistoryPageTest, thePagerTurnsThePageAndTheThirdRowOfPageTwoIsThirteen)
{
    seedJobs(23);
    openPage();
    // 23 jobs at ten a page make pages of 10, 10 and 3.
    EXPECT_EQ(m_page->totalPages(), 3);
    EXPECT_EQ(pageOf(loadBy([&] { clickPage(2); })), "page=1");
    ASSERT_EQ(m_page->rows().size(), 10u);
    EXPECT_EQ(m_page->rows()[2].serial, "13");
    // Page one holds jobs 23 down to 14 and page two 13 down to 4, so its third row is job 11. The
    // serial counts from the top of the whole list, 10 + 3 = 13, and so runs against the job
    // numbers.
    EXPECT_EQ(m_page->rows()[2].title, QString::fromUtf8("任务 11"));
}

// Changing a filter used to keep the page, so a search from page 3 asked for the third page of
// a shorter list and showed an empty history.
TEST_F(PublishHistoryPageTest, everyFilterChangeLoadsTheFirstPageOfTheFilteredList)
{
    seedJobs(23);
    // The lambdas look up m_page when they run, because each round works on a new page. None of
    // the changes empties the list: the video type leaves the 11 even jobs, and the range covers
    // all of November.
    const std::vector<std::pair<const char*, std::function<void()>>> changes {
        {"type", [&] { m_page->typeSelect()->choose(QStringLiteral("video")); }},
        {"query", [&] { QTest::mouseClick(m_page->queryButton(), Qt::LeftButton); }},
        {"range", [&] { m_page->setRange(QDate(2026, 11, 1), QDate(2026, 11, 30)); }},
        {"clear", [&] { QTest::mouseClick(m_page->keywordClearButton(), Qt::LeftButton); }},
    };
    for (const auto& [name, change] : changes) {
        // A new page for each round, so that no filter carries over. In the first round there is
        // no page yet and the delete does nothing.
        delete m_page;
        openPage();
        // The test proves nothing unless the page has really left the first one, hence the ASSERT.
        ASSERT_EQ(pageOf(loadBy([&] { clickPage(3); })), "page=2") << name;
        // The word is in the title of each seeded job, so it filters nothing out, and it gives the
        // clear button a text to clear. Setting it does not start a load by itself.
        m_page->keywordField()->setText(QString::fromUtf8("任务"));
        const std::string query = loadBy(change);
        EXPECT_EQ(pageOf(query), "page=0") << name << ": " << query;
        // The page's own count starts at 1, so this is the same page as the request's page=0.
        EXPECT_EQ(m_page->query().page, 1) << name;
        EXPECT_FALSE(m_page->rows().empty()) << name;
        EXPECT_FALSE(m_page->emptyState()->isVisible()) << name;
    }
}

TEST_F(PublishHistoryPageTest, theChosenTypesCrossLiftsTheTypeFilter)
{
    seedJobs(4);
    openPage();
    AppSelect* type = m_page->typeSelect();
    EXPECT_FALSE(type->showsClear()) << "nothing chosen yet: the arrow";
    // Matching both ampersands ties the check to the complete value, not just its beginning.
    EXPECT_NE(loadBy([&] { type->choose(QStringLiteral("video")); }).find("&type=video&"), std::string::npos);
    ASSERT_TRUE(type->showsClear()) << "a chosen type shows its cross";
    // The cross stands where the arrow was, at the control's right end.
    const std::string cleared = loadBy([&] { QTest::mouseClick(type, Qt::LeftButton, {}, QPoint(type->width() - 22, type->height() / 2)); });
    // A lifted filter is sent as an empty value; the parameter does not disappear.
    EXPECT_NE(cleared.find("&type=&"), std::string::npos) << cleared;
    EXPECT_EQ(type->shownText(), QStringLiteral("请选择类型"));
    EXPECT_FALSE(type->showsClear());
    // The cross is part of the select itself, so the click must clear the choice without also
    // opening the list.
    EXPECT_FALSE(type->isOpen());
    // The video filter had left two of the four jobs; all four are back.
    EXPECT_EQ(m_page->rows().size(), 4u);
}

TEST_F(PublishHistoryPageTest, typingAloneDoesNotLoadTheQueryButtonAndTheClearButtonDo)
{
    seedJobs(12);
    openPage();
    m_page->keywordField()->lineEdit()->setFocus();
    // Keystrokes carrying their text: QTest's key clicks take only Latin-1 letters.
    for (const QChar c : QString::fromUtf8("任务 1")) {
        // The key code is 0 because the line edit inserts the event's text. sendEvent delivers
        // before it returns, so an event on the stack is enough.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(m_page->keywordField()->lineEdit(), &press);
    }
    // The query follows each keystroke at once; only the load waits for the button.
    EXPECT_EQ(m_page->query().keyword, QString::fromUtf8("任务 1"));
    EXPECT_TRUE(m_page->keywordClearButton()->isVisible());
    const std::string searched = loadBy([&] { QTest::mouseClick(m_page->queryButton(), Qt::LeftButton); });
    // The first load and the search. loadBy counts only from its own start, so this total is what
    // would reveal a load caused by one of the four keystrokes.
    EXPECT_EQ(requestsTo(kJobsPath).size(), 2u);
    // The keyword goes out as percent-encoded UTF-8 with the space as %20, so the end "%201" is a
    // space followed by the digit 1.
    EXPECT_NE(searched.find("keyword=%E4%BB%BB%E5%8A%A1%201"), std::string::npos) << searched;
    EXPECT_EQ(m_page->rows().size(), 4u); // 1, 10, 11, 12

    const std::string cleared = loadBy([&] { QTest::mouseClick(m_page->keywordClearButton(), Qt::LeftButton); });
    EXPECT_NE(cleared.find("keyword=&"), std::string::npos) << cleared;
    EXPECT_TRUE(m_page->keywordField()->text().isEmpty());
    EXPECT_FALSE(m_page->keywordClearButton()->isVisible());
    // Twelve jobs match again, but a page holds ten.
    EXPECT_EQ(m_page->rows().size(), 10u);
}

TEST_F(PublishHistoryPageTest, anEmptyFirstPageShowsTheEmptyStateWithoutThePager)
{
    // Nothing is seeded, so the first page of the unfiltered list is already empty.
    openPage();
    EXPECT_TRUE(m_page->firstPageEmpty());
    EXPECT_TRUE(m_page->emptyState()->isVisible());
    EXPECT_FALSE(m_page->pager()->isVisible());
    const auto texts = m_page->emptyState()->findChildren<AppText*>();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts.front()->text(), QString::fromUtf8("你还没有发布过任何内容"));
}

TEST_F(PublishHistoryPageTest, aFailedLoadKeepsWhatThePageShows)
{
    seedJobs(2);
    openPage();
    // Replaced only after openPage, whose wait needs a good first answer.
    m_backend.route("GET", kJobsPath, [](const backend::Call&) { return backend::Reply::fail(5, "down"); });
    // loadBy is no use here: it waits for the loaded signal, which a failed load must not emit.
    QSignalSpy failed(m_page, &PublishHistoryPage::loadFailed);
    QTest::mouseClick(m_page->queryButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return failed.count() == 1; }));
    // Still the one signal from opening the page.
    EXPECT_EQ(m_loaded->count(), 1);
    // Both the records and their widgets have to survive the failure.
    EXPECT_EQ(m_page->rows().size(), 2u);
    EXPECT_TRUE(m_page->rowWidget(1)->isVisible());
}

TEST_F(PublishHistoryPageTest, viewOpensTheDrawerWithEachAccountsResultAndItsCloseButtonClosesIt)
{
    seedJobs(1);
    openPage();
    ASSERT_EQ(m_page->rows().size(), 1u);
    // Row buttons are looked up by object name, so renaming them in the page breaks these tests.
    auto* view = m_page->rowWidget(0)->findChild<AppButton*>(QStringLiteral("historyView"));
    ASSERT_TRUE(view);
    QTest::mouseClick(view, Qt::LeftButton);
    ASSERT_TRUE(m_page->drawerPanel());
    EXPECT_EQ(m_page->drawerPanel()->width(), 350);
    // QRect's right() is left + width - 1, so a panel flush with the page's edge ends at width -
    // 1.
    EXPECT_EQ(m_page->drawerPanel()->geometry().right(), m_page->width() - 1);
    ASSERT_EQ(m_page->drawerPanel()->rows().size(), 1u);
    PublishResultRow* result = m_page->drawerPanel()->rows().front();
    // The seeded result is pending, and anything but success reads as failed; the platform's
    // answer moves to the tooltip.
    EXPECT_EQ(result->resultText()->text(), QString::fromUtf8("发布失败"));
    const HoverTooltip* tip = HoverTooltip::of(result->resultText());
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->message(), QString::fromUtf8("审核中"));
    QTest::mouseClick(m_page->drawerPanel()->closeButton(), Qt::LeftButton);
    // Checked without waiting: the panel must be gone, and no job selected, by the time the click
    // returns.
    EXPECT_EQ(m_page->drawerPanel(), nullptr);
    EXPECT_FALSE(m_page->selected());
}

TEST_F(PublishHistoryPageTest, theDrawersRowsShowThePlatformsBadgeOverTheAvatar)
{
    seedJobs(1);
    openPage();
    QTest::mouseClick(m_page->rowWidget(0)->findChild<AppButton*>(QStringLiteral("historyView")), Qt::LeftButton);
    ASSERT_TRUE(m_page->drawerPanel());
    ASSERT_EQ(m_page->drawerPanel()->rows().size(), 1u);
    PublishResultRow* result = m_page->drawerPanel()->rows().front();
    QWidget* badge = nullptr;
    // The badge is recognised by its size alone, the logo plus 2 px each way, so a change to its
    // frame has to be made here as well.
    for (QWidget* w : result->findChildren<QWidget*>())
        if (w->size() == QSize(PublishHistoryMetrics::kLogoSize + 2, PublishHistoryMetrics::kLogoSize + 2))
            badge = w;
    ASSERT_NE(badge, nullptr);
    const QImage shown = badge->grab().toImage();
    // Inside the circle, off the middle where the mark's letter may stand: the mark's colour, not the
    // card's circle alone.
    const QColor inside = shown.pixelColor(4, shown.height() / 2);
    // Compared by rgb() so that only the colour counts, not the alpha or the way the QColor stores
    // it.
    EXPECT_NE(inside.rgb(), appColors().card.rgb()) << "a blank badge";
}

TEST_F(PublishHistoryPageTest, atTheWindowsSmallestSizeEveryRowKeepsItsViewAndEditAgainButtonsWhole)
{
    seedJobs(2);
    openPage();
    // The page's share of a 1024 px window beside the sidebar.
    m_page->resize(814, 560);
    // Lets the layout work posted by the resize run before any geometry is read.
    QCoreApplication::processEvents();
    for (int i = 0; i < int(m_page->rows().size()); ++i) {
        QWidget* row = m_page->rowWidget(i);
        ASSERT_TRUE(row);
        for (const char* name : {"historyView", "historyEditAgain"}) {
            auto* button = row->findChild<AppButton*>(QLatin1String(name));
            ASSERT_TRUE(button) << name;
            // A button's own position is relative to its cell, so it is mapped into the row and
            // into the page before comparing.
            const QRect inRow(button->mapTo(row, QPoint(0, 0)), button->size());
            const QRect inPage(button->mapTo(m_page, QPoint(0, 0)), button->size());
            EXPECT_TRUE(row->rect().contains(inRow)) << name << " in row " << i;
            EXPECT_TRUE(m_page->rect().contains(inPage)) << name << " in row " << i;
            // Each cell of the row's actions keeps the button's own width.
            EXPECT_GE(button->width(), button->sizeHint().width()) << name;
            QWidget* cell = button->parentWidget();
            // A child can reach past its parent and be clipped there. The row and page checks
            // would still pass in that case, so the cell is checked too.
            EXPECT_TRUE(cell->rect().contains(QRect(button->pos(), button->size()))) << name << " cut by its cell";
        }
    }
}

TEST_F(PublishHistoryPageTest, editAgainOpensThePublishingPageAndCopiesTheJobsView)
{
    seedJobs(1);
    // Completed in October, before job 1, so it sorts into the second row. It has no view id, so
    // there is nothing to edit again and its row must lack the button.
    PublishJobRoutes::addJob(m_backend, LocalBackend::kDemoUserId,
                             Json {{"status", "complete"}, {"title", "无视图"}, {"completed_at", "2026-10-01T08:00:00"}});
    openPage();
    ASSERT_EQ(m_page->rows().size(), 2u);
    EXPECT_EQ(m_page->rowWidget(1)->findChild<AppButton*>(QStringLiteral("historyEditAgain")), nullptr);
    auto* again = m_page->rowWidget(0)->findChild<AppButton*>(QStringLiteral("historyEditAgain"));
    ASSERT_TRUE(again);
    QTest::mouseClick(again, Qt::LeftButton);
    // The path has already changed when the click returns, while the copy request still has to be
    // waited for.
    EXPECT_EQ(m_router->currentPath(), QStringLiteral("/creationII"));
    ASSERT_TRUE(spinUntil([&] { return !requestsTo("/api/v1/copy-workspace-view").empty(); }));
    // Looks for job 1's view id anywhere in the body, without depending on the name of its key.
    EXPECT_EQ(bodyOf(requestsTo("/api/v1/copy-workspace-view").front()).dump().find("500") != std::string::npos, true);
}

TEST_F(PublishHistoryPageTest, aJobThePublishRunCompletedIsListedWithItsViewAndAnUnfinishedOneIsNot)
{
    // Waits for each answer, so the calls reach the back end in order. It returns a value and so
    // cannot use ASSERT; it throws instead, which the test framework reports as a failure.
    auto post = [](const char* path, Json body) {
        auto answer = workspace::test::await(apiClient().post(QString::fromLatin1(path), std::move(body)));
        if (!answer.ok())
            throw std::runtime_error(answer.error().message.toStdString());
        return answer.value().data;
    };
    // The empty title makes the listed row fall back to the name of view 500.
    const Json done = post("/api/v1/create-publish-job", Json {{"view_id", "500"}, {"title", ""}, {"cover", ""}});
    // No update follows for this job, so it stays unfinished and must be missing from the list.
    post("/api/v1/create-publish-job", Json {{"view_id", "501"}, {"title", "未完成"}, {"cover", ""}});
    const Json data {{"p", progressEntry("zhihu", "success", "")}};
    // No completion time is sent. It has to come from the back end, which is why the row's time is
    // only checked for not being empty.
    post("/api/v1/update-publish-job", Json {{"id", done["id"]}, {"status", "complete"}, {"publish_data", data.dump()},
                                             {"zhihu_view_id", "31"}});
    openPage();
    ASSERT_EQ(m_page->rows().size(), 1u);
    const PublishHistoryRecord& row = m_page->rows().front();
    EXPECT_EQ(row.title, QString::fromUtf8("文章视图"));
    EXPECT_EQ(row.typeLabel, QString::fromUtf8("图文"));
    EXPECT_FALSE(row.completionTime.isEmpty());
    EXPECT_EQ(row.logos, QStringList {"assets/images/platform_logos/zhihu.png"});
    ASSERT_EQ(row.results.size(), 1u);
    EXPECT_EQ(row.results.front().status, "success");
}

TEST(DateRangeDialog, StartsThirtyDaysBackEndsTodayAndReportsTheRangePickedOnlyOnConfirm)
{
    // A fixed today keeps the test independent of the clock.
    const QDate today(2026, 12, 16);
    std::vector<std::pair<std::optional<QDate>, std::optional<QDate>>> reported;
    int cancelled = 0;
    DateRangeDialog dialog(std::nullopt, std::nullopt, [&](auto start, auto end) { reported.emplace_back(start, end); },
                           [&] { ++cancelled; }, today);
    EXPECT_EQ(dialog.calendar()->size(), QSize(600, 350));
    EXPECT_EQ(dialog.calendar()->yearShown(), 2026);
    // With no dates given the calendar opens 30 days before today: 16 December less 30 days is 16
    // November.
    EXPECT_EQ(dialog.calendar()->monthShown(), 11);
    EXPECT_EQ(dialog.calendar()->maximumDate(), today);
    EXPECT_EQ(dialog.titleText(), QString::fromUtf8("开始日期 ~ 结束日期"));

    dialog.pick(QDate(2026, 12, 20)); // after today: not selectable
    dialog.pick(QDate(2026, 11, 20));
    // Had the 20 December pick counted, it would be the start and this one already the second
    // date.
    EXPECT_EQ(dialog.titleText(), QString::fromUtf8("2026-11-20 ~ 结束日期"));
    dialog.pick(QDate(2026, 11, 5)); // before the start: the range is turned round
    EXPECT_EQ(dialog.titleText(), QString::fromUtf8("2026-11-05 ~ 2026-11-20"));
    // Cancelling only calls its own callback. The picked range stays in the dialog, so the later
    // click on OK can still report it.
    QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
    EXPECT_EQ(cancelled, 1);
    EXPECT_TRUE(reported.empty());
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    ASSERT_EQ(reported.size(), 1u);
    // The dates are reported in calendar order, not in the order they were picked.
    EXPECT_EQ(reported[0].first, QDate(2026, 11, 5));
    EXPECT_EQ(reported[0].second, QDate(2026, 11, 20));
}

TEST_F(PublishHistoryPageTest, theRangeDialogsConfirmationFiltersByTheCompletionDays)
{
    seedJobs(12);
    openPage();
    m_page->rangeField()->setFocus();
    QTest::mouseClick(m_page->rangeField(), Qt::LeftButton, {}, QPoint(20, m_page->rangeField()->height() / 2));
    ASSERT_TRUE(m_page->rangeDialog());
    DateRangeDialog* dialog = m_page->rangeDialog();
    dialog->pick(QDate(2026, 11, 3));
    dialog->pick(QDate(2026, 11, 5));
    // The dialog pointer is used only up to this click; afterwards the dialog is on its way out.
    const std::string query = loadBy([&] { QTest::mouseClick(dialog->okButton(), Qt::LeftButton); });
    EXPECT_NE(query.find("start=2026-11-03&end=2026-11-05"), std::string::npos) << query;
    // Jobs 3, 4 and 5. Both ends count, and the last day counts as a whole: job 5 was completed at
    // 08:00, after that day began.
    EXPECT_EQ(m_page->rows().size(), 3u);
    EXPECT_EQ(m_page->rangeField()->startText(), "2026-11-03");
    // The dialog may outlast the load, so its disappearance is waited for.
    ASSERT_TRUE(spinUntil([&] { return m_page->rangeDialog() == nullptr; }));
}

using PublishHistoryGallery = PublishHistoryPageTest;

// Pictures for a person to look at (build/gallery): the page, its drawer and its date dialog, both themes.
TEST_F(PublishHistoryGallery, pageDrawerAndDateDialog)
{
    // More than one page of jobs, so the pictures show a full list and a pager with two pages.
    seedJobs(14);
    openPage();
    // Saving an image does not create folders, so the target must exist first.
    QDir().mkpath(ltt::test::buildPath(QStringLiteral("gallery")));
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        ThemeController::instance().setBrightness(brightness, false);
        const QString theme = brightness == Brightness::dark ? QStringLiteral("dark") : QStringLiteral("light");
        m_window.setAutoFillBackground(true);
        // Lets the theme change reach the widgets before the window is grabbed.
        QCoreApplication::processEvents();
        EXPECT_TRUE(m_window.grab().save(ltt::test::buildPath(QStringLiteral("gallery/publish_history_%1.png").arg(theme))));
        m_page->showRecord(0);
        QCoreApplication::processEvents();
        EXPECT_TRUE(m_window.grab().save(ltt::test::buildPath(QStringLiteral("gallery/publish_history_drawer_%1.png").arg(theme))));
        // Closed again so that the next theme's plain page is drawn without the drawer.
        m_page->closeDrawer();
        // Only drawn, not clicked, so it gets no callbacks. It is not shown either, so adjustSize
        // gives it its size.
        DateRangeDialog dialog(QDate(2026, 11, 3), QDate(2026, 11, 12), {}, {}, QDate(2026, 12, 16));
        dialog.adjustSize();
        EXPECT_TRUE(dialog.grab().save(ltt::test::buildPath(QStringLiteral("gallery/publish_history_dates_%1.png").arg(theme))));
    }
    // The theme controller is shared by the whole process, so the light theme is put back for the
    // tests that follow.
    ThemeController::instance().setBrightness(Brightness::light, false);
}

} // namespace
} // namespace ltt::publish
