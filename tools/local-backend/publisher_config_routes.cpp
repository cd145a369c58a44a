/*
 * Serves two fixed configurations, built anew for each request from the same public functions that
 * other code can call directly; no state is read and the request is ignored.
 */
#include "local-backend/publisher_config_routes.h"

#include "local-backend/zhihu_site_stand_in.h"

namespace ltt::backend {

// The JSON library turns a braced list into an object only if each entry is a pair that starts
// with a text. An entry of another shape would make the whole list an array.
Json PublisherConfigRoutes::toutiaoConfig()
{
    return Json {{"disclaimers",
                  {{"network", "取材网络"},
                   {"quote_instation", "引用站内"},
                   {"personal_creation", "个人观点，仅供参考"},
                   {"ai_creation", "AI生成"},
                   {"no", "不声明"}}},
                 {"apis", {{"bind_location", "/toutiao/normandy/mp/city_district/"}}}};
}

Json PublisherConfigRoutes::zhihuConfig()
{
    return Json {{"disclaimers",
                  {{"spoiler", "包含剧透"},
                   {"medical_advice", "包含医疗建议"},
                   {"fictional_creation", "虚构创作"},
                   {"contain_finance", "包含理财内容"},
                   {"ai_creation", "包含 AI 辅助创作"},
                   {"no", "无声明"}}},
                 {"apis", {{"bind_topics", ZhihuSiteStandIn::kTopicLookupTemplate}}}};
}

void PublisherConfigRoutes::install(LocalBackend& backend)
{
    backend.route("GET", "/api/v1/get-toutiao-config", [](const Call&) { return Reply::ok(toutiaoConfig()); });
    backend.route("GET", "/api/v1/get-zhihu-config", [](const Call&) { return Reply::ok(zhihuConfig()); });
}

} // namespace ltt::backend
