#pragma once

// The AI studios of the local back end, kept in the state under "studios":
//
//   GET    /api/v1/ai/studio-v2/studios                  a page of the caller's studios (page from 0,
//          page_size): {"studios", "total_count", "current_page", "page_size", "has_more"}
//   GET    /api/v1/ai/studio-v2/studios/:id              one studio
//   POST   /api/v1/ai/studio-v2/studios                  a new studio (name 2 to 50 characters)
//   PUT    /api/v1/ai/studio-v2/studios/:id              changes the keys the body carries, keeps the rest
//   GET    /api/v1/ai/studio-v2/studios/:id/members      the members
//   POST   /api/v1/ai/studio-v2/studios/:id/members      adds one of the caller's visible personas, embedded
//          as its summary; refuses a persona already in the studio and a full studio
//   PUT    /api/v1/ai/studio-v2/studios/:id/members/:memberId/status   {"status": "online" | "offline"}
//   DELETE /api/v1/ai/studio-v2/studios/:id/members/:memberId
//   DELETE /api/v1/ai/studio-v2/studios/:id              the studio
//   DELETE /api/v1/ai/studio-v2/studios/:id/members      every member of the studio
//   GET    /api/v1/ai/capabilities/system/built-in       {"capabilities": [web search, web crawl]}
//   GET    /api/v1/ai/studio-v2/studios/:id/system-capabilities   {"enables": [...]}, the records a
//          studio's own answer carries as "system_capability_enables"
//   POST   /api/v1/ai/studio-v2/studios/:id/system-capabilities   a new enable record for a built-in
//          capability, replacing the studio's earlier one for it
//   DELETE /api/v1/ai/studio-v2/studios/:id/system-capabilities/:enableId
//   POST   /api/v1/ai/studio-v2/studios/auto-generate    a studio of `member_count` personas with the
//          hinted system capabilities switched on, answered as {"data": {job_id, studio, ..., plan}}
//   GET    /api/v1/ai/virtual-human-v2/available         the caller's visible personas, 20 a page,
//          searched in name, title and personality
//
// A member's "capability_stats" count its persona's abilities and those mounted and enabled in
// the studio, from the ability routes' records. The demo user owns the ability routes' studio and
// two more.

#include "local-backend/capability_routes.h"
#include "local-backend/local_backend.h"

#include <string>

namespace ltt::backend {

class StudioRoutes {
public:
    static constexpr int kRefusedCode = 1;
    static constexpr const char* kDemoStudioId = CapabilityRoutes::kDemoStudioId;
    static constexpr const char* kUnknownStudio = "工作室不存在";
    static constexpr const char* kUnknownMember = "成员不存在";
    static constexpr const char* kUnknownPersona = "虚拟人不存在";

    static void install(LocalBackend& backend);

    // The stored studios of every user, in stored order (members inside, without their stats).
    static Json studios(LocalBackend& backend);
    static void setStudios(LocalBackend& backend, Json studios);
    // The user's stored studio, or null; for routes that already hold the state lock.
    static Json ownStudioIn(Json& state, const std::string& userId, const std::string& studioId);
};

} // namespace ltt::backend
