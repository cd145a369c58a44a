/*
 * Keeps the user's profile for the user page and sends name and icon changes to the back end.
 * Events start the same coroutines that callers can await directly. A fetched profile does not
 * touch the state at once: it comes back as a further event, and onEvent() stores it. A successful
 * rename fetches the profile again, while the icon changes only return their status.
 */
#include "settings/settings_user_bloc.h"

#include "core/api_client.h"
#include "core/logging.h"
#include "core/service_registry.h"
#include "core/user_session.h"

#include <QPointer>

namespace ltt::settings {

SettingsUserBloc::SettingsUserBloc(UserProfile userProfile, QObject* parent)
    : Bloc(SettingsUserState {std::move(userProfile), SuccessOrFailure::success()}, parent)
{
}

std::shared_ptr<SettingsUserBloc> SettingsUserBloc::create(const UserProfile& userProfile)
{
    auto& registry = ServiceRegistry::instance();
    if (registry.isRegistered<SettingsUserBloc>())
        return registry.get<SettingsUserBloc>(userProfile);
    return std::make_shared<SettingsUserBloc>(userProfile);
}

// Without a registered service a new one is made for each call, and the caller is then its only
// owner.
std::shared_ptr<AuthService> SettingsUserBloc::authService() const
{
    auto& registry = ServiceRegistry::instance();
    return registry.isRegistered<AuthService>() ? registry.get<AuthService>() : std::make_shared<AuthService>();
}

void SettingsUserBloc::onEvent(const SettingsUserEvent& event)
{
    // The event form does not wait: each task logs its own failure.
    std::visit(
        [this](const auto& e) {
            using E = std::decay_t<decltype(e)>;
            // Dropping the returned task does not stop it, as QCoro coroutines start at once and
            // run on. Strings are passed by value, so they outlive the event.
            if constexpr (std::is_same_v<E, SettingsUserInitial>)
                (void)fetchUser();
            else if constexpr (std::is_same_v<E, SettingsUserUpdateUserName>)
                (void)updateUserName(e.name);
            else if constexpr (std::is_same_v<E, SettingsUserUpdateUserIcon>)
                (void)updateUserIcon(e.iconUrl);
            else if constexpr (std::is_same_v<E, SettingsUserRemoveUserIcon>)
                (void)removeUserIcon();
            else
                update([&](SettingsUserState& state) { state.userProfile = e.newUserProfile; });
        },
        event);
}

QCoro::Task<void> SettingsUserBloc::fetchUser()
{
    QPointer<SettingsUserBloc> self = this;
    // Held in a local so that the service lives until the request has been answered.
    const std::shared_ptr<AuthService> auth = authService();
    const Result<UserProfile> user = co_await auth->fetchCurrentUser();
    if (!self || self->isClosed())
        co_return;
    // On failure the profile already in the state stays as it is.
    if (user.ok())
        add(SettingsUserDidReceiveUserProfile {user.value()});
    else
        logError(QStringLiteral("[Settings] fetching the current user failed:"), user.error().message);
}

QCoro::Task<Status> SettingsUserBloc::sendUpdate(QString username, QString iconUrl, QString what)
{
    // Both keys are sent with every request, whichever one the caller changes.
    const Json body {{"username", username.toStdString()}, {"icon_url", iconUrl.toStdString()}};
    const Result<ApiResponse> answer = co_await apiClient().post(QLatin1String(kUpdateUserPath), body);
    if (!answer.ok()) {
        logError(QStringLiteral("[Settings] %1 failed:").arg(what), answer.error().message);
        co_return answer.error();
    }
    co_return okStatus();
}

QCoro::Task<Status> SettingsUserBloc::updateUserName(QString name)
{
    QPointer<SettingsUserBloc> self = this;
    auto sending = sendUpdate(name, QString(), QStringLiteral("renaming the user"));
    const Status sent = co_await std::move(sending);
    // The caller resumes only after the new fetch has ended. The status returned is that of the
    // rename, even if the fetch fails.
    if (sent.ok() && self && !self->isClosed())
        co_await fetchUser();
    co_return sent;
}

QCoro::Task<Status> SettingsUserBloc::updateUserIcon(QString iconUrl)
{
    // No member is used after the wait, so this needs no guard on the bloc's lifetime.
    auto sending = sendUpdate(QString(), iconUrl, QStringLiteral("changing the user icon"));
    auto sent = co_await std::move(sending);
    co_return sent;
}

QCoro::Task<Status> SettingsUserBloc::removeUserIcon()
{
    auto sending = sendUpdate(QString(), QString(), QStringLiteral("removing the user icon"));
    auto sent = co_await std::move(sending);
    co_return sent;
}

} // namespace ltt::settings

#include "moc_settings_user_bloc.cpp"
