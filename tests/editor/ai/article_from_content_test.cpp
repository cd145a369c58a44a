// A studio output's text becomes a new article: the view list creates the view from the Markdown,
// the list layout is chosen and the publishing page opens.

#include "backend_fixture.h"

#include "core/key_value_storage.h"
#include "editor/ai/article_from_content.h"
#include "kit/modal_panel.h"
#include "kit/overlay.h"
#include "kit/toasts.h"
#include "shell/appearance_settings.h"
#include "shell/navigation_history.h"
#include "shell/provided_holders.h"
#include "shell/router.h"
#include "workspace/view_list_bloc.h"

#include <atomic>
#include <future>

namespace ltt::workspace::test {
namespace {

// Checks how text from a web page or a synthesis is picked, sent to the server as a new view and
// followed by the change of layout and route. The fixture builds a window whose page provides the
// view list and the appearance settings, then opens a card in a dialog on that window. Tests start
// the creation from the card and look at the request, the toasts, the loading dialog, the panel
// and the router. A refused, empty or impossible creation must leave the route alone and no
// loading dialog open.
const std::string kCreatePath = "/api/v1/create-workspace-view";

// The first text that is not empty wins, in the order purified, cleaned, raw. With purified "" and
// cleaned "c" the content is "c", so an empty string counts as missing. Without a name the title
// is "网页内容", and a page with only a url gives empty content.
TEST(ArticleContent, AWebPageTakesPurifiedThenCleanedThenRawAndIsTitledByItsName)
{
    struct Case {
        const char* data;
        ArticleContent expected;
    };
    const Case cases[] = {
        {R"({"purified":"p","cleaned":"c","raw":"r","name":"页"})", {"p", QString::fromUtf8("页")}},
        {R"({"purified":"","cleaned":"c","raw":"r","name":"页"})", {"c", QString::fromUtf8("页")}},
        {R"({"raw":"r"})", {"r", QString::fromUtf8("网页内容")}},
        {R"({"url":"https://example.com/a"})", {"", QString::fromUtf8("网页内容")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(webPageArticleContent(Json::parse(c.data)), c.expected) << c.data;
    EXPECT_EQ(synthesisArticleContent(Json::parse(R"({"synthesis":"综述","sources":[]})"), QStringLiteral("搜索综合")),
              (ArticleContent {QString::fromUtf8("综述"), QString::fromUtf8("搜索综合")}));
    // A missing synthesis gives empty content, not an error.
    EXPECT_EQ(synthesisArticleContent(Json::object(), QStringLiteral("n")).content, QString());
}

// A refusal of the create that the server holds back until `release()`, so that a test can look
// at what stands while the request is in flight.
struct HeldCreateRefusal {
    // Atomic because the route handler blocks until the release while the test keeps spinning, so
    // the two run on different threads.
    std::atomic<bool> arrived {false};
    std::promise<void> answer;
    // Call it once per object: a second set_value on the same promise throws.
    void release() { answer.set_value(); }
};

// The window as the application builds it: a page that provides the view list and the
// appearance, a router with the publishing route and its history; the card sits in a dialog.
class ArticleFromContentTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        m_window.resize(900, 600);
        m_window.show();
        Overlay::setDefaultWindow(&m_window);
        m_store = std::make_shared<KeyValueStorage>(m_dir.file(QStringLiteral("settings.ini")));
        m_appearance = std::make_shared<AppearanceSettingsCubit>(m_store);
        // Starts in the grid so that a successful creation has something to change, and a refused
        // one can be seen to have left it as it was.
        m_appearance->setGridView(true);
        UserWorkspace workspace;
        workspace.id = QString::fromLatin1(backend::LocalBackend::kDemoWorkspaceId);
        m_views = std::make_shared<ViewListBloc>(workspace, m_registry);
        auto* page = new QWidget(&m_window);
        // The holders hang on the page, a child of the window, while the dialog is opened on the
        // window itself. The creation is only given the card and has to reach them from there.
        HolderProvider::on(page)->provide(m_views);
        HolderProvider::on(page)->provide(m_appearance);
        // The routes build blank widgets, as the tests only look at the current path. No route is
        // opened here, so the path stays empty until a creation navigates.
        m_router = std::make_unique<Router>(std::vector<RouteDefinition> {
            {QStringLiteral("/my"), QStringLiteral("my"), RoutePlacement::shell, [](const RouteExtra&) { return new QWidget; }},
            {QStringLiteral("/creationII"), QStringLiteral("creationII"), RoutePlacement::shell,
             [](const RouteExtra&) { return new QWidget; }},
        });
        m_history = std::make_unique<NavigationHistory>(m_router.get());
        m_card = new QWidget;
        m_card->resize(300, 200);
        m_panel = openModalPanel(m_card, &m_window);
    }
    void TearDown() override
    {
        m_views->close();
        // The window is a member of the fixture and dies with it, so the overlay must not keep
        // pointing at it.
        Overlay::setDefaultWindow(nullptr);
        BackendTest::TearDown();
    }
    void holdCreateRefusal(HeldCreateRefusal& held)
    {
        // A shared future can be copied along with the lambda and waited on by more than one call;
        // a plain future allows neither.
        std::shared_future<void> answered = held.answer.get_future().share();
        // The flag is captured by reference, so `held` has to outlive the request. It is set
        // before the wait, which tells the test that the request has arrived and is now being
        // held.
        m_backend.route("POST", kCreatePath, [&arrived = held.arrived, answered](const backend::Call&) {
            arrived = true;
            answered.wait();
            return backend::Reply::fail(1, "refused");
        });
    }
    // Both the kind and the whole text have to match, so a success toast with the same words does
    // not count.
    bool toastShown(const QString& message) const
    {
        for (const ShownToast& toast : shownToasts(&m_window))
            if (toast.kind == ToastKind::error && toast.message == message)
                return true;
        return false;
    }

    QWidget m_window;
    std::shared_ptr<KeyValueStorage> m_store;
    std::shared_ptr<AppearanceSettingsCubit> m_appearance;
    std::shared_ptr<ViewListBloc> m_views;
    std::unique_ptr<Router> m_router;
    std::unique_ptr<NavigationHistory> m_history;
    QWidget* m_card = nullptr;
    // Turns null if the panel is deleted after closing. Tests therefore accept a null pointer as
    // closed, but need a live one to say that the dialog is still open.
    QPointer<ModalPanel> m_panel;
};

TEST_F(ArticleFromContentTest, thePurifiedPageBecomesAViewInTheListLayoutAndThePublishingPageOpens)
{
    // All three texts are given and differ, so the request shows which one was taken. There is no
    // name, hence the default title.
    const ArticleContent article =
        webPageArticleContent(Json::parse(R"({"purified":"# 标题\n\n净化正文","cleaned":"清洗正文","raw":"原文"})"));
    await(createArticleFromContent(m_card, article.content, article.title));

    ASSERT_TRUE(spinUntil([&] { return !requestsTo(kCreatePath).empty(); }));
    const Json body = bodyOf(requestsTo(kCreatePath).front());
    EXPECT_TRUE(body["view_type"].is_null());
    EXPECT_EQ(body["title"], "网页内容");
    // The content travels as a string that itself holds a JSON document. It has to decode as one,
    // which raw Markdown would not.
    const auto document = EditorDocumentJson::decode(QString::fromStdString(body["content"].get<std::string>()));
    ASSERT_TRUE(document);
    const QString content = QString::fromStdString(body["content"].get<std::string>());
    EXPECT_TRUE(content.contains(QString::fromUtf8("净化正文")));
    EXPECT_FALSE(content.contains(QString::fromUtf8("清洗正文")));

    EXPECT_FALSE(m_appearance->state().isGridView);
    EXPECT_EQ(m_router->currentPath(), QStringLiteral("/creationII"));
    EXPECT_TRUE(!m_panel || m_panel->isClosed());
    EXPECT_EQ(openLoadingDialogCount(&m_window), 0);
    // The selection may follow the end of the creation, so it is waited for before the name is
    // read.
    ASSERT_TRUE(spinUntil([&] { return m_views->state().selectedView() != nullptr; }));
    EXPECT_EQ(m_views->state().selectedView()->name, QString::fromUtf8("网页内容"));
}

TEST_F(ArticleFromContentTest, aRefusedCreateKeepsTheDialogClosesTheLoadingDialogAndDoesNotNavigate)
{
    m_backend.route("POST", kCreatePath, [](const backend::Call&) { return backend::Reply::fail(1, "refused"); });
    EXPECT_FALSE(await(createArticleFromContent(m_card, QStringLiteral("正文"), QStringLiteral("标题"))));

    EXPECT_EQ(requestsTo(kCreatePath).size(), 1u);
    EXPECT_TRUE(toastShown(QString::fromUtf8("创建新爆文失败，请稍后重试！")));
    EXPECT_EQ(openLoadingDialogCount(&m_window), 0);
    EXPECT_TRUE(m_panel && !m_panel->isClosed());
    // An empty path means that the router has not navigated since it was built.
    EXPECT_EQ(m_router->currentPath(), QString());
    EXPECT_TRUE(m_appearance->state().isGridView);
}

TEST_F(ArticleFromContentTest, theLoadingDialogStaysUntilTheViewListHasAnswered)
{
    HeldCreateRefusal held;
    holdCreateRefusal(held);
    // Calls the Markdown step directly, where an empty text is still sent to the server;
    // createArticleFromContent stops before that. The task runs as soon as it is created, up to
    // its first wait, so the request goes out before anything awaits it.
    QCoro::Task<bool> creating = createArticleFromMarkdown(m_card, QString(), QStringLiteral("空稿"));
    ASSERT_TRUE(spinUntil([&] { return held.arrived.load(); }));
    EXPECT_EQ(openLoadingDialogCount(&m_window), 1);
    // The release has to come before the await, since the task cannot finish while the answer is
    // held.
    held.release();
    EXPECT_FALSE(await(std::move(creating)));
    EXPECT_EQ(openLoadingDialogCount(&m_window), 0);
    EXPECT_TRUE(m_panel && !m_panel->isClosed());
}

TEST_F(ArticleFromContentTest, aCardGoneWhileTheCreateIsInFlightStillClosesTheLoadingDialog)
{
    HeldCreateRefusal held;
    holdCreateRefusal(held);
    QCoro::Task<bool> creating = createArticleFromContent(m_card, QStringLiteral("正文"), QStringLiteral("标题"));
    ASSERT_TRUE(spinUntil([&] { return held.arrived.load(); }));
    // Closing the panel may already delete the card. The pointer is then null and the delete does
    // nothing; otherwise the card goes here, while the request is still held.
    QPointer<QWidget> card(m_card);
    m_panel->close();
    delete card.data();
    held.release();
    EXPECT_FALSE(await(std::move(creating)));
    EXPECT_EQ(openLoadingDialogCount(&m_window), 0);
    EXPECT_EQ(m_router->currentPath(), QString());
}

TEST_F(ArticleFromContentTest, anEmptyPayloadSaysThereIsNothingToCreateAndCreatesNothing)
{
    const ArticleContent article = synthesisArticleContent(Json::parse(R"({"synthesis":""})"), QStringLiteral("综合"));
    await(createArticleFromContent(m_card, article.content, article.title));

    EXPECT_TRUE(toastShown(QString::fromUtf8("没有可用的内容进行创建")));
    EXPECT_EQ(openLoadingDialogCount(&m_window), 0);
    EXPECT_TRUE(m_panel && !m_panel->isClosed());
    EXPECT_EQ(m_router->currentPath(), QString());
    // Gives a request sent late the time to arrive; checked at once, the empty list would prove
    // little.
    ltt::test::spinFor(50);
    EXPECT_TRUE(requestsTo(kCreatePath).empty());
}

TEST_F(ArticleFromContentTest, withoutAViewListTheCreationFailsWithItsToastAndTheLoadingDialogCloses)
{
    // This window has no page with holders, while the fixture's window still has one. The creation
    // must fail instead of borrowing the view list of the other window, and its toast has to
    // appear here.
    QWidget otherWindow;
    otherWindow.resize(600, 400);
    otherWindow.show();
    auto* card = new QWidget;
    openModalPanel(card, &otherWindow);
    await(createArticleFromContent(card, QStringLiteral("正文"), QStringLiteral("标题")));

    bool failed = false;
    for (const ShownToast& toast : shownToasts(&otherWindow))
        failed = failed || toast.message == QString::fromUtf8("创建新爆文失败，请稍后重试！");
    EXPECT_TRUE(failed);
    EXPECT_EQ(openLoadingDialogCount(&otherWindow), 0);
    EXPECT_EQ(m_router->currentPath(), QString());
    ltt::test::spinFor(50);
    EXPECT_TRUE(requestsTo(kCreatePath).empty());
}

} // namespace
} // namespace ltt::workspace::test
