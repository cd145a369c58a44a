#pragma once

// Hands out the document database of the signed-in user: one file per user at
// "db/<uuid>.db" of the application support folder, opened at most once per run and shared by
// everyone who asks, including callers that ask while the first open is still running.

#include "models/api_result.h"
#include "workspace/app_database.h"

#include <QFuture>
#include <QHash>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace ltt::workspace {

struct UserDatabaseOptions {
    // The signed-in user's uuid, or none; the default reads the stored user.
    std::function<std::optional<QString>()> userUuid;
    // The operating system's per-application data folder (not the run-mode data folder).
    std::function<QString()> supportDirectory;
    // The fixed secret of the passphrase; the default reads the configuration.
    std::function<Result<QByteArray>()> secret;
};

// How one open went, handed from the worker back to the UI thread (which writes the log lines).
struct DatabaseOpenOutcome {
    bool ok = false;
    QString error;
    bool encrypted = false;
    QString setAsidePath; // where a damaged file was moved, or empty
    QStringList debugLines;
    QStringList errorLines;
};

class UserDatabaseRegistry {
public:
    static constexpr const char* kNoUserMessage = "Not Allowed to Access Database Without User";
    static constexpr const char* kFolderName = "db";

    explicit UserDatabaseRegistry(UserDatabaseOptions options = {});
    ~UserDatabaseRegistry();
    UserDatabaseRegistry(const UserDatabaseRegistry&) = delete;
    UserDatabaseRegistry& operator=(const UserDatabaseRegistry&) = delete;

    // The signed-in user's open database; never throws.
    [[nodiscard]] QCoro::Task<Result<std::shared_ptr<AppDatabase>>> openUserDatabase();

    // How many database files this registry has opened (a concurrent open counts once).
    int fileOpenCount() const { return m_state->fileOpens; }

    // "<support>/db/<uuid>.db"; empty for a uuid that cannot name a file safely.
    static QString databasePath(const QString& supportDirectory, const QString& uuid);
    static bool isSafeFileStem(const QString& uuid);
    static QString defaultSupportDirectory();

    // Opens the file on the calling thread: keys it, sets up the table, forces a first read, and
    // sets a damaged or foreign file aside (never deleting it) before opening a fresh one.
    static DatabaseOpenOutcome openDatabaseFile(SqliteConnection& connection, const QString& path,
                                                const QByteArray& passphrase);

private:
    struct PendingOpen {
        std::shared_ptr<AppDatabase> database;
        QFuture<DatabaseOpenOutcome> outcome;
    };

    // Shared with running opens, so that a registry reset during an open leaves them sound.
    struct State {
        UserDatabaseOptions options;
        QHash<QString, std::shared_ptr<AppDatabase>> open;
        QHash<QString, PendingOpen> pending;
        int fileOpens = 0;
    };
    std::shared_ptr<State> m_state;
};

} // namespace ltt::workspace
