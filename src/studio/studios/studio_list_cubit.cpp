/*
 * Loads the studio list page by page and puts each answer into the state. load and loadMore both
 * go through pageOfGeneration, which compares a shared generation counter with the number the call
 * started from, so an answer overtaken by a refresh arrives as an empty optional that changes
 * nothing. While a load is in flight, m_run marks it, and further load calls wait for its settled
 * signal instead of asking the back end again.
 */
#include "studio/studios/studio_list_cubit.h"

#include "core/logging.h"

#include <QPointer>

#include <qcoro/qcorosignal.h>

namespace ltt::studio {

namespace {

// A page of the list, or none when a refresh has started a newer generation meanwhile: the
// stale answer, page or failure, then changes nothing.
using GenerationPage = std::optional<StudioPage>;

// Everything comes in by value, so the coroutine frame owns the service and the counter and
// neither depends on the cubit still being there when the answer arrives.
QCoro::Task<Result<GenerationPage>> pageOfGeneration(std::shared_ptr<StudioApiServiceImpl> service, qint64 page,
                                                     qint64 pageSize, std::shared_ptr<const quint64> generation,
                                                     quint64 started)
{
    Result<StudioPage> answer = co_await service->getStudios(page, pageSize);
    // Compared before the answer is looked at, so an outdated failure is dropped as well. Example:
    // a loadMore starts at 0, a refresh raises the counter to 1, and 1 != 0 gives the empty page.
    if (*generation != started)
        co_return GenerationPage {};
    if (!answer.ok())
        co_return answer.error();
    co_return GenerationPage(std::move(answer).value());
}

} // namespace

StudioListCubit::StudioListCubit(std::shared_ptr<StudioApiServiceImpl> service, QObject* parent)
    : BaseCubit(StudioListState {}, parent), m_service(std::move(service))
{
}

QCoro::Task<> StudioListCubit::load(bool refresh)
{
    // A second reader of the shared list (the task wizard while the board's sidebar reloads it)
    // waits for the load under way: emptying the list here would show it no studio at all.
    if (const std::shared_ptr<detail::StudioListLoadRun> running = m_run) {
        // running keeps its own reference to the signal's sender, because the load under way lets
        // go of m_run before it emits. After the wait no member is touched.
        auto settled = qCoro(running.get(), &detail::StudioListLoadRun::settled);
        co_await std::move(settled);
        co_return;
    }
    // isLoadingMore has to be cleared here: a loadMore still under way becomes outdated, and its
    // page handler then returns without resetting the flag.
    if (refresh && !isClosed())
        emitState(state().copyWith({.items = std::vector<Studio> {}, .page = 0, .hasMore = true, .isLoadingMore = false}));
    if (state().isLoading || !(refresh || state().hasMore))
        co_return;
    // Must come before started is read below, so that this load belongs to the new generation and
    // only earlier requests become outdated.
    if (refresh)
        ++*m_generation;
    const std::shared_ptr<StudioApiServiceImpl> service = m_service;
    const std::shared_ptr<const quint64> generation = m_generation;
    const quint64 started = *m_generation;
    const qint64 page = refresh ? 0 : state().page;
    const qint64 pageSize = state().pageSize;
    const std::function<QCoro::Task<Result<GenerationPage>>()> operation = [=] {
        writeConsoleLine(QStringLiteral("[StudioListCubit] 调用 API 加载工作室列表... refresh: ")
                         + (refresh ? QStringLiteral("true") : QStringLiteral("false")));
        return pageOfGeneration(service, page, pageSize, generation, started);
    };
    const std::function<void(const GenerationPage&)> onPage = [this, refresh](const GenerationPage& answer) {
        if (!answer)
            return;
        // A refresh replaces the items, another load appends: 20 held and 5 answered give 25.
        std::vector<Studio> items = refresh ? std::vector<Studio> {} : state().items;
        items.insert(items.end(), answer->studios.begin(), answer->studios.end());
        StudioListState next = state().copyWith({.items = std::move(items), .page = answer->currentPage,
                                                 .total = answer->totalCount, .hasMore = answer->hasMore,
                                                 .isLoadingMore = false});
        // copyWith treats a missing error as "keep", so a successful load has to clear the old
        // text directly.
        next.errorMessage.reset();
        emitState(std::move(next));
    };
    // The cubit may be destroyed during the await below, so members are reached through self
    // afterwards.
    QPointer<StudioListCubit> self(this);
    const auto run = std::make_shared<detail::StudioListLoadRun>();
    m_run = run;
    (void)co_await safeExecute<GenerationPage>(operation, onPage);
    // Cleared before settled is emitted, so that a caller woken by the signal can start a load of
    // its own. The local run emits it, which frees the waiters even when the cubit is gone.
    if (self && self->m_run == run)
        self->m_run.reset();
    Q_EMIT run->settled();
}

QCoro::Task<> StudioListCubit::loadMore()
{
    const StudioListState& now = state();
    // isLoadingMore lets one request through at a time, so repeated calls cannot append the same
    // page twice.
    if (now.isLoading || now.isLoadingMore || !now.hasMore)
        co_return;
    if (!isClosed())
        emitState(state().copyWith({.isLoadingMore = true}));
    const std::shared_ptr<StudioApiServiceImpl> service = m_service;
    const std::shared_ptr<const quint64> generation = m_generation;
    const quint64 started = *m_generation;
    // With page 0 held this asks for page 1; the held number is the one the back end last
    // answered.
    const qint64 page = state().page + 1;
    const qint64 pageSize = state().pageSize;
    const std::function<QCoro::Task<Result<GenerationPage>>()> operation = [=] {
        return pageOfGeneration(service, page, pageSize, generation, started);
    };
    const std::function<void(const GenerationPage&)> onPage = [this](const GenerationPage& answer) {
        // isLoadingMore is left alone here, since the refresh that made this answer outdated has
        // reset it and a newer loadMore may have set it again.
        if (!answer)
            return;
        std::vector<Studio> items = state().items;
        items.insert(items.end(), answer->studios.begin(), answer->studios.end());
        emitState(state().copyWith({.items = std::move(items), .page = answer->currentPage, .total = answer->totalCount,
                                    .hasMore = answer->hasMore, .isLoadingMore = false}));
    };
    // Runs also after the holder closed (or went).
    const std::function<void(const QString&)> onFailure = [self = QPointer(this)](const QString& text) {
        if (self && !self->isClosed())
            self->emitState(self->state().copyWith({.isLoadingMore = false, .errorMessage = text}));
    };
    (void)co_await safeExecute<GenerationPage>(operation, onPage, onFailure, false);
}

QCoro::Task<> StudioListCubit::loadIfEmpty()
{
    // An empty list with hasMore false is a known result and is not asked for again.
    if (state().isEmpty() && state().hasMore && !state().isLoading)
        co_await load(false);
}

} // namespace ltt::studio

#include "moc_studio_list_cubit.cpp"
