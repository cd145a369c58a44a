/*
 * Keeps the signed-in user as JSON under one key of the settings store, and fetches the current
 * profile from the back end. Writing and removing both go through the store first, then raise a
 * shared write counter, then tell the notifier's subscribers if the store succeeded. The counter
 * is what lets the cached uuid notice that it is out of date. Signing out is the removal, followed
 * by a relaunch request when it succeeded.
 */
#include "core/user_session.h"

#include "core/api_client.h"
#include "core/key_value_storage.h"
#include "core/logging.h"
#include "core/relaunch.h"
#include "core/service_registry.h"

#include <QMutex>

#include <atomic>
#include <memory>

namespace ltt {

namespace {

// The registry's store once the launcher has registered it, else none.
std::shared_ptr<KeyValueStorage> registeredStore()
{
    auto& registry = ServiceRegistry::instance();
    if (registry.isRegistered<KeyValueStorage>()) {
        try {
            return registry.get<KeyValueStorage>();
        } catch (const ServiceNotRegistered&) {
        }
    }
    return nullptr;
}

// The registry's store, or a store of the data folder's settings file before the launcher
// registered one (and in tests that register nothing).
std::shared_ptr<KeyValueStorage> settingsStore()
{
    if (auto store = registeredStore())
        return store;
    return std::make_shared<KeyValueStorage>();
}

// Counts store and clear attempts, failed ones included; storedUserUuid compares it with the count
// its cached value was read under.
std::atomic<quint64> g_storedUserWrites {0};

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

std::optional<QString> storedUserUuid()
{
    static QMutex mutex;
    static std::weak_ptr<KeyValueStorage> cachedStore;
    static std::optional<quint64> cachedWrites;
    static std::optional<QString> cachedUuid;
    const std::shared_ptr<KeyValueStorage> store = registeredStore();
    // Read before the profile is loaded. If a write raises the count from 4 to 5 during the load,
    // the result is filed under 4, and the next call sees the mismatch and reads again; counting
    // afterwards could file an old uuid under 5.
    const quint64 writes = g_storedUserWrites.load();
    QMutexLocker locker(&mutex);
    // The weak pointer keeps no replaced store alive, and a store that is gone locks to null,
    // which never equals the live one. A missing user is cached too, as an empty uuid.
    if (store && cachedWrites == writes && cachedStore.lock() == store)
        return cachedUuid;
    const std::optional<UserProfile> user = loadStoredUser();
    cachedUuid = user ? std::optional<QString>(user->uuid) : std::nullopt;
    // Kept only for the registry's store: a store made for one call is read afresh every time.
    cachedStore = store;
    cachedWrites = store ? std::optional<quint64>(writes) : std::nullopt;
    return cachedUuid;
}

Status storeUser(const UserProfile& profile)
{
    Status written = settingsStore()->set(QString::fromLatin1(kStoredUserKey), jsonText(profile.toJson()));
    // Raised after the store call, so a reader that sees the new count also reads what was
    // written. A failed write costs just one extra read.
    ++g_storedUserWrites;
    if (written.ok())
        UserProfileNotifier::instance().publish(profile);
    return written;
}

Status clearStoredUser()
{
    Status removed = settingsStore()->remove(QString::fromLatin1(kStoredUserKey));
    ++g_storedUserWrites;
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
        // An error the back end answered with passes through unchanged; only a transport failure
        // is recast below, keeping its message.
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
    // Reached only after the profile is removed and its absence published, so the relaunch finds
    // no stored user.
    requestRelaunch();
    return signedOut;
}

} // namespace ltt
