#pragma once

// The lenient-but-strict reading shared by the ability and studio records: a missing key or null
// gives the field's default, an id takes the text form of any value, and a present value of
// another JSON kind (or a date text that is no date) fails the whole record, so a caller never
// holds a half-read one.

#include "models/api_result.h"
#include "models/enum_codec.h"
#include "models/json.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace ltt::record {

// Why a record could not be read: "\"name\" is not a string".
struct ReadFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void readFails(std::string_view key, const char* expected);

// The member, or none when absent or null.
const Json* member(const Json& object, std::string_view key);

QString idText(const Json& object, std::string_view key, const QString& fallback = {});
QString text(const Json& object, std::string_view key, const QString& fallback = {});
std::optional<QString> optText(const Json& object, std::string_view key);
QStringList texts(const Json& object, std::string_view key);
// An object, copied; an empty one when missing.
Json map(const Json& object, std::string_view key);
bool boolean(const Json& object, std::string_view key, bool fallback);
qint64 integer(const Json& object, std::string_view key, qint64 fallback);
// The one reader of ISO 8601 times: what Qt's ISO form reads, with at most six fraction digits
// (the back end sends microseconds), cut to milliseconds, and "Z", an offset or no zone (local
// time); the time stays in the zone it was written in. Invalid for anything else.
QDateTime isoTime(const QString& text);
// An ISO 8601 time as isoTime reads it; the time of reading when missing. A time with a zone is
// kept in UTC (and written with "Z"), one without stays local (written without offset).
QDateTime time(const Json& object, std::string_view key);
std::optional<QDateTime> optTime(const Json& object, std::string_view key);
Json timeJson(const QDateTime& time);
Json optTimeJson(const std::optional<QDateTime>& time);
Json optTextJson(const std::optional<QString>& text);

// A wire text; a missing or unknown one gives `fallback`.
template <typename E>
E enumeration(const Json& object, std::string_view key, E fallback)
{
    const Json* v = member(object, key);
    if (!v)
        return fallback;
    if (!v->is_string())
        readFails(key, "a string");
    return fromWire<E>(toQString(v->get<std::string>()), fallback);
}

// `read` run with every ReadFailure (or other exception) turned into a failed result whose
// message names the record: "Studio: \"name\" is not a string".
template <typename T, typename Read>
Result<T> guarded(const char* recordName, Read read)
{
    try {
        return read();
    } catch (const std::exception& e) {
        return ApiError(ErrorCode::Internal,
                        QStringLiteral("%1: %2").arg(QLatin1String(recordName), QString::fromUtf8(e.what())));
    }
}

} // namespace ltt::record
