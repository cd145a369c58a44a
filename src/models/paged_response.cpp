#include "models/paged_response.h"

#include <cmath>

namespace ltt {

Result<PagedResponse> PagedResponse::fromJson(const Json& json)
{
    auto fail = [](const char* key) {
        return ApiError(ErrorCode::Internal, QStringLiteral("PagedResponse: missing or invalid \"%1\"").arg(QLatin1String(key)));
    };
    if (!json.is_object())
        return ApiError(ErrorCode::Internal, QStringLiteral("PagedResponse: not an object"));

    PagedResponse r;
    const Json& items = jsonMember(json, "items");
    if (!items.is_array())
        return fail("items");
    r.items = items;

    struct IntField {
        const char* key;
        qint64* target;
    };
    for (const IntField& f : {IntField {"total", &r.total}, IntField {"page", &r.page}, IntField {"size", &r.size},
                              IntField {"total_pages", &r.totalPages}, IntField {"max_page", &r.maxPage},
                              IntField {"visible", &r.visible}}) {
        const Json& v = jsonMember(json, f.key);
        if (!v.is_number())
            return fail(f.key);
        *f.target = v.is_number_integer() ? v.get<qint64>() : qint64(std::trunc(v.get<double>()));
    }
    for (auto [key, target] : {std::pair {"last", &r.last}, std::pair {"first", &r.first}}) {
        const Json& v = jsonMember(json, key);
        if (!v.is_boolean())
            return fail(key);
        *target = v.get<bool>();
    }
    r.error = jsonBool(json, "error", false);
    r.errorMessage = jsonString(json, "error_message");
    return r;
}

} // namespace ltt
