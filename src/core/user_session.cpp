#include "core/user_session.h"

#include "core/api_client.h"
#include "core/key_value_storage.h"
#include "core/logging.h"
#include "core/relaunch.h"
#include "core/service_registry.h"

namespace ltt {

namespace {

// The registry's store once the launcher has registered it; a store of the data folder's
// settings file before that (and in tests that register nothing).
std::shared_ptr<KeyValueStorage> settingsStore()
{
    auto& registry = ServiceRegistry::instance();
    if (registry.isRegistered<KeyValueStorage>()) {
        try {
            if (auto store = registry.get<KeyValueStorage>())
                return store;
        } catch (const ServiceNotRegistered&) {
        }
    }
    return std::make_shared<KeyValueStorage>();
}

} // namespace

std::optional<UserProfile> loadStoredUser()
{
    const auto stored = settingsStore()->get(QString::fromLatin1(kStoredUserKey));
    if (!stored.ok())
        return std::nullopt;
    const auto json = parseJson(stored.value());
    if (!json)
        return std::nullopt;
    return UserProfile::fromJson(*json);
}

Status storeUser(const UserProfile& profile)
{
    Status written = settingsStore()->set(QString::fromLatin1(kStoredUserKey), jsonText(profile.toJson()));
    if (written.ok())
        UserProfileNotifier::instance().publish(profile);
    return written;
}

Status clearStoredUser()
{
    Status removed = settingsStore()->remove(QString::fromLatin1(kStoredUserKey));
    if (removed.ok())
        UserProfileNotifier::instance().publish(std::nullopt);
    return removed;
}

UserProfileNotifier& UserProfileNotifier::instance()
{
    // Lives for the whole run, across relaunches; the application object outlives every
    // subscriber's context.
    static auto* notifier = new UserProfileNotifier;
    return *notifier;
}

UserProfileNotifier::UserProfileNotifier() : StateHolder(std::nullopt) {}

void UserProfileNotifier::publish(std::optional<UserProfile> profile)
{
    emitState(std::move(profile));
}

QCoro::Task<Result<UserProfile>> AuthService::fetchCurrentUser() const
{
    auto getting = apiClient().get(QStringLiteral("/api/v1/get-user"));
    const Result<ApiResponse> answer = co_await std::move(getting);
    if (!answer.ok()) {
        if (!answer.error().isTransportFailure())
            co_return answer.error();
        logError(QStringLiteral("getCurrentUserProfile error:"), answer.error().message);
        co_return ApiError(ErrorCode::UserUnauthorized, answer.error().message);
    }
    std::optional<UserProfile> profile = UserProfile::fromJson(answer->data);
    if (!profile) {
        const QString problem = QStringLiteral("the user data is not an object");
        logError(QStringLiteral("getCurrentUserProfile error:"), problem);
        co_return ApiError(ErrorCode::UserUnauthorized, problem);
    }
    co_return *profile;
}

Status AuthService::signOut() const
{
    return clearStoredUser();
}

Status relaunchAfterSignOut()
{
    const Status signedOut = AuthService().signOut();
    if (!signedOut.ok()) {
        logError(QStringLiteral("sign-out could not clear the stored user:"), signedOut.error().message);
        return signedOut;
    }
    requestRelaunch();
    return signedOut;
}

} // namespace ltt
