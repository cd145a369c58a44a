#pragma once

// The user's bound platform accounts as the accounts page sees them: one page loaded at a time,
// the deletion of an account, and the login check of the loaded page's accounts, whose outcome
// goes back to the back end. Every event starts its handler at once; two loads may overlap and
// the one that answers last is shown.

#include "core/state_holder.h"
#include "models/api_result.h"
#include "models/paged_response.h"
#include "models/value_record.h"
#include "platforms/browser_cookie.h"
#include "platforms/platform_entity.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <variant>

namespace ltt::platforms {

inline constexpr int kAccountsFirstLoadSize = 50;
inline constexpr int kAccountsPageSize = 10;

namespace platform_event {

struct Initial {
    std::optional<int> page; // none: page 0
    LTT_FIELDS_NAMED("PlatformEvent.initial", page)
    friend bool operator==(const Initial&, const Initial&) = default;
};

// A page of 10 with the table's filters; `size` and `platform` are carried, but the request
// always asks for 10 accounts of every platform.
struct Pagination {
    int page = 0;
    int size = kAccountsPageSize;
    std::optional<QString> platform;
    std::optional<QString> username;
    std::optional<QString> invalid;
    LTT_FIELDS_NAMED("PlatformEvent.pagination", page, size, platform, username, invalid)
    friend bool operator==(const Pagination&, const Pagination&) = default;
};

// After the change the holder loads `reload` when given (the accounts page keeps its filters),
// else `page` at the first-load size without filters.
struct DeletePlatform {
    QString id;
    int page = 0;
    std::optional<Pagination> reload;
    LTT_FIELDS_NAMED("PlatformEvent.deletePlatform", id, page, reload)
    friend bool operator==(const DeletePlatform&, const DeletePlatform&) = default;
};

struct ValidateLoginStatus {
    int page = 0;
    std::optional<Pagination> reload;
    LTT_FIELDS_NAMED("PlatformEvent.validateLoginStatus", page, reload)
    friend bool operator==(const ValidateLoginStatus&, const ValidateLoginStatus&) = default;
};

} // namespace platform_event

using PlatformEvent = std::variant<platform_event::Initial, platform_event::Pagination, platform_event::DeletePlatform,
                                   platform_event::ValidateLoginStatus>;

struct PlatformState {
    std::optional<PagedResponse> paginationResult;
    QString errorMessage;      // set by a failed load, never cleared
    bool checkLoginStatus = false;
    QString checkLoginStatusMsg;
    bool checkLoginStatusFailed = false; // the last check's outcome wrote nothing back

    LTT_FIELDS(PlatformState, paginationResult, errorMessage, checkLoginStatus, checkLoginStatusMsg, checkLoginStatusFailed)
    friend bool operator==(const PlatformState&, const PlatformState&) = default;
};

// One row of the accounts table, made from one listed account.
struct PlatformAccountRow {
    QString id;
    QString platform_uuid;
    QString userName;
    QString avatar;
    QString platform;
    bool isInvalid = false;
    QString cookie; // the stored, encrypted cookie text

    static PlatformAccountRow fromEntity(const PlatformEntity& account);

    LTT_FIELDS(PlatformAccountRow, id, platform_uuid, userName, avatar, platform, isInvalid, cookie)
    friend bool operator==(const PlatformAccountRow&, const PlatformAccountRow&) = default;
};

// "/api/v1/user-platforms?page=…&size=…&platform=…&username=…&invalid=…": a negative page as 0,
// texts percent-encoded, an absent filter as the text null.
QString userPlatformsPath(int page, int size, const std::optional<QString>& platform,
                          const std::optional<QString>& username, const std::optional<QString>& invalid);
[[nodiscard]] QCoro::Task<Result<PagedResponse>> fetchUserPlatforms(int page, int size = kAccountsFirstLoadSize,
                                                                    std::optional<QString> platform = std::nullopt,
                                                                    std::optional<QString> username = std::nullopt,
                                                                    std::optional<QString> invalid = std::nullopt);

// The stored cookie text read back into its cookies; none for an empty text, a text that does not
// decrypt or read, and an empty list.
std::optional<QList<BrowserCookie>> decryptCookieListOrNone(const QString& stored);

// What a login check found. A site that could not be asked (no answer, an unexpected status, an
// unreadable answer, no signing script) says nothing about the cookies: such an account keeps
// the status it has. Nor does this machine's own key fault (cookie_cipher.h): the cookies were
// never read, so no site was asked.
enum class LoginCheckOutcome { loggedIn, loggedOut, couldNotCheck, keyFault };

inline constexpr const char* kCheckKeyFaultMessage =
    "账号状态检查未完成：本机无法解密账号的登录信息（密钥配置有误），账号状态未作更改";
// No account's site answered: nothing is known, so the check is no success.
inline constexpr const char* kCheckUnreachableMessage = "账号状态检查未完成：无法连接平台，账号状态未作更改，请稍后重试~";

[[nodiscard]] QCoro::Task<LoginCheckOutcome> checkPlatformLoginOutcome(PlatformEntity account);
// True only while the platform still recognises the account's cookies (the publish validation
// counts anything else as a login error).
[[nodiscard]] QCoro::Task<bool> checkPlatformLogin(PlatformEntity account);

class PlatformBloc : public Bloc<PlatformEvent, PlatformState> {
    Q_OBJECT
public:
    using LoginCheck = std::function<QCoro::Task<LoginCheckOutcome>(PlatformEntity)>;

    explicit PlatformBloc(QObject* parent = nullptr);
    // Tests hand in a check of their own.
    PlatformBloc(LoginCheck check, QObject* parent = nullptr);

Q_SIGNALS:
    // After each handler has ended, whatever it did (tests and screens that wait for an answer).
    void eventHandled();
    // A delete the back end did not carry out, with the text to show; the account stays listed.
    void deleteRefused(const QString& message);

protected:
    void onEvent(const PlatformEvent& event) override;

private:
    QCoro::Task<> initial(std::optional<int> page);
    QCoro::Task<> paginate(platform_event::Pagination event);
    QCoro::Task<> deletePlatform(platform_event::DeletePlatform event);
    QCoro::Task<> validateLoginStatus(platform_event::ValidateLoginStatus event);
    void reload(int page, const std::optional<platform_event::Pagination>& query);

    LoginCheck m_check;
};

} // namespace ltt::platforms
