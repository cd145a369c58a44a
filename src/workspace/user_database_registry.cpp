/*
 * Finds or opens the per-user document database and hands the same AppDatabase to each later
 * caller. openUserDatabase looks in the open map, then in the pending map, and only then submits
 * openDatabaseFile to the new AppDatabase, whose connection does the work. That step keys the
 * file, creates the schema and proves the key with reads; a file that is not a readable database
 * is moved aside and one fresh open is tried. Log lines travel back in the DatabaseOpenOutcome and
 * are written by the caller that started the open. Both maps live in a shared State, which a
 * suspended open keeps alive by itself.
 */
#include "workspace/user_database_registry.h"

#include "core/app_config.h"
#include "core/app_paths.h"
#include "core/logging.h"
#include "core/user_session.h"
#include "workspace/database_passphrase.h"
#include "workspace/document_dao.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ltt::workspace {

namespace {

std::optional<QString> storedUserUuid()
{
    const auto user = loadStoredUser();
    if (!user)
        return std::nullopt;
    return user->uuid;
}

// Tries once: open, key, set up, read. The first read is what finds out whether the key fits.
SqliteStatus openAndSetUp(SqliteConnection& connection, const QString& path, const QByteArray& passphrase,
                          DatabaseOpenOutcome& outcome)
{
    SqliteStatus status = connection.open(path);
    if (!status.ok())
        return status;

    SqliteStatus cipherStatus;
    const auto cipherVersion = connection.pragmaFirstValue(QStringLiteral("PRAGMA cipher_version"), &cipherStatus);
    if (cipherVersion) {
        status = connection.execSecret("PRAGMA key = " + sqlStringLiteral(passphrase));
        if (!status.ok())
            return status;
        outcome.encrypted = true;
    } else {
        outcome.debugLines << QStringLiteral("当前平台使用版本不支持加密，跳过加密");
    }

    // One write-ahead log append per save instead of a rollback journal written and removed
    // around every row; every commit is still synced before it counts as done.
    connection.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
    connection.exec(QStringLiteral("PRAGMA synchronous = FULL"));

    // The status matters more than the value: with a wrong key or a foreign file this read fails,
    // and the caller decides from that status whether to move the file aside. It also runs before
    // the schema step, so nothing is created in a file that cannot be read.
    SqliteStatus read;
    const auto userVersion = connection.pragmaFirstValue(QStringLiteral("PRAGMA user_version"), &read);
    if (!read.ok())
        return read;
    status = DocumentDao::createSchema(connection);
    if (!status.ok())
        return status;
    // SQLite reports 0 for a file whose version was never set, so only such a file gets
    // kSchemaVersion. A file that already carries another number keeps it.
    if (userVersion.value_or(QStringLiteral("0")) == QLatin1String("0")) {
        status = connection.exec(QStringLiteral("PRAGMA user_version = %1").arg(AppDatabase::kSchemaVersion));
        if (!status.ok())
            return status;
    }
    // Naming the columns makes the open fail here, and not at some later query, if the table lacks
    // one of them.
    SqliteStatement first = connection.prepare(
        QStringLiteral("SELECT id, version, doc, name, sync_remote FROM DocumentEntity ORDER BY id DESC LIMIT 1"));
    first.step();
    return first.status();
}

// Moves the file and its companions to "<file>.corrupt-<timestamp>"; nothing is ever deleted.
QString setAside(const QString& path, QString* error)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    QString target = path + QStringLiteral(".corrupt-") + stamp;
    // The stamp goes down to milliseconds, and a name already taken gets a counter:
    // "u1.db.corrupt-<stamp>", then "u1.db.corrupt-<stamp>-2", then "-3".
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = path + QStringLiteral(".corrupt-") + stamp + QLatin1Char('-') + QString::number(n);
    // The main file goes first. If it cannot be moved, the companions stay beside it and the
    // caller gets an empty name with the reason in error.
    if (!QFile::rename(path, target)) {
        *error = QStringLiteral("cannot move %1 aside").arg(QFileInfo(path).fileName());
        return {};
    }
    // A journal left by the old file must not be rolled into the new one.
    for (const char* companion : {"-journal", "-wal", "-shm"}) {
        const QString from = path + QLatin1String(companion);
        if (QFileInfo::exists(from))
            QFile::rename(from, target + QLatin1String(companion));
    }
    return target;
}

} // namespace

UserDatabaseRegistry::UserDatabaseRegistry(UserDatabaseOptions options) : m_state(std::make_shared<State>())
{
    // Each source left empty by the caller gets its default, so openUserDatabase can call all
    // three without checking them.
    if (!options.userUuid)
        options.userUuid = storedUserUuid;
    if (!options.supportDirectory)
        options.supportDirectory = defaultSupportDirectory;
    if (!options.secret)
        options.secret = DatabasePassphrase::configuredSecret;
    m_state->options = std::move(options);
}

UserDatabaseRegistry::~UserDatabaseRegistry() = default;

QString UserDatabaseRegistry::defaultSupportDirectory()
{
    // Test runs never touch the real per-user folder: they keep the file in their data folder.
    if (currentIntegrationMode() != IntegrationMode::release)
        return AppPaths::dataDirectory();
    return applicationSupportDirectory();
}

bool UserDatabaseRegistry::isSafeFileStem(const QString& uuid)
{
    // The uuid comes from the back end and names a file: nothing in it may leave the folder.
    if (uuid.isEmpty() || uuid.size() > 128 || uuid.startsWith(QLatin1Char('.')))
        return false;
    for (const QChar c : uuid) {
        // Only ASCII letters, digits, '-', '_' and '.' pass, so no path separator or drive colon
        // can occur. "a.b" is accepted, while "../x" already fails on its leading dot.
        const bool allowed = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                             || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-')
                             || c == QLatin1Char('_') || c == QLatin1Char('.');
        if (!allowed)
            return false;
    }
    return true;
}

QString UserDatabaseRegistry::databasePath(const QString& supportDirectory, const QString& uuid)
{
    if (!isSafeFileStem(uuid))
        return {};
    return QDir(QDir(supportDirectory).absoluteFilePath(QLatin1String(kFolderName))).absoluteFilePath(uuid + QStringLiteral(".db"));
}

DatabaseOpenOutcome UserDatabaseRegistry::openDatabaseFile(SqliteConnection& connection, const QString& path,
                                                           const QByteArray& passphrase)
{
    DatabaseOpenOutcome outcome;
    if (!makeOwnerOnlyFolder(QFileInfo(path).absolutePath())) {
        outcome.error = QStringLiteral("cannot create the folder of %1").arg(QFileInfo(path).fileName());
        return outcome;
    }
    SqliteStatus status = openAndSetUp(connection, path, passphrase, outcome);
    // Only the not-a-database status leads to moving the file. Any other failure leaves it where
    // it is and is reported below.
    if (!status.ok() && status.isNotADatabase()) {
        // The connection has to let go of the file before the rename; Windows, for one, refuses to
        // rename a file that is held open.
        connection.close();
        outcome.debugLines << status.message;
        QString moveError;
        outcome.setAsidePath = setAside(path, &moveError);
        if (outcome.setAsidePath.isEmpty()) {
            outcome.error = status.message + QStringLiteral("; ") + moveError;
            outcome.errorLines << QStringLiteral("Document database %1 cannot be read and %2")
                                      .arg(QFileInfo(path).fileName(), moveError);
            return outcome;
        }
        outcome.errorLines << QStringLiteral("Document database %1 cannot be read (%2); kept as %3, starting a new one")
                                  .arg(QFileInfo(path).fileName(), status.message, QFileInfo(outcome.setAsidePath).fileName());
        // The second try meets no file at this path and so creates one. It can add the same
        // no-encryption line again, which is why duplicates are removed next.
        status = openAndSetUp(connection, path, passphrase, outcome);
        outcome.debugLines.removeDuplicates();
    }
    if (!status.ok()) {
        connection.close();
        outcome.error = status.message;
        outcome.debugLines << status.message;
        return outcome;
    }
    outcome.ok = true;
    return outcome;
}

QCoro::Task<Result<std::shared_ptr<AppDatabase>>> UserDatabaseRegistry::openUserDatabase()
{
    // The coroutine holds its own share of the state and does not use the registry itself after a
    // suspension, so the registry may be destroyed while an open runs.
    const std::shared_ptr<State> state = m_state;
    const std::optional<QString> uuid = state->options.userUuid();
    if (!uuid || uuid->isEmpty())
        co_return ApiError(ErrorCode::Internal, QString::fromLatin1(kNoUserMessage));

    // A copy on purpose: QCoro 0.8 moves from a non-const lvalue that is co_returned into a
    // task of another type, which would empty the map's entry.
    if (const auto open = state->open.find(*uuid); open != state->open.end())
        co_return Result<std::shared_ptr<AppDatabase>>(open.value());

    // Someone else is already opening this user's file. The entry is copied because the first
    // caller removes it from the map when it resumes, possibly before this one does.
    if (const auto pending = state->pending.find(*uuid); pending != state->pending.end()) {
        const PendingOpen shared = pending.value();
        QFuture<DatabaseOpenOutcome> future = shared.outcome;
        const DatabaseOpenOutcome outcome = co_await future;
        if (!outcome.ok)
            co_return ApiError(ErrorCode::Internal, outcome.error);
        co_return shared.database;
    }

    QString support;
    try {
        support = state->options.supportDirectory();
    } catch (const std::exception& error) {
        co_return ApiError(ErrorCode::Internal, QString::fromUtf8(error.what()));
    }
    const QString path = databasePath(support, *uuid);
    if (path.isEmpty())
        co_return ApiError(ErrorCode::Internal, QStringLiteral("the user id cannot name a database file"));
    const Result<QByteArray> secret = state->options.secret();
    if (!secret.ok()) {
        logError(QStringLiteral("Document database key is not usable"), secret.error().message);
        co_return secret.error();
    }

    // No suspension lies between the lookups above and the insert into pending, so two callers for
    // "u1" on the same thread lead to one open and raise fileOpens by 1.
    auto database = std::make_shared<AppDatabase>(path);
    ++state->fileOpens;
    QFuture<DatabaseOpenOutcome> future =
        database
            ->submit([path, passphrase = DatabasePassphrase::forUser(*uuid, secret.value())](SqliteConnection& connection) mutable
                     -> Result<DatabaseOpenOutcome> {
                DatabaseOpenOutcome outcome = openDatabaseFile(connection, path, passphrase);
                // The passphrase is needed only for keying, so the lambda overwrites its copy as
                // soon as the open has ended; this is why it is mutable.
                passphrase.fill('\0');
                return outcome;
            })
            .then([](const Result<DatabaseOpenOutcome>& result) {
                // A failure of the submitted job itself is turned into an outcome with ok false,
                // so the first caller and the waiting ones check a single type.
                if (result.ok())
                    return result.value();
                DatabaseOpenOutcome failed;
                failed.error = result.error().message;
                return failed;
            });
    state->pending.insert(*uuid, PendingOpen {database, future});

    const DatabaseOpenOutcome outcome = co_await future;
    // The entry goes away after a failure too, so the next call tries a new open and does not get
    // the old error again.
    state->pending.remove(*uuid);
    for (const QString& line : outcome.debugLines)
        logDebug(line);
    for (const QString& line : outcome.errorLines)
        logError(line);
    if (!outcome.ok)
        co_return ApiError(ErrorCode::Internal, outcome.error);
    // The map gets its own share first, so it does not matter if the co_return below moves the
    // local pointer away.
    state->open.insert(*uuid, database);
    co_return database;
}

} // namespace ltt::workspace
