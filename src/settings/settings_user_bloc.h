#pragma once

// The user page's holder: the signed-in user's profile, refreshed when the page opens, and the
// name and icon changes sent to the back end. The changes answer how the back end took them, so
// the page can tell the user and relaunch only after a change that took.

#include <utility> // std::exchange in core/stream.h

#include "core/state_holder.h"
#include "models/api_result.h"
#include "models/user_profile.h"
#include "models/value_record.h"
#include "shell/menu_user_bloc.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <variant>

namespace ltt {
class AuthService;
}

namespace ltt::settings {

struct SettingsUserInitial {
    LTT_FIELDS_NAMED("SettingsUserEvent.initial")
    friend bool operator==(const SettingsUserInitial&, const SettingsUserInitial&) = default;
};
struct SettingsUserUpdateUserName {
    QString name;
    LTT_FIELDS_NAMED("SettingsUserEvent.updateUserName", name)
    friend bool operator==(const SettingsUserUpdateUserName&, const SettingsUserUpdateUserName&) = default;
};
struct SettingsUserUpdateUserIcon {
    QString iconUrl;
    LTT_FIELDS_NAMED("SettingsUserEvent.updateUserIcon", iconUrl)
    friend bool operator==(const SettingsUserUpdateUserIcon&, const SettingsUserUpdateUserIcon&) = default;
};
struct SettingsUserRemoveUserIcon {
    LTT_FIELDS_NAMED("SettingsUserEvent.removeUserIcon")
    friend bool operator==(const SettingsUserRemoveUserIcon&, const SettingsUserRemoveUserIcon&) = default;
};
struct SettingsUserDidReceiveUserProfile {
    UserProfile newUserProfile;
    LTT_FIELDS_NAMED("SettingsUserEvent.didReceiveUserProfile", newUserProfile)
    friend bool operator==(const SettingsUserDidReceiveUserProfile&, const SettingsUserDidReceiveUserProfile&) = default;
};

using SettingsUserEvent = std::variant<SettingsUserInitial, SettingsUserUpdateUserName, SettingsUserUpdateUserIcon,
                                       SettingsUserRemoveUserIcon, SettingsUserDidReceiveUserProfile>;

struct SettingsUserState {
    UserProfile userProfile;
    SuccessOrFailure successOrFailure;

    LTT_FIELDS(SettingsUserState, userProfile, successOrFailure)
    friend bool operator==(const SettingsUserState&, const SettingsUserState&) = default;
};

class SettingsUserBloc : public Bloc<SettingsUserEvent, SettingsUserState> {
    Q_OBJECT
public:
    static constexpr const char* kUpdateUserPath = "/api/v1/update-user";

    explicit SettingsUserBloc(UserProfile userProfile, QObject* parent = nullptr);
    // The page's holder, from the service registry's factory when one is registered.
    static std::shared_ptr<SettingsUserBloc> create(const UserProfile& userProfile);

    // What the events do, awaitable. A rename that took fetches the user again and shows it.
    [[nodiscard]] QCoro::Task<void> fetchUser();
    [[nodiscard]] QCoro::Task<Status> updateUserName(QString name);
    [[nodiscard]] QCoro::Task<Status> updateUserIcon(QString iconUrl);
    [[nodiscard]] QCoro::Task<Status> removeUserIcon();

protected:
    void onEvent(const SettingsUserEvent& event) override;

private:
    QCoro::Task<Status> sendUpdate(QString username, QString iconUrl, QString what);
    std::shared_ptr<AuthService> authService() const;
};

} // namespace ltt::settings
