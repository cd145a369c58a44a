#pragma once

// Results of back-end calls. Calls never throw to their callers: they answer an ApiResponse, or
// an ApiError, or a Result<T> that holds either the value or the error.

#include "models/json.h"
#include "models/value_record.h"

#include <utility>
#include <variant>

namespace ltt {

// The seven wire-visible codes, plus transportFailure for a request that never got an answer
// (refused connection, time-out): it is no wire value and nobody on the server sends it.
LTT_ENUM(ErrorCode, Internal, UserUnauthorized, EmailFormatInvalid, PasswordFormatInvalid,
         InternalServerError, WorkspaceDataNotSync, InvalidEncryptSecret, TransportFailure)

struct ApiResponse {
    bool success = false;
    Json data;                   // any decoded JSON value, or null
    std::optional<QString> msg;  // the envelope's message, or none

    LTT_FIELDS(ApiResponse, success, data, msg)
    friend bool operator==(const ApiResponse&, const ApiResponse&) = default;
};

struct ApiError {
    ErrorCode code = ErrorCode::Internal;
    QString message;
    Json data;

    ApiError() = default;
    ApiError(ErrorCode c, QString m, Json d = {}) : code(c), message(std::move(m)), data(std::move(d)) {}
    // From a failed response, keeping its message and data.
    static ApiError fromResponse(const ApiResponse& response, ErrorCode code = ErrorCode::Internal)
    {
        return ApiError(code, response.msg.value_or(QString()), response.data);
    }
    // "Absent": the answer of a settings store for a missing key, folded by callers.
    static ApiError absent() { return ApiError(ErrorCode::Internal, QString()); }

    bool isTransportFailure() const { return code == ErrorCode::TransportFailure; }
    bool isUnauthorized() const { return code == ErrorCode::UserUnauthorized; }

    LTT_FIELDS(ApiError, code, message, data)
    friend bool operator==(const ApiError&, const ApiError&) = default;
};

// Value or ApiError.
template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : m_value(std::in_place_index<0>, std::move(value)) {}
    Result(ApiError error) : m_value(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return m_value.index() == 0; }
    explicit operator bool() const { return ok(); }

    const T& value() const& { return std::get<0>(m_value); }
    T& value() & { return std::get<0>(m_value); }
    T&& value() && { return std::get<0>(std::move(m_value)); }
    const T* operator->() const { return &std::get<0>(m_value); }
    const T& operator*() const { return std::get<0>(m_value); }
    T valueOr(T fallback) const { return ok() ? value() : std::move(fallback); }

    const ApiError& error() const { return std::get<1>(m_value); }

    friend bool operator==(const Result&, const Result&) = default;

private:
    std::variant<T, ApiError> m_value;
};

// A result without a value: success, or the error.
using Status = Result<std::monostate>;
inline Status okStatus() { return Status(std::monostate {}); }

} // namespace ltt
