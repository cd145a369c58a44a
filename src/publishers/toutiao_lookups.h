#pragma once

// The city list of the Toutiao settings panel, from the creator site. The site lists its cities
// to anyone: the request carries the site client's default headers and no Cookie.

#include "models/json.h"
#include "publish/model/dropdown_item_model.h"
#include "publishers/toutiao_site.h"

#include <qcoro/qcorotask.h>

namespace ltt::publishers {

inline constexpr const char* kToutiaoCityPath = "/toutiao/normandy/mp/city_district/";

// The located city ("gps_location") first, then every city of every "city_list" group in order;
// id the code, label the name, data {"city", "city_code"}. Nothing is dropped, an empty entry
// neither. Raises "Failed to load Toutiao location" for an empty or missing "data" object.
[[nodiscard]] publish::DropdownItems toutiaoCityItems(const Json& answer);

// Empty for a status other than 200; raises for an unreadable answer and the site layer's errors.
[[nodiscard]] QCoro::Task<publish::DropdownItems> loadToutiaoCities(const ToutiaoSiteClient& client);

} // namespace ltt::publishers
