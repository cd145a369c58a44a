#pragma once

// The abilities of one virtual human for the screens that show, filter, create, copy, edit and
// delete them. It pages the list (20 a page, from page 0), holds the status filter (the pages do
// searching and category filtering themselves), and carries out creation, change and deletion
// with their toasts. Every back-end call runs guarded: a failure becomes the state's error text
// and a toast, and the operation reports false, never an error. Operations may overlap; each
// publishes its change on top of the state current when it finishes.

#include "core/base_cubit.h"
#include "virtual_humans/capability_api.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

namespace ltt::virtual_humans {

struct SoftCapabilityState : BaseState {
    std::optional<QString> virtualHumanId;
    std::optional<QString> virtualHumanName;
    std::vector<SoftCapability> filteredCapabilities;
    std::vector<SoftCapability> capabilities;
    int currentPage = 0;
    int pageSize = SoftCapabilityQuery::kPageSize;
    bool hasMore = false;
    bool isLoadingMore = false;
    bool isCreating = false;
    bool isUpdating = false;
    bool isDeleting = false;
    std::optional<CapabilityStatus> statusFilter;
    qint64 totalCount = 0;
    // Abilities deleted since the last page arrived, less those created at the head: the next
    // page starts that many places earlier.
    int removedSincePage = 0;

    LTT_FIELDS(SoftCapabilityState, isLoading, errorMessage, virtualHumanId, virtualHumanName, filteredCapabilities,
               capabilities, currentPage, pageSize, hasMore, isLoadingMore, isCreating, isUpdating, isDeleting,
               statusFilter, totalCount, removedSincePage)
    friend bool operator==(const SoftCapabilityState&, const SoftCapabilityState&) = default;
};

class SoftCapabilityCubit : public BaseCubit<SoftCapabilityState> {
    Q_OBJECT
public:
    // A holder with a client of its own.
    explicit SoftCapabilityCubit(QObject* parent = nullptr);

    [[nodiscard]] QCoro::Task<> selectVirtualHuman(QString virtualHumanId, QString virtualHumanName);
    [[nodiscard]] QCoro::Task<> loadCapabilities();
    // Does nothing unless more pages exist, nothing is loading and a virtual human is held.
    [[nodiscard]] QCoro::Task<> loadMore();
    // False, and no toast, when no virtual human is held.
    [[nodiscard]] QCoro::Task<bool> createCapability(CreateSoftCapabilityRequest request);
    [[nodiscard]] QCoro::Task<bool> updateCapability(QString capabilityId, UpdateSoftCapabilityRequest request);
    [[nodiscard]] QCoro::Task<bool> deleteCapability(QString capabilityId);
    void filterByStatus(std::optional<CapabilityStatus> status);

private:
    std::shared_ptr<CapabilityAPI> m_api;
};

// The held abilities that pass the status filter, in held order.
std::vector<SoftCapability> capabilitiesWithStatus(const std::vector<SoftCapability>& all,
                                                   std::optional<CapabilityStatus> status);

} // namespace ltt::virtual_humans
