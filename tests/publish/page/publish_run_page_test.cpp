// A publish run outlives its page: the user leaves the page while the creator site still holds
// the publishers' requests, and the run goes on to complete its job with every account's result,
// mark the view published and show in the history. The page owned its holder alone, as the
// publishing route makes it.

#include "publish_page_fixture.h"

#include "core/api_client.h"
#include "core/user_session.h"
#include "desktop/browser_fingerprint.h"
#include "kit/buttons.h"
#include "local-backend/creator_site_stand_in.h"
#include "local-backend/pending_post_routes.h"
#include "local-backend/publish_job_routes.h"
#include "platforms/cookie_cipher.h"
#include "platforms/platform_bloc.h"
#include "publish/page/publish_bar.h"
#include "publish/state/platform_publisher.h"
#include "publish/state/publish_history.h"
#include "publish/state/publish_validation.h"
#include "publishers/publishers.h"

namespace ltt::publish::test {
namespace {

// The test stalls this path and TearDown releases it, so both use the one constant; a different
// path in either place would leave requests held.
constexpr const char* kDraftPath = "/api/articles/drafts";

class PublishRunPageTest : public PublishPageTest {
protected:
    void SetUp() override
    {
        PublishPageTest::SetUp();
        // The cookie key is the user's uuid and the key piece: 19 + 13 bytes, an AES-256 key.
        UserProfile user;
        user.uuid = QStringLiteral("1234567890123456789");
        user.token = QString::fromLatin1(backend::LocalBackend::kDemoToken);
        ASSERT_TRUE(storeUser(user).ok());
        // The site has to be started before its origin goes into the configuration on the next
        // line.
        ASSERT_GT(m_sites.start(), 0);
        AppConfig::instance().set(QStringLiteral("CREATOR_SITES_URL"), QString::fromStdString(m_sites.origin()));
        // Its 13 characters and the 19 of the uuid make 32 bytes, or 256 bits. Changing the length
        // of one means changing the other.
        AppConfig::instance().set(QStringLiteral("COOKIE_KEY_PIECE"), QStringLiteral("0123456789abc"));
        desktop::setBrowserFingerprint(Json {{"userAgent", "LttTest/1.0 AppleWebKit/537.36"}});
        publishers::resetDefaultHeaderMaps();
        publishers::installPlatformPublishers();
        setPlatformLoginCheck([](platforms::PlatformEntity account) { return platforms::checkPlatformLogin(std::move(account)); });
    }
    void TearDown() override
    {
        // A failed ASSERT returns from the test body early, possibly with the path still stalled,
        // so the release is repeated here.
        m_sites.setStalled(kDraftPath, false);
        setPlatformLoginCheck({});
        clearPublisherFactories();
        PublishPageTest::TearDown();
        m_sites.stop();
        publishers::resetDefaultHeaderMaps();
        desktop::resetBrowserFingerprint();
        AppConfig::instance().clear();
    }

    // A Zhihu account of the demo user whose stored cookies carry the login cookie.
    std::string zhihuAccount(const char* name)
    {
        platforms::BrowserCookie login;
        login.name = QStringLiteral("z_c0");
        login.value = QStringLiteral("z-c0-%1").arg(QString::fromLatin1(name));
        // Encryption needs the stored user and the key piece, so accounts can only be made after
        // SetUp has set both.
        const QString cookie = platforms::encryptCookieList({login}).value();
        return backend::PendingPostRoutes::addAccount(
                   m_backend, backend::LocalBackend::kDemoUserId,
                   Json {{"platform", "zhihu"}, {"platform_username", name}, {"cookie", toStd(cookie)}})["id"]
            .get<std::string>();
    }
    // A Zhihu pending post of the view for the account, with the topic the site requires.
    void zhihuPost(const std::string& viewId, const std::string& accountId)
    {
        const Json post = backend::PendingPostRoutes::addPendingPost(m_backend, "zhihu", viewId, accountId);
        // The topics travel as a string that itself holds JSON, mapping topic id to name, not as a
        // nested object.
        const auto bound = workspace::test::await(apiClient().post(
            QStringLiteral("/api/v1/update-zhihu-view"), Json {{"id", post["id"]}, {"bind_topics", R"({"19551556": "写作"})"}}));
        // An ASSERT in a helper leaves only the helper: the test is marked failed but its body
        // carries on.
        ASSERT_TRUE(bound.ok());
    }

    backend::CreatorSiteStandIn m_sites;
};

TEST_F(PublishRunPageTest, aRunWhosePageIsLeftCompletesItsJobWithEveryAccountsResultAndTheHistoryShowsIt)
{
    backend::Json article {{"id", "61"},      {"version", "3"}, {"name", "离开页面也会发完"}, {"view_type", "article"},
                           {"content", toStd(documentText(QStringLiteral("知乎专栏的第一段正文内容")))}};
    seed({article});
    const std::string first = zhihuAccount("甲");
    const std::string second = zhihuAccount("乙");
    zhihuPost("61", first);
    zhihuPost("61", second);
    handle(ve::UpdateView {m_views->state().views[0], {{QStringLiteral("isSelected"), true}}});

    // The page makes and owns its holder, as the publishing route's page does.
    CreationIIPageOptions options;
    options.views = m_views;
    options.appearance = m_appearance;
    options.publish = std::make_shared<PublishIIBloc>(m_registry);
    options.content = contentOptions();
    // Drops any holder that came with the fixture's content options, so that the one made above is
    // the only one handed to the page.
    options.content.publish.reset();
    // A weak pointer watches the holder without keeping it alive. It is taken before the options
    // are moved into the page, after which the test has no strong reference of its own.
    const std::weak_ptr<PublishIIBloc> holder = options.publish;
    auto page = std::make_unique<CreationIIPage>(std::move(options));
    page->resize(1280, 800);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    // Searches anew on each call and gives null while no publish button is visible, so it also
    // serves as a condition in the wait below.
    const auto shownButton = [&]() -> AppButton* {
        for (PublishButton* button : page->findChildren<PublishButton*>()) {
            if (button->isVisible())
                return button->findChild<AppButton*>();
        }
        return nullptr;
    };
    ASSERT_TRUE(spinUntil([&] {
        // The lock lasts for one poll only, so waiting does not prolong the holder's life.
        const auto bloc = holder.lock();
        return bloc && bloc->state().zhihuViews.size() == 2 && bloc->state().openPlatform == QLatin1String("zhihu") && shownButton();
    }));

    // Stalling comes before the click; otherwise a draft request could slip through and the run
    // might end before the page is left.
    m_sites.setStalled(kDraftPath, true);
    QTest::mouseClick(shownButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return m_sites.heldRequests() == 2; }, 20'000)) << "both accounts' publishers are on the site";
    ASSERT_EQ(page->shows(), CreationIIPage::Shows::result);
    EXPECT_TRUE(m_views->state().views.empty()) << "the view left the workspace list as its run started";

    // The user goes to another page: the router deletes this one.
    page.reset();
    // Checked while the site still holds both requests. After the release the run could finish and
    // let the holder go, and this would fail by timing.
    EXPECT_FALSE(holder.expired()) << "the run keeps what it needs";
    m_sites.setStalled(kDraftPath, false);

    const auto completed = [&] {
        // Two accounts share one job, so exactly one is expected; testing the size first also
        // keeps front() off an empty list.
        const std::vector<Json> jobs = backend::PublishJobRoutes::jobs(m_backend);
        return jobs.size() == 1 && jobs.front()["status"] == "complete";
    };
    ASSERT_TRUE(spinUntil(completed, 20'000)) << "the job is completed once every publisher has ended";
    // The job stores its progress as JSON text, keyed by account id, hence the parse and the
    // lookups by the ids from zhihuAccount.
    const Json progress = Json::parse(backend::PublishJobRoutes::jobs(m_backend).front()["publish_data"].get<std::string>());
    ASSERT_EQ(progress.size(), 2u);
    for (const std::string& account : {first, second}) {
        EXPECT_EQ(progress[account]["status"], "success") << account;
        EXPECT_EQ(progress[account]["progress"], 100.0) << account;
    }
    EXPECT_EQ(m_sites.zhihu().articles().size(), 2u);
    // Polled separately, since a complete job does not by itself show that the view has been
    // marked; a missing status reads as empty and the wait goes on.
    ASSERT_TRUE(spinUntil([&] { return backend::WorkspaceRoutes::view(m_backend, "61")->value("status", "") == "published"; }));
    // Expiry proves that nothing, such as a callback or a reference cycle, still owns the holder
    // after the run.
    EXPECT_TRUE(spinUntil([&] { return holder.expired(); })) << "the holder goes once its run has recorded everything";
    EXPECT_TRUE(m_views->state().views.empty()) << "a published view stays out of the list";

    const std::optional<PublishHistoryAnswer> history = workspace::test::await(loadPublishHistory(PublishHistoryQuery {}));
    ASSERT_TRUE(history);
    // One run gives one history row, with the two accounts as results inside it.
    ASSERT_EQ(history->rows.size(), 1u);
    EXPECT_EQ(history->rows[0].title, QStringLiteral("离开页面也会发完"));
    ASSERT_EQ(history->rows[0].results.size(), 2u);
    QStringList names;
    for (const PublishHistoryAccountResult& result : history->rows[0].results) {
        EXPECT_EQ(result.status, QStringLiteral("success"));
        names << result.platformUsername;
    }
    // Sorting makes the check independent of the order of the results. QString compares by code
    // unit, so 乙 (U+4E59) comes before 甲 (U+7532), the reverse of the order in which the accounts
    // were made.
    names.sort();
    EXPECT_EQ(names, (QStringList {QStringLiteral("乙"), QStringLiteral("甲")}));
}

} // namespace
} // namespace ltt::publish::test
