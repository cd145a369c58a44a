/*
 * Chooses between the local row and the back end's copy when a document is opened, and writes
 * edits and names to the local database. Opening tries a local row that is recent enough, then the
 * back end, and falls back to unsent local text when the back end fails. A fetched copy is handed
 * to the DAO, whose outcome decides whether the fetched text or the kept local text is shown. The
 * operations that need the database open it anew through the registry, so the service holds no
 * handle between calls.
 */
#include "workspace/document_service.h"

#include "core/api_client.h"
#include "core/logging.h"
#include "core/service_registry.h"
#include "workspace/app_database.h"
#include "workspace/document_dao.h"
#include "workspace/document_version.h"
#include "workspace/editor_document_json.h"
#include "workspace/user_database_registry.h"

#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace ltt::workspace {

namespace {
const QString kOpenTag = QStringLiteral("【DocumentService->mustOpenDocument】");

// A long article's text held the UI thread for the whole decode (half a second for 10 000 blocks):
// it is decoded on a worker. The document shares nothing with other threads once made.
QCoro::Task<std::optional<editor::Document>> decodeOnAWorker(QString text)
{
    // Held by a shared pointer: a future hands out copies, and a document only moves.
    using Decoded = std::shared_ptr<std::optional<editor::Document>>;
    // The text is moved into the task, so the worker reads its own string and does not depend on
    // the caller's row.
    QFuture<Decoded> decoding = QtConcurrent::run(
        [](const QString& doc) { return std::make_shared<std::optional<editor::Document>>(EditorDocumentJson::decode(doc)); },
        std::move(text));
    // Suspends instead of blocking, so the calling thread goes on handling events while the worker
    // parses.
    const Decoded decoded = co_await std::move(decoding);
    // Moving out of the shared object is allowed because the future is local and nobody else reads
    // its result. Unreadable text arrives here as an empty optional, not as an error.
    co_return std::move(*decoded);
}
} // namespace

DocumentService::DocumentService(std::shared_ptr<UserDatabaseRegistry> registry) : m_registry(std::move(registry)) {}

// Without a registry of its own, the service looks one up at each call instead of keeping the
// first one found.
std::shared_ptr<UserDatabaseRegistry> DocumentService::registry() const
{
    return m_registry ? m_registry : service<UserDatabaseRegistry>();
}

int DocumentService::compareDocumentVersions(const QString& a, const QString& b)
{
    // The qualifier is needed: the member hides the free function of the same name, and an
    // unqualified call would recurse without end.
    return workspace::compareDocumentVersions(a, b);
}

std::optional<QString> DocumentService::incrementVersionText(const QString& version)
{
    return workspace::incrementVersionText(version);
}

// Gives up only when the back end has no usable copy and there is no readable unsent text either.
// Database errors are logged and do not stop the back end from being asked.
QCoro::Task<std::optional<editor::Document>> DocumentService::mustOpenDocument(ViewEntity view)
{
    // Held in the frame so that the registry outlives every suspension below.
    const std::shared_ptr<UserDatabaseRegistry> databases = registry();
    // Stays null when the database cannot be opened; the fetched document is then shown without
    // being cached. Otherwise the copy is stored in the same database the local row was read from.
    std::shared_ptr<AppDatabase> database;
    std::optional<DocumentEntity> local;

    auto opened = co_await databases->openUserDatabase();
    if (!opened.ok()) {
        logError(QStringLiteral("DocumentService: cannot open the document database"), opened.error().message);
    } else {
        database = opened.value();
        auto found = co_await database->documentDao().selectDocumentById(view.id);
        if (found.ok())
            local = found.value();
        else
            logError(QStringLiteral("DocumentService: cannot read document %1").arg(view.logLabel()), found.error().message);
    }

    // The local row wins unless the list names a higher version. With "7" in the list, a local "7"
    // compares as 0 and a local "8" as -1, so both open from here; a local "6" gives 1 and goes to
    // the back end. An empty doc is treated like a missing row.
    if (local && compareDocumentVersions(view.version, local->version) < 1 && !local->doc.isEmpty()) {
        auto decoding = decodeOnAWorker(local->doc);
        if (auto document = co_await std::move(decoding)) {
            logDebug(kOpenTag + QStringLiteral("加载本地缓存文章，ID:") + view.id + QStringLiteral(",Version:") + local->version);
            co_return document;
        }
        // The parser's message would quote the text; the line names the row only.
        logError(QStringLiteral("DocumentService: the local document ID:%1,Version:%2 is not a readable editor document")
                     .arg(view.id, local->version));
    }

    // Reached when the row is missing, older, empty or unreadable.
    auto remote = co_await fetchRemoteDocument(view.id);
    if (!remote.ok()) {
        logError(remote.error().message);
        // Unsent edits are the newest text this user has, whatever version the list names: they
        // open without the back end.
        if (local && local->syncRemote == 1 && !local->doc.isEmpty()) {
            auto decoding = decodeOnAWorker(local->doc);
            if (auto unsent = co_await std::move(decoding)) {
                logDebug(kOpenTag + QStringLiteral("加载本地未同步文章，ID:") + view.id + QStringLiteral(",Version:") + local->version);
                co_return unsent;
            }
        }
        co_return std::nullopt;
    }
    const DocumentEntity fetched = remote.value();
    logDebug(kOpenTag + QStringLiteral("本地数据 Miss,加载远端文章，ID:") + view.id + QStringLiteral(",Version:") + view.version);
    auto decodingFetched = decodeOnAWorker(fetched.doc);
    // Decoded before the row is stored, so a failure to cache it costs only a log line and the
    // user still gets the document.
    std::optional<editor::Document> document = co_await std::move(decodingFetched);

    if (database) {
        auto stored = co_await database->documentDao().storeFetchedDocument(fetched);
        if (!stored.ok()) {
            logError(QStringLiteral("DocumentService: cannot cache document %1").arg(view.logLabel()), stored.error().message);
        } else if (stored.value().keptUnsentLocal) {
            // An empty previousLocalVersion means the kept row was not renumbered. With a previous
            // "3", a fetched "5" and a row now at "6", the line reports local 3 against 5, kept as
            // 6.
            const FetchedDocumentOutcome& outcome = stored.value();
            // Edits not yet sent outrank the back end's copy: they stay, and the push sends them
            // with a version above the back end's.
            logError(QStringLiteral("DocumentService: document ID:%1 has unsent local Version:%2 while the back end has "
                                    "Version:%3; the local document is kept%4")
                         .arg(view.id,
                              outcome.previousLocalVersion.isEmpty() ? outcome.row.version : outcome.previousLocalVersion,
                              fetched.version,
                              outcome.previousLocalVersion.isEmpty() ? QString()
                                                                     : QStringLiteral(" as Version:") + outcome.row.version));
            // The editor must show the text the database holds, not the fetched one that was
            // turned down. Only if the kept text cannot be decoded is the fetched document
            // returned below.
            auto decodingKept = decodeOnAWorker(outcome.row.doc);
            if (auto kept = co_await std::move(decodingKept))
                co_return kept;
        } else {
            logDebug(QStringLiteral("【远端数据缓存成功】") + view.logLabel());
        }
    }
    co_return document;
}

// Stores nothing itself; the caller decides what becomes of the row. A failed request, an answer
// that is no view and unreadable content all come back as errors.
QCoro::Task<Result<DocumentEntity>> DocumentService::fetchRemoteDocument(QString viewId)
{
    const Json body {{"view_id", toStd(viewId)}};
    auto posting = apiClient().post(QStringLiteral("/api/v1/user-workspace-view"), body);
    auto answer = co_await std::move(posting);
    if (!answer.ok())
        co_return answer.error();
    auto view = ViewEntity::fromJson(answer.value().data);
    if (!view.ok()) {
        logDebug(view.error().message);
        co_return view.error();
    }
    QString doc;
    // Missing or empty content is a new view and becomes a blank page. Content that is present but
    // unreadable is an error instead, so a damaged document is never passed on as a blank one.
    if (view.value().content && !view.value().content->isEmpty()) {
        auto normalised = EditorDocumentJson::normalise(*view.value().content);
        if (!normalised) {
            const QString message = QStringLiteral("the back end's document ID:%1,Version:%2 is not a readable editor document")
                                        .arg(view.value().id, view.value().version);
            logDebug(message);
            co_return ApiError(ErrorCode::Internal, message);
        }
        doc = *normalised;
    } else {
        doc = EditorDocumentJson::blankDocumentText();
    }
    // The version is the one in the answer, which may differ from the one the list named. The
    // closing 0 marks the row as sent, against the 1 that mustOpenDocument looks for in unsent
    // rows.
    co_return DocumentEntity {view.value().id, view.value().version, doc, view.value().name, 0};
}

QCoro::Task<Result<DocumentEntity>> DocumentService::saveDocumentLocally(const editor::Document& document, ViewEntity view,
                                                                         SavedName naming)
{
    // Not a coroutine: the document is read now, while the reference is certainly valid.
    return saveDocumentText(EditorDocumentJson::encode(document), std::move(view), naming);
}

// Writes to the local database only; sending the row is left to the push.
QCoro::Task<Result<DocumentEntity>> DocumentService::saveDocumentText(QString doc, ViewEntity view, SavedName naming)
{
    // Only a check: the incremented text is dropped. A version without a successor, such as "abc",
    // is turned away before the database is opened.
    if (!incrementVersionText(view.version)) {
        const QString message = QStringLiteral("version \"%1\" is not a decimal number").arg(view.version);
        logDebug(QStringLiteral("DocumentService: cannot save ID:%1: %2").arg(view.id, message));
        co_return ApiError(ErrorCode::Internal, message);
    }
    auto opened = co_await registry()->openUserDatabase();
    if (!opened.ok()) {
        logDebug(opened.error().message);
        co_return opened.error();
    }
    // The version goes in as the view has it, not incremented, because the DAO works out the next
    // one.
    auto saved = co_await opened.value()->documentDao().saveWithNextVersion(view.id, view.name, std::move(doc), view.version, naming);
    if (!saved.ok())
        logDebug(QStringLiteral("DocumentService: cannot save ID:%1: %2").arg(view.id, saved.error().message));
    co_return saved;
}

QCoro::Task<Result<DocumentEntity>> DocumentService::findLocalDocument(QString viewId)
{
    auto opened = co_await registry()->openUserDatabase();
    if (!opened.ok())
        co_return opened.error();
    auto found = co_await opened.value()->documentDao().selectDocumentById(viewId);
    if (!found.ok())
        co_return found.error();
    // A read that worked but found no row is an empty optional inside a good result, so it needs
    // its own check after the error check above.
    if (!found.value())
        co_return ApiError(ErrorCode::Internal, QStringLiteral("Document not found"));
    co_return *found.value();
}

QCoro::Task<Status> DocumentService::renameLocalDocument(ViewEntity view)
{
    auto opened = co_await registry()->openUserDatabase();
    if (!opened.ok())
        co_return opened.error();
    auto renamed = co_await opened.value()->documentDao().renameDocument(view.id, view.name);
    if (!renamed.ok())
        co_return renamed.error();
    // A false value means that the statement ran but no row had this id.
    if (!renamed.value())
        co_return ApiError(ErrorCode::Internal, QStringLiteral("not found item"));
    co_return okStatus();
}

} // namespace ltt::workspace
