/*
 * Converts the collection's records to and from JSON through their column tables. Reading goes
 * through runnerRecord, which turns a failed read into an exception worded by RunnerRecordRules;
 * writing hands the record to record::write.
 */
#include "platform_data/data_records.h"

#include "models/record_io.h"
#include "platform_data/work_record.h"

#include <stdexcept>

namespace ltt::data {

namespace {

template <typename Record>
Record runnerRecord(const Json& json)
{
    Result<Record> read = record::read<Record>(json);
    if (!read.ok())
        throw std::invalid_argument(read.error().message.toStdString());
    return std::move(read).value();
}

} // namespace

// Gives only the part from the key onwards; the record's name in front of it is not added here.
std::string RunnerRecordRules::failure(std::string_view key, record::Expect, bool)
{
    return std::string(key) + " has another kind";
}

std::string RunnerRecordRules::missing(std::string_view key, record::Expect)
{
    return std::string(key) + " is missing";
}

std::string RunnerRecordRules::notAnObject(std::string_view)
{
    return "not an object";
}

RunnerAccount RunnerAccount::fromJson(const Json& json)
{
    return runnerRecord<RunnerAccount>(json);
}

Json RunnerAccount::toJson() const
{
    return record::write(*this);
}

RunnerTask RunnerTask::fromJson(const Json& json)
{
    return runnerRecord<RunnerTask>(json);
}

Json RunnerTask::toJson() const
{
    return record::write(*this);
}

// For example, an answer without status_code gives code -1 and "DouyinWorksAnswer: the field
// status_code is missing". With status_code 0 and no status_msg, the code is 0 and the earlier msg
// stays. data is left as it was.
void RunnerResult::takePageStatus(const Json& answer, const char* codeKey, const char* messageKey, const char* recordName)
{
    const std::optional<qint64> number = answerNumber(answer, codeKey, recordName);
    code = number.value_or(-1);
    msg = number ? jsonString(answer, messageKey, msg)
                 : QStringLiteral("%1: the field %2 is missing").arg(QLatin1String(recordName), QLatin1String(codeKey));
}

Json RunnerResult::toJson() const
{
    return record::write(*this);
}

Json PlatformDataReport::toJson() const
{
    return record::write(*this);
}

Json ContentRow::toJson() const
{
    return record::write(*this);
}

Json ContentsReport::toJson() const
{
    return record::write(*this);
}

} // namespace ltt::data
