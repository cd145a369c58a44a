/*
 * Keeps one persona's soft capabilities in step with the back end: it loads page 0, appends later
 * pages, and after a creation, update or deletion patches the held list instead of loading again.
 * Requests run through safeExecute, whose callbacks alter the state with change. The filtered list
 * is derived from the full list and the status filter, so refilter has to run after either
 * changes. removedSincePage tracks how far local creations and deletions have shifted the list
 * against the back end's pages, and loadMore picks its page from it.
 */
#include "virtual_humans/soft_capability_cubit.h"

#include "kit/toasts.h"
#include "models/paged_response.h"

#include <algorithm>

namespace ltt::virtual_humans {

namespace {

// The guarded runs below name every callable before the wait: GCC 12 destroys a callable
// temporary inside a co_await expression twice.
using CapabilityPage = VirtualHumanSoftCapabilitiesResponse;

void refilter(SoftCapabilityState& s)
{
    s.filteredCapabilities = capabilitiesWithStatus(s.capabilities, s.statusFilter);
}

} // namespace

std::vector<SoftCapability> capabilitiesWithStatus(const std::vector<SoftCapability>& all,
                                                   std::optional<CapabilityStatus> status)
{
    // No status means no filter: the whole list is copied. Otherwise the matches keep their order.
    if (!status)
        return all;
    std::vector<SoftCapability> out;
    std::copy_if(all.begin(), all.end(), std::back_inserter(out),
                 [&](const SoftCapability& c) { return c.status == *status; });
    return out;
}

// The API object is shared so that each request can hold its own pointer to it while it runs.
SoftCapabilityCubit::SoftCapabilityCubit(QObject* parent)
    : BaseCubit(SoftCapabilityState {}, parent), m_api(std::make_shared<CapabilityAPI>())
{
}

QCoro::Task<> SoftCapabilityCubit::selectVirtualHuman(QString virtualHumanId, QString virtualHumanName)
{
    // The old persona's entries go before the wait, so they are not shown under the new name. With
    // hasMore false, loadMore does nothing until the first page has arrived.
    change([&](SoftCapabilityState& s) {
        s.virtualHumanId = virtualHumanId;
        s.virtualHumanName = virtualHumanName;
        s.statusFilter.reset();
        s.capabilities.clear();
        s.filteredCapabilities.clear();
        s.currentPage = 0;
        s.pageSize = SoftCapabilityQuery::kPageSize;
        s.hasMore = false;
    });
    co_await loadCapabilities();
}

QCoro::Task<> SoftCapabilityCubit::loadCapabilities()
{
    if (!state().virtualHumanId)
        co_return;
    // Copied out of the state because the selection may change while the request runs.
    const QString id = *state().virtualHumanId;
    std::shared_ptr<CapabilityAPI> api = m_api;
    const std::function<QCoro::Task<Result<CapabilityPage>>()> operation = [api, id] {
        return api->listVirtualHumanCapabilities(id, SoftCapabilityQuery {0});
    };
    const std::function<void(const CapabilityPage&)> onPage = [this](const CapabilityPage& page) {
        change([&](SoftCapabilityState& s) {
            s.capabilities = page.capabilities;
            refilter(s);
            s.currentPage = int(page.page);
            s.hasMore = page.hasMore;
            s.totalCount = page.totalCount;
            // The list was replaced as a whole, so earlier shifts no longer matter and the count
            // starts again.
            s.removedSincePage = 0;
        });
    };
    (void)co_await safeExecute<CapabilityPage>(operation, onPage);
}

QCoro::Task<> SoftCapabilityCubit::loadMore()
{
    const SoftCapabilityState& now = state();
    if (!now.hasMore || now.isLoading || !now.virtualHumanId)
        co_return;
    const QString id = *now.virtualHumanId;
    // Remembers how many removals this request takes into account; more may come during the wait.
    const int removedBefore = now.removedSincePage;
    // After removals the page asked for may start before the end of the held list and overlap it.
    // That is why asked also goes to appendNotHeld below.
    const NextPage asked = nextPageAfterRemovals(now.currentPage, now.pageSize, removedBefore);
    const int next = int(asked.page);
    change([](SoftCapabilityState& s) { s.isLoadingMore = true; });
    std::shared_ptr<CapabilityAPI> api = m_api;
    const std::function<QCoro::Task<Result<CapabilityPage>>()> operation = [api, id, next] {
        return api->listVirtualHumanCapabilities(id, SoftCapabilityQuery {next});
    };
    const std::function<void(const CapabilityPage&)> onPage = [this, asked, removedBefore](const CapabilityPage& page) {
        change([&](SoftCapabilityState& s) {
            appendNotHeld(s.capabilities, page.capabilities, asked);
            refilter(s);
            s.currentPage = int(page.page);
            s.hasMore = page.hasMore;
            s.totalCount = page.totalCount;
            s.isLoadingMore = false;
            // Takes off only what the request knew about: with 2 removals when asking and a third
            // during the wait, 3 - 2 leaves 1 for the next page.
            s.removedSincePage -= removedBefore;
        });
    };
    // Page, hasMore and the removal count stay as they were, so a later call can ask for the same
    // entries again.
    const std::function<void(const QString&)> onFailure = [this](const QString&) {
        change([](SoftCapabilityState& s) { s.isLoadingMore = false; });
    };
    (void)co_await safeExecute<CapabilityPage>(operation, onPage, onFailure, false);
}

QCoro::Task<bool> SoftCapabilityCubit::createCapability(CreateSoftCapabilityRequest request)
{
    // Without a selected persona nothing is sent and no toast appears; the caller just gets false.
    if (!state().virtualHumanId)
        co_return false;
    const QString id = *state().virtualHumanId;
    change([](SoftCapabilityState& s) { s.isCreating = true; });
    std::shared_ptr<CapabilityAPI> api = m_api;
    const std::function<QCoro::Task<Result<SoftCapability>>()> operation = [api, id, request] {
        return api->createSoftCapability(id, request);
    };
    const std::function<void(const SoftCapability&)> onCreated = [this](const SoftCapability& created) {
        change([&](SoftCapabilityState& s) {
            s.capabilities.insert(s.capabilities.begin(), created);
            refilter(s);
            s.totalCount += 1;
            // An entry added at the front pushes the others one place back, the opposite of a
            // deletion: two deletions and one creation leave 1. The count can become negative.
            --s.removedSincePage;
            s.isCreating = false;
        });
        showSuccessToast(QStringLiteral("创建能力成功"));
    };
    const std::function<void(const QString&)> onFailure = [this](const QString& text) {
        showErrorToast(text);
        change([](SoftCapabilityState& s) { s.isCreating = false; });
    };
    const std::optional<SoftCapability> done = co_await safeExecute<SoftCapability>(operation, onCreated, onFailure);
    co_return done.has_value();
}

QCoro::Task<bool> SoftCapabilityCubit::updateCapability(QString capabilityId, UpdateSoftCapabilityRequest request)
{
    change([](SoftCapabilityState& s) { s.isUpdating = true; });
    std::shared_ptr<CapabilityAPI> api = m_api;
    const std::function<QCoro::Task<Result<SoftCapability>>()> operation = [api, capabilityId, request] {
        return api->updateSoftCapability(capabilityId, request);
    };
    const std::function<void(const SoftCapability&)> onUpdated = [this](const SoftCapability& updated) {
        change([&](SoftCapabilityState& s) {
            // Replaces the entry in place by the id in the answer, so order and paging counts
            // stay. An entry that is not held changes nothing here.
            for (SoftCapability& c : s.capabilities)
                if (c.id == updated.id)
                    c = updated;
            // The update may have changed the status, so with a filter set the entry can enter or
            // leave the filtered list.
            refilter(s);
            s.isUpdating = false;
        });
        showSuccessToast(QStringLiteral("更新能力成功"));
    };
    const std::function<void(const QString&)> onFailure = [this](const QString& text) {
        showErrorToast(text);
        change([](SoftCapabilityState& s) { s.isUpdating = false; });
    };
    const std::optional<SoftCapability> done = co_await safeExecute<SoftCapability>(operation, onUpdated, onFailure);
    co_return done.has_value();
}

QCoro::Task<bool> SoftCapabilityCubit::deleteCapability(QString capabilityId)
{
    change([](SoftCapabilityState& s) { s.isDeleting = true; });
    std::shared_ptr<CapabilityAPI> api = m_api;
    const std::function<QCoro::Task<Status>()> operation = [api, capabilityId] {
        return api->deleteSoftCapability(capabilityId);
    };
    const std::function<void(const std::monostate&)> onDeleted = [this, capabilityId](const std::monostate&) {
        change([&](SoftCapabilityState& s) {
            // Only an entry that was held shifts the pages already loaded, so deleting one not
            // loaded yet leaves the count alone. The total falls in both cases.
            if (std::erase_if(s.capabilities, [&](const SoftCapability& c) { return c.id == capabilityId; }) > 0)
                ++s.removedSincePage;
            refilter(s);
            s.totalCount -= 1;
            s.isDeleting = false;
        });
        showSuccessToast(QStringLiteral("删除能力成功"));
    };
    const std::function<void(const QString&)> onFailure = [this](const QString& text) {
        showErrorToast(text);
        change([](SoftCapabilityState& s) { s.isDeleting = false; });
    };
    const std::optional<std::monostate> done = co_await safeExecute<std::monostate>(operation, onDeleted, onFailure);
    // The callbacks have already handled state and toasts; the caller learns only whether the
    // deletion succeeded.
    co_return done.has_value();
}

// Works on the loaded entries without a request. The filter stays in the state, so pages that
// arrive later pass through it too; no status shows everything again.
void SoftCapabilityCubit::filterByStatus(std::optional<CapabilityStatus> status)
{
    change([&](SoftCapabilityState& s) {
        s.statusFilter = status;
        refilter(s);
    });
}

} // namespace ltt::virtual_humans

#include "moc_soft_capability_cubit.cpp"
