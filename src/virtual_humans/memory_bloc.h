#pragma once

// The holder of one persona's memory documents: it pages the list (20 a page, from page 1),
// caches the segments of each document it was asked for, and deletes documents. It is bound to
// the persona it was made for; every request names that persona, whatever an event carries.
// Handlers run concurrently: a burst of next-page events starts one request (isLoadingMore is
// set before the first wait), two loads may overlap and the last to finish decides, and every
// emission copies the state current at that moment.

#include "core/state_holder.h"
#include "models/value_record.h"
#include "virtual_humans/memory_document.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <variant>

namespace ltt::virtual_humans {

namespace memory_event {
struct InitialLoad {
    QString virtualHumanId;
    LTT_FIELDS_NAMED("MemoryEvent.initialLoad", virtualHumanId)
    friend bool operator==(const InitialLoad&, const InitialLoad&) = default;
};
struct Refresh {
    LTT_FIELDS_NAMED("MemoryEvent.refresh")
    friend bool operator==(const Refresh&, const Refresh&) = default;
};
struct FetchNextPage {
    LTT_FIELDS_NAMED("MemoryEvent.fetchNextPage")
    friend bool operator==(const FetchNextPage&, const FetchNextPage&) = default;
};
struct FetchSegments {
    QString documentId;
    LTT_FIELDS_NAMED("MemoryEvent.fetchSegments", documentId)
    friend bool operator==(const FetchSegments&, const FetchSegments&) = default;
};
struct DeleteDocument {
    QString documentId;
    LTT_FIELDS_NAMED("MemoryEvent.deleteDocument", documentId)
    friend bool operator==(const DeleteDocument&, const DeleteDocument&) = default;
};
} // namespace memory_event

using MemoryEvent = std::variant<memory_event::InitialLoad, memory_event::Refresh, memory_event::FetchNextPage,
                                 memory_event::FetchSegments, memory_event::DeleteDocument>;

struct MemoryState {
    MemoryDocumentList documents; // compared element by element, each by identity
    bool isLoading = false;
    bool isLoadingMore = false;
    bool hasError = false;
    std::optional<QString> errorMessage;
    int currentPage = 1;
    bool hasMore = true;
    std::map<QString, MemorySegments> docSegments;
    // Documents deleted since the last page arrived; the next page starts that many earlier.
    int removedSincePage = 0;

    LTT_FIELDS(MemoryState, documents, isLoading, isLoadingMore, hasError, errorMessage, currentPage, hasMore, docSegments,
               removedSincePage)
    friend bool operator==(const MemoryState&, const MemoryState&) = default;
};

// How a deletion ended: none for a document the back end removed, else the failure's text.
using MemoryDeletionDone = std::function<void(const std::optional<QString>& failure)>;

class MemoryBloc : public Bloc<MemoryEvent, MemoryState> {
    Q_OBJECT
public:
    static constexpr int kPageSize = 20;

    explicit MemoryBloc(QString virtualHumanId, QObject* parent = nullptr);

    const QString& virtualHumanId() const { return m_virtualHumanId; }

    // The deleteDocument event with a report of its end, for the screen that asked. Only a
    // document the back end accepted to delete leaves the list; a refusal or a failed request
    // keeps it and sets the error.
    void deleteDocument(const QString& documentId, MemoryDeletionDone done);

Q_SIGNALS:
    // After each request of a load, a page, a segment list or a deletion has ended.
    void requestFinished();

protected:
    void onEvent(const MemoryEvent& event) override;

private:
    QCoro::Task<> load();
    QCoro::Task<> loadNextPage();
    QCoro::Task<> loadSegments(QString documentId);
    QCoro::Task<> remove(QString documentId, MemoryDeletionDone done);
    QCoro::Task<Result<MemoryDocumentPage>> fetchDocumentsPage(int page);
    void fail(const QString& message);

    QString m_virtualHumanId;
};

} // namespace ltt::virtual_humans
