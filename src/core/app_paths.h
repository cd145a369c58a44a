#pragma once

#include "models/enums.h"

#include <QFileDevice>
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

// Everything the application keeps is its user's alone: folders 0700, files 0600 (a program it
// runs, FFmpeg, 0700). Set when each is made, never through the process umask, which every
// thread shares.
inline constexpr QFileDevice::Permissions kOwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Creates `path` and its missing parents, each made 0700; true when it is a folder afterwards.
bool makeOwnerOnlyFolder(const QString& path);

// Once per folder (a marker file inside records it): makes every folder under `root` 0700 and
// every file 0600, a file its owner may run 0700, as an earlier release, which followed the
// umask, left them. Links are not followed. Answers how many entries were changed.
int restrictToOwnerOnce(const QString& root);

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
