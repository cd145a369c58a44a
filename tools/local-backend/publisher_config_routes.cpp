#include "local-backend/publisher_config_routes.h"

#include "local-backend/zhihu_site_stand_in.h"

namespace ltt::backend {

Json PublisherConfigRoutes::zhihuConfig()
{
    return Json {{"disclaimers",
                  {{"none", "无声明"},
                   {"spoiler", "包含剧透"},
                   {"medical", "包含医疗建议"},
                   {"fiction", "虚构创作"},
                   {"financial", "包含理财内容"},
                   {"ai_assisted", "包含 AI 辅助创作"}}},
                 {"apis", {{"bind_topics", ZhihuSiteStandIn::kTopicLookupTemplate}}}};
}

void PublisherConfigRoutes::install(LocalBackend& backend)
{
    backend.route("GET", "/api/v1/get-zhihu-config", [](const Call&) { return Reply::ok(zhihuConfig()); });
}

} // namespace ltt::backend
