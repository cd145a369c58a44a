/*
 * Reads a page through its column table; the failure wording ignores which kind was expected, so a
 * missing key and a wrong value read alike.
 */
#include "models/paged_response.h"

#include "models/record_io.h"

namespace ltt {

std::string PagedResponseRules::failure(std::string_view key, record::Expect, bool)
{
    return "missing or invalid \"" + std::string(key) + "\"";
}

std::string PagedResponseRules::notAnObject(std::string_view typeName)
{
    return std::string(typeName) + ": not an object";
}

Result<PagedResponse> PagedResponse::fromJson(const Json& json)
{
    return record::read<PagedResponse>(json);
}

} // namespace ltt
