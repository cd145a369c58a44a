#pragma once

// The workspace views of the local back end: paging, one view, create, copy, delete and update,
// with a version kept per view. The views live in the back end's state under "workspace_views" (so a
// snapshot keeps them); tests seed views, make updates fail or wait, and read back what is held.

#include "local-backend/local_backend.h"

#include <optional>
#include <string>

namespace ltt::backend {

class WorkspaceRoutes {
public:
    static constexpr int kRefusedCode = 1;

    // Adds the endpoints to the back end's route table (all need a valid token).
    static void install(LocalBackend& backend);

    // Stores a view (keys as on the wire); a missing id gets the next free one, missing keys
    // get defaults. Answers the stored view.
    static Json addView(LocalBackend& backend, Json view);
    static std::optional<Json> view(LocalBackend& backend, const std::string& id);
    static std::size_t viewCount(LocalBackend& backend);

    // While on, update requests answer {"code": 1} and change nothing.
    static void setRefuseUpdates(LocalBackend& backend, bool refuse);
    // Update requests wait this long before they are handled (to catch a save mid-request).
    static void setUpdateDelayMs(LocalBackend& backend, int milliseconds);
};

} // namespace ltt::backend
