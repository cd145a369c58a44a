#include "studio/studios/virtual_member_cubit.h"

#include "core/logging.h"

#include <QPointer>

namespace ltt::studio {

VirtualMemberCubit::VirtualMemberCubit(std::shared_ptr<StudioApiServiceImpl> studioService,
                                       std::shared_ptr<VirtualHumanApiService> virtualHumanService, QObject* parent)
    : BaseCubit(VirtualMemberState {}, parent),
      m_studioService(std::move(studioService)),
      m_virtualHumanService(std::move(virtualHumanService))
{
}

QCoro::Task<> VirtualMemberCubit::loadMembers(QString studioId)
{
    using Members = std::vector<StudioMember>;
    const std::shared_ptr<StudioApiServiceImpl> service = m_studioService;
    const std::function<QCoro::Task<Result<Members>>()> operation = [service, studioId] {
        writeConsoleLine(QStringLiteral("[VirtualMemberCubit] 调用API获取成员数据..."));
        return service->getStudioMembers(studioId);
    };
    const std::function<void(const Members&)> onMembers = [this, studioId](const Members& members) {
        emitState(state().copyWith({.isLoading = false, .studioId = studioId, .members = members}));
    };
    // Runs also after the holder closed (or went).
    const std::function<void(const QString&)> onFailure = [self = QPointer(this), studioId](const QString& text) {
        writeConsoleLine(QStringLiteral("[VirtualMemberCubit] 加载成员数据失败: ") + text);
        if (self && !self->isClosed())
            self->emitState(self->state().copyWith({.isLoading = false, .studioId = studioId, .errorMessage = text}));
    };
    (void)co_await safeExecute<Members>(operation, onMembers, onFailure);
}

} // namespace ltt::studio

#include "moc_virtual_member_cubit.cpp"
