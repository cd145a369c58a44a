/*
 * Words the failures of studio calls so that each error names the operation it broke. statusOf
 * sends a call that came back as an error to failedCall and an unsuccessful reply to refusal, and
 * both finish in underOperation.
 */
#include "studio/common/service_call.h"


namespace ltt::studio {

QString failureText(const ApiError& error)
{
    return QStringLiteral("Exception: ") + error.message;
}

const TokenApiClient& ensureApiClient(std::optional<TokenApiClient>& client)
{
    if (!client) {
        client.emplace(apiClient().tokenClient());
    }
    return *client;
}

ApiError underOperation(const QString& operationText, const ApiError& inner)
{
    // The inner code and data survive, and nested use stacks the prefix: "a: Exception: b:
    // Exception: c".
    return ApiError(inner.code, operationText + QStringLiteral(": ") + failureText(inner), inner.data);
}

ApiError failedCall(const QString& operationText, const ApiError& error)
{
    if (!error.message.isEmpty())
        return underOperation(operationText, error);
    return underOperation(operationText, ApiError(error.code, operationText, error.data));
}

ApiError refusal(const QString& operationText, const ApiResponse& response)
{
    const QString message = response.msg && !response.msg->isEmpty() ? *response.msg : operationText;
    // The code is Internal whatever the reply held; its data goes along for the caller.
    return underOperation(operationText, ApiError(ErrorCode::Internal, message, response.data));
}

Status statusOf(const QString& operationText, const Result<ApiResponse>& answer)
{
    if (!answer.ok())
        return failedCall(operationText, answer.error());
    if (!answer->success)
        return refusal(operationText, *answer);
    return okStatus();
}

} // namespace ltt::studio
