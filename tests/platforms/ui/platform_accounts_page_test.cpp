/*
 * Drives the accounts page as a user would, with clicks and typed text, and checks the requests it
 * sends against the table, toasts and login pages that follow. The fixture opens a page on a bloc,
 * counts the bloc's handled events and compares that count with the requests the back end
 * recorded; this is how a test knows that a load, check or delete has finished. Login pages are
 * replaced by a factory that records what was asked for. Separate tests draw single platform tiles
 * and examine their pixels, and the last one saves pictures of the page in both themes.
 */
#include "../accounts_fixture.h"

#include "kit/buttons.h"
#include "kit/choice_controls.h"
#include "kit/modal_panel.h"
#include "kit/overlay.h"
#include "kit/text_fields.h"
#include "kit/theme.h"
#include "kit/toasts.h"
#include "platforms/platform_bloc.h"
#include "platforms/ui/platform_accounts_page.h"
#include "platforms/ui/platform_bind_tile.h"
#include "platforms/ui/platform_tile.h"
#include "support/screenshots.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>


namespace ltt::test {

using namespace ltt::platforms;

namespace {

// Names come in row order and from the current page alone, so a comparison also checks sorting and
// paging.
QStringList shownNames(const PlatformAccountsTable& table)
{
    QStringList names;
    for (const PlatformAccountRowView* row : table.rows())
        names << row->row().userName;
    return names;
}

// The widget must not be null: its rectangle is read to find the centre, in its own coordinates.
void tap(QWidget* widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// Compares the whole text, so page 1 does not match a button labelled 10. Returns null when the
// pager has no such button, and tap() cannot take null, so the pages must have been loaded first.
AppButton* pageButton(AppPager* pager, int page)
{
    for (AppButton* button : pager->findChildren<AppButton*>())
        if (button->text() == QString::number(page))
            return button;
    return nullptr;
}

} // namespace

// Tests call openPage(), wait with loaded() or settled(), act, and wait again. Before counting
// afresh they clear the recorded requests and the spy together, because settled() compares the
// two.
class AccountsPageTest : public AccountsTest {
protected:
    void SetUp() override
    {
        AccountsTest::SetUp();
        m_requests = std::make_shared<std::vector<LoginPageRequest>>();
        // The lambda holds its own share of the vector, so a request can still be recorded safely
        // for as long as the factory exists. The plain widget stands for the login page, and tests
        // call the request's callback themselves.
        setLoginPageFactory([requests = m_requests](const LoginPageRequest& request) {
            requests->push_back(request);
            return new QWidget;
        });
    }
    void TearDown() override
    {
        // Panels, factory and default window go first, while the page they may refer to still
        // exists.
        for (ModalPanel* panel : ModalPanel::openPanels())
            panel->close();
        setLoginPageFactory({});
        Overlay::setDefaultWindow(nullptr);
        m_page.reset();
        m_handled.reset();
        // Objects given to deleteLater() are normally destroyed by a running event loop; this
        // destroys them now, before the base fixture is torn down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ThemeController::instance().setBrightness(Brightness::light, false);
        AccountsTest::TearDown();
    }

    PlatformAccountsPage& openPage(PlatformBloc* bloc = nullptr)
    {
        // A test that needs its own login check passes a bloc built with it; the others get a
        // default one.
        if (!bloc)
            bloc = new PlatformBloc();
        // The spy is attached before the page exists, so the event of the page's very first load
        // is counted too. Attached later, it could miss that event and settled() would stay one
        // short.
        m_handled = std::make_unique<QSignalSpy>(bloc, &PlatformBloc::eventHandled);
        m_page = std::make_unique<PlatformAccountsPage>(bloc);
        m_page->resize(1100, 760);
        m_page->show();
        // A widget has keyboard focus only inside the active window, and searchFor() waits for
        // exactly that.
        QApplication::setActiveWindow(m_page.get());
        Overlay::setDefaultWindow(m_page.get());
        return *m_page;
    }
    PlatformAccountsTable& table() { return *m_page->table(); }
    // Every load and delete the page asked for has been answered. A request is recorded before
    // its answer arrives, and the focus may leave the field more than once (each time searches),
    // so waits go by answers and by the last query, never by a count of requests alone.
    bool settled()
    {
        // Each recorded request is expected to end in one handled event. Right after the first
        // load is sent this is 1 against a count of 0, so the page is not settled; with the answer
        // handled it is 1 against 1. A test that clears only one side breaks the balance.
        const std::size_t asked = listQueries().size() + m_backend.requests("/api/v1/delete-user-platform").size()
            + m_backend.requests("/api/v1/update-cookie").size();
        return m_handled && std::size_t(m_handled->count()) == asked && !table().showsSpinner();
    }
    // The emptiness check must stand before back(), which is undefined on an empty vector. Only
    // the last query is compared, so earlier searches caused by focus changes do no harm.
    bool loaded(const std::string& query) { return settled() && !listQueries().empty() && listQueries().back() == query; }
    bool loaded(const std::string& query, const QStringList& names) { return loaded(query) && shownNames(table()) == names; }

    // Types into the search field and moves the focus away, as a user leaves the field.
    void searchFor(const QString& text)
    {
        // The steps depend on each other: typing needs the focus, selecting all makes the new text
        // replace the old, and leaving the field starts the search. A failed ASSERT here ends only
        // this helper, not the test that called it.
        QLineEdit* edit = table().searchField()->lineEdit();
        edit->setFocus();
        ASSERT_TRUE(spinUntil([&] { return edit->hasFocus(); }));
        edit->selectAll();
        QTest::keyClicks(edit, text);
        table().resetButton()->setFocus();
        ASSERT_TRUE(spinUntil([&] { return !edit->hasFocus(); }));
    }

    std::unique_ptr<PlatformAccountsPage> m_page;
    std::unique_ptr<QSignalSpy> m_handled;
    std::shared_ptr<std::vector<LoginPageRequest>> m_requests;
};

TEST_F(AccountsPageTest, firstLoadSearchStatusResetAndPagerAskForPagesOfTenWithTheFilters)
{
    // Twelve accounts at ten a page make two pages. Every third account is seeded invalid, which
    // is why the status filter below finds acc03, acc06, acc09 and acc12.
    seedNumberedAccounts(12);
    openPage();
    ASSERT_TRUE(spinUntil([&] { return loaded("page=0&size=10&platform=&username=&invalid="); }));
    // loaded() looks at the last query only; this makes sure that the first one sent was already
    // the unfiltered page.
    EXPECT_EQ(listQueries().front(), "page=0&size=10&platform=&username=&invalid=");
    EXPECT_EQ(shownNames(table()).size(), 10);
    EXPECT_EQ(table().totalPages(), 2);

    // Buttons and currentPage() count from 1 while the query counts from 0, so button 2 asks for
    // page=1 and gets the two accounts left over.
    tap(pageButton(table().pager(), 2));
    ASSERT_TRUE(spinUntil([&] { return loaded("page=1&size=10&platform=&username=&invalid=", {"acc11", "acc12"}); }));
    EXPECT_EQ(table().currentPage(), 2);

    // The search starts from page 2, so page=0 in the query shows that a new filter goes back to
    // the first page.
    searchFor(QStringLiteral("abc"));
    ASSERT_TRUE(spinUntil([&] { return loaded("page=0&size=10&platform=&username=abc&invalid=", {}); }));
    EXPECT_EQ(table().currentPage(), 1);
    // Nothing found under a filter: the table with its toolbar, not the empty state, and no pager.
    EXPECT_FALSE(table().showsEmptyState());
    EXPECT_TRUE(shownNames(table()).isEmpty());
    EXPECT_FALSE(table().pager()->isVisibleTo(m_page.get()));

    tap(table().resetButton());
    // After a reset the query says invalid=null, whereas a page whose status was never touched
    // sends an empty value. The two must not be mixed up in the expected strings.
    ASSERT_TRUE(spinUntil([&] { return loaded("page=0&size=10&platform=&username=&invalid=null") && shownNames(table()).size() == 10; }));
    EXPECT_TRUE(table().searchField()->text().isEmpty());

    table().statusSelect()->choose(QStringLiteral("1"));
    ASSERT_TRUE(spinUntil([&] { return loaded("page=0&size=10&platform=&username=&invalid=1", {"acc03", "acc06", "acc09", "acc12"}); }));
}

TEST_F(AccountsPageTest, theChosenStatusCrossLiftsTheStatusFilterAsResetDoes)
{
    seedNumberedAccounts(12);
    openPage();
    ASSERT_TRUE(spinUntil([&] { return loaded("page=0&size=10&platform=&username=&invalid="); }));
    AppSelect* status = table().statusSelect();
    EXPECT_FALSE(status->showsClear()) << "nothing chosen yet: the arrow";
    status->choose(QStringLiteral("1"));
    ASSERT_TRUE(spinUntil([&] { return loaded("page=0&size=10&platform=&username=&invalid=1", {"acc03", "acc06", "acc09", "acc12"}); }));
    ASSERT_TRUE(status->showsClear()) << "a chosen status shows its cross";
    // The cross stands where the arrow was, at the control's right end.
    QTest::mouseClick(status, Qt::LeftButton, {}, QPoint(status->width() - 22, status->height() / 2));
    // The same query as after the reset button, with all twelve accounts in reach again and ten of
    // them shown.
    ASSERT_TRUE(spinUntil([&] { return loaded("page=0&size=10&platform=&username=&invalid=null") && shownNames(table()).size() == 10; }));
    EXPECT_EQ(status->shownText(), translate(QStringLiteral("platform.right.searchAccountStatus")));
    EXPECT_FALSE(status->showsClear());
    // The click on the cross must clear the choice without also opening the list.
    EXPECT_FALSE(status->isOpen());
}

TEST_F(AccountsPageTest, withoutAccountsOrFiltersThePageShowsTheEmptyState)
{
    openPage();
    // No account and no filter: this is the one case that shows the empty state. A filter without
    // matches keeps the table, as the first test checks.
    ASSERT_TRUE(spinUntil([&] { return loaded("page=0&size=10&platform=&username=&invalid="); }));
    EXPECT_TRUE(table().showsEmptyState());
    m_page->grab().save(ltt::test::galleryFile(QStringLiteral("ltt_accounts_empty.png")));
}

TEST_F(AccountsPageTest, aFirstPageThatCannotBeLoadedSaysSoAndLoadsAgainOnRetry)
{
    seedNumberedAccounts(2);
    // This replaces the normal list route until the routes are installed again further down.
    m_backend.route("GET", "/api/v1/user-platforms", [](const backend::Call&) { return backend::Reply::text(500, ""); });
    openPage();
    ASSERT_TRUE(spinUntil([&] { return m_handled->count() == 1 && table().showsLoadError(); }));
    EXPECT_EQ(table().loadErrorText(), translate(QStringLiteral("network.requestFailed")));

    // Refused again: the spinner of the retry gives way to the same failure.
    tap(table().retryButton());
    // Read straight after the click without waiting, so the spinner has to appear while the click
    // is being handled.
    EXPECT_TRUE(table().showsSpinner());
    ASSERT_TRUE(spinUntil([&] { return m_handled->count() == 2 && table().showsLoadError(); }));

    // Puts the normal routes back, so the next retry finds the two accounts seeded at the start.
    backend::PlatformAccountRoutes::install(m_backend);
    tap(table().retryButton());
    ASSERT_TRUE(spinUntil([&] { return loaded("page=0&size=10&platform=&username=&invalid=", {"acc01", "acc02"}); }));
}

TEST_F(AccountsPageTest, deleteOnPageThreeReloadsThatPageWithTheFiltersKept)
{
    // Thirty-one accounts make four pages, and page 3 holds acc21 to acc30. Once acc21 is deleted,
    // acc31 moves up from page 4 and page 3 holds acc22 to acc31.
    seedNumberedAccounts(31);
    openPage();
    ASSERT_TRUE(spinUntil([&] { return loaded("page=0&size=10&platform=&username=&invalid=") && shownNames(table()).size() == 10; }));
    searchFor(QStringLiteral("acc"));
    ASSERT_TRUE(spinUntil([&] { return loaded("page=0&size=10&platform=&username=acc&invalid=") && table().totalPages() == 4; }));
    tap(pageButton(table().pager(), 3));
    ASSERT_TRUE(spinUntil([&] { return loaded("page=2&size=10&platform=&username=acc&invalid=") && shownNames(table()).value(0) == QStringLiteral("acc21"); }));

    // Both sides are cleared together to keep settled() balanced. The query after the delete
    // equals the one before it, so without clearing, the old request could satisfy the wait.
    m_backend.clearRequests();
    m_handled->clear();
    tap(table().rows().front()->deleteButton());
    ASSERT_TRUE(spinUntil([&] { return loaded("page=2&size=10&platform=&username=acc&invalid=") && shownNames(table()).value(0) == QStringLiteral("acc22"); }));
    EXPECT_EQ(shownNames(table()).front(), QStringLiteral("acc22"));
    EXPECT_EQ(shownNames(table()).back(), QStringLiteral("acc31"));
    EXPECT_EQ(table().searchField()->text(), QStringLiteral("acc"));
    EXPECT_EQ(table().currentPage(), 3);
    EXPECT_TRUE(storedAccount("21").is_null());
}

TEST_F(AccountsPageTest, oneKeyCheckIsBusyWhileTheChecksRunAndReloadsTheCurrentPage)
{
    seedNumberedAccounts(3);
    // The gate holds the login checks back, which keeps the button busy long enough for the test
    // to see it and click it again.
    auto gate = std::make_shared<CheckGate>();
    openPage(new PlatformBloc(gatedCheck(gate, [](const PlatformEntity& account) {
        return account.id == QLatin1String("2") ? LoginCheckOutcome::loggedOut : LoginCheckOutcome::loggedIn;
    })));
    ASSERT_TRUE(spinUntil([&] { return loaded("page=0&size=10&platform=&username=&invalid="); }));
    m_backend.clearRequests();
    m_handled->clear();
    tap(table().checkButton());
    ASSERT_TRUE(spinUntil([&] { return table().checkButton()->isLoading(); }));
    // A second click while the button is busy must do nothing; the single update-cookie request
    // counted below proves it. The gate is opened only afterwards.
    tap(table().checkButton());
    gate->release();
    // The outcome is posted first and the list reloaded after it, so the wait includes the changed
    // row: account 2 was valid and is now reported as logged out.
    ASSERT_TRUE(spinUntil([&] {
        return loaded("page=0&size=10&platform=&username=&invalid=") && !table().checkButton()->isLoading() && table().rows().size() == 3
            && table().rows().at(1)->row().isInvalid;
    }));
    EXPECT_EQ(m_backend.requests("/api/v1/update-cookie").size(), 1u);
    EXPECT_EQ(listQueries().size(), 1u);
    EXPECT_TRUE(table().rows().at(1)->row().isInvalid);
    EXPECT_FALSE(table().rows().at(2)->row().isInvalid); // acc03 was invalid and is logged in again
}

TEST_F(AccountsPageTest, deletingTheOnlyAccountOfTheLastPageGoesBackToThePageBefore)
{
    // Twenty-one accounts leave acc21 alone on page 3. Without it, twenty accounts fill exactly
    // two pages.
    seedNumberedAccounts(21);
    openPage();
    ASSERT_TRUE(spinUntil([&] { return loaded("page=0&size=10&platform=&username=&invalid=") && table().totalPages() == 3; }));
    tap(pageButton(table().pager(), 3));
    ASSERT_TRUE(spinUntil([&] { return loaded("page=2&size=10&platform=&username=&invalid=", {"acc21"}); }));

    m_backend.clearRequests();
    m_handled->clear();
    tap(table().rows().front()->deleteButton());
    ASSERT_TRUE(spinUntil([&] { return loaded("page=1&size=10&platform=&username=&invalid=") && shownNames(table()).size() == 10; }));
    EXPECT_EQ(shownNames(table()).front(), QStringLiteral("acc11"));
    EXPECT_EQ(table().currentPage(), 2);
    EXPECT_EQ(table().totalPages(), 2);
    EXPECT_FALSE(table().showsEmptyState());
    EXPECT_TRUE(spinUntil([&] { return table().pager()->isVisibleTo(m_page.get()); }));
    // The page first asks again for page=2, finds it empty and then asks for page=1. With the
    // delete, that makes three handled events for settled() to match.
    EXPECT_EQ(listQueries(), (std::vector<std::string> {"page=2&size=10&platform=&username=&invalid=",
                                                        "page=1&size=10&platform=&username=&invalid="}));
}

// What the back end may answer to a check's outcome, and what the page then shows.
TEST_F(AccountsPageTest, aCheckSaysWhatBecameOfItsOutcomeWhateverTheBackEndAnswers)
{
    seedNumberedAccounts(3);
    auto gate = std::make_shared<CheckGate>();
    // Opened at once, because this test is about the answers and not about the busy time.
    gate->release();
    // Shared with the check inside the bloc, so each row can change the outcome without opening a
    // new page.
    auto outcome = std::make_shared<LoginCheckOutcome>(LoginCheckOutcome::loggedIn);
    openPage(new PlatformBloc(gatedCheck(gate, [outcome](const PlatformEntity& account) {
        // Account 2 is logged out only in runs whose outcome is loggedIn, which gives the two
        // valid and one invalid accounts of the success toast. Any other outcome applies to all
        // three accounts.
        return account.id == QLatin1String("2") && *outcome == LoginCheckOutcome::loggedIn ? LoginCheckOutcome::loggedOut : *outcome;
    })));
    ASSERT_TRUE(spinUntil([&] { return loaded("page=0&size=10&platform=&username=&invalid="); }));

    const QString refused = QStringLiteral("更新账号状态失败, 请重试~");
    struct Row {
        const char* what;
        std::optional<backend::Reply> reply; // none: the back end's own
        LoginCheckOutcome outcome;
        QString toast;
        // False when the check itself fails on the key: nothing may then be sent to the back end.
        bool posted;
    };
    // The order of the rows matters. A replaced route stays in place for later rows, so the
    // success row, which needs the normal route, has to come first; the last row has no reply
    // either, but it sends nothing.
    const Row rows[] = {
        {"success", std::nullopt, LoginCheckOutcome::loggedIn, QStringLiteral("账号状态检查完成，有效 2 个，失效 1 个"), true},
        {"a refusal with a message", backend::Reply::fail(5, "busy"), LoginCheckOutcome::loggedIn, refused, true},
        {"a refusal without one", backend::Reply::text(200, R"({"code":5})", "application/json"), LoginCheckOutcome::loggedIn, refused, true},
        {"an expired login", backend::Reply::unauthorized(), LoginCheckOutcome::loggedIn, refused, true},
        {"a 5xx with an empty body", backend::Reply::text(500, ""), LoginCheckOutcome::loggedIn, refused, true},
        {"malformed JSON", backend::Reply::text(200, R"({"code":0,)", "application/json"), LoginCheckOutcome::loggedIn, refused, true},
        {"this machine's key at fault", std::nullopt, LoginCheckOutcome::keyFault, QString::fromUtf8(kCheckKeyFaultMessage), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.reply)
            m_backend.route("POST", "/api/v1/update-cookie", [reply = *row.reply](const backend::Call&) { return reply; });
        *outcome = row.outcome;
        m_backend.clearRequests();
        m_handled->clear();
        tap(table().checkButton());
        // Wrapped in a string_view to compare the characters; comparing two const char pointers
        // would compare addresses.
        const bool succeeded = std::string_view(row.what) == "success";
        // The check's own end, and for a success the reload it asks for.
        ASSERT_TRUE(spinUntil([&] {
            return m_handled->count() == (succeeded ? 2 : 1) && !table().checkButton()->isLoading()
                && !shownToasts(m_page.get()).empty() && shownToasts(m_page.get()).front().message == row.toast;
        }));
        // Success and failure differ in the kind of toast as well as in its text.
        EXPECT_EQ(shownToasts(m_page.get()).front().kind, succeeded ? ToastKind::success : ToastKind::error);
        const auto posts = m_backend.requests("/api/v1/update-cookie");
        ASSERT_EQ(posts.size(), row.posted ? 1u : 0u);
        // The logged-out account 2 is expected ahead of accounts 1 and 3. The batch is the same
        // for every posting row, since it comes from the check's outcome and not from the stored
        // state.
        if (row.posted)
            EXPECT_EQ(posts[0].json(), (Json {{"user_cookie_update_batch",
                                               {{{"id", "2"}, {"is_invalid", true}},
                                                {{"id", "1"}, {"is_invalid", false}},
                                                {{"id", "3"}, {"is_invalid", false}}}}}));
        // Several rows expect the same message, so a toast left over from one row would end the
        // next row's wait too early.
        dismissToasts(m_page.get(), row.toast);
        ASSERT_TRUE(spinUntil([&] { return shownToasts(m_page.get()).empty(); }));
        // A failure reloads nothing: the handler ended long ago, and so would have its reload.
        EXPECT_EQ(listQueries().size(), succeeded ? 1u : 0u);
        EXPECT_EQ(m_handled->count(), succeeded ? 2 : 1);
    }
}

TEST_F(AccountsPageTest, aRefusedDeleteKeepsTheRowAndSaysSo)
{
    seedNumberedAccounts(2);
    openPage();
    ASSERT_TRUE(spinUntil([&] { return loaded("page=0&size=10&platform=&username=&invalid=", {"acc01", "acc02"}); }));
    const QString retry = QStringLiteral("删除账号失败, 请重试~");
    struct Row {
        const char* what;
        backend::Reply reply;
        QString toast;
    };
    // A refusal's own message is added to the toast, while a refusal without one and an expired
    // login get the general text. A body that cannot be read as JSON is reported with its HTTP
    // status, even when that status is 200.
    const Row rows[] = {
        {"a refusal with a message", backend::Reply::fail(3, "账号正在发布中"), QStringLiteral("删除账号失败: 账号正在发布中")},
        {"a refusal without one", backend::Reply::text(200, R"({"code":3})", "application/json"), retry},
        {"an expired login", backend::Reply::unauthorized(), retry},
        {"a 5xx with an empty body", backend::Reply::text(500, ""),
         QStringLiteral("删除账号失败: 服务器返回了无法识别的内容 (HTTP 500 Internal Server Error)")},
        {"malformed JSON", backend::Reply::text(200, R"({"code":0,)", "application/json"),
         QStringLiteral("删除账号失败: 服务器返回了无法识别的内容 (HTTP 200 OK)")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        m_backend.route("POST", "/api/v1/delete-user-platform", [reply = row.reply](const backend::Call&) { return reply; });
        m_backend.clearRequests();
        m_handled->clear();
        // The first row is acc01 in every round, because a refused delete leaves the list as it
        // was.
        tap(table().rows().front()->deleteButton());
        // One delete and no reload gives one request and one handled event. A reload would need a
        // second of each, and the empty list of queries below rules it out.
        ASSERT_TRUE(spinUntil([&] { return settled() && m_handled->count() == 1 && !shownToasts(m_page.get()).empty(); }));
        const ShownToast shown = shownToasts(m_page.get()).front();
        EXPECT_EQ(shown.kind, ToastKind::error);
        EXPECT_EQ(shown.message, row.toast);
        ASSERT_EQ(m_backend.requests("/api/v1/delete-user-platform").size(), 1u);
        EXPECT_EQ(m_backend.requests("/api/v1/delete-user-platform")[0].json(), (Json {{"id", "1"}}));
        EXPECT_TRUE(listQueries().empty());
        EXPECT_EQ(shownNames(table()), (QStringList {"acc01", "acc02"}));
        dismissToasts(m_page.get(), shown.message);
        ASSERT_TRUE(spinUntil([&] { return shownToasts(m_page.get()).empty(); }));
    }
}

TEST_F(AccountsPageTest, reLoginIsSeededWithTheStoredCookiesAndATileOpensAnUnseededLogin)
{
    // The account is stored as invalid, which gives its button the text for logging in again.
    seedAccounts({accountJson("5", "douyin", "expired", true)});
    openPage();
    ASSERT_TRUE(spinUntil([&] { return loaded("page=0&size=10&platform=&username=&invalid=") && table().rows().size() == 1; }));
    PlatformAccountRowView* row = table().rows().front();
    EXPECT_EQ(row->loginButton()->text(), translate(QStringLiteral("platform.right.reLogin")));

    tap(row->loginButton());
    ASSERT_EQ(m_requests->size(), 1u);
    EXPECT_EQ(m_requests->back().descriptor.key, QStringLiteral("douyin"));
    ASSERT_TRUE(m_requests->back().cookies.has_value());
    // The stored cookie text is compared in the form grouped by domain, which is how the login
    // page receives it.
    EXPECT_EQ(*m_requests->back().cookies, cookiesByDomain(row->row().cookie));
    // Only the requests are cleared, not the spy, so settled() cannot be used from here on; the
    // waits look for a new list query instead.
    m_backend.clearRequests();
    // Plays the part of a login page that reports success; the page has to answer with a reload of
    // its current query.
    m_requests->back().onAuthorized(true);
    ASSERT_TRUE(spinUntil([&] { return !listQueries().empty(); }));
    EXPECT_EQ(listQueries().back(), "page=0&size=10&platform=&username=&invalid=");

    const QList<PlatformBindTile*> tiles = m_page->tilesPanel()->tiles();
    QStringList keys;
    for (const PlatformBindTile* tile : tiles)
        keys << tile->key();
    // Graphic platforms come before video ones, which makes zhihu the first tile, the one clicked
    // next.
    EXPECT_EQ(keys, (platformKeysForKind("graphic") + platformKeysForKind("video")));
    tap(tiles.front());
    ASSERT_EQ(m_requests->size(), 2u);
    EXPECT_EQ(m_requests->back().descriptor.key, QStringLiteral("zhihu"));
    // A tile starts a fresh login, so the cookies must be absent altogether, not merely empty.
    EXPECT_FALSE(m_requests->back().cookies.has_value());
    m_backend.clearRequests();
    m_requests->back().onAuthorized(true);
    ASSERT_TRUE(spinUntil([&] { return !listQueries().empty(); }));
    EXPECT_EQ(listQueries().back(), "page=0&size=10&platform=&username=&invalid=");
}

TEST_F(AccountsPageTest, theFrameLoadsPageZeroOnceAndSetsTheTilesBesideALineBeforeTheTable)
{
    seedNumberedAccounts(3);
    PlatformAccountsPage& page = openPage();
    ASSERT_TRUE(spinUntil([&] { return loaded("page=0&size=10&platform=&username=&invalid=") && table().rows().size() == 3; }));
    // Gives a second load that might still be queued the chance to be sent before the requests are
    // counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(listQueries().size(), 1u);
    // The tiles take x 0 to 199, the line is the single column at x 200, and the table starts at
    // 201. On the page 1100 wide that leaves the table 899.
    EXPECT_EQ(page.tilesPanel()->geometry(), QRect(0, 0, 200, page.height()));
    EXPECT_EQ(page.table()->geometry(), QRect(201, 0, page.width() - 201, page.height()));
    const QImage shot = page.grab().toImage();
    // Widget positions are used as image positions, which holds only at a device pixel ratio of 1.
    EXPECT_EQ(shot.pixelColor(200, page.height() / 2), appColors().divider);
    EXPECT_NE(shot.pixelColor(201, page.height() / 2), appColors().divider);
}

// Whether anything is drawn in a part of a tile: a pixel that differs from the untouched corner.
bool inkIn(const QImage& image, const QRect& area)
{
    // The pixel at the top left is taken as the background, so nothing may be drawn there.
    const QColor blank = image.pixelColor(0, 0);
    // QRect's bottom() and right() are the last pixels inside the area, hence the comparison with
    // <=.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The differences of the three channels are added up and must exceed 60, so faint
            // smoothing is ignored: 20 in each channel makes 60 and does not count.
            if (std::abs(c.red() - blank.red()) + std::abs(c.green() - blank.green()) + std::abs(c.blue() - blank.blue()) > 60)
                return true;
        }
    return false;
}

TEST(PlatformBindTileTest, theLabelTakesOneLineCutAtTheEdgeAndAnEmptyOneLeavesTheLogoAlone)
{
    using M = PlatformBindTileMetrics;
    struct Case {
        QString label;
        bool inkBelowTheLogo;
        bool inkAtTheRightEdge;
    };
    // No label, one that fits and one too long for the tile; only the last may reach the strip at
    // the right edge.
    const Case cases[] = {
        {QString(), false, false},
        {QStringLiteral("知乎"), true, false},
        {QStringLiteral("一个名字很长很长的内容平台"), true, true},
    };
    for (const Case& c : cases) {
        PlatformBindTile tile(QStringLiteral("zhihu"), c.label, {});
        tile.show();
        EXPECT_EQ(tile.size(), QSize(M::kWidth, M::kHeight));
        EXPECT_EQ(tile.image(), QStringLiteral("assets/images/platform_logos/zhihu.png"));
        const QImage shot = tile.grab().toImage();
        // Without a label the logo is centred in the height, so its lower edge is half the sum of
        // tile height and logo size.
        const int logoBottom = c.label.isEmpty() ? (M::kHeight + M::kImageSize) / 2 : M::kImageSize + 4;
        // With a label the logo sits higher; below it only the label may draw.
        EXPECT_EQ(inkIn(shot, QRect(M::kBorder, logoBottom + 1, M::kWidth - 2 * M::kBorder, M::kHeight - logoBottom - 2)),
                  c.inkBelowTheLogo) << c.label.toStdString();
        // With a width of 70 this strip covers x 56 to 67, just inside the right edge. Ink there
        // shows that the long label runs up to the cut, and its absence that the short one ends
        // earlier.
        EXPECT_EQ(inkIn(shot, QRect(M::kWidth - 14, logoBottom + 1, 12, M::kHeight - logoBottom - 2)), c.inkAtTheRightEdge)
            << c.label.toStdString();
        EXPECT_FALSE(inkIn(shot, QRect(M::kWidth - 1, 0, 1, M::kHeight))) << "the transparent border stays clear";
    }
}

TEST(PlatformBindTileTest, hoverGrowsTheContentAndFadesTheNameWhileTheBoxKeepsItsSize)
{
    int taps = 0;
    PlatformBindTile tile(QStringLiteral("douyin"), QStringLiteral("抖音"), [&] { ++taps; });
    tile.show();
    EXPECT_FALSE(tile.hovered());
    // The enter event is sent by hand, so the test does not depend on where the real pointer is.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&tile, &enter);
    EXPECT_TRUE(tile.hovered());
    // The animation has to end on exactly 1.0; the scale is read only then, as it is still
    // changing before.
    ASSERT_TRUE(spinUntil([&] { return tile.hoverProgress() == 1.0; }));
    EXPECT_DOUBLE_EQ(tile.contentScale(), PlatformBindTileMetrics::kHoverScale);
    // Only the content grows. The tile keeps its 70 by 48, so its neighbours in the column need
    // not move.
    EXPECT_EQ(tile.size(), QSize(70, 48));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&tile, &leave);
    ASSERT_TRUE(spinUntil([&] { return tile.hoverProgress() == 0.0; }));
    EXPECT_DOUBLE_EQ(tile.contentScale(), 1.0);
    EXPECT_EQ(tile.size(), QSize(70, 48));

    // A point close to the bottom right corner of the 70 by 48 box, away from logo and name.
    QTest::mouseClick(&tile, Qt::LeftButton, {}, QPoint(68, 46));
    EXPECT_EQ(taps, 1) << "a tap anywhere on the tile counts";
}

TEST_F(AccountsPageTest, screenshotsOfTwelveAccountsInMixedStatesInBothThemes)
{
    std::vector<Json> accounts;
    const char* platforms[] = {"zhihu", "douyin", "xiaohongshu", "toutiao", "kuaishou", "baijiahao"};
    // The remainder by 6 goes round the platforms, from douyin for account 1 to zhihu for account
    // 6, and accounts 4, 8 and 12 are invalid.
    for (int i = 1; i <= 12; ++i)
        accounts.push_back(accountJson(QString::number(i), QString::fromLatin1(platforms[i % 6]),
                                       QStringLiteral("创作者账号%1").arg(i), i % 4 == 0));
    seedAccounts(accounts);
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        ThemeController::instance().setBrightness(brightness, false);
        // openPage() builds the new page before its assignment would destroy the old one.
        // Resetting first keeps two pages from existing at once.
        m_page.reset();
        openPage();
        // Ten of the twelve accounts fit on the first page, so ten rows mean that it is complete.
        ASSERT_TRUE(spinUntil([&] { return !table().showsSpinner() && table().rows().size() == 10; }));
        QCoreApplication::processEvents();
        EXPECT_FALSE(m_page->grab().isNull());
        m_page->grab().save(brightness == Brightness::light ? ltt::test::galleryFile(QStringLiteral("ltt_accounts_light.png"))
                                                            : ltt::test::galleryFile(QStringLiteral("ltt_accounts_dark.png")));
        // The column of platforms to bind, enlarged for a person to look at.
        const QPixmap column = m_page->tilesPanel()->grab();
        // Doubles the finished picture, so the pixels are enlarged and not drawn again in finer
        // detail.
        column.scaled(column.size() * 2).save(brightness == Brightness::light ? ltt::test::galleryFile(QStringLiteral("ltt_bind_column_light.png"))
                                                                              : ltt::test::galleryFile(QStringLiteral("ltt_bind_column_dark.png")));
    }
}

} // namespace ltt::test
