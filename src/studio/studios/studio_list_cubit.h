#pragma once

// The paged list of the user's studios: page 0 first, then always the page after the one the
// back end last reported. Every refresh starts a new load generation; an answer of an older one
// (a load-more still under way when the list was refreshed) is dropped instead of landing on the
// new list.

#include "studio/studios/studio_api_service.h"
#include "studio/studios/studio_states.h"

#include <qcorotask.h>

#include <memory>

namespace ltt::studio {

namespace detail {
// One load() of the list; settled() once when it has ended, whatever its outcome.
class StudioListLoadRun : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void settled();
};
} // namespace detail

class StudioListCubit : public BaseCubit<StudioListState> {
    Q_OBJECT
public:
    explicit StudioListCubit(std::shared_ptr<StudioApiServiceImpl> service, QObject* parent = nullptr);

    // While another load runs, completes when that one has (the list it brings is the answer):
    // it neither empties the list nor asks again. Without refresh refused when no more pages exist.
    [[nodiscard]] QCoro::Task<> load(bool refresh = false);
    [[nodiscard]] QCoro::Task<> refresh() { return load(true); }
    // Only when nothing loads and more pages exist; no loading flag, a failure keeps the grid.
    [[nodiscard]] QCoro::Task<> loadMore();
    [[nodiscard]] QCoro::Task<> loadIfEmpty();

private:
    std::shared_ptr<StudioApiServiceImpl> m_service;
    std::shared_ptr<quint64> m_generation = std::make_shared<quint64>(0);
    std::shared_ptr<detail::StudioListLoadRun> m_run;
};

} // namespace ltt::studio
