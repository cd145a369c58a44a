#pragma once

// The abilities of the local back end's personas and their mounts in studios.
//
// GET "/api/v1/ai/capabilities/virtual-humans/:id/soft" (page from 0, page_size) answers
// {"capabilities", "total_count", "page", "page_size", "has_more"}, newest first; POST to the same
// path {"name", "description", "prompt", "variables", "category", "tags"} makes one and refuses a
// name outside 2 to 100 characters or a prompt under 10; PUT "/api/v1/ai/capabilities/soft/:id"
// changes the keys the body carries and keeps the others; DELETE removes it. Only the owner of
// the persona may list or change its abilities.
//
// GET "/api/v1/ai/studio-v2/studios/:id/soft-capabilities" answers the studio's mount records
// (each with its "soft_capability"), POST mounts one of the caller's abilities, PUT ".../:mountId"
// {"is_enabled"} changes a mount. The demo user owns one studio, kDemoStudioId, whose mount of
// the seeded persona's first ability is enabled.

#include "local-backend/local_backend.h"

#include <string>

namespace ltt::backend {

class CapabilityRoutes {
public:
    static constexpr int kRefusedCode = 1;
    static constexpr const char* kDemoStudioId = "studio-demo-1";
    static constexpr const char* kDemoPersonaId = "vh-own-1";
    static constexpr const char* kUnknownPersona = "虚拟人不存在";
    static constexpr const char* kUnknownCapability = "能力不存在";
    static constexpr const char* kUnknownStudio = "工作室不存在";
    static constexpr const char* kUnknownMount = "挂载记录不存在";

    static void install(LocalBackend& backend);

    // The stored abilities of a persona, oldest first.
    static Json capabilities(LocalBackend& backend, const std::string& personaId);
    static void setCapabilities(LocalBackend& backend, const std::string& personaId, Json capabilities);
    // An ability in the back end's form.
    static Json capability(const std::string& id, const std::string& personaId, const std::string& name,
                           const std::string& prompt, const std::string& status = "active",
                           const std::string& category = "写作");
    static Json mounts(LocalBackend& backend, const std::string& studioId);
    // Replaces the studio's mount records, in this order.
    static void setMounts(LocalBackend& backend, const std::string& studioId, Json mounts);
    // A mount record in the back end's form.
    static Json mount(const std::string& id, const std::string& studioId, const std::string& personaId,
                      const std::string& capabilityId, bool enabled);
};

} // namespace ltt::backend
