/*
 * Keeps the document table of a user's database: SQL on a connection at the bottom, task-returning
 * wrappers that run the same functions as jobs of the database on top. The sync_remote column ties
 * the operations together: a save sets it to 1, the dirty query lists such rows, the sent mark
 * clears it, and a fetched copy must not replace a row that still carries it. createSchema has to
 * run before anything else here can succeed. SQLite failures leave as ApiError, except from
 * createSchema, which answers the raw status.
 */
#include "workspace/document_dao.h"

#include "workspace/app_database.h"
#include "workspace/document_version.h"
#include "workspace/sqlite_connection.h"

namespace ltt::workspace {

namespace {

// The order is a contract: readRow picks columns by position and upsert binds ?1 to ?5 in this
// sequence, so a new or moved column must change in all three places.
const QString kColumns = QStringLiteral("id, version, doc, name, sync_remote");

// An empty message falls back to the numeric code, so the caller always gets some text to log.
ApiError sqlError(const SqliteStatus& status)
{
    return ApiError(ErrorCode::Internal, status.message.isEmpty() ? QStringLiteral("database error %1").arg(status.code)
                                                                  : status.message);
}

// Call only after step() answered true; the indexes follow kColumns.
DocumentEntity readRow(const SqliteStatement& statement)
{
    return DocumentEntity {statement.columnText(0), statement.columnText(1), statement.columnText(2),
                           statement.columnText(3), int(statement.columnInt(4))};
}

// Finding no row is a success holding nullopt, distinct from an error. Without an id nothing is
// bound, so the SQL must then have no placeholder.
Result<std::optional<DocumentEntity>> selectOne(SqliteConnection& connection, const QString& sql,
                                                const std::optional<QString>& id)
{
    SqliteStatement statement = connection.prepare(sql);
    if (id)
        statement.bind(1, *id);
    std::optional<DocumentEntity> row;
    if (statement.step())
        row = readRow(statement);
    // step() answers false both at the end of the rows and on a failure; only the status tells
    // them apart.
    if (!statement.status().ok())
        return sqlError(statement.status());
    return row;
}

// Runs `body` inside one transaction; it commits only when the body succeeded.
template <typename T, typename Body>
Result<T> inTransaction(SqliteConnection& connection, Body&& body)
{
    SqliteTransaction transaction(connection);
    if (!transaction.status().ok())
        return sqlError(transaction.status());
    // The body reports failure through its Result, and returning here skips commit().
    Result<T> result = body();
    if (!result.ok())
        return result;
    // A failed commit replaces the body's success, so a caller is never handed a row that was not
    // stored.
    const SqliteStatus committed = transaction.commit();
    if (!committed.ok())
        return sqlError(committed);
    return result;
}

} // namespace

// --- synchronous forms --------------------------------------------------------------------

SqliteStatus DocumentDao::createSchema(SqliteConnection& connection)
{
    // IF NOT EXISTS lets this run on every opening, but it also leaves an existing table as it is:
    // a changed column list would need its own migration. The primary key on id is the conflict
    // that upsert relies on.
    const SqliteStatus table = connection.exec(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS DocumentEntity ("
        "id TEXT NOT NULL, "
        "version TEXT NOT NULL, "
        "doc TEXT NOT NULL, "
        "name TEXT NOT NULL, "
        "sync_remote INTEGER NOT NULL DEFAULT 0, "
        "PRIMARY KEY (id))"));
    if (!table.ok())
        return table;
    // The push asks for unsent rows every few seconds; without the index that is a walk through
    // every document's pages.
    const SqliteStatus index = connection.exec(QStringLiteral(
        "CREATE INDEX IF NOT EXISTS DocumentEntity_sync_remote ON DocumentEntity (sync_remote)"));
    return index;
}

Result<std::optional<DocumentEntity>> DocumentDao::selectById(SqliteConnection& connection, const QString& id)
{
    return selectOne(connection, QStringLiteral("SELECT %1 FROM DocumentEntity WHERE id = ?1").arg(kColumns), id);
}

Result<std::optional<DocumentEntity>> DocumentDao::selectNewest(SqliteConnection& connection)
{
    // "Newest" here is the greatest id in text order, since id is a TEXT column; neither version
    // nor time is looked at. An empty table gives success with no row.
    return selectOne(connection, QStringLiteral("SELECT %1 FROM DocumentEntity ORDER BY id DESC LIMIT 1").arg(kColumns),
                     std::nullopt);
}

Status DocumentDao::upsert(SqliteConnection& connection, const DocumentEntity& row)
{
    // Checked before any SQL runs, because the table itself would accept an empty or overlong id.
    if (const Status valid = row.validate(); !valid.ok())
        return valid;
    // The SQLite inside SQLCipher 3.4 predates UPSERT; every column is written, so replacing the
    // conflicting row is the same update.
    SqliteStatement statement =
        connection.prepare(QStringLiteral("INSERT OR REPLACE INTO DocumentEntity (%1) VALUES (?1, ?2, ?3, ?4, ?5)").arg(kColumns));
    statement.bind(1, row.id).bind(2, row.version).bind(3, row.doc).bind(4, row.name).bind(5, std::int64_t(row.syncRemote));
    if (const SqliteStatus done = statement.exec(); !done.ok())
        return sqlError(done);
    return okStatus();
}

// Unlike upsert this never creates a row: an unknown id matches nothing and answers false, without
// an error.
Result<bool> DocumentDao::replace(SqliteConnection& connection, const DocumentEntity& row)
{
    if (const Status valid = row.validate(); !valid.ok())
        return valid.error();
    // The placeholders are numbered, so id stays ?1 although it comes last in the text, and the
    // binding order is the same as in upsert.
    SqliteStatement statement = connection.prepare(
        QStringLiteral("UPDATE DocumentEntity SET version = ?2, doc = ?3, name = ?4, sync_remote = ?5 WHERE id = ?1"));
    statement.bind(1, row.id).bind(2, row.version).bind(3, row.doc).bind(4, row.name).bind(5, std::int64_t(row.syncRemote));
    if (const SqliteStatus done = statement.exec(); !done.ok())
        return sqlError(done);
    // Counts the rows the UPDATE matched, even when the values were already the same. It must be
    // read before another statement runs on this connection.
    return connection.changes() > 0;
}

// Deleting an id that does not exist is a success too; no count is reported.
Status DocumentDao::remove(SqliteConnection& connection, const QString& id)
{
    SqliteStatement statement = connection.prepare(QStringLiteral("DELETE FROM DocumentEntity WHERE id = ?1"));
    statement.bind(1, id);
    if (const SqliteStatus done = statement.exec(); !done.ok())
        return sqlError(done);
    return okStatus();
}

Result<std::vector<DocumentEntity>> DocumentDao::selectDirty(SqliteConnection& connection)
{
    // There is no ORDER BY, so callers must not rely on the sequence of the rows.
    SqliteStatement statement =
        connection.prepare(QStringLiteral("SELECT %1 FROM DocumentEntity WHERE sync_remote = 1").arg(kColumns));
    std::vector<DocumentEntity> rows;
    while (statement.step())
        rows.push_back(readRow(statement));
    // A failure halfway discards the rows read so far instead of passing off a partial list as
    // complete.
    if (!statement.status().ok())
        return sqlError(statement.status());
    return rows;
}

Result<DocumentEntity> DocumentDao::saveNextVersion(SqliteConnection& connection, const QString& id, const QString& name,
                                                    const QString& doc, const QString& viewVersion, SavedName naming)
{
    return inTransaction<DocumentEntity>(connection, [&]() -> Result<DocumentEntity> {
        auto existing = selectById(connection, id);
        if (!existing.ok())
            return existing.error();
        // The stored version wins over the caller's: with a row at "7" and a viewVersion of "5"
        // the save becomes "8"; without a row it becomes "6".
        const QString base = existing.value() ? existing.value()->version : viewVersion;
        const auto next = incrementVersionText(base);
        if (!next)
            return ApiError(ErrorCode::Internal, QStringLiteral("version \"%1\" is not a decimal number").arg(base));
        // With no stored row there is no name to keep, so the caller's name is written even for
        // SavedName::kept.
        const bool keep = naming == SavedName::kept && existing.value();
        // The final 1 marks the row unsent, which is how the next push finds it.
        DocumentEntity row {id, *next, doc, keep ? existing.value()->name : name, 1};
        if (const Status stored = upsert(connection, row); !stored.ok())
            return stored.error();
        return row;
    });
}

// The comparison sits in the WHERE clause, so check and update are one statement and need no
// explicit transaction. If "7" was sent and a save has since stored "8", nothing matches and the
// mark stays. Name is compared as well because a rename leaves the version alone. A second call
// for the same row answers false, as the mark is already 0.
Result<bool> DocumentDao::markSent(SqliteConnection& connection, const DocumentEntity& sent)
{
    SqliteStatement statement = connection.prepare(QStringLiteral(
        "UPDATE DocumentEntity SET sync_remote = 0 "
        "WHERE id = ?1 AND version = ?2 AND name = ?3 AND doc = ?4 AND sync_remote = 1"));
    statement.bind(1, sent.id).bind(2, sent.version).bind(3, sent.name).bind(4, sent.doc);
    if (const SqliteStatus done = statement.exec(); !done.ok())
        return sqlError(done);
    return connection.changes() > 0;
}

Result<FetchedDocumentOutcome> DocumentDao::storeFetched(SqliteConnection& connection, const DocumentEntity& fetched)
{
    return inTransaction<FetchedDocumentOutcome>(connection, [&]() -> Result<FetchedDocumentOutcome> {
        auto existing = selectById(connection, fetched.id);
        if (!existing.ok())
            return existing.error();
        // The unsent local row survives. Local "5" against fetched "7" is raised to "8" with
        // previousLocalVersion "5"; a tie at "7" also becomes "8"; local "9" is already ahead and
        // nothing is written.
        if (existing.value() && existing.value()->syncRemote == 1) {
            DocumentEntity local = *existing.value();
            FetchedDocumentOutcome outcome {local, true, {}};
            if (compareDocumentVersions(local.version, fetched.version) <= 0) {
                // A fetched version that does not parse counts as 0 here, so the result is one
                // above that.
                const auto above = incrementVersionText(QString::number(parseVersion(fetched.version).value_or(0)));
                if (!above)
                    return ApiError(ErrorCode::Internal, QStringLiteral("version cannot be raised"));
                outcome.previousLocalVersion = local.version;
                local.version = *above;
                if (const Status stored = upsert(connection, local); !stored.ok())
                    return stored.error();
                outcome.row = local;
            }
            return outcome;
        }
        // Without an unsent local row the fetched copy is stored whatever its version, even below
        // the local one. The mark is forced to 0 so that a copy from the back end is not pushed
        // straight back.
        DocumentEntity received = fetched;
        received.syncRemote = 0;
        if (const Status stored = upsert(connection, received); !stored.ok())
            return stored.error();
        return FetchedDocumentOutcome {received, false, {}};
    });
}

// Only the name column is touched: a row already marked sent is not queued for the push by this
// call.
Result<bool> DocumentDao::rename(SqliteConnection& connection, const QString& id, const QString& name)
{
    SqliteStatement statement = connection.prepare(QStringLiteral("UPDATE DocumentEntity SET name = ?2 WHERE id = ?1"));
    statement.bind(1, id).bind(2, name);
    if (const SqliteStatus done = statement.exec(); !done.ok())
        return sqlError(done);
    return connection.changes() > 0;
}

// --- asynchronous forms -------------------------------------------------------------------

QCoro::Task<Result<std::optional<DocumentEntity>>> DocumentDao::selectDocumentById(QString id)
{
    // The job holds its own copy of the id and uses the connection that run() passes in. The
    // wrappers below follow the same pattern.
    auto job = [id](SqliteConnection& c) { return selectById(c, id); };
    auto result = co_await m_database.run(std::move(job));
    co_return result;
}

QCoro::Task<Status> DocumentDao::upsertDocument(DocumentEntity row)
{
    auto job = [row](SqliteConnection& c) { return upsert(c, row); };
    auto result = co_await m_database.run(std::move(job));
    co_return result;
}

QCoro::Task<Result<bool>> DocumentDao::replaceDocument(DocumentEntity row)
{
    auto job = [row](SqliteConnection& c) { return replace(c, row); };
    auto result = co_await m_database.run(std::move(job));
    co_return result;
}

QCoro::Task<Status> DocumentDao::deleteDocument(DocumentEntity row)
{
    // Only the id is taken from the row, so the stored row goes even when its other columns have
    // changed since.
    auto job = [id = row.id](SqliteConnection& c) { return remove(c, id); };
    auto result = co_await m_database.run(std::move(job));
    co_return result;
}

QCoro::Task<Result<std::vector<DocumentEntity>>> DocumentDao::selectDirtyDocuments()
{
    auto job = [](SqliteConnection& c) { return selectDirty(c); };
    auto result = co_await m_database.run(std::move(job));
    co_return result;
}

QCoro::Task<Result<DocumentEntity>> DocumentDao::saveWithNextVersion(QString id, QString name, QString doc,
                                                                     QString viewVersion, SavedName naming)
{
    // Reading the old row, choosing version and name, and writing all happen inside this one job,
    // so no other job can slip between them.
    auto job = [id, name, doc, viewVersion, naming](SqliteConnection& c) {
        return saveNextVersion(c, id, name, doc, viewVersion, naming);
    };
    auto result = co_await m_database.run(std::move(job));
    co_return result;
}

QCoro::Task<Result<bool>> DocumentDao::markDocumentSent(DocumentEntity sent)
{
    // Pass the row exactly as it was read for sending; any altered field makes the match fail.
    auto job = [sent](SqliteConnection& c) { return markSent(c, sent); };
    auto result = co_await m_database.run(std::move(job));
    co_return result;
}

QCoro::Task<Result<FetchedDocumentOutcome>> DocumentDao::storeFetchedDocument(DocumentEntity fetched)
{
    auto job = [fetched](SqliteConnection& c) { return storeFetched(c, fetched); };
    auto result = co_await m_database.run(std::move(job));
    co_return result;
}

QCoro::Task<Result<bool>> DocumentDao::renameDocument(QString id, QString name)
{
    // The name is not validated, and an unknown id answers false.
    auto job = [id, name](SqliteConnection& c) { return rename(c, id, name); };
    auto result = co_await m_database.run(std::move(job));
    co_return result;
}

} // namespace ltt::workspace
