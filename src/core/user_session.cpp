#include "core/user_session.h"

#include "core/relaunch.h"

namespace ltt {

std::optional<UserProfile> loadStoredUser() { return std::nullopt; }
Status storeUser(const UserProfile&) { return okStatus(); }
Status clearStoredUser() { return okStatus(); }

UserProfileNotifier& UserProfileNotifier::instance()
{
    static auto* notifier = new UserProfileNotifier;
    return *notifier;
}
UserProfileNotifier::UserProfileNotifier() : StateHolder(std::nullopt) {}
void UserProfileNotifier::publish(std::optional<UserProfile> profile) { emitState(std::move(profile)); }

QCoro::Task<Result<UserProfile>> AuthService::fetchCurrentUser() const { co_return ApiError(ErrorCode::UserUnauthorized, QString()); }
Status AuthService::signOut() const { return clearStoredUser(); }

void relaunchAfterSignOut()
{
    (void)AuthService().signOut();
    requestRelaunch();
}

} // namespace ltt
