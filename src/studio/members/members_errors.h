#pragma once

// Why a load of a studio's members failed, as the members tab tells it apart: the kind of
// failure, the text without its "Exception: " wrapper and the status code found in it.

#include "models/api_result.h"
#include "models/enum_codec.h"

#include <QString>

#include <optional>

namespace ltt::studio {

LTT_ENUM(MembersErrorType, network, authentication, permission, validation, server, unknown)

// A failure as the tab sees it: a raised failure (a failed call, the time limit, a socket
// failure) or a bare text.
struct MembersFailure {
    enum class Kind { exception, timeout, socket, text };
    Kind kind = Kind::exception;
    QString text; // the failure's text form

    // "Exception: " + the message; a failure without an answer is the socket kind.
    static MembersFailure fromApiError(const ApiError& error);
    static MembersFailure timedOut(int limitMs);
    static MembersFailure plainText(QString text);
};

QString readErrorMessage(const MembersFailure& failure);
// The first three-digit number standing alone in the text.
std::optional<int> readErrorCode(const MembersFailure& failure);
MembersErrorType classifyApiError(const MembersFailure& failure);

struct MembersErrorInfo {
    MembersErrorType type = MembersErrorType::unknown;
    QString message;
    std::optional<QString> details;
    std::optional<int> code;

    static MembersErrorInfo fromError(const MembersFailure& failure);
    // "MembersErrorInfo(type: …, message: …, details: …, code: …)", a missing value as null.
    QString toString() const;
    friend bool operator==(const MembersErrorInfo&, const MembersErrorInfo&) = default;
};

} // namespace ltt::studio
