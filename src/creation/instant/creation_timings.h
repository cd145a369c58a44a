#pragma once

// The time and size limits of instant creation, in one place so that tests can shorten them.

namespace ltt::creation {

struct CreationTimings {
    int sourceWaitStepMs = 100; // the crawl looks for the sources this often…
    int sourceWaitSteps = 30;   // …this many times (3 s)
    int readerTimeoutMs = 8000; // one page read through the reader service
    long long readerMaxBytes = 4 * 1024 * 1024; // and the most of its text that is taken
    int openCreationWaitMs = 5000; // an embedded run waits this long for the opened creation
    int imagePollIntervalMs = 3000;
    int imagePollLimit = 20;
};

// The timings in force (the defaults above unless a test changed them).
CreationTimings& creationTimings();

} // namespace ltt::creation
