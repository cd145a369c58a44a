#include "studio/studios/studio_management_cubit.h"

namespace ltt::studio {

StudioManagementCubit::StudioManagementCubit(std::shared_ptr<StudioApiServiceImpl> service, QObject* parent)
    : BaseCubit(StudioManagementState {}, parent), m_service(std::move(service))
{
}

QCoro::Task<std::optional<Studio>> StudioManagementCubit::createStudio(QString name, QString description,
                                                                       std::optional<QString> coverImageUrl,
                                                                       CollaborationMode mode, StudioSettings settings)
{
    const std::shared_ptr<StudioApiServiceImpl> service = m_service;
    const CreateStudioRequest request {std::move(name), std::move(description), std::move(coverImageUrl), mode,
                                       std::move(settings)};
    const std::function<QCoro::Task<Result<Studio>>()> operation = [service, request] {
        return service->createStudio(request);
    };
    const std::function<void(const Studio&)> onCreated = [this](const Studio& studio) {
        emitState(state().copyWith({.createdStudio = studio}));
    };
    co_return co_await safeExecute<Studio>(operation, onCreated);
}

QCoro::Task<std::optional<Studio>> StudioManagementCubit::updateStudio(QString studioId, UpdateStudioRequest request)
{
    const std::shared_ptr<StudioApiServiceImpl> service = m_service;
    const std::function<QCoro::Task<Result<Studio>>()> operation = [service, studioId, request] {
        return service->updateStudio(studioId, request);
    };
    const std::function<void(const Studio&)> onUpdated = [this](const Studio& studio) {
        emitState(state().copyWith({.updatedStudio = studio}));
    };
    co_return co_await safeExecute<Studio>(operation, onUpdated);
}

} // namespace ltt::studio

#include "moc_studio_management_cubit.cpp"
