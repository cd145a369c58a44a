#pragma once

// The update feed of the local back end ("/api/v1/auto-updater"): an appcast RSS channel with
// one item. The item's version is the state's "version.latest_version" when one is set (to try
// the new-version paths by hand), else the version this back end was built with, which is the
// application's own: the updater then finds nothing newer and the launch logs no warning.

#include "local-backend/local_backend.h"

#include <string>

namespace ltt::backend {

class AppcastRoutes {
public:
    static constexpr const char* kPath = "/api/v1/auto-updater";

    static void install(LocalBackend& backend);

    // The version the feed announces now.
    static std::string announcedVersion(LocalBackend& backend);
    // The feed's text for a version and its download address.
    static std::string feed(const std::string& version, const std::string& downloadUrl);
};

} // namespace ltt::backend
