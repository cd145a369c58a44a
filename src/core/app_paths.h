#pragma once

#include "models/enums.h"

#include <QString>

namespace ltt {

// The run-mode data folder: "data" in the application support folder for a release run,
// "data_dev" for development, ".sandbox" in the working folder for integration tests, and a
// folder the test harness picks for unit tests.
class AppPaths {
public:
    static QString defaultDataDirectory(IntegrationMode mode);

    // The folder of this run; resolved once at launch (or set by tests), created on demand.
    static QString dataDirectory();
    static void setDataDirectory(const QString& path);

    // A path inside the data folder, its parent folders created.
    static QString dataPath(const QString& relative);
};

} // namespace ltt
