/*
 * Reduces the ways a members load can fail to one record of kind and text, then reads a message, a
 * code and an error type out of it. The factories fix the kind, classification looks at the kind
 * before the text, and fromError combines the three readings.
 */
#include "studio/members/members_errors.h"

#include "studio/common/service_call.h"

#include <QRegularExpression>

namespace ltt::studio {

MembersFailure MembersFailure::fromApiError(const ApiError& error)
{
    return {error.isTransportFailure() ? Kind::socket : Kind::exception, failureText(error)};
}

MembersFailure MembersFailure::timedOut(int limitMs)
{
    return {Kind::timeout, QStringLiteral("TimeoutException after %1 ms: Future not completed").arg(limitMs)};
}

MembersFailure MembersFailure::plainText(QString text)
{
    return {Kind::text, std::move(text)};
}

QString readErrorMessage(const MembersFailure& failure)
{
    // A bare text is returned untouched, even if it happens to contain the wrapper.
    if (failure.kind == MembersFailure::Kind::text)
        return failure.text;
    QString text = failure.text;
    const QString wrapper = QStringLiteral("Exception: ");
    // Removes the first occurrence wherever it stands: "Exception: Exception: x" becomes
    // "Exception: x".
    if (const qsizetype at = text.indexOf(wrapper); at >= 0)
        text.remove(at, wrapper.size());
    return text;
}

std::optional<int> readErrorCode(const MembersFailure& failure)
{
    // The word boundaries reject longer numbers: "status 404:" gives 404, while the 30000 in
    // "after 30000 ms" gives nothing.
    static const QRegularExpression pattern(QStringLiteral("\\b(\\d{3})\\b"));
    const QRegularExpressionMatch match = pattern.match(failure.text);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toInt();
}

MembersErrorType classifyApiError(const MembersFailure& failure)
{
    // Decided by kind before the text is searched, so digits in a time-out's text cannot pick
    // another type.
    if (failure.kind == MembersFailure::Kind::timeout || failure.kind == MembersFailure::Kind::socket)
        return MembersErrorType::network;
    const QString& t = failure.text;
    // Case-sensitive substring tests, and the first group that hits wins: a text with both "401"
    // and "permission" is an authentication error.
    const auto any = [&t](std::initializer_list<const char*> words) {
        return std::any_of(words.begin(), words.end(), [&t](const char* w) { return t.contains(QLatin1String(w)); });
    };
    if (any({"401", "unauthorized", "authentication"}))
        return MembersErrorType::authentication;
    if (any({"403", "forbidden", "permission"}))
        return MembersErrorType::permission;
    if (any({"400", "validation"}))
        return MembersErrorType::validation;
    // Loose on purpose: any text with a 5 and a 00 somewhere reads as a server fault.
    if (t.contains(QLatin1Char('5')) && t.contains(QLatin1String("00")))
        return MembersErrorType::server;
    return MembersErrorType::unknown;
}

MembersErrorInfo MembersErrorInfo::fromError(const MembersFailure& failure)
{
    return {classifyApiError(failure), readErrorMessage(failure), std::nullopt, readErrorCode(failure)};
}

QString MembersErrorInfo::toString() const
{
    const QString null = QStringLiteral("null");
    // All four values go into one arg() call, which substitutes in a single pass, so a "%1" inside
    // the message is not expanded again.
    return QStringLiteral("MembersErrorInfo(type: %1, message: %2, details: %3, code: %4)")
        .arg(enumTextForm(type), message, details.value_or(null), code ? QString::number(*code) : null);
}

} // namespace ltt::studio
