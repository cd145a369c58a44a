/*
 * Runs whole publish cycles through a PublishIIBloc against the local back end and checks the
 * requests sent, the state left behind and the stored job. Scripted fake publishers stand in for
 * the platforms: the factory registered for a platform hands its publishers one shared script,
 * through which a test sets their behaviour and counts publications. A typical test registers
 * fakes, stores accounts, a view and posts, opens the view, and only then asks for a job, because
 * the run works on what the bloc has loaded. Runs are asynchronous, so checks wait for a run
 * outcome or a request rather than reading the state right after the press.
 */
#include "core/api_client.h"
#include "core/translator.h"
#include "desktop/signal_waiter.h"
#include "local-backend/publish_job_routes.h"
#include "publish/state/platform_grouping.h"
#include "publish/state/publish_run.h"
#include "publish_fixture.h"
#include "workspace/view_list_bloc.h"
#include "workspace/views_event.h"

#include <QTimer>

namespace ltt::publish::test {
namespace {

using namespace publish_event;
using backend::PublishJobRoutes;

// What the fake publishers of one platform do.
struct Script {
    // fail reports a failure through the progress callback, raise throws out of the coroutine, and
    // hold keeps the publication open until released is set, after which it ends as a success.
    enum class Mode { succeed, fail, raise, hold };
    Mode mode = Mode::succeed;
    Json errors = Json::object(); // validation errors of every post
    // Goes up when a publication starts, so failed and held ones count too. It adds up over the
    // publishers and runs that share the script.
    int published = 0;
    bool released = false; // ends a held publication
};

// Keeps the real publisher's draft and error storage by deriving from it, and replaces only the
// two steps that a run awaits: validation and publication.
template <typename Base>
class FakePublisher : public Base {
public:
    // The draft may be empty here, but publish() reads an account from it, so a publisher that is
    // to publish needs one.
    FakePublisher(std::optional<typename Base::DraftRecord> draft, std::shared_ptr<Script> script)
        : Base(std::move(draft)), m_script(std::move(script))
    {
    }
    QCoro::Task<> validate(workspace::ViewEntity) override
    {
        // Copies the scripted errors into the base class's error object, where the run finds them.
        // With the default empty object nothing is added and validation passes.
        for (const auto& item : m_script->errors.items())
            this->errors()[item.key()] = item.value();
        // Nothing is awaited here. The statement is what makes the function a coroutine, so that
        // it yields a finished task.
        co_return;
    }
    QCoro::Task<> publish(workspace::ViewEntity, PublishProgress onProgress) override
    {
        // A local copy of the shared pointer lives in the coroutine's own frame, so the script can
        // still be read after each suspension without going through this object.
        const auto script = m_script;
        ++script->published;
        // Reports go out under the id of the post's first account, so the draft must hold at least
        // one account link.
        const QString account = linkedAccount(AccountLink(this->typedDraft()->accountLinks()->front()))->id;
        // An empty report moves only the progress number. The entry keeps its other values until a
        // later report gives them.
        onProgress(account, 10, {});
        // Looks at the script again about every 5 ms. Suspending between the looks hands control
        // back to the event loop, so the test can handle further events and set released
        // meanwhile.
        while (script->mode == Script::Mode::hold && !script->released) {
            QTimer tick;
            tick.setSingleShot(true);
            tick.start(5);
            // Waiting for the signal after starting the timer loses nothing: the timeout is
            // delivered by the event loop, which gets control only once this coroutine suspends.
            auto ticking = waitForSignal(&tick, &QTimer::timeout);
            co_await std::move(ticking);
        }
        ProgressReport report;
        // hold has no case of its own: once released it takes the default branch and reports
        // success.
        switch (script->mode) {
        case Script::Mode::raise:
            // The message carries a cookie pair on purpose, so that a test can check that the
            // value is removed while the rest of the text stays readable.
            throw AppException(QStringLiteral("site refused, cookie=abc123"));
        case Script::Mode::fail:
            report.status = QStringLiteral("failed");
            report.errorCode = 300001;
            report.response = "风控拦截";
            onProgress(account, 50, report);
            break;
        default:
            report.status = QStringLiteral("success");
            // The publish id is built from the account id, which lets a test tell whose result
            // landed in an entry. The cover left empty shows up as null in the job's JSON.
            report.publishData = PublishResult {QStringLiteral("p-") + account, QStringLiteral("d"), QStringLiteral("t"), std::nullopt};
            onProgress(account, 100, report);
        }
    }

private:
    // Shared with the test and with the other publishers from the same factory.
    std::shared_ptr<Script> m_script;
};

// Adds to the fixture the steps that the run tests share: registering a fake, opening a view,
// pressing publish and reading the job update that follows.
class PublishRunTest : public PublishTest {
protected:
    // Registers a factory for one platform and returns its script. The script can still be changed
    // after registration, since publishers read it when they validate and publish.
    template <typename Base>
    std::shared_ptr<Script> fake(const char* platform)
    {
        auto script = std::make_shared<Script>();
        // Each call builds a new publisher around the same script. The draft must hold the record
        // type that Base works with; std::get throws on any other.
        registerPublisherFactory(QString::fromLatin1(platform), [script](std::optional<PendingPost> draft) {
            std::optional<typename Base::DraftRecord> typed;
            if (draft)
                typed = std::get<typename Base::DraftRecord>(*draft);
            return std::make_unique<FakePublisher<Base>>(std::move(typed), script);
        });
        return script;
    }
    // Loads the accounts and selects the view.
    void open(const workspace::ViewEntity& selected)
    {
        // Two separate calls, so that the accounts have been loaded before the selection of the
        // view is even queued.
        handle({Initial {}});
        handle({SelectView {selected}});
    }
    // Builds a job that exists only in memory. Tests use it to send ClickPublish directly, without
    // the request that would create a job on the back end.
    static std::shared_ptr<const PublishJob> jobWithId(const char* id)
    {
        PublishJob job;
        job.id = QString::fromLatin1(id);
        job.status = QStringLiteral("pending");
        return std::make_shared<const PublishJob>(job);
    }
    // Blocks until the request has been answered. A sent outcome says that the job was asked for,
    // not that its run has ended.
    PublishJobRequest requestJob() { return workspace::test::await(m_bloc->requestPublishJob()); }
    // Asks for a job and waits until its run has ended.
    void publishOnce()
    {
        // The spy has to exist before the request, or a quickly handled event would be missed.
        // Requiring a handled event as well as an outcome keeps the outcome of an earlier run from
        // ending the wait at once.
        QSignalSpy handled(m_bloc.get(), &PublishIIBloc::eventHandled);
        ASSERT_EQ(requestJob().outcome, PublishJobRequest::Outcome::sent);
        ASSERT_TRUE(workspace::test::spinUntil([&] { return handled.count() >= 1 && state().runOutcome != PublishRunOutcome::none; }));
    }
    Json jobUpdate()
    {
        // Returns the latest update. When an earlier run has already sent one, the wait ends
        // immediately, so a test with two runs must compare the number of requests itself. EXPECT
        // is used because ASSERT cannot leave a function that returns a value.
        EXPECT_TRUE(workspace::test::spinUntil([&] { return !requestsTo("/api/v1/update-publish-job").empty(); }));
        return requestsTo("/api/v1/update-publish-job").back().json();
    }
};

// Two posts go to two accounts of one platform. The bound zhihu account has no post, so it must
// appear neither in the id lists nor in the progress.
TEST_F(PublishRunTest, theJobUpdateListsEveryPlatformsPostsAndTheProgressOfEachAccount)
{
    fake<XhsPublisher>("xiaohongshu");
    const std::string first = account("xiaohongshu");
    const std::string second = account("xiaohongshu");
    account("zhihu");
    const workspace::ViewEntity article = view("article");
    const QString post1 = idOf(postOn("xhs", first));
    const QString post2 = idOf(postOn("xhs", second));
    open(article);

    publishOnce();
    // The title is the view's name, and the cover is empty because the view has no picture.
    EXPECT_EQ(requestsTo("/api/v1/create-publish-job").back().json(), Json::parse(R"({"view_id":"77","title":"待发布","cover":""})"));
    const Json body = jobUpdate();
    const QString jobId = QString::fromStdString(body["id"].get<std::string>());
    // A platform with posts gets its first post's id under the singular key and all its ids in the
    // list; the others get only an empty list. publish_data is taken over from the body here
    // because its content is checked separately below.
    const Json expected {{"id", toStd(jobId)},
                         {"status", "complete"},
                         {"publish_data", body["publish_data"]},
                         {"zhihu_view_ids", Json::array()},
                         {"xhs_view_id", toStd(post1)},
                         {"xhs_view_ids", Json::array({toStd(post1), toStd(post2)})},
                         {"toutiao_view_ids", Json::array()},
                         {"shipinhao_view_ids", Json::array()},
                         {"douyin_view_ids", Json::array()},
                         {"kuaishou_view_ids", Json::array()},
                         {"bjh_view_ids", Json::array()}};
    // Comparing the dumps makes the order of the keys part of the check.
    EXPECT_EQ(body.dump(), expected.dump());
    // publish_data is a string that itself holds JSON, keyed by account id, so it needs a second
    // parse.
    const Json progress = Json::parse(body["publish_data"].get<std::string>());
    const Json entry {{"status", "success"},      {"platform", "xiaohongshu"}, {"platform_avatar", ""},
                      {"platform_username", "账号"}, {"progress", 100.0},         {"error_code", 0},
                      {"response", ""},
                      {"publish_data", {{"publish_id", "p-" + first}, {"doc_id", "d"}, {"title", "t"}, {"cover", nullptr}}}};
    EXPECT_EQ(progress[first].dump(), entry.dump());
    EXPECT_EQ(progress.size(), 2u);

    EXPECT_EQ(requestsTo("/api/v1/update-workspace-view").back().json(), Json::parse(R"({"view_id":"77","status":"published"})"));
    EXPECT_EQ(backend::WorkspaceRoutes::view(m_backend, "77")->value("status", ""), "published");
    // Seeing the request does not yet mean that the back end has stored it, so this waits for the
    // stored job. A job not found reads as an empty status and keeps the wait going.
    EXPECT_TRUE(workspace::test::spinUntil(
        [&] { return PublishJobRoutes::job(m_backend, toStd(jobId)).value_or(Json::object()).value("status", "") == "complete"; }));
    EXPECT_TRUE(state().publishSuccess);
    EXPECT_FALSE(state().isLocked);
    EXPECT_EQ(state().runOutcome, PublishRunOutcome::succeeded);
    EXPECT_EQ(state().publishCallbackData.at(QString::fromStdString(first)), entry);
}

// The posts are stored in the reverse order of their account ids, so a container sorted by id
// would give a different sequence from the publishers' order.
TEST_F(PublishRunTest, theProgressAndTheJobListTheAccountsInThePublishersOrder)
{
    fake<XhsPublisher>("xiaohongshu");
    const std::string first = account("xiaohongshu");
    const std::string second = account("xiaohongshu");
    // Ids that a sorted map would turn round.
    ASSERT_LT(QString::fromStdString(first), QString::fromStdString(second));
    const workspace::ViewEntity article = view("article");
    postOn("xhs", second);
    postOn("xhs", first);
    open(article);

    publishOnce();
    const std::vector<QString> expected {QString::fromStdString(second), QString::fromStdString(first)};
    std::vector<QString> reported;
    // Iteration has to follow insertion order here, although entries are also looked up by account
    // id elsewhere.
    for (const auto& [id, entry] : state().publishCallbackData)
        reported.push_back(id);
    EXPECT_EQ(reported, expected);
    const Json progress = Json::parse(jobUpdate()["publish_data"].get<std::string>());
    std::vector<QString> listed;
    for (const auto& item : progress.items())
        listed.push_back(QString::fromStdString(item.key()));
    EXPECT_EQ(listed, expected);
}

// One platform throws and the other succeeds within the same run, which shows that the exception
// is caught per publisher and does not stop the run.
TEST_F(PublishRunTest, aThrowingPublisherFailsOnlyItsOwnAccountAndTheJobIsStillCompleted)
{
    fake<XhsPublisher>("xiaohongshu")->mode = Script::Mode::raise;
    fake<ZhihuPublisher>("zhihu");
    const std::string xhs = account("xiaohongshu");
    const std::string zhihu = account("zhihu");
    const workspace::ViewEntity article = view("article");
    postOn("xhs", xhs);
    postOn("zhihu", zhihu);
    open(article);

    publishOnce();
    // The fake throws after reporting 10 percent. The run itself then closes the entry: progress
    // 100, status failed and error code -1.
    const Json failed = state().publishCallbackData.at(QString::fromStdString(xhs));
    EXPECT_EQ(failed["progress"], 100.0);
    EXPECT_EQ(failed["status"], "failed");
    EXPECT_EQ(failed["error_code"], -1);
    const std::string response = failed["response"].get<std::string>();
    EXPECT_NE(response.find("site refused"), std::string::npos);
    EXPECT_EQ(response.find("abc123"), std::string::npos) << "a cookie value reached the progress entry";
    EXPECT_EQ(state().publishCallbackData.at(QString::fromStdString(zhihu))["status"], "success");

    const Json progress = Json::parse(jobUpdate()["publish_data"].get<std::string>());
    EXPECT_EQ(progress[xhs]["status"], "failed");
    EXPECT_EQ(progress[zhihu]["status"], "success");
    // One account that succeeded is enough to mark the view published, so publishSuccess is true
    // even though the outcome is accountsFailed.
    EXPECT_EQ(requestsTo("/api/v1/update-workspace-view").size(), 1u);
    EXPECT_TRUE(state().publishSuccess);
    EXPECT_EQ(state().runOutcome, PublishRunOutcome::accountsFailed);
}

// Holds the first publication open so that the second press surely falls into a running run.
TEST_F(PublishRunTest, aSecondPressWhilePublishingPublishesOnce)
{
    const auto script = fake<DouyinPublisher>("douyin");
    script->mode = Script::Mode::hold;
    postOn("douyin", account("douyin"));
    open(view("video"));

    ASSERT_EQ(requestJob().outcome, PublishJobRequest::Outcome::sent);
    // Waits until the fake has really started, because a sent job does not yet mean that
    // publishing is under way.
    ASSERT_TRUE(workspace::test::spinUntil([&] { return script->published == 1 && state().isPublishing; }));
    EXPECT_FALSE(state().isLocked);
    // Sends the event itself and so bypasses requestPublishJob. It is handled while the first run
    // is still held, which means the bloc does not queue it behind that run.
    handle({ClickPublish {jobWithId("second")}});

    script->released = true;
    ASSERT_TRUE(workspace::test::spinUntil([&] { return state().runOutcome == PublishRunOutcome::succeeded; }));
    (void)jobUpdate();
    EXPECT_EQ(script->published, 1);
    // Only the first job is updated; the ignored press sends nothing for its own job.
    EXPECT_EQ(requestsTo("/api/v1/update-publish-job").size(), 1u);
    EXPECT_EQ(requestsTo("/api/v1/update-workspace-view").size(), 1u);

    // The guard ends with its run: the next press publishes again.
    publishOnce();
    EXPECT_EQ(script->published, 2);
}

// The view has no posts, so the run has no publishers. Validation then passes with nothing to
// refuse, but the run must not count as a success.
TEST_F(PublishRunTest, aRunWithoutPublishersIsNoSuccess)
{
    open(view("article"));
    // The event is sent directly because requestPublishJob would answer nothingToPublish here and
    // never start a run.
    handle({ClickPublish {jobWithId("8000")}});
    EXPECT_EQ(state().runOutcome, PublishRunOutcome::noPublishers);
    EXPECT_TRUE(state().validatePass);
    EXPECT_FALSE(state().publishSuccess);
    // The job is still updated, with an empty progress object written as a string.
    EXPECT_EQ(jobUpdate()["publish_data"], "{}");
    EXPECT_TRUE(requestsTo("/api/v1/update-workspace-view").empty()) << "nothing went out: the view is not published";
}

// Whether the accounts' outcomes mark the view published and where the view stands in the
// workspace list afterwards.
struct OutcomeRow {
    const char* name;
    Script::Mode zhihu;
    Script::Mode xhs;
    // Expected for publishSuccess, for the update of the view and for the stored status alike:
    // true as soon as one account succeeded.
    bool marked;
    PublishRunOutcome outcome;
};

// Runs the same scenario for each row, with a workspace view list connected to the bloc.
class PublishOutcomeTest : public PublishRunTest, public ::testing::WithParamInterface<OutcomeRow> {
protected:
    void TearDown() override
    {
        // Still null when the test body stopped before creating the list.
        if (m_views)
            m_views->close();
        PublishRunTest::TearDown();
    }
    std::shared_ptr<workspace::ViewListBloc> m_views;
};

// Follows the view through the list: present before the run, gone while it runs, then gone for
// good or back again, depending on the row.
TEST_P(PublishOutcomeTest, theViewIsMarkedPublishedOnlyWhenAnAccountPublishedItAndElseComesBackToTheList)
{
    const OutcomeRow& row = GetParam();
    fake<ZhihuPublisher>("zhihu")->mode = row.zhihu;
    fake<XhsPublisher>("xiaohongshu")->mode = row.xhs;
    const std::string zhihu = account("zhihu");
    const std::string xhs = account("xiaohongshu");
    // The view under test is stored between two others, so a return to the front or the end of the
    // list would be noticed.
    backend::WorkspaceRoutes::addView(m_backend, Json {{"id", "79"}, {"name", "较新"}, {"view_type", "article"}, {"version", "1"}});
    const workspace::ViewEntity article = view("article");
    backend::WorkspaceRoutes::addView(m_backend, Json {{"id", "75"}, {"name", "较早"}, {"view_type", "article"}, {"version", "1"}});
    postOn("zhihu", zhihu);
    postOn("xhs", xhs);
    UserWorkspace workspace;
    workspace.id = QString::fromLatin1(LocalBackend::kDemoWorkspaceId);
    m_views = std::make_shared<workspace::ViewListBloc>(workspace, m_registry);
    QSignalSpy listed(m_views.get(), &workspace::ViewListBloc::eventHandled);
    m_views->add(workspace::views_event::Initial {});
    ASSERT_TRUE(workspace::test::spinUntil([&] { return listed.count() == 1; }));
    // Reads the list's current state at each call, so the same helper serves before, during and
    // after the run.
    const auto ids = [&] {
        QStringList out;
        for (const workspace::ViewEntity& listedView : m_views->state().views)
            out << listedView.id;
        return out;
    };
    ASSERT_EQ(ids(), (QStringList {QStringLiteral("79"), QStringLiteral("77"), QStringLiteral("75")}));
    // The bloc must know the list before the run starts, since it takes the view out of it at that
    // point.
    m_bloc->setViewList(m_views);
    open(article);

    QStringList whilePublishing;
    // Keeps the list as it stood at the first state change that already has progress entries but
    // no outcome yet. Later changes are ignored because the snapshot is no longer empty.
    QObject::connect(m_bloc.get(), &PublishIIBloc::stateChanged, m_views.get(), [&] {
        if (!state().publishCallbackData.empty() && state().runOutcome == PublishRunOutcome::none && whilePublishing.isEmpty())
            whilePublishing = ids();
    });
    publishOnce();
    EXPECT_EQ(whilePublishing, (QStringList {QStringLiteral("79"), QStringLiteral("75")})) << "the view leaves the list as its run starts";
    EXPECT_EQ(state().runOutcome, row.outcome);
    EXPECT_EQ(state().publishSuccess, row.marked);

    // The job is completed with each account's result either way, and the history lists it.
    const Json progress = Json::parse(jobUpdate()["publish_data"].get<std::string>());
    EXPECT_EQ(progress[zhihu]["status"], row.zhihu == Script::Mode::succeed ? "success" : "failed");
    EXPECT_EQ(progress[xhs]["status"], row.xhs == Script::Mode::succeed ? "success" : "failed");
    // The history counts the job even when every account failed, unlike a job whose posts were
    // refused by validation.
    EXPECT_TRUE(workspace::test::spinUntil([&] {
        const auto history = workspace::test::await(apiClient().get(QStringLiteral("/api/v1/get-publish-jobs")));
        return history.ok() && history.value().data["total"] == 1;
    }));

    EXPECT_EQ(requestsTo("/api/v1/update-workspace-view").size(), row.marked ? 1u : 0u);
    EXPECT_EQ(backend::WorkspaceRoutes::view(m_backend, "77")->value("status", "") == "published", row.marked);
    if (row.marked) {
        EXPECT_EQ(ids(), (QStringList {QStringLiteral("79"), QStringLiteral("75")}));
    } else {
        EXPECT_EQ(ids(), (QStringList {QStringLiteral("79"), QStringLiteral("77"), QStringLiteral("75")}))
            << "a view that went out nowhere is back in its place";
        // The view returns at index 1, its old place, without being selected.
        EXPECT_FALSE(m_views->state().views[1].selected());
    }
}

// In the middle row zhihu succeeds and xiaohongshu fails, so the view is marked published while
// the outcome is still accountsFailed. The first row covers both ways of failing, a reported one
// and a thrown one. The row names become part of the test names, so they must be unique and
// consist of characters valid there.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, PublishOutcomeTest,
    ::testing::Values(OutcomeRow {"everyAccountFailed", Script::Mode::fail, Script::Mode::raise, false, PublishRunOutcome::accountsFailed},
                      OutcomeRow {"oneOfTwoFailed", Script::Mode::succeed, Script::Mode::fail, true, PublishRunOutcome::accountsFailed},
                      OutcomeRow {"everyAccountPublished", Script::Mode::succeed, Script::Mode::succeed, true, PublishRunOutcome::succeeded}),
    [](const ::testing::TestParamInfo<OutcomeRow>& info) { return std::string(info.param.name); });

// Whether the back end holds no job that is still pending, once every job has been asked for.
bool noJobLeftPending(LocalBackend& backend)
{
    // An empty list would satisfy none_of at once, so at least one job must exist before the
    // answer can be true.
    return workspace::test::spinUntil([&] {
        const std::vector<Json> jobs = PublishJobRoutes::jobs(backend);
        return !jobs.empty() && std::none_of(jobs.begin(), jobs.end(), [](const Json& job) { return job["status"] == "pending"; });
    });
}

// Both posts use the same account, so errors keyed by account would collapse into one entry. Keyed
// by post there are two.
TEST_F(PublishRunTest, failedValidationPublishesNothingKeysTheErrorsByPostAndClosesTheJob)
{
    const auto script = fake<ToutiaoPublisher>("toutiao");
    script->errors = Json {{"title_error", "标题太短"}};
    const std::string toutiao = account("toutiao");
    const workspace::ViewEntity article = view("article");
    const QString first = idOf(postOn("toutiao", toutiao));
    const QString second = idOf(postOn("toutiao", toutiao));
    open(article);

    publishOnce();
    EXPECT_EQ(state().validateErrors, (std::map<QString, Json> {{first, script->errors}, {second, script->errors}}));
    EXPECT_GT(state().validateTime, 0);
    EXPECT_FALSE(state().isPublishing);
    EXPECT_FALSE(state().isLocked);
    EXPECT_EQ(state().runOutcome, PublishRunOutcome::validationFailed);
    EXPECT_EQ(script->published, 0);

    // The job of the refused click is closed, and nothing lists it as published.
    ASSERT_TRUE(noJobLeftPending(m_backend));
    // The job was created before validation ran, so the refusal has to close it. It ends as
    // cancelled, not complete, and the history leaves it out.
    EXPECT_EQ(PublishJobRoutes::jobs(m_backend).front()["status"], "cancelled");
    EXPECT_TRUE(requestsTo("/api/v1/update-workspace-view").empty());
    const Json history = workspace::test::await(apiClient().get(QStringLiteral("/api/v1/get-publish-jobs"))).value().data;
    EXPECT_EQ(history["total"], 0);
}

// Each error belongs to one setting of one post: a change of the title removes title_error from
// that post only, while login_status_error stays.
TEST_F(PublishRunTest, aRefusedSettingThatChangesLosesItsErrorWhileTheOtherRefusalsStand)
{
    const auto script = fake<ToutiaoPublisher>("toutiao");
    script->errors = Json {{"title_error", "标题太短"}, {"login_status_error", "账号失效"}};
    const std::string toutiao = account("toutiao");
    const workspace::ViewEntity article = view("article");
    const QString first = idOf(postOn("toutiao", toutiao));
    const QString second = idOf(postOn("toutiao", toutiao));
    open(article);
    publishOnce();
    ASSERT_EQ(state().validateErrors.size(), 2u);
    // Takes a copy, because the updates below change the stored post that was found.
    const ViewToutiaoEntity refused = *state().toutiaoViews.find(first);

    // The location has no error attached, so both refusals must remain.
    handle({UpdateViewGeneric {refused, Json {{"location", "{}"}}}});
    EXPECT_EQ(state().validateErrors.at(first), script->errors) << "another setting mends no refusal";

    handle({UpdateViewGeneric {refused, Json {{"name", "一个够长的标题"}}}});
    EXPECT_EQ(state().toutiaoViews.find(first)->name, QStringLiteral("一个够长的标题"));
    EXPECT_EQ(state().validateErrors.at(first), (Json {{"login_status_error", "账号失效"}}));
    EXPECT_EQ(state().validateErrors.at(second), script->errors) << "the other post's refusals are its own";
}

// Produces a post with no account link, which a publisher cannot report for, and checks that the
// run still ends and unlocks.
TEST_F(PublishRunTest, aPostWithoutItsAccountEndsTheRunThroughTheErrorPath)
{
    fake<ZhihuPublisher>("zhihu");
    const std::string zhihu = account("zhihu");
    Json post = postOn("zhihu", zhihu);
    post["zhihu_view_cookies"] = Json::array();
    open(view("article"));
    // The stored post is sound, so the stripped copy is served in its place. The refresh has to
    // come after opening the view, because it needs a selected view and replaces what was loaded
    // then.
    answerViewData(Json {{"zhihu_views", Json::array({post})}});
    handle({RefreshViewData {*state().selectView}});

    publishOnce();
    EXPECT_EQ(state().runOutcome, PublishRunOutcome::error);
    EXPECT_FALSE(state().runFailure.isEmpty()) << "the run says what went wrong";
    EXPECT_FALSE(state().validatePass);
    EXPECT_FALSE(state().isPublishing);
    EXPECT_FALSE(state().isLocked);
    ASSERT_TRUE(noJobLeftPending(m_backend)) << "a run that published nothing leaves no pending job";
    EXPECT_EQ(PublishJobRoutes::jobs(m_backend).front()["status"], "cancelled");
}

// Local edits must reach the back end before publishing. When that fails the run stops before any
// publisher is called, so an outdated copy cannot go out.
TEST_F(PublishRunTest, aRunWhoseLocalEditsCannotBeSentPublishesNothingAndEndsThroughTheErrorPath)
{
    // The fixture's bloc is closed by hand because TearDown closes only the one that m_bloc holds
    // at the end.
    m_bloc->close();
    m_bloc = std::make_shared<PublishIIBloc>(makeRegistry(std::nullopt)); // no database to push from
    const auto script = fake<ZhihuPublisher>("zhihu");
    postOn("zhihu", account("zhihu"));
    open(view("article"));

    publishOnce();
    EXPECT_EQ(script->published, 0) << "the back end's older copy went out";
    EXPECT_EQ(state().runOutcome, PublishRunOutcome::error);
    EXPECT_TRUE(state().runFailure.contains(QStringLiteral("the local edits could not be sent"))) << state().runFailure.toStdString();
    EXPECT_FALSE(state().validatePass);
    ASSERT_TRUE(noJobLeftPending(m_backend));
    EXPECT_TRUE(requestsTo("/api/v1/update-workspace-view").empty());
}

// After a complete run for view 77 the same bloc publishes view 78. Posts, title, job lists and
// progress must all come from the second view alone.
TEST_F(PublishRunTest, aSecondViewPublishesOnlyItsOwnPostsUnderItsOwnTitle)
{
    const auto toutiao = fake<ToutiaoPublisher>("toutiao");
    const auto xhs = fake<XhsPublisher>("xiaohongshu");
    const std::string toutiaoAccount = account("toutiao");
    const std::string xhsAccount = account("xiaohongshu");
    const workspace::ViewEntity first = view("article");
    const QString firstPost = idOf(postOn("toutiao", toutiaoAccount));
    open(first);
    publishOnce();
    ASSERT_EQ(state().runOutcome, PublishRunOutcome::succeeded);
    ASSERT_EQ(toutiao->published, 1);

    // Built directly, since the fixture's view() and postOn() are tied to view 77.
    const workspace::ViewEntity second = viewOf(backend::WorkspaceRoutes::addView(
        m_backend, Json {{"id", "78"}, {"name", "第二篇"}, {"view_type", "article"}, {"version", "1"}}));
    const QString secondPost = idOf(PendingPostRoutes::addPendingPost(m_backend, "xhs", "78", xhsAccount));
    handle({SelectView {second}});
    // The first view's picker, still alive, asks for its posts once more; and the second view is
    // renamed after it was selected.
    handle({RefreshViewData {first}});
    ASSERT_TRUE(workspace::test::await(apiClient().post(QStringLiteral("/api/v1/update-workspace-view"),
                                                        Json {{"view_id", "78"}, {"name", "第二篇定稿"}}))
                    .ok());

    // The first run has already sent an update, so only a growing count shows that the second one
    // has arrived.
    const std::size_t updatesBefore = requestsTo("/api/v1/update-publish-job").size();
    publishOnce();
    EXPECT_EQ(state().runOutcome, PublishRunOutcome::succeeded);
    EXPECT_EQ(toutiao->published, 1) << "the first view's post went out again";
    EXPECT_EQ(xhs->published, 1);
    EXPECT_EQ(requestsTo("/api/v1/create-publish-job").back().json(),
              Json::parse(R"({"view_id":"78","title":"第二篇定稿","cover":""})"));
    ASSERT_TRUE(workspace::test::spinUntil([&] { return requestsTo("/api/v1/update-publish-job").size() > updatesBefore; }));
    const Json body = requestsTo("/api/v1/update-publish-job").back().json();
    EXPECT_EQ(body["xhs_view_ids"], Json::array({toStd(secondPost)}));
    EXPECT_EQ(body["toutiao_view_ids"], Json::array());
    // For a platform without posts the list is sent empty, but the singular key is left out
    // altogether.
    EXPECT_FALSE(body.contains("toutiao_view_id"));
    const Json progress = Json::parse(body["publish_data"].get<std::string>());
    EXPECT_EQ(progress.size(), 1u);
    EXPECT_TRUE(progress.contains(xhsAccount));
    EXPECT_FALSE(firstPost.isEmpty());

    // What the result view shows is the second view's posts, and every one of them has ended.
    const auto shown = groupDraftsByPlatform(state(), state().selectView);
    ASSERT_EQ(shown.size(), 1u);
    for (const auto& [platform, posts] : shown) {
        EXPECT_EQ(platform, QStringLiteral("xiaohongshu"));
        std::vector<platforms::PlatformEntity> accounts;
        for (const PendingPost& post : posts)
            accounts.push_back(*linkedAccount(*firstAccountOfDraft(post, platform).value()));
        EXPECT_TRUE(progressGroupFinished(accounts, state().publishCallbackData));
    }
}

// Checks the entry functions on their own, without a run. The expected entry starts as a copy and
// is changed only in the fields that each report names.
TEST_F(PublishRunTest, aReportChangesOnlyTheValuesItGives)
{
    const PendingPost post = record<ViewZhihuEntity>(postOn("zhihu", account("zhihu")));
    Json entry = newProgressEntry(AccountLink(std::get<ViewZhihuEntity>(post).viewZhihuCookies->front()));
    Json expected = entry;
    // An empty report sets the progress to 50 and touches nothing else.
    applyProgressReport(entry, 50.0, {});
    expected["progress"] = 50.0;
    EXPECT_EQ(entry, expected);

    ProgressReport failed;
    failed.status = QStringLiteral("failed");
    failed.errorCode = 200002;
    // Status and error code are given, so they change along with the progress. The response and
    // the publish data were not given and stay as they were.
    applyProgressReport(entry, 60.0, failed);
    expected["progress"] = 60.0;
    expected["status"] = "failed";
    expected["error_code"] = 200002;
    EXPECT_EQ(entry, expected);
}

// Two requests overlap, and only the first may create a job.
TEST_F(PublishRunTest, aDoublePressAsksForOneJob)
{
    fake<DouyinPublisher>("douyin");
    postOn("douyin", account("douyin"));
    const workspace::ViewEntity video = view("video");
    // The job's cover is the view's first picture as stored.
    for (const auto& [type, url] : {std::pair {"video", "/v.mp4"}, std::pair {"image", "https://img/1.png"}, std::pair {"image", "https://img/2.png"}}) {
        // The video is stored first and then two pictures, so the expected cover is the first
        // image and not simply the first medium.
        ASSERT_TRUE(workspace::test::await(apiClient().post(QStringLiteral("/api/v1/user-workspace-view-add-media"),
                                                            Json {{"view_id", "77"},
                                                                  {"user_workspace_id", LocalBackend::kDemoWorkspaceId},
                                                                  {"media_url", Json::array({url})},
                                                                  {"media_type", type}}))
                        .ok());
    }
    open(video);

    // Not awaited yet, so this request is still open when the second one is made. Awaiting it here
    // would remove the overlap.
    auto first = m_bloc->requestPublishJob();
    const PublishJobRequest second = workspace::test::await(m_bloc->requestPublishJob());
    EXPECT_EQ(second.outcome, PublishJobRequest::Outcome::alreadyRequested);
    EXPECT_EQ(workspace::test::await(std::move(first)).outcome, PublishJobRequest::Outcome::sent);
    ASSERT_TRUE(workspace::test::spinUntil([&] { return state().runOutcome == PublishRunOutcome::succeeded; }));
    ASSERT_EQ(requestsTo("/api/v1/create-publish-job").size(), 1u);
    EXPECT_EQ(requestsTo("/api/v1/create-publish-job")[0].json()["cover"], "https://img/1.png");
}

// The bloc still holds the view as it was when selected, so the expected values can only come from
// reading the stored view again when the job is requested.
TEST_F(PublishRunTest, theJobTakesItsTitleAndCoverAsTheViewIsStoredWhenItIsAskedFor)
{
    fake<ZhihuPublisher>("zhihu");
    postOn("zhihu", account("zhihu"));
    open(view("article"));
    // After the view was selected: renamed, and a cover picture added.
    ASSERT_TRUE(workspace::test::await(apiClient().post(QStringLiteral("/api/v1/update-workspace-view"),
                                                        Json {{"view_id", "77"}, {"name", "定稿"}}))
                    .ok());
    ASSERT_TRUE(workspace::test::await(apiClient().post(QStringLiteral("/api/v1/user-workspace-view-add-media"),
                                                        Json {{"view_id", "77"},
                                                              {"user_workspace_id", LocalBackend::kDemoWorkspaceId},
                                                              {"media_url", Json::array({"covers/new.png"})},
                                                              {"media_type", "image"}}))
                    .ok());
    publishOnce();
    EXPECT_EQ(requestsTo("/api/v1/create-publish-job").back().json(),
              Json::parse(R"({"view_id":"77","title":"定稿","cover":"covers/new.png"})"));
}

// Walks through three reasons for having nothing to publish, each with its own message: no view
// selected, no bound account that suits the view, and no account chosen for it.
TEST_F(PublishRunTest, postsOfPlatformsThatDoNotSuitTheViewAskForNoJobAndSayWhatIsMissing)
{
    handle({Initial {}});
    PublishJobRequest request = requestJob();
    EXPECT_EQ(request.outcome, PublishJobRequest::Outcome::nothingToPublish);
    EXPECT_EQ(request.message, QStringLiteral("请先选择要发布的作品"));

    // A douyin post exists, but that platform does not suit an article, so it counts neither as
    // something to publish nor as a fitting account.
    postOn("douyin", account("douyin"));
    open(view("article"));
    request = requestJob();
    EXPECT_EQ(request.outcome, PublishJobRequest::Outcome::nothingToPublish);
    EXPECT_EQ(request.message, QStringLiteral("请先绑定可发布该作品的平台账号"));

    // An account that suits the article is bound, but none is chosen for it.
    account("zhihu");
    // Loads the accounts again so that the newly bound one is known. The view stays selected,
    // which is why the message is now about choosing an account.
    handle({Initial {}});
    request = requestJob();
    EXPECT_EQ(request.outcome, PublishJobRequest::Outcome::nothingToPublish);
    EXPECT_EQ(request.message, QStringLiteral("请先选择发布账号"));
    EXPECT_TRUE(requestsTo("/api/v1/create-publish-job").empty());
}

// One way in which the job request can fail, and the text that the user is shown for it.
struct RefusalCase {
    const char* name;
    const char* serverMessage; // nullptr: the back end cannot be reached
    const char* shown;         // nullptr: the translation of "network.requestFailed"
};

class JobRefusalTest : public PublishRunTest, public ::testing::WithParamInterface<RefusalCase> {};

// No fake publisher is needed, because the request is refused before a run could start.
TEST_P(JobRefusalTest, aRefusedJobSaysWhyAndStartsNoRun)
{
    const RefusalCase& c = GetParam();
    postOn("douyin", account("douyin"));
    open(view("video"));
    // The failure is set up only after the view has been opened, since opening needs a working
    // back end.
    if (c.serverMessage) {
        const std::string message = c.serverMessage;
        m_backend.route("POST", "/api/v1/create-publish-job", [message](const backend::Call&) { return backend::Reply::fail(7, message); });
    } else {
        // Points the client at a local port where no server is expected, so the request fails
        // without any answer.
        AppConfig::instance().loadText(QStringLiteral("BASE_URL=http://127.0.0.1:1"));
    }
    const PublishJobRequest request = requestJob();
    EXPECT_EQ(request.outcome, PublishJobRequest::Outcome::refused);
    // The server's own text is shown when there is one. An empty text falls back to the same
    // translated message as an unreachable back end.
    EXPECT_EQ(request.message, c.shown ? QString::fromUtf8(c.shown) : translate(QStringLiteral("network.requestFailed")));
    EXPECT_FALSE(state().isLocked);
}

// The emptyMessage row differs from unreachable in that the server does answer, only without a
// reason; both must show the translated text.
INSTANTIATE_TEST_SUITE_P(Cases, JobRefusalTest,
                         ::testing::Values(RefusalCase {"serverMessage", "发布任务数量已达上限", "发布任务数量已达上限"},
                                           RefusalCase {"emptyMessage", "", nullptr},
                                           RefusalCase {"unreachable", nullptr, nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace ltt::publish::test
