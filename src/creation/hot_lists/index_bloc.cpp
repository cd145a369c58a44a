/*
 * Runs the hot lists' requests as coroutines and folds the replies into one IndexState. onEvent
 * starts the handler for each event; the loading handlers mark the state, wait for the API client,
 * and write the result only if the store still exists and is open. Refused replies, unreadable
 * data and standard exceptions become an ApiError, shown as an error flag for loads and as a
 * notice for changes to favourites. Init and a successful addCollection queue LoadCollections,
 * which brings the favourites up to date.
 */
#include "creation/hot_lists/index_bloc.h"

#include "core/api_client.h"
#include "core/logging.h"
#include "models/paged_response.h"

#include <QPointer>

#include <exception>

namespace ltt::hotlists {

namespace {

// Joins several lambdas into one visitor. As none of those in onEvent is generic, an event type
// added to IndexEvent does not compile until it gets a handler there.
template <typename... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};
template <typename... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

void logFailure(const QString& what, const ApiError& error)
{
    logError(QStringLiteral("【热榜】%1失败").arg(what), error.message);
}

} // namespace

// The pointer belongs to the entry in the map. Replacing that entry through setPageEntry may free
// it, so take what is needed before changing the state.
const HotPageEntry* IndexState::pageEntry(const QString& name) const
{
    const auto it = paginationData.find(name);
    return it == paginationData.end() ? nullptr : it->second.get();
}

IndexBloc::IndexBloc(QObject* parent) : Bloc(IndexState {}, parent) {}

// The returned tasks are dropped on purpose: a QCoro coroutine runs on without its Task object.
// Handlers that need event data take it by value, because `event` may be gone by the time they
// resume.
void IndexBloc::onEvent(const IndexEvent& event)
{
    // Every handler starts when its event arrives, without waiting for earlier ones; they
    // interleave at their waits and each emits over the state current at that moment.
    std::visit(Overloaded {
                   [this](const index_event::Init&) { (void)init(); },
                   [this](const index_event::FetchPage& e) { (void)fetchPage(e); },
                   [this](const index_event::LoadCollections& e) { (void)loadCollections(e.loadMore); },
                   [this](const index_event::AddCollection& e) { (void)addCollection(e); },
                   [this](const index_event::DeleteCollection& e) { (void)deleteCollection(e.id); },
               },
               event);
}

// Goes straight to init() instead of through the event, since an event has no result to wait for.
// A closed store answers false without sending a request.
QCoro::Task<bool> IndexBloc::initAndWait()
{
    if (isClosed())
        co_return false;
    co_return co_await init();
}

QCoro::Task<bool> IndexBloc::init()
{
    // The store may be destroyed during the wait. QPointer then turns null, so after a co_await
    // `self` has to be checked before any member is touched.
    QPointer<IndexBloc> self(this);
    update([](IndexState& s) {
        s.isLoading = true;
        s.hasError = false;
    });
    Result<HotDataPtr> data = ApiError(ErrorCode::Internal, QString());
    try {
        auto getting = apiClient().get(QString::fromLatin1(kHotDataPath));
        const Result<ApiResponse> reply = co_await std::move(getting);
        data = reply.ok() ? readHotData(reply->data) : Result<HotDataPtr>(reply.error());
    } catch (const std::exception& error) {
        data = ApiError(ErrorCode::Internal, QString::fromUtf8(error.what()));
    }
    if (!self || self->isClosed())
        co_return false;
    const bool ok = data.ok();
    if (ok) {
        self->update([&](IndexState& s) {
            s.hotData = data.value();
            s.isLoading = false;
        });
    } else {
        logFailure(QStringLiteral("加载热榜"), data.error());
        // hotData is left alone, so lists from an earlier load stay available beside the error
        // flag.
        self->update([](IndexState& s) {
            s.isLoading = false;
            s.hasError = true;
        });
    }
    self->add(index_event::LoadCollections {false});
    co_return ok;
}

// Stores a new entry instead of editing the old one. IndexState compares the map's pointers, so an
// edit in place would leave the old and new states equal.
void IndexBloc::setPageEntry(const QString& name, HotListPtr data, bool loading, bool failed)
{
    update([&](IndexState& s) {
        s.paginationData[name] = std::make_shared<const HotPageEntry>(HotPageEntry {std::move(data), loading, failed});
    });
}

// Loads one page of one list. The platform name is both the request parameter and the key of the
// entry, which goes from loading to either the new page or the previous one with its error flag
// set.
QCoro::Task<> IndexBloc::fetchPage(index_event::FetchPage event)
{
    QPointer<IndexBloc> self(this);
    const HotPageEntry* entry = state().pageEntry(event.platformName);
    // Copies the list pointer out before setPageEntry replaces the entry that `entry` points into.
    // The old page then stays on view during the wait and after a failure.
    const HotListPtr previous = entry ? entry->data : nullptr;
    setPageEntry(event.platformName, previous, true, false);
    const QueryParams query = {{QStringLiteral("platform"), event.platformName},
                               {QStringLiteral("page"), QString::number(event.page)},
                               {QStringLiteral("size"), QString::fromLatin1(kPageSize)}};
    Result<HotListPtr> page = ApiError(ErrorCode::Internal, QString());
    try {
        auto getting = apiClient().get(QString::fromLatin1(kHotDataPath), query);
        const Result<ApiResponse> reply = co_await std::move(getting);
        if (!reply.ok()) {
            page = reply.error();
        } else if (Result<HotDataPtr> data = readHotData(reply->data); !data.ok()) {
            page = data.error();
        } else if (const auto lists = data.value()->lists(); lists.empty()) {
            // readHotData accepts a reply without any known source, but here that means there is
            // no page to show, so it is made an error. This check also guards the front() below.
            page = ApiError(ErrorCode::Internal, QStringLiteral("the reply holds no list"));
        } else {
            // With several sources in one reply, the first in the fixed order wins.
            page = lists.front();
        }
    } catch (const std::exception& error) {
        page = ApiError(ErrorCode::Internal, QString::fromUtf8(error.what()));
    }
    if (!self || self->isClosed())
        co_return;
    if (page.ok()) {
        self->setPageEntry(event.platformName, page.value(), false, false);
    } else {
        logFailure(QStringLiteral("加载热榜分页 %1").arg(event.platformName), page.error());
        self->setPageEntry(event.platformName, previous, false, true);
    }
}

QCoro::Task<> IndexBloc::loadCollections(bool loadMore)
{
    // One favourites request runs at a time, and this check has to come before the flag is set
    // below. Only loading more is stopped at the last page; a reload from the start goes ahead.
    if (state().isLoadingCollections || (loadMore && !state().hasMoreCollections))
        co_return;
    QPointer<IndexBloc> self(this);
    update([](IndexState& s) {
        s.isLoadingCollections = true;
        s.hasErrorCollections = false;
    });
    // Taken from the same constant as the `size` parameter, so that the position computed here and
    // the page the server cuts agree.
    const qint64 pageSize = QByteArray(kCollectionsPageSize).toLongLong();
    // Deletions made while the page is on its way count for the page after it.
    const qint64 removedBefore = state().collectionsRemoved;
    // Deletions shift the server's pages. With 20 favourites held in pages of 10 and 3 of them
    // deleted, the next unseen one stands at place 18, within page 2; asking for page 3 would skip
    // three.
    const NextPage asked = loadMore ? nextPageAfterRemovals(state().collectionsPage, pageSize, removedBefore) : NextPage {};
    const qint64 pageIndex = asked.page;
    const QueryParams query = {{QStringLiteral("page"), QString::number(pageIndex)},
                               {QStringLiteral("size"), QString::fromLatin1(kCollectionsPageSize)}};
    Result<HotCollectionPage> page = ApiError(ErrorCode::Internal, QString());
    try {
        auto getting = apiClient().get(QString::fromLatin1(kCollectionsPath), query);
        const Result<ApiResponse> reply = co_await std::move(getting);
        page = reply.ok() ? readHotCollectionPage(reply->data) : Result<HotCollectionPage>(reply.error());
    } catch (const std::exception& error) {
        page = ApiError(ErrorCode::Internal, QString::fromUtf8(error.what()));
    }
    if (!self || self->isClosed())
        co_return;
    if (!page.ok()) {
        logFailure(QStringLiteral("加载收藏"), page.error());
        // The favourites, the page number and the removal count stay as they were, so a retry
        // works out its request from the same position.
        self->update([](IndexState& s) {
            s.isLoadingCollections = false;
            s.hasErrorCollections = true;
        });
        co_return;
    }
    // A reload clears the old favourites only now that the new page has arrived. `asked` goes
    // along because a page fetched after deletions can overlap with what is held.
    self->update([&](IndexState& s) {
        if (!loadMore)
            s.collections.clear();
        appendNotHeld(s.collections, page->items, asked);
        s.isLoadingCollections = false;
        s.hasErrorCollections = false;
        // Page 2 of 3 leaves more to load; page 3 of 3 does not.
        s.hasMoreCollections = pageIndex < page->maxPage;
        s.collectionsPage = pageIndex;
        // Subtracts instead of resetting to zero: with 2 deletions before the request and 1 during
        // the wait, 3 - 2 leaves 1 for the next page.
        s.collectionsRemoved -= removedBefore;
    });
}

QCoro::Task<> IndexBloc::addCollection(index_event::AddCollection event)
{
    QPointer<IndexBloc> self(this);
    const Json body {{"platform", toStd(event.platform)}, {"hot_item_id", toStd(event.hotItemID)},
                     {"title", toStd(event.title)},       {"cover", toStd(event.cover)},
                     {"url", toStd(event.url)},           {"hot_value", event.hotValue}};
    Status outcome = okStatus();
    try {
        auto posting = apiClient().post(QString::fromLatin1(kCreateCollectionPath), body);
        const Result<ApiResponse> reply = co_await std::move(posting);
        if (!reply.ok())
            outcome = reply.error();
    } catch (const std::exception& error) {
        outcome = ApiError(ErrorCode::Internal, QString::fromUtf8(error.what()));
        logError(QStringLiteral("【热榜】收藏失败"), error);
    }
    if (!self || self->isClosed())
        co_return;
    if (!outcome.ok()) {
        self->tell(false, QStringLiteral("收藏失败"));
        co_return;
    }
    // The reply's data is not used, so the new favourite enters the state through a reload of the
    // first page.
    self->add(index_event::LoadCollections {false});
    self->tell(true, QStringLiteral("收藏成功"));
}

// Removes the favourite from the state only after the server has accepted the deletion, so a
// failure leaves the list untouched and needs no undo.
QCoro::Task<> IndexBloc::deleteCollection(QString id)
{
    QPointer<IndexBloc> self(this);
    Status outcome = okStatus();
    try {
        const Json body {{"id", toStd(id)}};
        auto posting = apiClient().post(QString::fromLatin1(kDeleteCollectionPath), body);
        const Result<ApiResponse> reply = co_await std::move(posting);
        if (!reply.ok())
            outcome = reply.error();
    } catch (const std::exception& error) {
        outcome = ApiError(ErrorCode::Internal, QString::fromUtf8(error.what()));
        logError(QStringLiteral("【热榜】删除收藏失败"), error);
    }
    if (!self || self->isClosed())
        co_return;
    if (!outcome.ok()) {
        self->tell(false, QStringLiteral("删除失败"));
        co_return;
    }
    self->update([&](IndexState& s) {
        // Counts only a favourite that was held. One not yet loaded lies behind the loaded part,
        // so its removal does not move the next page's start.
        if (std::erase_if(s.collections, [&](const HotCollectionPtr& favourite) { return favourite->id == id; }) > 0)
            ++s.collectionsRemoved;
    });
    self->tell(true, QStringLiteral("删除成功"));
}

void IndexBloc::tell(bool success, const QString& message)
{
    Q_EMIT notice(success, message);
}

} // namespace ltt::hotlists

#include "moc_index_bloc.cpp"
