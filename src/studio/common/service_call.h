#pragma once

// What every studio-area service shares: the client made on first use from the stored user's
// token, and the one result rule. A failure inside an operation comes back under the operation's
// own text, so a refusal reads, in its text form, "Exception: " + the operation's text + ": " +
// "Exception: " + the server's message (or the operation's text once more).

#include "core/api_client.h"

#include <optional>

namespace ltt::studio {

// "Exception: " + the failure's message: the text the holders and pages show.
QString failureText(const ApiError& error);

// The service's client: made on the first call from the stored user's token (empty when nobody
// is stored) and kept for the service's lifetime, so a later sign-in does not change it.
const TokenApiClient& ensureApiClient(std::optional<TokenApiClient>& client);

// Every failure inside an operation, under the operation's text.
ApiError underOperation(const QString& operationText, const ApiError& inner);
// A call the client answered with an error (a refused envelope, a transport failure): under the
// operation's text, the operation's text again standing in for a missing message.
ApiError failedCall(const QString& operationText, const ApiError& error);
// A refused reply, or a success without what the operation reads: the reply's message or the
// operation's text, under the operation's text.
ApiError refusal(const QString& operationText, const ApiResponse& response);

// The record an answer's data holds: a refusal unless the answer succeeded with data that
// `hasShape` accepts; a data part that cannot be read comes back under the operation's text.
template <typename T, typename Read>
Result<T> recordOf(const QString& operationText, const Result<ApiResponse>& answer, Read read,
                   bool (*hasShape)(const Json&) = nullptr)
{
    if (!answer.ok())
        return failedCall(operationText, answer.error());
    if (!answer->success || answer->data.is_null() || (hasShape && !hasShape(answer->data)))
        return refusal(operationText, *answer);
    Result<T> record = read(answer->data);
    if (!record.ok())
        return underOperation(operationText, record.error());
    return record;
}

Status statusOf(const QString& operationText, const Result<ApiResponse>& answer);

inline bool isJsonObject(const Json& data)
{
    return data.is_object();
}
inline bool isJsonList(const Json& data)
{
    return data.is_array();
}

} // namespace ltt::studio
