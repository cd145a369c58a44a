#pragma once

// A platform's work record read from a site's answer into the work map that the time rules and
// the works tables address: exactly the record's keys in its order, absent values as null,
// nested records as nested maps. A number is truncated to an integer; a value of another kind
// than the record's fails the read with SiteTransportError naming the field.

#include "models/json.h"

#include <vector>

namespace ltt::data {

struct WorkField {
    enum class Kind { integer, text, boolean, textList, record };
    const char* name;
    Kind kind;
    std::vector<WorkField> fields = {}; // of a record
};

Json readWorkRecord(const Json& value, const std::vector<WorkField>& fields, const char* recordName);

// A number of a site's answer, truncated; none when absent; SiteTransportError for another kind.
std::optional<qint64> answerNumber(const Json& answer, std::string_view key, const char* recordName);

} // namespace ltt::data
