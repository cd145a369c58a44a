/*
 * Reads typed values out of JSON objects and writes times and optional texts back as JSON. The
 * readers look their key up through member(), which folds a missing key and a null into one null
 * pointer, so each of them decides only what absence gives. A present value of the wrong kind goes
 * to readFails(), whose exception leaves the reader before it returns anything; guarded() in the
 * header turns that into a failed result.
 */
#include "models/record_reading.h"

#include "models/value_record.h"

#include <QRegularExpression>

namespace ltt::record {

void readFails(std::string_view key, const char* expected)
{
    throw ReadFailure("\"" + std::string(key) + "\" is not " + expected);
}

const Json* member(const Json& object, std::string_view key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    // The pointer refers into the caller's object, so it must not outlive that object or a change
    // to it.
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

QString idText(const Json& object, std::string_view key, const QString& fallback)
{
    const Json* v = member(object, key);
    return v ? valueText(*v) : fallback;
}

QString text(const Json& object, std::string_view key, const QString& fallback)
{
    const Json* v = member(object, key);
    if (!v)
        return fallback;
    if (!v->is_string())
        readFails(key, "a string");
    return toQString(v->get<std::string>());
}

std::optional<QString> optText(const Json& object, std::string_view key)
{
    // Only absence gives no value: a present empty text comes back as an engaged optional holding
    // an empty text.
    if (!member(object, key))
        return std::nullopt;
    return text(object, key);
}

QStringList texts(const Json& object, std::string_view key)
{
    const Json* v = member(object, key);
    if (!v)
        return {};
    if (!v->is_array())
        readFails(key, "a list of strings");
    QStringList out;
    for (const Json& item : *v) {
        // A null element fails the list too, since the null-as-missing rule covers only the key
        // itself.
        if (!item.is_string())
            readFails(key, "a list of strings");
        out << toQString(item.get<std::string>());
    }
    return out;
}

Json map(const Json& object, std::string_view key)
{
    const Json* v = member(object, key);
    if (!v)
        return Json::object();
    if (!v->is_object())
        readFails(key, "a map");
    return *v;
}

bool boolean(const Json& object, std::string_view key, bool fallback)
{
    const Json* v = member(object, key);
    if (!v)
        return fallback;
    if (!v->is_boolean())
        readFails(key, "a boolean");
    return v->get<bool>();
}

qint64 integer(const Json& object, std::string_view key, qint64 fallback)
{
    const Json* v = member(object, key);
    if (!v)
        return fallback;
    // A number stored as a float fails even when it is whole, so 3 reads and 3.0 does not.
    if (!v->is_number_integer())
        readFails(key, "an integer");
    return v->get<qint64>();
}

QDateTime isoTime(const QString& text)
{
    // Qt rounds a longer fraction to milliseconds, so ".9999" would become the next second.
    static const QRegularExpression fraction(QStringLiteral("[.,](\\d+)"));
    QString cut = text;
    if (const QRegularExpressionMatch digits = fraction.match(text); digits.hasMatch()) {
        if (digits.capturedLength(1) > 6)
            return {};
        // Only the digits after the third go, so a zone suffix survives: "12:00:00.123456Z"
        // becomes "12:00:00.123Z".
        if (digits.capturedLength(1) > 3)
            cut.remove(digits.capturedStart(1) + 3, digits.capturedLength(1) - 3);
    }
    return QDateTime::fromString(cut, Qt::ISODateWithMs);
}

std::optional<QDateTime> optTime(const Json& object, std::string_view key)
{
    const Json* v = member(object, key);
    if (!v)
        return std::nullopt;
    if (!v->is_string())
        readFails(key, "an ISO 8601 time");
    const QDateTime time = isoTime(toQString(v->get<std::string>()));
    if (!time.isValid())
        readFails(key, "an ISO 8601 time");
    // An offset is folded into the instant: 12:00+02:00 becomes 10:00Z.
    return time.timeSpec() == Qt::LocalTime ? time : time.toUTC();
}

QDateTime time(const Json& object, std::string_view key)
{
    return optTime(object, key).value_or(QDateTime::currentDateTime());
}

Json timeJson(const QDateTime& time)
{
    return toStd(time.toString(Qt::ISODateWithMs));
}

Json optTimeJson(const std::optional<QDateTime>& time)
{
    return time ? timeJson(*time) : Json(nullptr);
}

Json optTextJson(const std::optional<QString>& text)
{
    return text ? Json(toStd(*text)) : Json(nullptr);
}

} // namespace ltt::record
