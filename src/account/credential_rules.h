#pragma once

// The rules an e-mail address and a password meet before any request is sent.

#include "models/api_result.h"

#include <QString>

#include <optional>

namespace ltt::account {

struct CredentialRules {
    static constexpr int kPasswordMin = 6;
    static constexpr int kPasswordMax = 32;

    // The usual address form: a local part, "@", a domain with at least one dot and a top
    // level of two letters or more. Blanks around the address are not part of it.
    static bool isEmail(const QString& email);
    // Characters, not UTF-16 units: an emoji counts once.
    static bool isPassword(const QString& password);

    // EmailFormatInvalid / PasswordFormatInvalid with the translated message, or none.
    static std::optional<ApiError> checkEmail(const QString& email);
    static std::optional<ApiError> checkPassword(const QString& password);

    // The address as it is sent: without the blanks around it.
    static QString normalizedEmail(const QString& email) { return email.trimmed(); }
};

} // namespace ltt::account
