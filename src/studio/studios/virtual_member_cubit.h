#pragma once

// The members of the studio a page shows, and the virtual humans that may join it. Member
// changes are optimistic: the list shows the change at once and the request follows; a refusal
// takes back only that change, on the list as it is by then, so a change that landed meanwhile
// survives it.

#include "studio/studios/studio_api_service.h"
#include "studio/studios/studio_states.h"

#include <qcorotask.h>

#include <memory>
#include <optional>

namespace ltt::studio {

// The user text of a failed removal: the known causes by their words (lower case), else the
// text without the wrappers the service and the holder put around the server's message.
QString memberRemoveErrorText(const QString& text);

class VirtualMemberCubit : public BaseCubit<VirtualMemberState> {
    Q_OBJECT
public:
    VirtualMemberCubit(std::shared_ptr<StudioApiServiceImpl> studioService,
                       std::shared_ptr<VirtualHumanApiService> virtualHumanService, QObject* parent = nullptr);

    // A failure keeps the members shown so far, names the requested studio and holds the error
    // text, which the members tab's error view shows.
    [[nodiscard]] QCoro::Task<> loadMembers(QString studioId);

    // The first page, or the page after the last one loaded; only the first page raises the
    // loading flag. A next page asked for while one is on its way is not asked for twice.
    [[nodiscard]] QCoro::Task<> loadAvailableVirtualHumans(bool loadMore, std::optional<QString> searchText);
    bool isLoadingMoreAvailable() const { return m_loadingMore; }

    // Each fails to its caller with the error the state also holds (wrapped there); the same
    // status again sends nothing and succeeds.
    [[nodiscard]] QCoro::Task<Status> updateMemberStatus(QString studioId, QString memberId, AIStudioMemberStatus status);
    // Fails with the user text of `memberRemoveErrorText`; a pending ("temp_") member is only
    // dropped from the list.
    [[nodiscard]] QCoro::Task<Status> removeMember(QString studioId, QString memberId);
    [[nodiscard]] QCoro::Task<Status> addMember(QString studioId, AddStudioMemberRequest request);

    // Back to the state it starts with (a deleted studio's members are nobody's).
    void reset();

    // Warns about removing a member that is offline; never stops the removal.
    bool warnIfOfflineMember(const StudioMember& member) const;

protected:
    std::shared_ptr<StudioApiServiceImpl> m_studioService;
    std::shared_ptr<VirtualHumanApiService> m_virtualHumanService;

private:
    void emitMembers(std::vector<StudioMember> members, std::optional<QString> error = std::nullopt);
    bool m_loadingMore = false;
};

} // namespace ltt::studio
