#pragma once

// A platform's work record read from a site's answer into the work map that the time rules and
// the works tables address: exactly the record's keys in its order, absent values as null,
// nested records as nested maps. A number is truncated to an integer; a value of another kind
// than the record's fails the read with SiteTransportError naming the field.

#include "models/json.h"

#include <functional>
#include <vector>

namespace ltt::platforms {
struct SiteResponse;
}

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

// A works page's answer, checked against its record (platforms::readAnswerRecord's form);
// SiteTransportError "<recordName> is no JSON (HTTP <status>)" when the body is no JSON.
Json readWorksAnswer(const platforms::SiteResponse& response, const char* record, const char* recordName);

// Each work of the list `holder[key]` read through `readWork`, in place; a holder without such a
// list stays as it was.
void readWorkList(Json& holder, const char* key, const std::function<Json(const Json& work)>& readWork);

} // namespace ltt::data
