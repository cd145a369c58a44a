/*
 * Loads a virtual human's memory documents page by page, fetches the segments of a document and
 * deletes documents, publishing the results in one shared MemoryState. Events and deleteDocument
 * start coroutines that nobody awaits, so requests can overlap. Each coroutine therefore changes
 * the current state through update() and, after a wait, first checks that the bloc still exists
 * and is open. A request that runs to its end emits requestFinished, after the state has changed.
 */
#include "virtual_humans/memory_bloc.h"

#include "core/api_client.h"
#include "core/logging.h"
#include "models/errors.h"
#include "models/paged_response.h"

#include <QPointer>

namespace ltt::virtual_humans {

namespace {

const QString kDocumentsPath = QStringLiteral("/api/v1/ai/memory/documents");
const QString kSegmentsPath = QStringLiteral("/api/v1/ai/memory/document/segments");
const QString kDeletePath = QStringLiteral("/api/v1/ai/memory/delete-document");

// What a failed call shows: a refusal its envelope's message, anything else (no user, no
// answer, an unreadable answer) the text form of the failure.
QString memoryFailureText(const ApiError& error)
{
    if (error.code == ErrorCode::TransportFailure || error.code == ErrorCode::UserUnauthorized)
        return AppException(error.message).textForm();
    // An unreadable page arrives from fetchDocumentsPage as Internal with its text form already
    // made, so returning it unchanged avoids wrapping it twice.
    return error.message;
}

QString unreadableText(const ApiError& error)
{
    return AppException(error.message).textForm();
}

// Built outside the coroutines: GCC 12 rejects a braced JSON initialiser inside their frames.
Json deleteDocumentBody(const QString& documentId, const QString& virtualHumanId)
{
    return Json {{"document_id", toStd(documentId)}, {"virtual_human_id", toStd(virtualHumanId)}};
}

} // namespace

MemoryBloc::MemoryBloc(QString virtualHumanId, QObject* parent)
    : Bloc(MemoryState {}, parent), m_virtualHumanId(std::move(virtualHumanId))
{
}

void MemoryBloc::onEvent(const MemoryEvent& event)
{
    namespace e = memory_event;
    std::visit(
        [this](const auto& kind) {
            using K = std::decay_t<decltype(kind)>;
            // A refresh is the same full load of page 1. The ids are passed by value because the
            // coroutines outlive the event. A deletion by event has no callback, so its failure
            // shows only in the state.
            if constexpr (std::is_same_v<K, e::InitialLoad> || std::is_same_v<K, e::Refresh>)
                load();
            else if constexpr (std::is_same_v<K, e::FetchNextPage>)
                loadNextPage();
            else if constexpr (std::is_same_v<K, e::FetchSegments>)
                loadSegments(kind.documentId);
            else if constexpr (std::is_same_v<K, e::DeleteDocument>)
                remove(kind.documentId, {});
        },
        event);
}

// On a closed bloc nothing is sent and done is not called.
void MemoryBloc::deleteDocument(const QString& documentId, MemoryDeletionDone done)
{
    if (isClosed())
        return;
    remove(documentId, std::move(done));
}

// Leaves the loading flags alone, since a failed deletion or segment request says nothing about a
// page still on its way. The error stays set until the next load() clears it.
void MemoryBloc::fail(const QString& message)
{
    update([&](MemoryState& s) {
        s.hasError = true;
        s.errorMessage = message;
    });
}

QCoro::Task<Result<MemoryDocumentPage>> MemoryBloc::fetchDocumentsPage(int page)
{
    const Result<TokenApiClient> client = signedInClient();
    if (!client)
        co_return client.error();
    // The last use of a member; after the wait only values in the frame are touched, so the
    // callers' check for a vanished bloc comes early enough.
    const QueryParams query = {{QStringLiteral("virtual_human_id"), m_virtualHumanId},
                               {QStringLiteral("page"), QString::number(page)},
                               {QStringLiteral("limit"), QString::number(kPageSize)}};
    const Result<ApiResponse> answer = co_await client->get(kDocumentsPath, query);
    if (!answer.ok())
        co_return answer.error();
    // A refusal never reaches here: its data, whatever it holds, is no page.
    Result<MemoryDocumentPage> read = MemoryDocumentPage::fromJson(answer->data);
    if (!read.ok())
        co_return ApiError(ErrorCode::Internal, unreadableText(read.error()));
    co_return read;
}

QCoro::Task<> MemoryBloc::load()
{
    QPointer<MemoryBloc> self(this);
    update([](MemoryState& s) {
        s.isLoading = true;
        s.hasError = false;
    });
    const Result<MemoryDocumentPage> page = co_await fetchDocumentsPage(1);
    // self turns null when the bloc is destroyed and has to be tested first, because isClosed()
    // would otherwise run on a dead object.
    if (!self || isClosed())
        co_return;
    if (!page.ok()) {
        logError(QStringLiteral("[MemoryBloc] 加载记忆文档失败"), page.error().message);
        update([&](MemoryState& s) {
            s.isLoading = false;
            s.hasError = true;
            s.errorMessage = memoryFailureText(page.error());
        });
    } else {
        // Replaces the list rather than adding to it, and a fresh first page already reflects
        // earlier deletions, so their count starts again at 0. After a failure the old list and
        // page number stay.
        update([&](MemoryState& s) {
            s.isLoading = false;
            s.documents = page->documents;
            s.currentPage = 1;
            s.hasMore = page->hasMore;
            s.removedSincePage = 0;
        });
    }
    Q_EMIT requestFinished();
}

QCoro::Task<> MemoryBloc::loadNextPage()
{
    // The flag is set before the wait, so a second request made meanwhile ends here, without
    // requestFinished.
    if (state().isLoadingMore || !state().hasMore)
        co_return;
    QPointer<MemoryBloc> self(this);
    update([](MemoryState& s) { s.isLoadingMore = true; });
    // Deletions move later documents forward on the server: after two, the first two of the next
    // page would have slipped into a page already loaded. The count taken here goes into choosing
    // the page to ask for.
    const int removedBefore = state().removedSincePage;
    const NextPage asked = nextPageAfterRemovals(state().currentPage, kPageSize, removedBefore, 1);
    const int next = int(asked.page);
    const Result<MemoryDocumentPage> page = co_await fetchDocumentsPage(next);
    if (!self || isClosed())
        co_return;
    if (!page.ok()) {
        logError(QStringLiteral("[MemoryBloc] 加载更多记忆文档失败"), page.error().message);
        // Page number and deletion count stay as they were, so another try starts from the same
        // place.
        update([&](MemoryState& s) {
            s.isLoadingMore = false;
            s.hasError = true;
            s.errorMessage = memoryFailureText(page.error());
        });
    } else {
        update([&](MemoryState& s) {
            s.isLoadingMore = false;
            appendNotHeld(s.documents, page->documents, asked);
            s.currentPage = next;
            s.hasMore = page->hasMore;
            // Subtracts only what this request accounted for. With 3 deletions before it and 1
            // during the wait, 4 - 3 leaves 1 for the next request.
            s.removedSincePage -= removedBefore;
        });
    }
    Q_EMIT requestFinished();
}

QCoro::Task<> MemoryBloc::loadSegments(QString documentId)
{
    QPointer<MemoryBloc> self(this);
    const Result<TokenApiClient> client = signedInClient();
    if (!client) {
        fail(AppException(client.error().message).textForm());
        Q_EMIT requestFinished();
        co_return;
    }
    const QueryParams query = {{QStringLiteral("document_id"), documentId}, {QStringLiteral("virtual_human_id"), m_virtualHumanId}};
    const Result<ApiResponse> answer = co_await client->get(kSegmentsPath, query);
    if (!self || isClosed())
        co_return;
    if (!answer.ok()) {
        logError(QStringLiteral("[MemoryBloc] 加载记忆片段失败"), answer.error().message);
        fail(memoryFailureText(answer.error()));
    } else if (Result<MemorySegmentList> list = MemorySegmentList::fromJson(answer->data); !list.ok()) {
        logError(QStringLiteral("[MemoryBloc] 加载记忆片段失败"), list.error().message);
        fail(unreadableText(list.error()));
    } else {
        // Stored by document id, so fetching the same document again replaces its segments.
        update([&](MemoryState& s) { s.docSegments[documentId] = list->segments; });
    }
    Q_EMIT requestFinished();
}

QCoro::Task<> MemoryBloc::remove(QString documentId, MemoryDeletionDone done)
{
    QPointer<MemoryBloc> self(this);
    std::optional<QString> failure;
    if (const Result<TokenApiClient> client = signedInClient(); !client) {
        failure = AppException(client.error().message).textForm();
    } else {
        QCoro::Task<Result<ApiResponse>> sent = client->post(kDeletePath, deleteDocumentBody(documentId, m_virtualHumanId));
        const Result<ApiResponse> answer = co_await std::move(sent);
        if (!answer.ok())
            failure = memoryFailureText(answer.error());
    }
    // If the bloc went away or closed during the wait, done is not called, even though the server
    // may have deleted the document.
    if (!self || isClosed())
        co_return;
    if (failure) {
        logError(QStringLiteral("[MemoryBloc] 删除记忆文档失败"), *failure);
        fail(*failure);
    } else {
        update([&](MemoryState& s) {
            // Only a document found in the loaded list raises the count; deleting one not loaded
            // leaves the paging as it is.
            if (std::erase_if(s.documents, [&](const MemoryDocumentPtr& d) { return d->id == documentId; }) > 0)
                ++s.removedSincePage;
        });
    }
    // Called once the state is up to date, with no value on success and the shown text on failure.
    if (done)
        done(failure);
    Q_EMIT requestFinished();
}

} // namespace ltt::virtual_humans

#include "moc_memory_bloc.cpp"
