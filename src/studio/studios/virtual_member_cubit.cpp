/*
 * Keeps a studio's member list and a paged list of virtual humans in one emitted state. A member
 * change edits a copy of the list, emits it, awaits the service and then settles the outcome on
 * whatever list the state holds by then. The two loads run through safeExecute with callbacks
 * instead. This object may go away during a wait, so the member changes hold their own shared_ptr
 * to the service and use a QPointer afterwards. The paging flag sits outside the emitted state, so
 * it has to be raised and cleared by hand.
 */
#include "studio/studios/virtual_member_cubit.h"

#include "core/logging.h"
#include "studio/common/service_call.h"

#include <QPointer>

#include <algorithm>

namespace ltt::studio {

namespace {

void cubitLine(const QString& text)
{
    writeConsoleLine(QStringLiteral("[VirtualMemberCubit] ") + text);
}

// The iterator points into the vector passed in and holds only until that vector changes. An
// unknown id gives end(), and with duplicate ids the first one wins.
std::vector<StudioMember>::iterator findMember(std::vector<StudioMember>& members, const QString& id)
{
    return std::find_if(members.begin(), members.end(), [&id](const StudioMember& m) { return m.id == id; });
}

} // namespace

// The causes are tested in order and the first match wins, so a text with both "permission" and
// "timeout" gives the permission message. Matching uses a lower-case copy, while the fallback
// works on the original text and keeps its case.
QString memberRemoveErrorText(const QString& text)
{
    const QString t = text.toLower();
    const auto has = [&t](const char* a, const QString& b) { return t.contains(QLatin1String(a)) || t.contains(b); };
    if (has("not found", QStringLiteral("未找到")))
        return QStringLiteral("该成员可能已经被删除或不存在");
    if (has("permission", QStringLiteral("权限")))
        return QStringLiteral("没有删除该成员的权限");
    if (has("network", QStringLiteral("网络")))
        return QStringLiteral("网络连接失败，请检查网络后重试");
    if (has("timeout", QStringLiteral("超时")))
        return QStringLiteral("请求超时，请稍后重试");
    // Each wrapper is removed wherever it occurs, not only at the front: "Exception: 删除虚拟人失败:
    // busy" becomes "busy".
    QString bare = text;
    bare.remove(QStringLiteral("Exception: "));
    bare.remove(QStringLiteral("从工作室移除虚拟人失败: "));
    bare.remove(QStringLiteral("删除虚拟人失败: "));
    return bare;
}

VirtualMemberCubit::VirtualMemberCubit(std::shared_ptr<StudioApiServiceImpl> studioService,
                                       std::shared_ptr<VirtualHumanApiService> virtualHumanService, QObject* parent)
    : BaseCubit(VirtualMemberState {}, parent),
      m_studioService(std::move(studioService)),
      m_virtualHumanService(std::move(virtualHumanService))
{
}

// The list and its error go out in one state, so listeners don't see a rolled-back list without
// the reason for it.
void VirtualMemberCubit::emitMembers(std::vector<StudioMember> members, std::optional<QString> error)
{
    emitState(state().copyWith({.isLoading = false, .members = std::move(members), .errorMessage = std::move(error)}));
}

QCoro::Task<> VirtualMemberCubit::loadMembers(QString studioId)
{
    using Members = std::vector<StudioMember>;
    // The operation captures this copy instead of the holder, so the request does not depend on
    // the holder staying alive.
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
        // Logged before the check, so the failure leaves a trace even when there is no holder left
        // to show it.
        writeConsoleLine(QStringLiteral("[VirtualMemberCubit] 加载成员数据失败: ") + text);
        if (self && !self->isClosed())
            self->emitState(self->state().copyWith({.isLoading = false, .studioId = studioId, .errorMessage = text}));
    };
    (void)co_await safeExecute<Members>(operation, onMembers, onFailure);
}

QCoro::Task<> VirtualMemberCubit::loadAvailableVirtualHumans(bool loadMore, std::optional<QString> searchText)
{
    // Only a next page is turned away here; a first page is requested even while a next page is on
    // its way.
    if (loadMore && m_loadingMore)
        co_return;
    // Pages count from 0: with availablePage at 2 a next page asks for 3, while a fresh load asks
    // for 0 again.
    const qint64 page = loadMore ? state().availablePage + 1 : 0;
    const std::shared_ptr<VirtualHumanApiService> service = m_virtualHumanService;
    // An empty search box means no search, so the service gets no search text rather than an empty
    // one.
    if (searchText && searchText->isEmpty())
        searchText.reset();
    const std::function<QCoro::Task<Result<AvailableVirtualHumansPage>>()> operation = [service, page, searchText] {
        return service->getAvailableVirtualHumans(page, searchText);
    };
    const std::function<void(const AvailableVirtualHumansPage&)> onPage = [this, loadMore](
                                                                               const AvailableVirtualHumansPage& answer) {
        // Cleared before the state goes out, so that its listeners see the page as arrived.
        if (loadMore)
            m_loadingMore = false;
        // A next page is added to the list as it stands on arrival; a first page starts from an
        // empty list and so replaces the old one.
        virtual_humans::VirtualHumanList list = loadMore ? state().availableVirtualHumans
                                                         : virtual_humans::VirtualHumanList {};
        list.insert(list.end(), answer.virtualHumans.begin(), answer.virtualHumans.end());
        // The page number comes from the answer, and the next request counts on from it.
        emitState(state().copyWith({.isLoading = false,
                                    .availableVirtualHumans = std::move(list),
                                    .availablePage = answer.page,
                                    .availableHasMore = answer.hasMore}));
    };
    // Taken before the wait, because the holder may be gone when safeExecute returns.
    QPointer self(this);
    if (loadMore)
        m_loadingMore = true;
    const std::function<void(const QString&)> onFailure = [self, loadMore](const QString&) {
        if (self && loadMore)
            self->m_loadingMore = false;
    };
    (void)co_await safeExecute<AvailableVirtualHumansPage>(operation, onPage, onFailure, !loadMore);
    // Clears the flag once more however safeExecute returned. A flag left up would turn away every
    // later next page.
    if (self && loadMore)
        self->m_loadingMore = false;
}

QCoro::Task<Status> VirtualMemberCubit::updateMemberStatus(QString studioId, QString memberId,
                                                          AIStudioMemberStatus status)
{
    // A copy to edit; `found` points into it, so the list must not be moved out before the new
    // status is written.
    std::vector<StudioMember> members = state().members;
    const auto found = findMember(members, memberId);
    if (found == members.end()) {
        // The text goes both into the state for the page and back to the caller.
        const QString text = QStringLiteral("未找到要更新的成员");
        setError(text);
        co_return ApiError(ErrorCode::Internal, text);
    }
    // Kept for the rollback, since the emitted list no longer holds the old status.
    const AIStudioMemberStatus before = found->status;
    if (before == status)
        co_return okStatus();
    *found = found->copyWithStatus(status);
    emitState(state().copyWith({.members = std::move(members)}));

    QPointer self(this);
    const std::shared_ptr<StudioApiServiceImpl> service = m_studioService;
    const Status answer = co_await service->updateMemberStatus(studioId, memberId, status);
    if (answer.ok()) {
        if (self)
            self->emitState(self->state().copyWith({.isLoading = false}));
        co_return answer;
    }
    if (self) {
        // Only this change is taken back: another member's change that landed meanwhile stays.
        std::vector<StudioMember> current = self->state().members;
        // The member may have been removed during the wait. Then there is no status to restore,
        // but the error still goes out.
        if (const auto it = findMember(current, memberId); it != current.end())
            *it = it->copyWithStatus(before);
        self->emitMembers(std::move(current), QStringLiteral("更新成员状态失败: ") + failureText(answer.error()));
    }
    co_return answer;
}

bool VirtualMemberCubit::warnIfOfflineMember(const StudioMember& member) const
{
    // Only logs, and only for a saved member. The result is true on either path, so removeMember
    // can ignore it.
    if (!member.isTemporary() && member.status == AIStudioMemberStatus::offline)
        cubitLine(QStringLiteral("警告：尝试删除离线成员 ") + member.id);
    return true;
}

QCoro::Task<Status> VirtualMemberCubit::removeMember(QString studioId, QString memberId)
{
    cubitLine(QStringLiteral("开始移除虚拟人成员（乐观模式）..."));
    cubitLine(QStringLiteral("工作室ID: ") + studioId);
    cubitLine(QStringLiteral("成员ID: ") + memberId);
    std::vector<StudioMember> members = state().members;
    const auto found = findMember(members, memberId);
    if (found == members.end())
        co_return ApiError(ErrorCode::Internal, QStringLiteral("未找到要删除的成员"));
    // Copied together with its index before the erase, which makes `found` invalid; the rollback
    // needs both.
    const StudioMember removed = *found;
    const auto index = std::size_t(found - members.begin());
    cubitLine(QStringLiteral("找到要删除的成员: ") + removed.nickname.value_or(removed.virtualHumanId));
    (void)warnIfOfflineMember(removed);
    members.erase(members.begin() + std::ptrdiff_t(index));

    // A pending member is only an entry in this list, so the removal ends here without a service
    // call.
    if (removed.isTemporary()) {
        cubitLine(QStringLiteral("发现临时成员，直接从本地移除"));
        emitState(state().copyWith({.members = members}));
        cubitLine(QStringLiteral("临时成员已移除，当前成员数: ") + QString::number(state().members.size()));
        co_return okStatus();
    }
    // The size is read before the next statement moves the list away.
    cubitLine(QStringLiteral("乐观更新：立即移除成员，剩余成员数: ") + QString::number(members.size()));
    emitState(state().copyWith({.members = std::move(members)}));
    cubitLine(QStringLiteral("调用API删除成员..."));

    QPointer self(this);
    const std::shared_ptr<StudioApiServiceImpl> service = m_studioService;
    const Status answer = co_await service->removeMember(studioId, memberId);
    if (answer.ok()) {
        cubitLine(QStringLiteral("API调用成功，成员已成功删除"));
        if (self) {
            self->emitState(self->state().copyWith({.isLoading = false}));
            cubitLine(QStringLiteral("删除完成，当前成员数: ") + QString::number(self->state().members.size()));
        }
        co_return answer;
    }
    const QString failure = failureText(answer.error());
    cubitLine(QStringLiteral("API调用失败，回滚删除操作: ") + failure);
    const QString userText = memberRemoveErrorText(failure);
    if (self) {
        // The member goes back where it stood, into the list as it is now.
        std::vector<StudioMember> current = self->state().members;
        // A reload may have brought the member back, and inserting it again would show it twice.
        // The index is capped at the current size: a member taken from index 4 goes to the end,
        // index 2, if only two are left.
        if (findMember(current, memberId) == current.end())
            current.insert(current.begin() + std::ptrdiff_t(std::min(index, current.size())), removed);
        self->emitMembers(std::move(current), QStringLiteral("删除虚拟人失败: ") + userText);
        cubitLine(QStringLiteral("已回滚到原始状态，成员数: ") + QString::number(self->state().members.size()));
    }
    // The caller gets the plain user text; the state holds the same text behind its prefix.
    co_return ApiError(ErrorCode::Internal, userText);
}

QCoro::Task<Status> VirtualMemberCubit::addMember(QString studioId, AddStudioMemberRequest request)
{
    // Built before the request is moved into the service call. Its id is the only way to find the
    // entry again after the wait.
    const StudioMember pending = StudioMember::temporary(studioId, request);
    std::vector<StudioMember> members = state().members;
    members.push_back(pending);
    emitState(state().copyWith({.members = std::move(members)}));

    QPointer self(this);
    const std::shared_ptr<StudioApiServiceImpl> service = m_studioService;
    const Result<StudioMember> created = co_await service->addMember(studioId, std::move(request));
    // Without a holder there is no list to settle, so only the outcome is passed on.
    if (!self)
        co_return created.ok() ? okStatus() : Status(created.error());
    std::vector<StudioMember> current = self->state().members;
    const auto it = findMember(current, pending.id);
    if (created.ok()) {
        // A pending member removed meanwhile was still added on the server: it comes back.
        if (it != current.end())
            *it = created.value();
        else
            current.push_back(created.value());
        self->emitMembers(std::move(current));
        co_return okStatus();
    }
    // If the pending entry was already removed there is nothing to take back, and only the error
    // is emitted.
    if (it != current.end())
        current.erase(it);
    self->emitMembers(std::move(current), QStringLiteral("添加虚拟人失败: ") + failureText(created.error()));
    co_return created.error();
}

void VirtualMemberCubit::reset()
{
    // The flag is not part of the state, so emitting a fresh state would not clear it.
    m_loadingMore = false;
    emitState(VirtualMemberState {});
}

} // namespace ltt::studio

#include "moc_virtual_member_cubit.cpp"
