/*
 * Sends the unsent document rows to the back end one at a time and clears each row's mark once its
 * post is accepted. pushOnce lets one push run at a time and turns exceptions into errors; push
 * opens the user's database, posts the rows and sorts the answers into sent, superseded and
 * refused. The members that remember reported failures outlive a single push, so repeated attempts
 * do not repeat the same log lines.
 */
#include "workspace/document_push.h"

#include "core/api_client.h"
#include "core/app_config.h"
#include "core/logging.h"
#include "core/service_registry.h"
#include "workspace/app_database.h"
#include "workspace/document_dao.h"
#include "workspace/user_database_registry.h"

#include <qcoro/qcorosignal.h>

namespace ltt::workspace {

DocumentPush& DocumentPush::instance()
{
    // Never deleted, so it remains valid while other static objects are destroyed at exit.
    static auto* push = new DocumentPush;
    return *push;
}

QCoro::Task<Result<DocumentPushReport>> DocumentPush::pushOnce(std::shared_ptr<UserDatabaseRegistry> registry)
{
    // A loop, not an if: one released() can wake several waiters, and the first to set the flag
    // sends the others back to waiting. Nothing suspends between this check and setting the flag.
    while (m_running)
        co_await qCoro(this, &DocumentPush::released);
    m_running = true;
    // Whatever way the push ends, the next one may run: a push stuck "running" would hold every
    // later one, and with it every edit, unsent for the rest of the session.
    Result<DocumentPushReport> report = ApiError(ErrorCode::Internal, QStringLiteral("the push did not run"));
    try {
        auto pushing = push(std::move(registry));
        report = co_await std::move(pushing);
    } catch (const std::exception& error) {
        logError(QStringLiteral("Document push failed"), error);
        report = ApiError(ErrorCode::Internal, QString::fromUtf8(error.what()));
    }
    // Cleared before the signal, since a woken waiter tests the flag again.
    m_running = false;
    Q_EMIT released();
    co_return report;
}

QCoro::Task<Result<DocumentPushReport>> DocumentPush::push(std::shared_ptr<UserDatabaseRegistry> registry)
{
    if (!registry)
        registry = service<UserDatabaseRegistry>();
    auto opened = co_await registry->openUserDatabase();
    if (!opened.ok())
        co_return opened.error();
    // The shared pointer keeps the database object alive across the awaits below.
    const std::shared_ptr<AppDatabase> database = opened.value();
    auto dirty = co_await database->documentDao().selectDirtyDocuments();
    if (!dirty.ok())
        co_return dirty.error();

    DocumentPushReport report;
    // The rows are a snapshot; edits made while a request is under way show up only when the row
    // is marked.
    for (const DocumentEntity& row : dirty.value()) {
        const Json body {{"view_id", toStd(row.id)}, {"version", toStd(row.version)}, {"content", toStd(row.doc)},
                         {"name", toStd(row.name)}};
        const QString backend = AppConfig::instance().baseUrl();
        auto posting = apiClient().post(QStringLiteral("/api/v1/update-workspace-view"), body);
        auto answer = co_await std::move(posting);
        if (!answer.ok()) {
            const ApiError& error = answer.error();
            if (error.isTransportFailure() || error.isUnauthorized()) {
                // Every further request would fail the same way; the rows wait for the next push.
                if (m_unreachableBackend != backend) {
                    m_unreachableBackend = backend;
                    logError(QStringLiteral("Document push stopped at ID:%1,Version:%2").arg(row.id, row.version), error.message);
                }
                // Rows marked earlier in this run stay sent, but their counts are lost because the
                // error replaces the report.
                co_return error;
            }
            // A refusal still proves the back end reachable, so a later outage is logged anew.
            m_unreachableBackend.clear();
            ++report.refused;
            // The version is part of the key, so a refused document is reported again after its
            // next save; the path keeps databases apart.
            const QString refusal = database->path() + QLatin1Char('\n') + row.id + QLatin1Char('\n') + row.version;
            if (!m_reportedRefusals.contains(refusal)) {
                m_reportedRefusals.insert(refusal);
                logError(QStringLiteral("Document push refused for ID:%1,Version:%2; it stays unsent").arg(row.id, row.version),
                         error.message);
                Q_EMIT pushRefused(row.name, error.message);
            }
            continue;
        }
        m_unreachableBackend.clear();
        // Marked only after the post succeeded: a failure in between means the row is sent again,
        // not lost.
        auto marked = co_await database->documentDao().markDocumentSent(row);
        if (!marked.ok()) {
            logError(QStringLiteral("Document push: cannot mark ID:%1,Version:%2 sent").arg(row.id, row.version),
                     marked.error().message);
            co_return marked.error();
        }
        // False means the row no longer matches what was sent, so its current content waits for a
        // later push.
        if (marked.value())
            ++report.sent;
        else
            ++report.superseded;
    }
    co_return report;
}

// Drops the counts: the result is success even when single rows were refused.
QCoro::Task<Status> syncLocalDocumentsToServer(std::shared_ptr<UserDatabaseRegistry> registry)
{
    auto report = co_await DocumentPush::instance().pushOnce(std::move(registry));
    if (!report.ok())
        co_return report.error();
    co_return okStatus();
}

} // namespace ltt::workspace

#include "moc_document_push.cpp"
