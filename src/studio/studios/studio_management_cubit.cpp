/*
 * Sends each change of a studio to the service through safeExecute and turns the outcome into a
 * return value: the answered studio for create and update, a bool for delete and clear. Create,
 * update and delete also record their result in the state on success, while clearing the members
 * leaves no result there. Every operation holds its own reference to the service, so a request
 * does not need the cubit to keep it alive.
 */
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
    // Filled by position, so the order must match the fields of CreateStudioRequest; name and
    // description are both texts, and swapping them would still compile.
    const CreateStudioRequest request {std::move(name), std::move(description), std::move(coverImageUrl), mode,
                                       std::move(settings)};
    const std::function<QCoro::Task<Result<Studio>>()> operation = [service, request] {
        return service->createStudio(request);
    };
    // copyWith keeps what is not given, so an updatedStudio or deletedStudioId from an earlier
    // call stays in the state beside the new createdStudio.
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

QCoro::Task<bool> StudioManagementCubit::deleteStudio(QString studioId)
{
    const std::shared_ptr<StudioApiServiceImpl> service = m_service;
    // The service answers with a bare Status, but safeExecute hands on a value, so success becomes
    // true. This lambda is itself a coroutine whose captures live in the closure, not in the
    // coroutine frame, so the closure must outlast the await.
    const std::function<QCoro::Task<Result<bool>>()> operation = [service, studioId]() -> QCoro::Task<Result<bool>> {
        const Status deleted = co_await service->deleteStudio(studioId);
        if (!deleted.ok())
            co_return deleted.error();
        co_return true;
    };
    const std::function<void(const bool&)> onDeleted = [this, studioId](const bool&) {
        emitState(state().copyWith({.deletedStudioId = studioId}));
    };
    // The bool inside is true whenever there is one; success is read from whether a value came
    // back.
    const std::optional<bool> done = co_await safeExecute<bool>(operation, onDeleted);
    co_return done.has_value();
}

QCoro::Task<bool> StudioManagementCubit::clearStudioMembers(QString studioId)
{
    const std::shared_ptr<StudioApiServiceImpl> service = m_service;
    const std::function<QCoro::Task<Result<bool>>()> operation = [service, studioId]() -> QCoro::Task<Result<bool>> {
        const Status cleared = co_await service->clearStudioMembers(studioId);
        if (!cleared.ok())
            co_return cleared.error();
        co_return true;
    };
    // Without a success handler the state gets no sign of the cleared members, so the caller has
    // to act on the returned bool.
    const std::optional<bool> done = co_await safeExecute<bool>(operation);
    co_return done.has_value();
}

} // namespace ltt::studio

#include "moc_studio_management_cubit.cpp"
