#pragma once

// A studio's ability mounts for one virtual human: every mount record of the studio (of all its
// members) and the virtual human's abilities page by page, with mounting and switching a mount
// off. Mounting enables an ability in the studio; switching off keeps the record, so the studio
// never loses its history. Every call runs guarded: a failure becomes the state's error text and
// the operation reports false.

#include "core/base_cubit.h"
#include "virtual_humans/capability_api.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

namespace ltt::virtual_humans {

struct StudioSoftCapabilityState : BaseState {
    QString studioId;
    QString virtualHumanId;
    std::vector<SoftCapabilityEnable> enables;
    std::vector<SoftCapability> capabilities;
    bool isLoadingCapabilities = false;
    bool isLoadingEnables = false;
    int currentPage = 0;
    int pageSize = SoftCapabilityQuery::kPageSize;
    qint64 totalCount = 0;
    bool hasMore = false;
    bool isLoadingMore = false;

    LTT_FIELDS(StudioSoftCapabilityState, isLoading, errorMessage, studioId, virtualHumanId, enables, capabilities,
               isLoadingCapabilities, isLoadingEnables, currentPage, pageSize, totalCount, hasMore, isLoadingMore)
    friend bool operator==(const StudioSoftCapabilityState&, const StudioSoftCapabilityState&) = default;
};

class StudioSoftCapabilityCubit : public BaseCubit<StudioSoftCapabilityState> {
    Q_OBJECT
public:
    // A holder with a client of its own.
    explicit StudioSoftCapabilityCubit(QObject* parent = nullptr);

    // Starts over for the pair; completes when both loads have.
    [[nodiscard]] QCoro::Task<> init(QString studioId, QString virtualHumanId);
    [[nodiscard]] QCoro::Task<> loadEnables();
    [[nodiscard]] QCoro::Task<> loadAbilities();
    // Does nothing unless more pages exist, neither a page nor a mount change is under way and
    // a virtual human is held.
    [[nodiscard]] QCoro::Task<> loadMoreAbilities();
    [[nodiscard]] QCoro::Task<> refreshAll();
    [[nodiscard]] QCoro::Task<bool> mount(QString capabilityId);
    [[nodiscard]] QCoro::Task<bool> unmount(QString enableId);

    bool isMounted(const QString& capabilityId) const;
    // The first record naming the ability, enabled or not.
    std::optional<SoftCapabilityEnable> findEnable(const QString& capabilityId) const;
    // The first enabled record naming the ability: the one an unmount has to switch off.
    std::optional<SoftCapabilityEnable> findEnabledEnable(const QString& capabilityId) const;

private:
    std::shared_ptr<CapabilityAPI> m_api;
};

// After an ability of a studio member was created, copied, changed or deleted: reloads the
// member's mounts, without waiting, when a holder is given.
void refreshMountedCapabilities(StudioSoftCapabilityCubit* holder);

} // namespace ltt::virtual_humans
