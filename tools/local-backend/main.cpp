// local-backend [port]: serves the back-end API on 127.0.0.1 until stopped.

#include "local-backend/local_backend.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

int main(int argc, char** argv)
{
    const int wanted = argc > 1 ? std::atoi(argv[1]) : 0;
    ltt::backend::LocalBackend backend;
    const int port = backend.start(wanted);
    if (port < 0) {
        std::fprintf(stderr, "local-backend: cannot listen on 127.0.0.1:%d\n", wanted);
        return 1;
    }
    std::printf("local-backend listening on 127.0.0.1:%d\n", port);
    std::fflush(stdout);

    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    int received = 0;
    sigwait(&signals, &received);
    backend.stop();
    return 0;
}
