/*
 * Drives the home and detail pages by starting loads in the child holders and publishing only
 * page-level flags, the selected id and its own error. The two loading coroutines follow one path:
 * await the child, check that this object still exists, then emit the result or the caught
 * exception as text. Errors stay spread over five states. errorMessage() reads them in a fixed
 * order, and showStudioErrors() reads them in the same order, reports one and then clears the
 * states that the page does not handle itself.
 */
#include "studio/studios/ai_studio_cubit.h"

#include "core/logging.h"
#include "models/errors.h"

#include <QPointer>

namespace ltt::studio {

// studioService is copied into each holder because all four need it; moving it early would leave
// the later holders with a null pointer. virtualHumanService has a single user, so it is moved.
AIStudioCubit::AIStudioCubit(std::shared_ptr<StudioApiServiceImpl> studioService,
                             std::shared_ptr<VirtualHumanApiService> virtualHumanService, QObject* parent)
    : StateHolder(AIStudioState {}, parent),
      m_list(new StudioListCubit(studioService, this)),
      m_detail(new StudioDetailCubit(studioService, this)),
      m_management(new StudioManagementCubit(studioService, this)),
      m_member(new VirtualMemberCubit(studioService, std::move(virtualHumanService), this))
{
}

QCoro::Task<> AIStudioCubit::initialize()
{
    // The object may be destroyed while the load is suspended, so after the co_await no member may
    // be touched before self is checked. isClosed() is asked again too, since close() can run
    // during the wait.
    const QPointer<AIStudioCubit> self(this);
    if (!isClosed())
        emitState(state().copyWith({.isLoading = true}));
    try {
        QCoro::Task<> first = m_list->loadIfEmpty();
        co_await std::move(first);
        if (self && !self->isClosed())
            emitState(state().copyWith({.isLoading = false, .isInitialized = true}));
    } catch (const std::exception& error) {
        // Only an exception out of the load gets here. isInitialized is not set on this path, just
        // the loading flag is taken back.
        if (self && !self->isClosed())
            emitState(state().copyWith({.isLoading = false, .errorMessage = QStringLiteral("初始化失败: ") + exceptionText(error)}));
    }
}

void AIStudioCubit::markInitialized()
{
    if (!isClosed())
        emitState(state().copyWith({.isInitialized = true}));
}

QCoro::Task<> AIStudioCubit::selectStudio(QString studioId)
{
    // studioId is taken by value so that it lives in the coroutine frame; a reference could dangle
    // once the caller returns at the first suspension.
    const QPointer<AIStudioCubit> self(this);
    try {
        writeConsoleLine(QStringLiteral("[AIStudioCubit] 调用 API 加载工作室详情..."));
        QCoro::Task<> detail = m_detail->loadStudio(studioId);
        co_await std::move(detail);
        if (self)
            emitState(state().copyWith({.selectedStudioId = studioId}));
    } catch (const std::exception& error) {
        // On an exception the new id is not selected; the message goes into the own state, which
        // is the first one errorMessage() looks at.
        writeConsoleLine(QStringLiteral("[AIStudioCubit] 选择工作室失败: ") + exceptionText(error));
        if (self)
            emitState(state().copyWith({.errorMessage = QStringLiteral("加载工作室数据失败: ") + exceptionText(error)}));
    }
}

std::optional<QString> AIStudioCubit::errorMessage() const
{
    // The order of the list is the priority: with "A" in the list state and "B" in the detail
    // state the result is "A".
    for (const auto& error : {state().errorMessage, m_list->state().errorMessage, m_detail->state().errorMessage,
                              m_management->state().errorMessage, m_member->state().errorMessage})
        if (error)
            return error;
    return std::nullopt;
}

void AIStudioCubit::clearOwnError()
{
    emitState(state().copyWith({}));
}

void AIStudioCubit::clearCurrentStudio()
{
    if (isClosed())
        return;
    // Both fields are emptied on one copy, so listeners get a single new state and never one with
    // the selection gone but the old error still there.
    AIStudioState next = state();
    next.selectedStudioId.reset();
    next.errorMessage.reset();
    emitState(std::move(next));
    m_detail->clearStudio();
    m_member->reset();
}

void AIStudioCubit::close()
{
    // The children close before the holder itself. The base call must stay, as this override
    // replaces it.
    m_list->close();
    m_detail->close();
    m_management->close();
    m_member->close();
    StateHolder::close();
}

void showStudioErrors(AIStudioCubit& cubit, const std::function<void(const QString&)>& showError,
                      StudioErrorSources shownByPage)
{
    // An error the page shows itself counts as absent here, so it cannot hide one from a later
    // holder.
    const auto shown = [](bool byPage, const std::optional<QString>& error) {
        return byPage ? std::optional<QString>() : error;
    };
    // Held as a copy, because the clearing below changes the states the text came from.
    std::optional<QString> first;
    for (const auto& error : {cubit.state().errorMessage, shown(shownByPage.list, cubit.listCubit().state().errorMessage),
                              shown(shownByPage.detail, cubit.detailCubit().state().errorMessage),
                              shown(shownByPage.management, cubit.managementCubit().state().errorMessage),
                              shown(shownByPage.member, cubit.memberCubit().state().errorMessage)}) {
        if (error) {
            first = error;
            break;
        }
    }
    if (!first)
        return;
    // With "A" in the list state and "B" in the detail state and no flags set, only "A" is shown
    // and both are cleared. The own state has no flag and is cleared whenever something was shown.
    showError(*first);
    cubit.clearOwnError();
    if (!shownByPage.list)
        cubit.listCubit().clearError();
    if (!shownByPage.detail)
        cubit.detailCubit().clearError();
    if (!shownByPage.management)
        cubit.managementCubit().clearError();
    if (!shownByPage.member)
        cubit.memberCubit().clearError();
}

} // namespace ltt::studio

#include "moc_ai_studio_cubit.cpp"
