/*
 * Checks typed credentials locally, the address against a pattern and the password by its length
 * alone, and turns a failed check into an error with a translated text.
 */
#include "account/credential_rules.h"

#include "core/translator.h"

#include <QRegularExpression>

namespace ltt::account {

bool CredentialRules::isEmail(const QString& email)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^[A-Za-z0-9._%+\-]+@[A-Za-z0-9\-]+(\.[A-Za-z0-9\-]+)*\.[A-Za-z]{2,}$)"));
    return pattern.match(normalizedEmail(email)).hasMatch();
}

bool CredentialRules::isPassword(const QString& password)
{
    // Surrogate pairs are joined before counting: six emoji of one code point each can take 12
    // units in the QString but count as 6 here, which just meets the minimum. Blanks count too,
    // since nothing is trimmed.
    const qsizetype characters = password.toUcs4().size();
    return characters >= kPasswordMin && characters <= kPasswordMax;
}

std::optional<ApiError> CredentialRules::checkEmail(const QString& email)
{
    if (isEmail(email))
        return std::nullopt;
    return ApiError(ErrorCode::EmailFormatInvalid, translate(QStringLiteral("signIn.emailFormatInvalid")));
}

std::optional<ApiError> CredentialRules::checkPassword(const QString& password)
{
    if (isPassword(password))
        return std::nullopt;
    return ApiError(ErrorCode::PasswordFormatInvalid,
                    translate(QStringLiteral("signIn.passwordFormatInvalid"), {QString::number(kPasswordMin), QString::number(kPasswordMax)}));
}

} // namespace ltt::account
