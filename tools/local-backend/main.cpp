// local-backend [port] [--state FILE]: serves the back-end API on 127.0.0.1 until stopped, an
// object storage on another free port of 127.0.0.1 that accepts the credentials the back end
// hands out, and the creator sites' stand-in on a third one. With --state the state is read
// from FILE when it exists and written back after every change, and objects are kept in the folder "storage" next to FILE (else in memory).

#include "local-backend/creation_routes.h"
#include "local-backend/creator_site_stand_in.h"
#include "local-backend/ai_image_routes.h"
#include "local-backend/local_backend.h"
#include "local-backend/memory_routes.h"
#include "local-backend/object_storage_stand_in.h"
#include "local-backend/task_routes.h"
#include "local-backend/virtual_human_routes.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

std::string demoBucket(ltt::backend::LocalBackend& backend)
{
    const std::string bucketOfDemo = std::string("/users/") + ltt::backend::LocalBackend::kDemoUserId + "/profile/configs/aliyun_bucket";
    return backend.withState([&](ltt::backend::Json& state) {
        return state.value(ltt::backend::Json::json_pointer(bucketOfDemo), std::string("local-bucket"));
    });
}

} // namespace

int main(int argc, char** argv)
{
    int wanted = 0;
    std::string snapshot;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--state") == 0 && i + 1 < argc) {
            snapshot = argv[++i];
        } else if (std::strcmp(argv[i], "--help") == 0) {
            std::printf("usage: local-backend [port] [--state FILE]\n");
            return 0;
        } else {
            wanted = std::atoi(argv[i]);
        }
    }

    ltt::backend::LocalBackend backend;
    if (!snapshot.empty()) {
        std::string error;
        if (!backend.useSnapshotFile(snapshot, &error)) {
            std::fprintf(stderr, "local-backend: %s\n", error.c_str());
            return 1;
        }
    }
    ltt::backend::TaskRoutes::planDemoTaskIfNone(backend);
    ltt::backend::ObjectStorageStandIn storage(demoBucket(backend));
    if (!snapshot.empty()) {
        std::string error;
        if (!storage.useFolder(std::filesystem::path(snapshot).parent_path() / "storage", &error)) {
            std::fprintf(stderr, "local-backend: %s\n", error.c_str());
            return 1;
        }
    }
    ltt::backend::VirtualHumanRoutes::setAnswerDelayMs(backend, ltt::backend::VirtualHumanRoutes::kRunAnswerDelayMs);
    storage.setAccountSource(ltt::backend::ObjectStorageStandIn::handedOutBy(backend));
    ltt::backend::AIImageRoutes::publishPicturesTo(
        backend, [&storage](const std::string& key, const std::string& bytes) { storage.putObject(key, bytes); });
    // The files of the cloud space that the state starts with.
    for (const auto& [key, bytes] : ltt::backend::MemoryRoutes::seededFiles())
        storage.putObject(key, bytes);
    // What the generated pictures of demo creations turn into.
    storage.putPublic(ltt::backend::CreationRoutes::kDemoPicturePath, ltt::backend::CreationRoutes::demoPicture());
    storage.setRecording(false);
    storage.setObserver([](const ltt::backend::ObjectStorageStandIn::Received& r) {
        std::printf("object storage: %s %s -> %d %s\n", r.method.c_str(), r.path.c_str(), r.status, r.refusal.c_str());
        std::fflush(stdout);
    });

    ltt::backend::CreatorSiteStandIn creatorSites;
    creatorSites.setRecording(false);
    creatorSites.setObserver([](const ltt::backend::CreatorSiteStandIn::Received& r) {
        std::printf("creator sites: %s %s%s -> %d %s\n", r.method.c_str(), r.host.c_str(), r.path.c_str(), r.status, r.refusal.c_str());
        std::fflush(stdout);
    });

    // Block the stop signals before the server's threads start, so they all inherit the mask
    // and only sigwait below receives them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    const int port = backend.start(wanted);
    if (port < 0) {
        std::fprintf(stderr, "local-backend: cannot listen on 127.0.0.1:%d\n", wanted);
        return 1;
    }
    const int storagePort = storage.start();
    if (storagePort < 0) {
        std::fprintf(stderr, "local-backend: cannot listen for the object storage on 127.0.0.1\n");
        return 1;
    }
    if (creatorSites.start() < 0) {
        std::fprintf(stderr, "local-backend: cannot listen for the creator sites on 127.0.0.1\n");
        return 1;
    }
    // Here the stand-in is the storage domain, on a port of its own each run, so pictures put
    // into documents can be shown.
    backend.setStorageDomain(storage.origin());
    backend.saveSnapshot();
    std::printf("local-backend listening on 127.0.0.1:%d\n", port);
    std::printf("local-backend object storage on %s\n", storage.origin().c_str());
    std::printf("local-backend creator sites on %s\n", creatorSites.origin().c_str());
    std::printf("local-backend demo token: %s\n", ltt::backend::LocalBackend::kDemoToken);
    std::fflush(stdout);

    int received = 0;
    sigwait(&signals, &received);
    creatorSites.stop();
    storage.stop();
    backend.stop();
    backend.saveSnapshot();
    return 0;
}
