/*
 * Keeps a studio's mount records and one virtual human's abilities in one state and refreshes them
 * from the back end. init() comes first, since each load returns at once while the id it needs is
 * empty. refreshAll() then runs two independent loads, one for the mounts and one for the first
 * ability page, and loadMoreAbilities() appends later pages. mount() and unmount() do not edit the
 * held records themselves: on success they start loadEnables(), which replaces the whole list.
 */
#include "virtual_humans/studio_soft_capability_cubit.h"

#include "core/logging.h"

#include <algorithm>

namespace ltt::virtual_humans {

namespace {

// As in the list holder, every callable is named before the wait (GCC 12 destroys a callable
// temporary inside a co_await expression twice).
using MountPage = VirtualHumanSoftCapabilitiesResponse;
using MountList = std::vector<SoftCapabilityEnable>;

} // namespace

StudioSoftCapabilityCubit::StudioSoftCapabilityCubit(QObject* parent)
    : BaseCubit(StudioSoftCapabilityState {}, parent), m_api(std::make_shared<CapabilityAPI>())
{
}

QCoro::Task<> StudioSoftCapabilityCubit::init(QString studioId, QString virtualHumanId)
{
    // Lists and paging are reset together with the ids, so nothing of the previous pair stays on
    // show. With hasMore false, loadMoreAbilities() also stays idle until the first page of the
    // new pair has arrived.
    change([&](StudioSoftCapabilityState& s) {
        s.studioId = studioId;
        s.virtualHumanId = virtualHumanId;
        s.enables.clear();
        s.capabilities.clear();
        s.currentPage = 0;
        s.totalCount = 0;
        s.hasMore = false;
    });
    co_await refreshAll();
}

QCoro::Task<> StudioSoftCapabilityCubit::refreshAll()
{
    // Both start before either is awaited, so they run side by side.
    QCoro::Task<> enables = loadEnables();
    QCoro::Task<> abilities = loadAbilities();
    // Each load lowers its own flag and handles its own failure, so a failed mount list does not
    // keep the ability page from arriving.
    co_await std::move(enables);
    co_await std::move(abilities);
}

// Replaces the held records as a whole, so running it again after each mount change leaves no
// duplicates. The empty-id check comes before the flag is raised, as no handler would run to lower
// it.
QCoro::Task<> StudioSoftCapabilityCubit::loadEnables()
{
    const QString studio = state().studioId;
    if (studio.isEmpty())
        co_return;
    change([](StudioSoftCapabilityState& s) { s.isLoadingEnables = true; });
    // The operation takes its own share of the client and a copy of the id, so it needs neither
    // from the holder once it is running.
    std::shared_ptr<CapabilityAPI> api = m_api;
    const std::function<QCoro::Task<Result<MountList>>()> operation = [api, studio] {
        return api->getStudioSoftCapabilities(studio);
    };
    const std::function<void(const MountList&)> onLoaded = [this](const MountList& list) {
        change([&](StudioSoftCapabilityState& s) {
            s.enables = list;
            s.isLoadingEnables = false;
        });
    };
    // The error text stays for the panel to show; only the flag ends.
    const std::function<void(const QString&)> onFailure = [this](const QString&) {
        update([](StudioSoftCapabilityState& s) { s.isLoadingEnables = false; });
    };
    (void)co_await safeExecute<MountList>(operation, onLoaded, onFailure, false);
}

// Asks for page 0 and replaces the list, so a refresh also drops pages added later: with pages 0
// to 2 held, only page 0 remains and loadMoreAbilities() goes on from there.
QCoro::Task<> StudioSoftCapabilityCubit::loadAbilities()
{
    const QString persona = state().virtualHumanId;
    if (persona.isEmpty())
        co_return;
    change([](StudioSoftCapabilityState& s) { s.isLoadingCapabilities = true; });
    std::shared_ptr<CapabilityAPI> api = m_api;
    const std::function<QCoro::Task<Result<MountPage>>()> operation = [api, persona] {
        return api->listVirtualHumanCapabilities(persona, SoftCapabilityQuery {0});
    };
    const std::function<void(const MountPage&)> onPage = [this](const MountPage& page) {
        change([&](StudioSoftCapabilityState& s) {
            s.capabilities = page.capabilities;
            s.currentPage = int(page.page);
            s.hasMore = page.hasMore;
            s.totalCount = page.totalCount;
            s.isLoadingCapabilities = false;
        });
    };
    const std::function<void(const QString&)> onFailure = [this](const QString&) {
        update([](StudioSoftCapabilityState& s) { s.isLoadingCapabilities = false; });
    };
    (void)co_await safeExecute<MountPage>(operation, onPage, onFailure, false);
}

// Appends the page after the last one received. The page number moves only when a page arrives, so
// a failure at page 2 leaves currentPage at 1 and the next call asks for page 2 again.
QCoro::Task<> StudioSoftCapabilityCubit::loadMoreAbilities()
{
    const StudioSoftCapabilityState& now = state();
    if (!now.hasMore || now.isLoadingMore || now.isLoading || now.virtualHumanId.isEmpty())
        co_return;
    // Both values are copied out before the state changes and the wait begins, so the request
    // keeps the page and id it was started with.
    const QString persona = now.virtualHumanId;
    const int next = now.currentPage + 1;
    // Raised before the first wait, so a second call made meanwhile, as a scrolling list may do,
    // returns at the check above instead of appending the same page twice.
    change([](StudioSoftCapabilityState& s) { s.isLoadingMore = true; });
    std::shared_ptr<CapabilityAPI> api = m_api;
    const std::function<QCoro::Task<Result<MountPage>>()> operation = [api, persona, next] {
        return api->listVirtualHumanCapabilities(persona, SoftCapabilityQuery {next});
    };
    const std::function<void(const MountPage&)> onPage = [this](const MountPage& page) {
        change([&](StudioSoftCapabilityState& s) {
            s.capabilities.insert(s.capabilities.end(), page.capabilities.begin(), page.capabilities.end());
            s.currentPage = int(page.page);
            s.hasMore = page.hasMore;
            s.totalCount = page.totalCount;
            s.isLoadingMore = false;
        });
    };
    const std::function<void(const QString&)> onFailure = [this](const QString&) {
        update([](StudioSoftCapabilityState& s) { s.isLoadingMore = false; });
    };
    (void)co_await safeExecute<MountPage>(operation, onPage, onFailure, false);
}

// Answers true once the back end has accepted the mount. The reload it starts is not awaited, so
// isMounted() may still say false for a moment after that. Without a studio or a virtual human it
// answers false and sends nothing.
QCoro::Task<bool> StudioSoftCapabilityCubit::mount(QString capabilityId)
{
    const QString studio = state().studioId;
    const QString persona = state().virtualHumanId;
    if (studio.isEmpty() || persona.isEmpty())
        co_return false;
    EnableSoftCapabilityRequest request;
    request.virtualHumanId = persona;
    request.softCapabilityId = capabilityId;
    request.isEnabled = true;
    request.priority = 0;
    std::shared_ptr<CapabilityAPI> api = m_api;
    const std::function<QCoro::Task<Result<SoftCapabilityEnable>>()> operation = [api, studio, request] {
        return api->enableStudioSoftCapability(studio, request);
    };
    // The returned record is ignored in favour of a full reload. Dropping the task does not cancel
    // it; QCoro lets the coroutine run on.
    const std::function<void(const SoftCapabilityEnable&)> onMounted = [this](const SoftCapabilityEnable&) {
        (void)loadEnables();
    };
    const std::optional<SoftCapabilityEnable> done = co_await safeExecute<SoftCapabilityEnable>(operation, onMounted);
    co_return done.has_value();
}

// Takes the id of a mount record, not of an ability; findEnabledEnable() yields the record to
// pass. It sends the enabled flag as false and then reloads as mount() does.
QCoro::Task<bool> StudioSoftCapabilityCubit::unmount(QString enableId)
{
    const QString studio = state().studioId;
    std::shared_ptr<CapabilityAPI> api = m_api;
    const std::function<QCoro::Task<Status>()> operation = [api, studio, enableId] {
        return api->updateStudioSoftCapability(studio, enableId, UpdateSoftCapabilityEnableRequest {false});
    };
    const std::function<void(const std::monostate&)> onUnmounted = [this](const std::monostate&) {
        (void)loadEnables();
    };
    const std::optional<std::monostate> done = co_await safeExecute<std::monostate>(operation, onUnmounted);
    co_return done.has_value();
}

bool StudioSoftCapabilityCubit::isMounted(const QString& capabilityId) const
{
    return findEnabledEnable(capabilityId).has_value();
}

// Answers a copy, which stays valid when a reload replaces the list. If an ability has two
// records, the first off and the second on, this finds the one that is off, while
// findEnabledEnable() finds the second and isMounted() is true.
std::optional<SoftCapabilityEnable> StudioSoftCapabilityCubit::findEnable(const QString& capabilityId) const
{
    const auto& list = state().enables;
    const auto it = std::find_if(list.begin(), list.end(),
                                 [&](const SoftCapabilityEnable& e) { return e.softCapabilityId == capabilityId; });
    return it == list.end() ? std::nullopt : std::optional(*it);
}

std::optional<SoftCapabilityEnable> StudioSoftCapabilityCubit::findEnabledEnable(const QString& capabilityId) const
{
    const auto& list = state().enables;
    const auto it = std::find_if(list.begin(), list.end(), [&](const SoftCapabilityEnable& e) {
        return e.softCapabilityId == capabilityId && e.isEnabled;
    });
    return it == list.end() ? std::nullopt : std::optional(*it);
}

void refreshMountedCapabilities(StudioSoftCapabilityCubit* holder)
{
    // Written before the holder is checked, so the line appears even when there is nothing to
    // reload.
    writeConsoleLine(QStringLiteral("能力添加或删除成功，刷新能力启用列表"));
    if (holder)
        (void)holder->refreshAll();
}

} // namespace ltt::virtual_humans

#include "moc_studio_soft_capability_cubit.cpp"
