/*
 * Loads one studio through the service and publishes it as the cubit's state; a successful load
 * ends by emitting the studio with isLoading off.
 */
#include "studio/studios/studio_detail_cubit.h"

namespace ltt::studio {

StudioDetailCubit::StudioDetailCubit(std::shared_ptr<StudioApiServiceImpl> service, QObject* parent)
    : BaseCubit(StudioDetailState {}, parent), m_service(std::move(service))
{
}

QCoro::Task<> StudioDetailCubit::loadStudio(QString studioId)
{
    // The operation holds its own shared pointer, so the service stays alive for as long as the
    // operation does.
    const std::shared_ptr<StudioApiServiceImpl> service = m_service;
    const std::function<QCoro::Task<Result<Studio>>()> operation = [service, studioId] {
        return service->getStudio(studioId);
    };
    const std::function<void(const Studio&)> onStudio = [this](const Studio& studio) {
        emitState(state().copyWith({.isLoading = false, .studio = studio}));
    };
    (void)co_await safeExecute<Studio>(operation, onStudio);
}

void StudioDetailCubit::clearStudio()
{
    update([](StudioDetailState& next) { next.studio.reset(); });
}

} // namespace ltt::studio

#include "moc_studio_detail_cubit.cpp"
