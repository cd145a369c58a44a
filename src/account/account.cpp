/*
 * Connects the account pages to the rest of the application by handing over factories and
 * callbacks. installAccount() stores them in the route table, the service registry, the feedback
 * uploader and the header's actions; pages are built later, when a factory is called. Services are
 * likewise looked up at the moment of use, so installation does not depend on their being
 * registered yet.
 */
#include "account/account.h"

#include "account/auth_window.h"
#include "account/feedback_cubit.h"
#include "account/feedback_page.h"
#include "account/sign_in_screen.h"
#include "account/sign_up_screen.h"
#include "account/sign_up_service.h"
#include "account/splash_screen.h"
#include "account/workspace_error_screen.h"
#include "core/service_registry.h"
#include "shell/header_bar.h"
#include "shell/route_table.h"
#include "workspace/cloud_storage_service.h"

namespace ltt::account {

namespace {

std::shared_ptr<SignUpService> signUpService()
{
    auto& registry = ServiceRegistry::instance();
    if (registry.isRegistered<SignUpService>())
        return registry.get<SignUpService>();
    // Without a registration each call makes a separate service, shared with no other page.
    return std::make_shared<SignUpService>();
}

// The path is taken by value so that it lives in the coroutine's frame across the co_await. An
// absent storage service and a failed upload both give nullopt.
QCoro::Task<std::optional<QString>> uploadFeedbackPicture(QString path)
{
    auto& registry = ServiceRegistry::instance();
    if (!registry.isRegistered<workspace::CloudStorageService>())
        co_return std::nullopt;
    const auto storage = registry.get<workspace::CloudStorageService>();
    const std::optional<workspace::UploadedFile> uploaded = co_await storage->uploadLocalFile(path);
    if (!uploaded)
        co_return std::nullopt;
    co_return uploaded->objectKey;
}

} // namespace

void installAccount()
{
    static bool installed = false;
    // exchange returns the old value: false on the first call, which goes on, and true on later
    // ones, which would otherwise add the registration again.
    if (std::exchange(installed, true))
        return;

    ServiceRegistry::addRegistration([](ServiceRegistry& registry) {
        registry.registerLazySingleton<SignUpService>([] { return std::make_shared<SignUpService>(); });
    });

    RoutePages& pages = routePages();
    pages.splash = [] { return new SplashScreen; };
    pages.signIn = [] { return new SignInScreen; };
    pages.signUp = [] { return new SignUpScreen(signUpService()); };
    pages.feedback = [] {
        // Each opening of the page gets its own cubit, started before the page sees it.
        auto cubit = std::make_shared<FeedbackCubit>();
        cubit->start();
        return new FeedbackPage(cubit);
    };
    pages.workspaceError = [](const WorkspaceErrorArgs& args) { return new WorkspaceErrorScreen(args.error, args.userFolder); };

    setFeedbackPictureUploader(uploadFeedbackPicture,
                               [] { return ServiceRegistry::instance().isRegistered<workspace::CloudStorageService>(); });

    headerBarActions().openRecharge = [](QWidget* context, std::shared_ptr<UserBloc> userBloc) {
        showRechargeDialog(context, std::move(userBloc));
    };
}

QWidget* createSignInWindow()
{
    return new AuthWindow;
}

} // namespace ltt::account
