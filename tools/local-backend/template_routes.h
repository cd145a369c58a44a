#pragma once

// The article templates of the local back end. System templates are seeded per creation domain
// of the virtual-human routes (some per sub-domain or track); the users' own live in the state
// under "article_templates", each with its owner. Answers write key point keywords as JSON text,
// as the service does; bodies send them as arrays.
//
// GET "/api/v1/system-article-templates" and "/api/v1/user-article-templates" (domain_id,
// sub_domain_id, track_id, page from 1, page_size) answer {"total", "templates"}; a system
// template bound to a sub-domain or track matches only when that one is asked for. POST
// "/api/v1/create-article-templates" (the create body) stores a new own template, "/api/v1/update-
// article-templates" (the update body) replaces one of the caller's own, "/api/v1/delete-article-
// templates" {"id"} removes one, "/api/v1/article-templates/copy" {"template_id", "name",
// "description"} copies any visible one, and "/api/v1/article-templates/generate" {"content",
// "domain_id"} extracts one section per paragraph, stores the template and charges 10 points.

#include "local-backend/local_backend.h"

#include <string>

namespace ltt::backend {

class TemplateRoutes {
public:
    static constexpr int kRefusedCode = 1;
    static constexpr double kGenerateCost = 10;
    static constexpr const char* kNotFound = "模版不存在";
    static constexpr const char* kNoPoints = "积分不足";

    static void install(LocalBackend& backend);

    // A refused endpoint answers {"code": 1, "msg": message}; an empty message accepts again.
    // Endpoints without "/api/v1/": "system-article-templates", "user-article-templates",
    // "create-article-templates", "update-article-templates", "delete-article-templates",
    // "article-templates/copy", "article-templates/generate".
    static void refuse(LocalBackend& backend, const std::string& endpoint, const std::string& message);

    static Json seededSystemTemplates();
    // The stored own templates of every user (keywords as arrays), in order.
    static Json userTemplates(LocalBackend& backend);
    static void setUserTemplates(LocalBackend& backend, Json templates);
    // An own template of the demo user as the state keeps it, with `sections` sections.
    static Json ownTemplate(long long id, const std::string& name, const std::string& domainId, int sections = 1);
};

} // namespace ltt::backend
