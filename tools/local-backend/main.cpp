// local-backend [port] [--state FILE]: serves the back-end API on 127.0.0.1 until stopped.
// With --state the state is read from FILE when it exists and written back after every change.

#include "local-backend/local_backend.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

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
    std::printf("local-backend listening on 127.0.0.1:%d\n", port);
    std::printf("local-backend demo token: %s\n", ltt::backend::LocalBackend::kDemoToken);
    std::fflush(stdout);

    int received = 0;
    sigwait(&signals, &received);
    backend.stop();
    backend.saveSnapshot();
    return 0;
}
