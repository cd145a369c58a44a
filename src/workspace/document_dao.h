#pragma once

// The queries on the DocumentEntity table. Each operation exists twice: a synchronous form on a
// connection (what runs on the database's worker) and an asynchronous form that runs it there.
// Every read-check-write sequence is one job inside one transaction, so a save, a fetched copy
// and the push's "sent" mark can never overwrite each other's work.

#include "models/api_result.h"
#include "workspace/document_entity.h"
#include "workspace/sqlite_connection.h"

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace ltt::workspace {

class AppDatabase;

// What became of a copy fetched from the back end.
struct FetchedDocumentOutcome {
    // The row now in the database: the fetched copy, or the local row that was kept.
    DocumentEntity row;
    // True when a local row was still unsent and therefore kept instead of the fetched copy.
    bool keptUnsentLocal = false;
    // The kept row's version before it was raised above the back end's (empty when not raised).
    QString previousLocalVersion;

    LTT_FIELDS(FetchedDocumentOutcome, row, keptUnsentLocal, previousLocalVersion)
    friend bool operator==(const FetchedDocumentOutcome&, const FetchedDocumentOutcome&) = default;
};

class DocumentDao {
public:
    explicit DocumentDao(AppDatabase& database) : m_database(database) {}

    [[nodiscard]] QCoro::Task<Result<std::optional<DocumentEntity>>> selectDocumentById(QString id);
    // Insert, or all columns of the row with the same id.
    [[nodiscard]] QCoro::Task<Status> upsertDocument(DocumentEntity row);
    // All columns of the existing row with the same id; answers whether such a row existed.
    [[nodiscard]] QCoro::Task<Result<bool>> replaceDocument(DocumentEntity row);
    [[nodiscard]] QCoro::Task<Status> deleteDocument(DocumentEntity row);
    // Every row with sync_remote = 1.
    [[nodiscard]] QCoro::Task<Result<std::vector<DocumentEntity>>> selectDirtyDocuments();

    // A save: the next version after the local row's (or after `viewVersion` when there is no
    // row), marked unsent. Answers the stored row. An edit of the text keeps the name the row
    // holds when it is written: a rename stored after the editor read the row is not taken back.
    [[nodiscard]] QCoro::Task<Result<DocumentEntity>> saveWithNextVersion(QString id, QString name, QString doc,
                                                                          QString viewVersion, SavedName naming = SavedName::given);
    // Clears the unsent mark only when the row still is exactly what was sent (same version,
    // name and doc); answers whether it did. A save made meanwhile keeps its row unsent.
    [[nodiscard]] QCoro::Task<Result<bool>> markDocumentSent(DocumentEntity sent);
    // Stores a copy from the back end as received, unless the local row is still unsent: then
    // the local row stays, its version raised above the fetched one so that its push wins.
    [[nodiscard]] QCoro::Task<Result<FetchedDocumentOutcome>> storeFetchedDocument(DocumentEntity fetched);
    // Renames the row, keeping version, doc and the unsent mark; answers whether a row existed.
    [[nodiscard]] QCoro::Task<Result<bool>> renameDocument(QString id, QString name);

    // The synchronous forms.
    static SqliteStatus createSchema(SqliteConnection& connection);
    static Result<std::optional<DocumentEntity>> selectById(SqliteConnection& connection, const QString& id);
    static Result<std::optional<DocumentEntity>> selectNewest(SqliteConnection& connection);
    static Status upsert(SqliteConnection& connection, const DocumentEntity& row);
    static Result<bool> replace(SqliteConnection& connection, const DocumentEntity& row);
    static Status remove(SqliteConnection& connection, const QString& id);
    static Result<std::vector<DocumentEntity>> selectDirty(SqliteConnection& connection);
    static Result<DocumentEntity> saveNextVersion(SqliteConnection& connection, const QString& id, const QString& name,
                                                  const QString& doc, const QString& viewVersion, SavedName naming = SavedName::given);
    static Result<bool> markSent(SqliteConnection& connection, const DocumentEntity& sent);
    static Result<FetchedDocumentOutcome> storeFetched(SqliteConnection& connection, const DocumentEntity& fetched);
    static Result<bool> rename(SqliteConnection& connection, const QString& id, const QString& name);

private:
    AppDatabase& m_database;
};

} // namespace ltt::workspace
