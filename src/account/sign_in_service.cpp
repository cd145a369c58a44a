/*
 * Sends the sign-in requests without a token, turns their answers into typed results and finishes
 * a successful sign-in. Each request returns early with the error it meets, so a caller sees
 * either a value or an ApiError. The e-mail answer and a confirmed scene pass through the same
 * signedInProfile() check, after which the caller hands the profile to finishSignIn(), which
 * stores it and queues the relaunch.
 */
#include "account/sign_in_service.h"

#include "account/account_endpoints.h"
#include "account/credential_rules.h"
#include "core/api_client.h"
#include "core/logging.h"
#include "core/relaunch.h"
#include "core/translator.h"
#include "core/user_session.h"

#include <QCoreApplication>
#include <QTimer>

namespace ltt::account {

namespace {

// Nobody is signed in while these run: no stored token to send.
TokenApiClient anonymousClient()
{
    return tokenApiClient(QString());
}

QueryParams sceneQuery(const QString& sceneId)
{
    return {{QStringLiteral("scene_id"), sceneId}};
}

} // namespace

QString failureText(const ApiError& error, const QString& fallback)
{
    if (error.isTransportFailure())
        return translate(QStringLiteral("signIn.networkFailed"));
    return error.message.isEmpty() ? fallback : error.message;
}

Result<UserProfile> signedInProfile(const Json& data)
{
    std::optional<UserProfile> profile = UserProfile::fromJson(data);
    if (!profile || profile->token.isEmpty())
        return ApiError(ErrorCode::Internal, translate(QStringLiteral("signIn.incompleteAnswer")));
    return *profile;
}

QCoro::Task<Result<QrCodeTicket>> SignInService::fetchQrCode(QString sceneId) const
{
    const QueryParams query = sceneQuery(sceneId);
    auto getting = anonymousClient().get(QString::fromLatin1(AccountEndpoints::kLoginQrCode), query);
    const Result<ApiResponse> answer = co_await std::move(getting);
    if (!answer.ok())
        co_return answer.error();
    QrCodeTicket ticket {jsonString(answer->data, "content"), int(jsonInt(answer->data, "expires_in"))};
    // A request can succeed and still carry no text to encode; that counts as a failure, since the
    // ticket would give nothing to draw.
    if (ticket.content.isEmpty())
        co_return ApiError(ErrorCode::Internal, translate(QStringLiteral("signIn.qrFailed")));
    co_return ticket;
}

QCoro::Task<Result<QrScanAnswer>> SignInService::fetchQrStatus(QString sceneId) const
{
    const QueryParams query = sceneQuery(sceneId);
    auto getting = anonymousClient().get(QString::fromLatin1(AccountEndpoints::kLoginQrCodeStatus), query);
    const Result<ApiResponse> answer = co_await std::move(getting);
    if (!answer.ok())
        co_return answer.error();
    QrScanAnswer scan;
    scan.status = fromWire<QrScanStatus>(jsonString(answer->data, "status"));
    // Other statuses leave `user` empty, so a profile is looked for in a confirmed answer alone.
    if (scan.status == QrScanStatus::confirmed) {
        Result<UserProfile> user = signedInProfile(jsonMember(answer->data, "user"));
        if (!user.ok())
            co_return user.error();
        scan.user = std::move(user).value();
    }
    co_return scan;
}

QCoro::Task<Result<UserProfile>> SignInService::signInWithEmail(QString email, QString password) const
{
    if (auto refused = CredentialRules::checkEmail(email))
        co_return *refused;
    if (auto refused = CredentialRules::checkPassword(password))
        co_return *refused;
    // The address is normalised for the request alone, while the password goes out as it was
    // given.
    Json body = {{"email", toStd(CredentialRules::normalizedEmail(email))}, {"password", toStd(password)}};
    auto posting = anonymousClient().post(QString::fromLatin1(AccountEndpoints::kEmailLogin), body);
    const Result<ApiResponse> answer = co_await std::move(posting);
    if (!answer.ok())
        co_return answer.error();
    co_return signedInProfile(answer->data);
}

Status finishSignIn(const UserProfile& profile)
{
    // Storing comes first: on a failure the function returns before the relaunch is queued, and
    // the user can try again on the same page.
    const Status stored = storeUser(profile);
    if (!stored.ok()) {
        logError(QStringLiteral("[SignIn] the signed-in user could not be stored:"), stored.error().message);
        return stored;
    }
    // The zero timer below hangs on the application object, so destroying a page does not cancel
    // the relaunch, and the caller gets its status before it runs.
    logInfo(QStringLiteral("[SignIn] signed in, relaunching into the main window"));
    // After the current event: the relaunch closes the window whose page is still on the stack.
    QTimer::singleShot(0, QCoreApplication::instance(), [] { requestRelaunch(); });
    return stored;
}

} // namespace ltt::account
