/*
 * Loads a user's platform accounts page by page, deletes one, and checks whether the stored
 * cookies still log in, keeping the results in a PlatformState. Events enter through onEvent,
 * which hands each to a coroutine that talks to the back end or the sites and then changes the
 * state with update. A finished delete or status check goes through reload, which adds a new load
 * event, so the table is refreshed by the same path as a user's own load. The login check turns
 * each account into one LoginCheckOutcome, and validateLoginStatus gathers these into a single
 * batch for the back end. Handlers can outlive the object while they wait, so each tests a
 * QPointer before touching members again.
 */
#include "platforms/platform_bloc.h"

#include "core/api_client.h"
#include "core/logging.h"
#include "core/translator.h"
#include "platforms/connector.h"
#include "platforms/connector_fetch.h"
#include "platforms/cookie_cipher.h"
#include "platforms/request_signer.h"
#include "platforms/site_client.h"

#include <QPointer>
#include <QUrl>

#include <algorithm>
#include <vector>

namespace ltt::platforms {

namespace {

const QString kUserPlatformsPath = QStringLiteral("/api/v1/user-platforms");
const QString kDeleteUserPlatformPath = QStringLiteral("/api/v1/delete-user-platform");
const QString kUpdateCookiePath = QStringLiteral("/api/v1/update-cookie");

// An absent filter and an empty one differ: the first becomes the text null, the second stays
// empty. Encoding yields plain ASCII, so fromLatin1 loses nothing; "a b&c" becomes "a%20b%26c" and
// cannot break the query apart.
QString accountsQueryText(const std::optional<QString>& value)
{
    return value ? QString::fromLatin1(QUrl::toPercentEncoding(*value)) : QStringLiteral("null");
}

// A status the sites answer for cookies they no longer take; any other status says nothing
// about the cookies.
bool isLoginRefusalStatus(int status)
{
    return status == 401 || status == 403;
}

QString loginCheckLine(const QString& platform, const std::optional<AuthorizedPlatformUser>& user)
{
    return QStringLiteral("【") + platform + QStringLiteral(":请求平台登录信息结果】 ")
        + (user ? textForm(*user) : QStringLiteral("null")) + QStringLiteral("】");
}

} // namespace

PlatformAccountRow PlatformAccountRow::fromEntity(const PlatformEntity& account)
{
    // Filled by position, so this order must follow the struct's declaration. Most neighbours are
    // strings, and swapping two of them would still compile.
    return PlatformAccountRow {account.id,       account.platformUUID, account.platformUsername, account.platformAvatar,
                               account.platform, account.isInvalid,    account.cookie};
}

QString userPlatformsPath(int page, int size, const std::optional<QString>& platform,
                          const std::optional<QString>& username, const std::optional<QString>& invalid)
{
    // The numbers go in first because they hold no percent sign. The three texts go in through one
    // multi-argument call, which replaces in a single pass; chained calls would take the "%20" of
    // an encoded text for a place marker.
    return kUserPlatformsPath + QStringLiteral("?page=%1&size=%2&platform=%3&username=%4&invalid=%5")
                                    .arg(std::max(page, 0))
                                    .arg(size)
                                    .arg(accountsQueryText(platform), accountsQueryText(username),
                                         accountsQueryText(invalid));
}

QCoro::Task<Result<PagedResponse>> fetchUserPlatforms(int page, int size, std::optional<QString> platform,
                                                      std::optional<QString> username, std::optional<QString> invalid)
{
    // The filters are taken by value, so they live in the coroutine's own frame and do not depend
    // on the caller's strings while the request is pending.
    const Result<ApiResponse> answer = co_await apiClient().get(userPlatformsPath(page, size, platform, username, invalid));
    co_return readPagedResponse(answer);
}

std::optional<QList<BrowserCookie>> decryptCookieListOrNone(const QString& stored)
{
    if (stored.isEmpty())
        return std::nullopt;
    Result<QList<BrowserCookie>> cookies = decryptCookieList(stored);
    // ok() has to be tested first, as the list may be read only when there is one.
    if (!cookies.ok() || cookies->isEmpty())
        return std::nullopt;
    return std::move(cookies).value();
}

QCoro::Task<LoginCheckOutcome> checkPlatformLoginOutcome(PlatformEntity account)
{
    // Decrypts once just to tell a key fault from unreadable text, because decryptCookieListOrNone
    // folds both into none and the account would then count as logged out. An empty text skips
    // this test and ends as loggedOut below.
    if (!account.cookie.isEmpty()) {
        const Result<QList<BrowserCookie>> read = decryptCookieList(account.cookie);
        if (!read.ok() && isCookieKeyFault(read.error()))
            co_return LoginCheckOutcome::keyFault;
    }
    const std::optional<QList<BrowserCookie>> cookies = decryptCookieListOrNone(account.cookie);
    if (!cookies)
        co_return LoginCheckOutcome::loggedOut;
    // A platform without a login probe, or cookies lacking the login cookie, is settled as logged
    // out with no request sent.
    const std::optional<Connector> connector = platformLoginProbeFor(account.platform);
    if (!connector || !hasLoginCookie(*connector, *cookies))
        co_return LoginCheckOutcome::loggedOut;
    const QString failure = QStringLiteral("【") + account.platform + QStringLiteral(":登录检查未完成】 ");
    // Handlers are tried in order, so the std::exception one must stay last. Those that prove a
    // refusal return loggedOut; the others only log and fall through to couldNotCheck.
    try {
        const std::optional<AuthorizedPlatformUser> user = co_await fetchUser(*connector, *cookies);
        logDebug(loginCheckLine(account.platform, user));
        co_return user ? LoginCheckOutcome::loggedIn : LoginCheckOutcome::loggedOut;
    } catch (const SiteRefusal&) {
        logDebug(loginCheckLine(account.platform, std::nullopt));
        co_return LoginCheckOutcome::loggedOut;
    } catch (const SiteHttpError& error) {
        // For example, a 401 returns loggedOut here, while a 503 is logged and leaves the
        // account's status undecided.
        if (isLoginRefusalStatus(error.statusCode())) {
            logDebug(loginCheckLine(account.platform, std::nullopt));
            co_return LoginCheckOutcome::loggedOut;
        }
        logDebug(failure + QStringLiteral("HTTP %1").arg(error.statusCode()));
    } catch (const SiteTransportError& error) {
        logDebug(failure + error.message());
    } catch (const std::exception& error) {
        // SignerUnavailable and anything unforeseen: the site was not asked properly.
        logDebug(failure + QString::fromUtf8(error.what()));
    }
    co_return LoginCheckOutcome::couldNotCheck;
}

QCoro::Task<bool> checkPlatformLogin(PlatformEntity account)
{
    const LoginCheckOutcome outcome = co_await checkPlatformLoginOutcome(std::move(account));
    co_return outcome == LoginCheckOutcome::loggedIn;
}

PlatformBloc::PlatformBloc(QObject* parent) : PlatformBloc(LoginCheck(checkPlatformLoginOutcome), parent) {}

PlatformBloc::PlatformBloc(LoginCheck check, QObject* parent) : Bloc(PlatformState {}, parent), m_check(std::move(check))
{
}

// The returned tasks are dropped, which does not stop them: a QCoro task starts at once and runs
// on detached. The handlers therefore take their event data by value, since this reference need
// not last beyond the call.
void PlatformBloc::onEvent(const PlatformEvent& event)
{
    namespace e = platform_event;
    std::visit(
        [this](const auto& kind) {
            using K = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<K, e::Initial>)
                initial(kind.page);
            else if constexpr (std::is_same_v<K, e::Pagination>)
                paginate(kind);
            else if constexpr (std::is_same_v<K, e::DeletePlatform>)
                deletePlatform(kind);
            else if constexpr (std::is_same_v<K, e::ValidateLoginStatus>)
                validateLoginStatus(kind);
        },
        event);
}

// A given query wins and `page` is then ignored.
void PlatformBloc::reload(int page, const std::optional<platform_event::Pagination>& query)
{
    if (query)
        add(*query);
    else
        add(platform_event::Initial {page});
}

QCoro::Task<> PlatformBloc::initial(std::optional<int> page)
{
    // Becomes null when the object is destroyed during the wait. Nothing of `this` may be used
    // after a co_await until it has been tested; in that case eventHandled is not emitted either.
    QPointer<PlatformBloc> self(this);
    const Result<PagedResponse> loaded = co_await fetchUserPlatforms(page.value_or(0));
    if (!self)
        co_return;
    if (loaded.ok()) {
        // Only the page is replaced; messages from an earlier login check stay in the state.
        update([&](PlatformState& s) { s.paginationResult = loaded.value(); });
    } else {
        logError(QStringLiteral("加载平台账号失败"), loaded.error().message);
        update([](PlatformState& s) { s.errorMessage = translate(QStringLiteral("network.requestFailed")); });
    }
    Q_EMIT eventHandled();
}

QCoro::Task<> PlatformBloc::paginate(platform_event::Pagination event)
{
    QPointer<PlatformBloc> self(this);
    // QString() makes a filled optional holding an empty text, so the request carries "platform="
    // and not "platform=null".
    auto fetching = fetchUserPlatforms(event.page, kAccountsPageSize, QString(), event.username, event.invalid);
    const Result<PagedResponse> loaded = co_await std::move(fetching);
    if (!self)
        co_return;
    if (loaded.ok()) {
        update([&](PlatformState& s) { s.paginationResult = loaded.value(); });
    } else {
        logError(QStringLiteral("加载平台账号失败"), loaded.error().message);
        // Without a page the table would wait for one for ever; with one it keeps showing it.
        update([](PlatformState& s) { s.errorMessage = translate(QStringLiteral("network.requestFailed")); });
    }
    Q_EMIT eventHandled();
}

QCoro::Task<> PlatformBloc::deletePlatform(platform_event::DeletePlatform event)
{
    QPointer<PlatformBloc> self(this);
    Json body = Json::object();
    body["id"] = toStd(event.id);
    auto deleting = apiClient().post(kDeleteUserPlatformPath, std::move(body));
    const Result<ApiResponse> answer = co_await std::move(deleting);
    if (!self)
        co_return;
    if (answer.ok()) {
        // The load that follows emits its own eventHandled, so the one at the end of this handler
        // does not mean that the new page has arrived.
        reload(event.page, event.reload);
    } else {
        logError(QStringLiteral("删除平台账号失败"), answer.error().message);
        const ApiError& error = answer.error();
        // An expired login's body and an empty-bodied 5xx are no message for the user.
        const bool shown = !error.isUnauthorized() && !error.message.trimmed().isEmpty();
        // A refusal travels as a signal and leaves the state untouched. When the back end's
        // message is withheld, a general text asking the user to retry takes its place.
        if (!isClosed())
            Q_EMIT deleteRefused(shown ? QStringLiteral("删除账号失败: ") + error.message : QStringLiteral("删除账号失败, 请重试~"));
    }
    Q_EMIT eventHandled();
}

QCoro::Task<> PlatformBloc::validateLoginStatus(platform_event::ValidateLoginStatus event)
{
    QPointer<PlatformBloc> self(this);
    // With no loaded page there is nothing to check, so the busy flag is never raised and the
    // earlier message remains.
    if (!state().paginationResult || state().paginationResult->size == 0) {
        Q_EMIT eventHandled();
        co_return;
    }
    update([](PlatformState& s) { s.checkLoginStatus = true; });

    // Copied out of the state before any wait, because an overlapping load may replace the page
    // meanwhile. An item that cannot be read is logged and left out, so it is in none of the
    // counts below.
    QList<PlatformEntity> accounts;
    for (const Json& item : state().paginationResult->items) {
        Result<PlatformEntity> account = PlatformEntity::fromJson(item);
        if (account.ok())
            accounts.append(std::move(account).value());
        else
            logError(QStringLiteral("validateLoginStatus error: ") + account.error().message);
    }
    // Every check starts here, before the first is awaited: they run side by side.
    std::vector<QCoro::Task<LoginCheckOutcome>> checks;
    checks.reserve(std::size_t(accounts.size()));
    for (const PlatformEntity& account : accounts)
        checks.push_back(m_check(account));
    std::vector<LoginCheckOutcome> outcomes;
    // Awaited in the order they were started, whichever finishes first, so outcomes[i] always
    // belongs to accounts[i]. The batch below relies on this pairing.
    for (QCoro::Task<LoginCheckOutcome>& check : checks)
        outcomes.push_back(co_await std::move(check));
    if (!self)
        co_return;
    // This machine's key is at fault, not the accounts: writing "invalid" for every one of them
    // would wrongly mark the whole page, and "valid" would be a guess.
    if (std::find(outcomes.begin(), outcomes.end(), LoginCheckOutcome::keyFault) != outcomes.end()) {
        logError(QStringLiteral("validateLoginStatus: the cookies cannot be decrypted with this machine's key; no account status was written"));
        update([](PlatformState& s) {
            s.checkLoginStatus = false;
            s.checkLoginStatusMsg = QString::fromUtf8(kCheckKeyFaultMessage);
            s.checkLoginStatusFailed = true;
        });
        Q_EMIT eventHandled();
        co_return;
    }

    const qsizetype uncheckedCount = qsizetype(std::count(outcomes.begin(), outcomes.end(), LoginCheckOutcome::couldNotCheck));
    // Without the isEmpty test, a page with no readable account would give 0 == 0 and be reported
    // as unreachable. One account with a definite outcome is enough to go on.
    if (!accounts.isEmpty() && uncheckedCount == accounts.size()) {
        logError(QStringLiteral("validateLoginStatus: no platform could be asked; no account status was written"));
        update([](PlatformState& s) {
            s.checkLoginStatus = false;
            s.checkLoginStatusMsg = QString::fromUtf8(kCheckUnreachableMessage);
            s.checkLoginStatusFailed = true;
        });
        Q_EMIT eventHandled();
        co_return;
    }

    Json invalid = Json::array();
    Json valid = Json::array();
    // With outcomes loggedIn, couldNotCheck, loggedOut for accounts A, B, C, the batch becomes C
    // with is_invalid true, then A with false; B is not sent, and both counts are 1.
    for (qsizetype i = 0; i < accounts.size(); ++i) {
        const LoginCheckOutcome outcome = outcomes[std::size_t(i)];
        if (outcome == LoginCheckOutcome::couldNotCheck)
            continue;
        const bool loggedOut = outcome == LoginCheckOutcome::loggedOut;
        Json entry = Json::object();
        entry["id"] = toStd(accounts[i].id);
        entry["is_invalid"] = loggedOut;
        (loggedOut ? invalid : valid).push_back(std::move(entry));
    }
    const qsizetype invalidCount = qsizetype(invalid.size());
    const qsizetype validCount = qsizetype(valid.size());
    Json batch = invalid;
    batch.insert(batch.end(), valid.begin(), valid.end());

    Json body = Json::object();
    body["user_cookie_update_batch"] = std::move(batch);
    auto posting = apiClient().post(kUpdateCookiePath, std::move(body));
    const Result<ApiResponse> answer = co_await std::move(posting);
    if (!self)
        co_return;
    if (!answer.ok()) {
        logError(QStringLiteral("validateLoginStatus error: ") + answer.error().message);
        // No reload follows here, so the table keeps the statuses it was loaded with.
        update([](PlatformState& s) {
            s.checkLoginStatus = false;
            s.checkLoginStatusMsg = QStringLiteral("更新账号状态失败, 请重试~");
            s.checkLoginStatusFailed = true;
        });
    } else {
        update([&](PlatformState& s) {
            s.checkLoginStatus = false;
            // The valid count fills %1 and the invalid count %2, the reverse of their order in the
            // batch.
            s.checkLoginStatusMsg = QStringLiteral("账号状态检查完成，有效 %1 个，失效 %2 个").arg(validCount).arg(invalidCount);
            // An account whose site did not answer is neither: it keeps its status, and the
            // user is told how many were left so.
            if (uncheckedCount > 0)
                s.checkLoginStatusMsg += QStringLiteral("，%1 个无法检查（平台未响应），状态未作更改").arg(uncheckedCount);
            s.checkLoginStatusFailed = false;
        });
        // The result message is already set, and the load handlers do not write to the check
        // fields, so it survives the refresh.
        reload(event.page, event.reload);
    }
    Q_EMIT eventHandled();
}

} // namespace ltt::platforms

#include "moc_platform_bloc.cpp"
