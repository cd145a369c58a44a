#pragma once

#include "models/enums.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace ltt {

// The operating system's per-application data folder (XDG data home + application name).
// Throws AppException when the platform cannot name one.
QString applicationSupportDirectory();

// The run-mode data folder: release → "<support>/data", unit test → "<support>/data_dev" (both
// created when missing), integration test → "<cwd>/.sandbox" (left for the harness to create).
// `support` empty means applicationSupportDirectory().
QString resolveAppDataDirectory(IntegrationMode mode, const QString& support = {});

// The folder of the local image cache inside the data folder; the cloud space fills it and the
// settings dialog measures and clears it.
inline constexpr const char* kImageCacheFolderName = "tessmund_image_cache";

// The service through which pages ask for the data folder ("tessmund_image_cache",
// "shortcuts/shortcuts.json", the files page).
class AppDirectoryProvider {
public:
    explicit AppDirectoryProvider(IntegrationMode mode) : m_mode(mode) {}
    IntegrationMode mode() const { return m_mode; }

    // The folder of this run as the launcher resolved it.
    [[nodiscard]] QCoro::Task<QString> appDataDirectory() const;
    QString path() const;

private:
    IntegrationMode m_mode;
};

// The data folder of this run, for code that needs it synchronously.
class AppPaths {
public:
    // The folder of this run: set by the launcher (or by tests); until then the run mode's
    // folder. Created on demand.
    static QString dataDirectory();
    static void setDataDirectory(const QString& path);

    // A path inside the data folder, its parent folders created.
    static QString dataPath(const QString& relative);
};

} // namespace ltt
