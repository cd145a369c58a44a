// Publishing a view without the user: the wait for the accounts, the choice of the task's
// accounts and the wait for their pending posts, the job, the one report of each way a run can
// end, and one run per view id.

#include "platforms/platform_registry.h"
#include "publish/state/auto_publish.h"
#include "publish_fixture.h"

namespace ltt::publish::test {
namespace {

using namespace publish_event;
using namespace std::chrono_literals;

// The real holder, except where a test scripts it: selections can be held back and released,
// and a click can end its run with a given change instead of running the publishers.
class ScriptedPublishBloc : public PublishIIBloc {
public:
    using PublishIIBloc::PublishIIBloc;

    // While this is set, account selections pile up in `held` in arrival order instead of reaching
    // the real holder, which keeps a run in its wait for the pending posts.
    bool holdSelections = false;
    std::vector<UpdateSelectedAccounts> held;
    std::function<void(PublishIIState&)> endRun; // the whole run a click makes; none: nothing happens
    int clicks = 0;
    int selections = 0;

    // Hands the held selections to the real handler in the order they came. Calling the base
    // handler directly skips the override, so `selections` does not count the same event twice.
    void release()
    {
        holdSelections = false;
        // `exchange` empties `held` before the first event is replayed, so the loop walks its own
        // list and a later release cannot replay the same selections.
        for (const UpdateSelectedAccounts& event : std::exchange(held, {}))
            PublishIIBloc::onEvent(event);
    }
    // Changes the state outside any event, so a test can end a run that is already waiting or
    // clear the outcome an earlier run left behind.
    void set(const std::function<void(PublishIIState&)>& change) { update(change); }

protected:
    void onEvent(const PublishIIEvent& event) override
    {
        if (const auto* selection = std::get_if<UpdateSelectedAccounts>(&event)) {
            ++selections;
            if (holdSelections) {
                held.push_back(*selection);
                return;
            }
        }
        // A click stops here and never reaches the real handler, so no publisher starts. Without
        // `endRun` the state stays as it was, and the run goes on waiting for an outcome.
        if (std::holds_alternative<ClickPublish>(event)) {
            ++clicks;
            if (endRun)
                update(endRun);
            return;
        }
        PublishIIBloc::onEvent(event);
    }
};

// `response` is Json and not text, so that an entry can carry null as well as a string. Any status
// other than "success" gets the non-zero error code.
Json progressEntry(const char* platform, const char* user, const char* status, Json response)
{
    return Json {{"status", status}, {"platform", platform}, {"platform_username", user}, {"progress", 100.0},
                 {"error_code", std::string(status) == "success" ? 0 : 300001}, {"response", std::move(response)}};
}

// Runs the automatic publishing against the scripted holder and collects each report it makes. A
// test scripts the holder, calls `load` and `start` in the order it wants to check, then reads the
// result with `onlyReport`.
class AutoPublishTest : public PublishTest {
protected:
    void SetUp() override
    {
        PublishTest::SetUp();
        m_scripted = std::make_shared<ScriptedPublishBloc>(m_registry);
        m_first = QString::fromStdString(account("zhihu"));
        m_article = view("article");
    }
    void TearDown() override
    {
        // The scripted holder was built on the base fixture's registry, so it is closed before the
        // base fixture takes its own parts down.
        m_scripted->close();
        PublishTest::TearDown();
    }

    // Loads the accounts and selects the view, as the page's holder does before the run.
    void load()
    {
        // The spy has to exist before the events are added, or an event handled early would be
        // missed and the wait below would not end.
        QSignalSpy handled(m_scripted.get(), &PublishIIBloc::eventHandled);
        m_scripted->add(Initial {});
        m_scripted->add(SelectView {m_article});
        // At least two, not exactly two: a run started before the load may add events of its own
        // to this holder. A failed ASSERT leaves only this helper, not the calling test.
        ASSERT_TRUE(workspace::test::spinUntil([&] { return handled.count() >= 2; }));
    }
    // Builds a run for the article and starts it. Callers may drop the returned pointer and still
    // get the report, as most tests here do; it is needed only to ask about the run or stop it.
    std::shared_ptr<AutoPublishRun> start(QStringList ids, AutoPublishTimings timings = slowTimings())
    {
        AutoPublishRun::Options options;
        options.bloc = m_scripted;
        options.view = m_article;
        options.accountIds = std::move(ids);
        options.timings = timings;
        options.onFinished = [this](bool success, const QStringList& messages) {
            m_reports.push_back({success, messages});
        };
        auto run = std::make_shared<AutoPublishRun>(std::move(options));
        AutoPublishRun::runAutoPublish(run);
        return run;
    }
    // Longer than any test may take: a run that waits for one of them has waited for nothing.
    static AutoPublishTimings slowTimings() { return {1h, 1h, 1h}; }
    // Waits for the first report and expects no second one by then. EXPECT does not leave the
    // function, so an empty list has to be answered with a default report instead of calling
    // `front()` on it.
    AutoPublishReport onlyReport()
    {
        EXPECT_TRUE(workspace::test::spinUntil([&] { return !m_reports.empty(); }));
        EXPECT_EQ(m_reports.size(), 1u);
        return m_reports.empty() ? AutoPublishReport {} : m_reports.front();
    }
    // Counts over the whole request log, so a test with several runs has to compare against an
    // earlier count.
    std::size_t jobRequests() const { return requestsTo("/api/v1/create-publish-job").size(); }

    std::shared_ptr<ScriptedPublishBloc> m_scripted;
    QString m_first;
    workspace::ViewEntity m_article;
    std::vector<AutoPublishReport> m_reports;
};

TEST_F(AutoPublishTest, aHolderThatAlreadyHasItsAccountsIsNotWaitedFor)
{
    // Loading before the start puts the accounts into the state first. With waits of an hour, a
    // run that waited for a fresh change would not report in time.
    load();
    m_scripted->endRun = [](PublishIIState& s) { s.publishSuccess = true; s.runOutcome = PublishRunOutcome::succeeded; };
    const auto run = start({m_first});
    EXPECT_EQ(onlyReport(), (AutoPublishReport {true, {QStringLiteral("发布完成")}}));
    EXPECT_FALSE(run->running());
    ASSERT_EQ(m_scripted->clicks, 1);
    // The task's account got its pending post before the job was made.
    EXPECT_EQ(PendingPostRoutes::pendingPostsOfView(m_backend, "zhihu", "77").size(), 1u);
    EXPECT_EQ(jobRequests(), 1u);
    EXPECT_TRUE(logArrives(QStringLiteral("【自动选择账号】 {zhihu: [%1]}").arg(m_first)));
    EXPECT_TRUE(logArrives(QStringLiteral("【创建发布 job 创建成功】 ")));
}

TEST_F(AutoPublishTest, theJobWaitsUntilTheChosenAccountsHaveTheirPendingPosts)
{
    // Holding the selections opens a gap between choosing the accounts and having their posts, the
    // stretch in which no job may be made.
    m_scripted->holdSelections = true;
    m_scripted->endRun = [](PublishIIState& s) { s.publishSuccess = true; s.runOutcome = PublishRunOutcome::succeeded; };
    start({m_first});
    load(); // the accounts arrive after the run has started
    // A held selection proves that the run has seen the accounts and made its choice, so from here
    // on it is waiting for the posts alone.
    ASSERT_TRUE(workspace::test::spinUntil([&] { return !m_scripted->held.empty(); }));
    // However long the posts take: no job, no click, no report until they exist.
    QCoreApplication::processEvents();
    EXPECT_EQ(jobRequests(), 0u);
    EXPECT_TRUE(m_reports.empty());
    m_scripted->release();
    EXPECT_EQ(onlyReport(), (AutoPublishReport {true, {QStringLiteral("发布完成")}}));
    EXPECT_EQ(jobRequests(), 1u);
    EXPECT_EQ(m_scripted->clicks, 1);
}

TEST_F(AutoPublishTest, aStopBeforeTheJobSendsNothingAStopAfterItLetsTheRunEnd)
{
    m_scripted->holdSelections = true;
    m_scripted->endRun = [](PublishIIState& s) { s.publishSuccess = true; s.runOutcome = PublishRunOutcome::succeeded; };
    const auto stopped = start({m_first});
    load();
    ASSERT_TRUE(workspace::test::spinUntil([&] { return !m_scripted->held.empty(); }));
    // True means that the stop came before the job was sent, so the run ends with the stopped
    // report.
    EXPECT_TRUE(stopped->stopUnlessSent());
    // The posts now arrive for a run that is already stopped; the checks below show that they
    // bring it no job and no click.
    m_scripted->release();
    EXPECT_EQ(onlyReport(), (AutoPublishReport {false, {AutoPublishRun::kStopped}}));
    EXPECT_EQ(jobRequests(), 0u);
    EXPECT_EQ(m_scripted->clicks, 0);

    m_reports.clear();
    m_scripted->endRun = nullptr; // the publishers are still at work
    const auto sending = start({m_first});
    // Waiting for both the job and the click makes sure that the run is past the point where a
    // stop can still hold it back.
    ASSERT_TRUE(workspace::test::spinUntil([&] { return jobRequests() == 1u && m_scripted->clicks == 1; }));
    EXPECT_FALSE(sending->stopUnlessSent());
    // Plays the part of the publishers finishing. The refused stop leaves no trace: the report is
    // the ordinary success.
    m_scripted->set([](PublishIIState& s) { s.publishSuccess = true; s.runOutcome = PublishRunOutcome::succeeded; });
    EXPECT_EQ(onlyReport(), (AutoPublishReport {true, {QStringLiteral("发布完成")}}));
}

TEST_F(AutoPublishTest, eachEndOfTheRunIsReportedAtOnceWithItsMessages)
{
    const QString zhihu = platforms::platformDisplayName(QStringLiteral("zhihu"));
    struct Row {
        const char* name;
        std::function<void(PublishIIState&)> end;
        AutoPublishReport report;
    };
    const std::vector<Row> rows {
        {"validation failed",
         [](PublishIIState& s) {
             // The message about the title stays out of the report, which carries one general line
             // for a failed validation.
             s.validateErrors = {{QStringLiteral("p1"), Json {{"title", "标题不能为空"}}}};
             s.runOutcome = PublishRunOutcome::validationFailed;
         },
         {false, {QStringLiteral("发布验证未通过")}}},
        {"all succeeded", [](PublishIIState& s) { s.runOutcome = PublishRunOutcome::succeeded; }, {true, {QStringLiteral("发布完成")}}},
        {"one failed",
         [](PublishIIState& s) {
             // One success does not save the run: the report is false, with a line for each
             // account. The text in `response` follows the failure of the second account, while
             // the null of the third adds nothing, not even a trailing space.
             s.publishCallbackData = {{QStringLiteral("1"), progressEntry("zhihu", "小岚", "success", "")},
                                      {QStringLiteral("2"), progressEntry("zhihu", "阿拓", "failed", "风控拦截")},
                                      {QStringLiteral("3"), progressEntry("zhihu", "无言", "failed", nullptr)}};
             s.runOutcome = PublishRunOutcome::accountsFailed;
         },
         {false, {zhihu + QStringLiteral(" 小岚: 发布成功"), zhihu + QStringLiteral(" 阿拓: 发布失败 风控拦截"),
                  zhihu + QStringLiteral(" 无言: 发布失败")}}},
        {"run error",
         [](PublishIIState& s) {
             // The failure text is joined on after a colon. The row without publishers expects the
             // same sentence with neither colon nor reason.
             s.runFailure = QStringLiteral("发布任务创建失败");
             s.runOutcome = PublishRunOutcome::error;
         },
         {false, {QStringLiteral("自动发布遇到错误: 发布任务创建失败")}}},
        {"no publishers", [](PublishIIState& s) { s.runOutcome = PublishRunOutcome::noPublishers; },
         {false, {QStringLiteral("自动发布遇到错误")}}},
    };
    load();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_reports.clear();
        // All rows share one holder, so the outcome of the previous row is cleared first;
        // otherwise the next run would find an outcome before its own click.
        m_scripted->set([](PublishIIState& s) { s.runOutcome = PublishRunOutcome::none; });
        m_scripted->endRun = row.end;
        start({m_first});
        EXPECT_EQ(onlyReport(), row.report);
    }
}

TEST_F(AutoPublishTest, aRunWithoutPendingPostsMakesNoJobAndReportsAnError)
{
    load();
    // A click would end in success here, so an error report also shows that the run never got that
    // far.
    m_scripted->endRun = [](PublishIIState& s) { s.runOutcome = PublishRunOutcome::succeeded; };
    struct Row {
        const char* name;
        QStringList ids;
        QString reason;
    };
    // No ids choose nothing, and neither does an id that no bound account has.
    for (const Row& row : {Row {"no ids", {}, QStringLiteral("没有待发布的数据")},
                           Row {"unknown id", {QStringLiteral("nobody")}, QStringLiteral("没有可用的账号")}}) {
        SCOPED_TRACE(row.name);
        m_reports.clear();
        start(row.ids);
        EXPECT_EQ(onlyReport(), (AutoPublishReport {false, {QStringLiteral("自动发布遇到错误: ") + row.reason}}));
    }
    EXPECT_EQ(jobRequests(), 0u);
    EXPECT_EQ(m_scripted->clicks, 0);
}

TEST_F(AutoPublishTest, waitsThatRunOutEndTheRunWithTheirReport)
{
    struct Row {
        const char* name;
        // The three waits in order: for the accounts, for the pending posts, and for the end of
        // the run after the click.
        AutoPublishTimings timings;
        bool loaded;
        bool holdSelections;
        AutoPublishReport report;
        std::size_t jobs;
    };
    // Each row shortens a single wait to 50 ms and leaves the others at an hour, so it is clear
    // which one ran out. Only the last row gets past the posts, hence its one job.
    const std::vector<Row> rows {
        {"accounts never load", {50ms, 1h, 1h}, false, false, {false, {QStringLiteral("自动发布遇到错误: 平台加载超时")}}, 0},
        {"posts never come", {1h, 50ms, 1h}, true, true, {false, {QStringLiteral("自动发布遇到错误: 账号选择未生效")}}, 0},
        {"the run never ends", {1h, 1h, 50ms}, true, false, {false, {QStringLiteral("发布操作超时")}}, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_reports.clear();
        m_scripted->close();
        // A fresh holder for each row, because accounts or selections left from an earlier row
        // would satisfy the very wait that has to run out. Its `endRun` is unset, so the click in
        // the last row brings no outcome.
        m_scripted = std::make_shared<ScriptedPublishBloc>(m_registry);
        m_scripted->holdSelections = row.holdSelections;
        // The request log carries on from row to row, so the row is judged by the difference.
        const std::size_t jobsBefore = jobRequests();
        if (row.loaded)
            load();
        start({m_first}, row.timings);
        EXPECT_EQ(onlyReport(), row.report);
        EXPECT_EQ(jobRequests() - jobsBefore, row.jobs);
    }
}

TEST_F(AutoPublishTest, aViewIsPublishedAtMostOnceAndARunReportsOnce)
{
    load();
    m_scripted->endRun = [](PublishIIState& s) { s.runOutcome = PublishRunOutcome::succeeded; };
    const auto run = start({m_first});
    AutoPublishRun::runAutoPublish(run); // a second start of a running run does nothing
    EXPECT_EQ(onlyReport().success, true);
    // Starting the finished run again must do nothing either; the click count at the end of the
    // test would show it.
    AutoPublishRun::runAutoPublish(run);

    AutoPublishRuns runs;
    int reports = 0;
    AutoPublishRun::Options options;
    options.bloc = m_scripted;
    options.view = m_article;
    options.accountIds = {m_first};
    options.onFinished = [&](bool, const QStringList&) { ++reports; };
    // The outcome of the run above is still in the shared holder and would otherwise be there
    // before the next run has clicked.
    m_scripted->set([](PublishIIState& s) { s.runOutcome = PublishRunOutcome::none; });
    const auto first = runs.start(options);
    // While the view's run is going on, a second start hands back that same run instead of making
    // another.
    EXPECT_EQ(runs.start(options), first);
    ASSERT_TRUE(workspace::test::spinUntil([&] { return reports == 1; }));
    EXPECT_TRUE(runs.wasStarted(m_article.id));
    // The view id stays marked after its run has ended, so this start publishes nothing.
    // Processing the events gives a wrong second report the chance to show up.
    runs.start(options);
    QCoreApplication::processEvents();
    EXPECT_EQ(reports, 1);
    // One click from `run` and one from `first`; the three repeated starts added none.
    EXPECT_EQ(m_scripted->clicks, 2);
}

TEST(AutoPublishSelectionTest, idsAreGroupedByTheirAccountsPlatformInTheirOrder)
{
    const auto entity = [](const char* id, const char* platform) {
        platforms::PlatformEntity account;
        account.id = QString::fromLatin1(id);
        account.platform = QString::fromLatin1(platform);
        return account;
    };
    const std::vector<platforms::PlatformEntity> accounts {entity("a1", "zhihu"), entity("t1", "toutiao"), entity("a2", "zhihu")};
    // "a2" opens the zhihu group, "x" belongs to no account and is dropped, "t1" goes to toutiao,
    // and "a1" joins zhihu behind "a2". The order of the ids counts, not that of the accounts,
    // where "a1" comes first.
    const AccountSelection chosen = selectionOfAccountIds(accounts, {"a2", "x", "t1", "a1"});
    EXPECT_EQ(chosen, (AccountSelection {{QStringLiteral("zhihu"), {"a2", "a1"}}, {QStringLiteral("toutiao"), {"t1"}}}));
}

TEST(AutoPublishSoFar, eachAccountSaysWhatItsPublisherHasReportedAnUnfinishedOneWithItsProgress)
{
    PublishIIState state;
    state.publishCallbackData.insertOrAssign(QStringLiteral("a1"), Json {{"platform", "zhihu"}, {"platform_username", "甲"}, {"status", "success"}});
    state.publishCallbackData.insertOrAssign(
        QStringLiteral("a2"), Json {{"platform", "toutiao"}, {"platform_username", "乙"}, {"status", "failed"}, {"response", "封面过大"}});
    state.publishCallbackData.insertOrAssign(
        QStringLiteral("a3"), Json {{"platform", "zhihu"}, {"platform_username", "丙"}, {"status", "pending"}, {"progress", 40}});
    const QString zhihu = platforms::platformDisplayName(QStringLiteral("zhihu"));
    const QString toutiao = platforms::platformDisplayName(QStringLiteral("toutiao"));
    // The pending account gets its progress of 40 as "(40%)" in place of a result. One success
    // among the three is enough for the flag to be true.
    EXPECT_EQ(reportSoFar(state), (AutoPublishSoFar {true, {zhihu + QStringLiteral(" 甲: 发布成功"), toutiao + QStringLiteral(" 乙: 发布失败 封面过大"),
                                                            zhihu + QStringLiteral(" 丙: 发布中，未返回结果 (40%)")}}));
    // What remains is one failed and one pending account, and a pending one does not count as a
    // success.
    state.publishCallbackData.erase(QStringLiteral("a1"));
    EXPECT_FALSE(reportSoFar(state).anySucceeded);
}

} // namespace
} // namespace ltt::publish::test
