/*
 * Checks a parsed answer against a compact field list and raises SiteTransportError at the first
 * field that doesn't fit. checkFields walks the list, not the answer, so members the list doesn't
 * name are ignored. It calls itself for nested objects. The required readers below do the same for
 * single members and share the error text.
 */
#include "platforms/answer_record.h"

#include "platforms/site_client.h"

namespace ltt::platforms {

namespace {

// Being noreturn, it lets the callers use the value right after their check without a return of
// their own.
[[noreturn]] void recordFails(std::string_view recordName, const std::string& path, const char* problem)
{
    throw SiteTransportError(QStringLiteral("%1: the field %2 %3")
                                 .arg(QString::fromUtf8(recordName.data(), qsizetype(recordName.size())),
                                      QString::fromStdString(path), QString::fromLatin1(problem)));
}

void skipBlanks(std::string_view fields, std::size_t& at)
{
    while (at < fields.size() && fields[at] == ' ')
        ++at;
}

// Reads the fields from `at` up to the end or the closing brace, checking `object`.
void checkFields(const Json& object, std::string_view fields, std::size_t& at, std::string_view recordName,
                 const std::string& prefix)
{
    // The outermost list ends with the text, a nested one with its closing brace.
    while (true) {
        skipBlanks(fields, at);
        if (at >= fields.size())
            return;
        if (fields[at] == '}') {
            ++at;
            return;
        }
        // The list is taken to be well formed: a name, a colon and a kind character for each
        // field.
        const std::size_t colon = fields.find(':', at);
        const std::string name(fields.substr(at, colon - at));
        at = colon + 1;
        const char kind = fields[at];
        const std::string path = prefix + name;
        const Json& value = jsonMember(object, name);
        const std::size_t nestedStart = at + 1;
        // In "a:{b:i?}? c:s" the scan starts at b, ends just after the closing brace and finds the
        // "?" that belongs to a.
        if (kind == '{') {
            // Past the nested list, to read the "?" after it.
            int depth = 1;
            std::size_t scan = nestedStart;
            while (scan < fields.size() && depth > 0) {
                depth += fields[scan] == '{' ? 1 : fields[scan] == '}' ? -1 : 0;
                ++scan;
            }
            at = scan;
        } else {
            ++at;
        }
        const bool optional = at < fields.size() && fields[at] == '?';
        if (optional)
            ++at;
        // Missing and null are treated alike. For an optional object this also skips its nested
        // fields, even required ones.
        if (value.is_null()) {
            if (!optional)
                recordFails(recordName, path, "is missing");
            continue;
        }
        bool fits = false;
        switch (kind) {
        // An integer kind refuses 3.0, which is held as a floating number, while the number kind
        // takes both 3 and 3.0.
        case 'i': fits = value.is_number_integer(); break;
        case 'r': fits = value.is_number(); break;
        case 's': fits = value.is_string(); break;
        case 'b': fits = value.is_boolean(); break;
        case 'a': fits = true; break;
        case 'l': fits = value.is_array(); break;
        case '{': fits = value.is_object(); break;
        default: fits = false;
        }
        if (!fits)
            recordFails(recordName, path, "has another kind");
        if (kind == '{') {
            // A separate position is used because at already stands behind the nested list. The
            // longer prefix gives errors a full path such as "data.income.total_income".
            std::size_t inner = nestedStart;
            checkFields(value, fields, inner, recordName, path + ".");
        }
    }
}

} // namespace

void readAnswerRecord(const Json& value, std::string_view fields, std::string_view recordName)
{
    if (!value.is_object())
        throw SiteTransportError(QStringLiteral("%1: not an object").arg(QString::fromUtf8(recordName.data(), qsizetype(recordName.size()))));
    std::size_t at = 0;
    checkFields(value, fields, at, recordName, std::string());
}

QString requiredText(const Json& object, std::string_view key)
{
    const Json& value = jsonMember(object, key);
    if (!value.is_string())
        recordFails("answer", std::string(key), value.is_null() ? "is missing" : "is not text");
    return toQString(value.get<std::string>());
}

qint64 requiredInteger(const Json& object, std::string_view key)
{
    const Json& value = jsonMember(object, key);
    if (!value.is_number_integer())
        recordFails("answer", std::string(key), value.is_null() ? "is missing" : "is not an integer");
    return value.get<qint64>();
}

// The reference points into object, which has to outlive it.
const Json& requiredObject(const Json& object, std::string_view key)
{
    const Json& value = jsonMember(object, key);
    if (!value.is_object())
        recordFails("answer", std::string(key), value.is_null() ? "is missing" : "is not an object");
    return value;
}

// Text is given without the quotes its JSON form would have.
QString valueTextForm(const Json& value)
{
    if (value.is_string())
        return toQString(value.get<std::string>());
    return jsonText(value);
}

} // namespace ltt::platforms
