/*
 * Both calls run the credential checks first and return a refusal before any request is made;
 * otherwise they post a JSON body and hand the error of a failed answer to the caller. The mailed
 * code has no check here.
 */
#include "account/sign_up_service.h"

#include "account/account_endpoints.h"
#include "account/credential_rules.h"
#include "account/sign_in_service.h"
#include "core/api_client.h"

namespace ltt::account {

QCoro::Task<Status> SignUpService::sendCode(QString email) const
{
    if (auto refused = CredentialRules::checkEmail(email))
        co_return *refused;
    const Json body = {{"email", toStd(CredentialRules::normalizedEmail(email))}};
    auto posting = tokenApiClient(QString()).post(QString::fromLatin1(AccountEndpoints::kEmailSendCode), body);
    const Result<ApiResponse> answer = co_await std::move(posting);
    if (!answer.ok())
        co_return answer.error();
    co_return okStatus();
}

QCoro::Task<Result<UserProfile>> SignUpService::signUp(QString email, QString code, QString password) const
{
    if (auto refused = CredentialRules::checkEmail(email))
        co_return *refused;
    if (auto refused = CredentialRules::checkPassword(password))
        co_return *refused;
    // Only the code is trimmed: " 1234 " goes out as "1234". The password is sent exactly as
    // passed in, so spaces around it count.
    const Json body = {{"email", toStd(CredentialRules::normalizedEmail(email))},
                       {"code", toStd(code.trimmed())},
                       {"password", toStd(password)}};
    auto posting = tokenApiClient(QString()).post(QString::fromLatin1(AccountEndpoints::kEmailRegister), body);
    const Result<ApiResponse> answer = co_await std::move(posting);
    if (!answer.ok())
        co_return answer.error();
    co_return signedInProfile(answer->data);
}

} // namespace ltt::account
