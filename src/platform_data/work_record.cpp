/*
 * Turns parsed site answers into work maps with a fixed set of keys, so that later code can look
 * up a field without testing its kind first. A field table drives the reading and nested records
 * are read by recursion, while the page around the works is parsed and checked separately and its
 * list is then converted element by element. A value of the wrong kind raises SiteTransportError,
 * so a read gives a complete map or none.
 */
#include "platform_data/work_record.h"

#include "platforms/answer_record.h"
#include "platforms/site_client.h"

namespace ltt::data {

namespace {

[[noreturn]] void workFieldFails(const char* recordName, const std::string& path)
{
    throw platforms::SiteTransportError(QStringLiteral("%1: the field %2 has another kind")
                                            .arg(QString::fromLatin1(recordName), QString::fromStdString(path)));
}

// `prefix` is the dotted path of the enclosing record with its trailing dot, such as
// "video_info.", and is empty at the top; it only serves the error text.
Json readFields(const Json& value, const std::vector<WorkField>& fields, const char* recordName, const std::string& prefix)
{
    if (!value.is_object())
        workFieldFails(recordName, prefix.empty() ? std::string("(record)") : prefix.substr(0, prefix.size() - 1));
    Json out = Json::object();
    for (const WorkField& field : fields) {
        const Json& member = jsonMember(value, field.name);
        const std::string path = prefix + field.name;
        // The slot is made before the null test, so an absent field still leaves its key in the
        // map, holding null.
        Json& slot = out[field.name];
        if (member.is_null())
            continue;
        switch (field.kind) {
        case WorkField::Kind::integer:
            if (!member.is_number())
                workFieldFails(recordName, path);
            // Truncation goes toward zero: 12.9 becomes 12 and -1.5 becomes -1.
            slot = member.is_number_float() ? Json(qint64(member.get<double>())) : Json(member.get<qint64>());
            break;
        case WorkField::Kind::text:
            if (!member.is_string())
                workFieldFails(recordName, path);
            slot = member;
            break;
        case WorkField::Kind::boolean:
            if (!member.is_boolean())
                workFieldFails(recordName, path);
            slot = member;
            break;
        case WorkField::Kind::textList:
            if (!member.is_array())
                workFieldFails(recordName, path);
            // One item that is not text fails the whole field; items are not skipped.
            for (const Json& item : member) {
                if (!item.is_string())
                    workFieldFails(recordName, path);
            }
            slot = member;
            break;
        case WorkField::Kind::record:
            slot = readFields(member, field.fields, recordName, path + ".");
            break;
        }
    }
    return out;
}

} // namespace

Json readWorkRecord(const Json& value, const std::vector<WorkField>& fields, const char* recordName)
{
    return readFields(value, fields, recordName, std::string());
}

std::optional<qint64> answerNumber(const Json& answer, std::string_view key, const char* recordName)
{
    const Json& value = jsonMember(answer, key);
    if (value.is_null())
        return std::nullopt;
    if (!value.is_number())
        workFieldFails(recordName, std::string(key));
    return value.is_number_float() ? qint64(value.get<double>()) : value.get<qint64>();
}

Json readWorksAnswer(const platforms::SiteResponse& response, const char* record, const char* recordName)
{
    std::optional<Json> answer = parseJson(response.body);
    if (!answer)
        throw platforms::SiteTransportError(QStringLiteral("%1 is no JSON (HTTP %2)").arg(QLatin1String(recordName)).arg(response.status));
    platforms::readAnswerRecord(*answer, record, recordName);
    return std::move(*answer);
}

void readWorkList(Json& holder, const char* key, const std::function<Json(const Json& work)>& readWork)
{
    // `contains` must come before `holder[key]`, because indexing a non-const object would insert
    // the missing key.
    if (!holder.is_object() || !holder.contains(key) || !holder[key].is_array())
        return;
    // The new list is built apart, so the holder keeps its old list if `readWork` throws.
    Json works = Json::array();
    for (const Json& work : holder[key])
        works.push_back(readWork(work));
    holder[key] = std::move(works);
}

} // namespace ltt::data
