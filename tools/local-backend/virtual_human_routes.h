#pragma once

// The virtual-human endpoints of the local back end: the built-in personas (owner "0") and the
// demo user's own, the creation-domain tree, and the deletion of an own persona.
//
// GET "/api/v1/ai/virtual-humans" answers the built-in personas followed by the caller's own;
// GET "/api/v1/ai/get-all-creation-domains" the seeded tree; POST
// "/api/v1/ai/delete-simple-virtual-human" {"id"} removes one of the caller's own and refuses a
// built-in, another user's or an unknown id. The state keeps them under "virtual_humans" and
// "creation_domains", seeded on first use.

#include "local-backend/local_backend.h"

namespace ltt::backend {

class VirtualHumanRoutes {
public:
    static constexpr int kRefusedCode = 1;
    static constexpr const char* kNotDeletable = "系统虚拟人不可删除";
    static constexpr const char* kNotFound = "虚拟人不存在";

    static void install(LocalBackend& backend);

    // The personas the state starts with: three built-in ones, then one of the demo user's.
    static Json seededVirtualHumans();
    static Json seededCreationDomains();
    // Replaces every persona (the back end's form, each with its "owner_id").
    static void setVirtualHumans(LocalBackend& backend, Json personas);
    static Json virtualHumans(LocalBackend& backend);
};

} // namespace ltt::backend
