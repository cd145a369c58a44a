/*
 * Builds the WeChat Channels controls for one pending post and connects them to the site lookups
 * and the post's view updates. Selections are restored from the post first, then buildBody() hands
 * them to the pickers. Location and event searches work on copies of the lookup and cookie,
 * whereas collection loading goes through the panel, which holds the page cursor. A different post
 * or account restores the selections and builds the body again.
 */
#include "publish/settings/shipinhao_settings_panel.h"

#include "core/logging.h"
#include "publish/controls/collection_selector.h"
#include "publish/controls/floating_option_list.h"
#include "publish/controls/lookup_fields.h"
#include "publish/controls/publish_time_field.h"
#include "publish/settings/content_field_lookups.h"
#include "publish/settings/special_content_field.h"
#include "publish/settings/video_panel_parts.h"
#include "publishers/shipinhao_lookups.h"

#include <nlohmann/json.hpp>

#include <QVBoxLayout>

#include <stdexcept>

namespace ltt::publish {

namespace {

// A lookup of a post without an account fails before anything is sent.
void requireAccount(bool account)
{
    if (!account)
        throw std::runtime_error("the pending post has no account");
}

// The arguments are taken by value because the coroutine outlives the call that started it. Both
// failures, no account and an answer that `read` rejects with none, are thrown inside the
// coroutine and so reach whoever awaits the task.
QCoro::Task<DropdownItems> searchItems(std::function<QCoro::Task<Json>(QString, QString)> lookup, bool account, QString cookie,
                                       QString keyword, std::optional<DropdownItems> (*read)(const Json&))
{
    requireAccount(account);
    const Json answer = co_await lookup(cookie, keyword);
    std::optional<DropdownItems> items = read(answer);
    if (!items)
        throw std::runtime_error("an entry of the answer cannot be read");
    co_return std::move(*items);
}

} // namespace

// Leaves the content lookups at their default; buildBody() passes them on as they are.
ShipinhaoPanelLookups shipinhaoSiteLookups()
{
    ShipinhaoPanelLookups lookups;
    lookups.collections = [](QString cookie, int page) { return publishers::loadShipinhaoCollectionItems(cookie, page); };
    lookups.events = [](QString cookie, QString keyword) { return publishers::searchShipinhaoEvents(cookie, keyword); };
    lookups.locations = [](QString cookie, QString keyword) { return publishers::searchShipinhaoLocations(cookie, keyword); };
    return lookups;
}

ShipinhaoSettingsPanel::ShipinhaoSettingsPanel(ViewShipinhaoEntity post, workspace::ViewEntity view,
                                               std::shared_ptr<PublishIIBloc> bloc, ShipinhaoPanelOptions options, QWidget* parent)
    : SettingsPanelFrame(PendingPost(std::move(post)), std::move(view), std::move(bloc), std::move(options.send), parent),
      m_lookups(options.lookups ? std::move(*options.lookups) : shipinhaoSiteLookups()),
      m_coverServices(std::move(options.cover))
{
    setObjectName(QStringLiteral("shipinhaoSettingsPanel"));
    // Inside the constructor `post` names the parameter, which has been moved from; this->post()
    // reads the stored record.
    logDebug(QStringLiteral("【初始化视频号发布组件】【视频号ViewID: ") + this->post().id + QStringLiteral("】"));
    // Has to come before rebuild(), since buildBody() takes the pickers' initial entries from
    // here. The rebuild belongs in this constructor and not in the frame's, where buildBody()
    // would still be pure virtual.
    m_selections = restoreShipinhaoSelections(this->post());
    rebuild();
}

// std::get throws for a record of another platform, so the panel may only be handed WeChat
// Channels posts. The reference points into the panel's own post and shows new values after
// setPendingPost().
const ViewShipinhaoEntity& ShipinhaoSettingsPanel::post() const
{
    return std::get<ViewShipinhaoEntity>(pendingPost());
}

// Runs after the new post is stored and before the rebuild, so the new pickers start with its
// entries. A stored change of the same post does not come here and leaves m_selections as restored
// earlier.
void ShipinhaoSettingsPanel::onNewPendingPost()
{
    m_selections = restoreShipinhaoSelections(post());
}

QCoro::Task<DropdownLookup> ShipinhaoSettingsPanel::loadPage()
{
    QPointer<ShipinhaoSettingsPanel> self(this);
    // Copied before the wait, because another load may move the cursor meanwhile; the request and
    // both log lines then speak of the same page.
    const int page = m_pageCursor;
    logDebug(QStringLiteral("ShipinhaoSettingsPanel 合集拉取，Cursor:") + QString::number(page));
    const QString cookie = firstAccountCookie(pendingPost());
    const bool account = hasFirstAccount(pendingPost());
    // A copy, so that the running request does not depend on the panel's m_lookups.
    auto lookup = m_lookups.collections;
    auto guarding = guardedItems(QStringLiteral("ShipinhaoSettingsPanel: collection"),
                                 [lookup, account, cookie, page]() -> QCoro::Task<DropdownItems> {
                                     requireAccount(account);
                                     auto looking = lookup(cookie, page);
                                     DropdownItems found = co_await std::move(looking);
                                     co_return found;
                                 });
    DropdownLookup items = co_await std::move(guarding);
    // The panel may have been deleted while the page was loading; the result is then none.
    if (!self)
        co_return std::nullopt;
    logDebug(QStringLiteral("ShipinhaoSettingsPanel 合集更新，Cursor:") + QString::number(page));
    co_return items;
}

QCoro::Task<DropdownLookup> ShipinhaoSettingsPanel::loadShipinhaoCollections()
{
    // Set before loadPage() starts, which reads the cursor ahead of its first wait. A first load
    // followed by two further ones asks for pages 1, 2 and 3, and a refresh returns to 1.
    m_pageCursor = 1;
    return loadPage();
}

QCoro::Task<DropdownLookup> ShipinhaoSettingsPanel::loadMoreShipinhaoCollections()
{
    ++m_pageCursor;
    return loadPage();
}

QCoro::Task<DropdownLookup> ShipinhaoSettingsPanel::refreshShipinhaoCollections()
{
    m_pageCursor = 1;
    return loadPage();
}

// The controls are created as children of the body, so they go with it when the frame replaces it,
// and the member pointers then refer to the new set. The order of the addWidget() calls is the
// order on screen.
QWidget* ShipinhaoSettingsPanel::buildBody()
{
    const ViewShipinhaoEntity& record = post();
    const QString id = record.id;
    // The searches below keep these two values. They hold for the life of the body, because
    // another first account or cookie makes setPendingPost() rebuild it.
    const QString cookie = firstAccountCookie(pendingPost());
    const bool account = hasFirstAccount(pendingPost());
    QVBoxLayout* lines = nullptr;
    QWidget* body = makePanelColumn(SettingsPanelMetrics::kColumnWidth, &lines);
    QPointer<ShipinhaoSettingsPanel> self(this);

    m_title = new PublishTitleField(videoPanelTitleSettings(*this, QStringLiteral("概括视频主要内容，字数建议6-16个字符"), 20), body);
    lines->addWidget(m_title);
    m_content = addVideoPanelContent(*this, ContentFieldPlatform::shipinhao, m_lookups.content, body, lines);
    m_cover = addVideoPanelCover(*this, m_coverServices.get(), body, lines);

    LocationFieldSettings location;
    location.initialSelection = m_selections.location;
    auto [locationCleared, locationPicked] = pickerReports(*this, "location");
    location.onCleared = std::move(locationCleared);
    location.onSelected = std::move(locationPicked);
    // Captures copies and not the panel, so a search still running when the panel goes away
    // touches nothing of it. The keyword is the only part that changes from call to call.
    location.search = [lookup = m_lookups.locations, account, cookie](QString keyword) {
        return guardedItems(QStringLiteral("ShipinhaoSettingsPanel: location"),
                            [lookup, account, cookie, keyword] { return searchItems(lookup, account, cookie, keyword, shipinhaoLocationItems); });
    };
    m_location = new PublishLocationField(std::move(location), body);
    lines->addWidget(m_location);

    LookupFieldSettings event;
    event.initialSelection = m_selections.event;
    auto [eventCleared, eventPicked] = pickerReports(*this, "event");
    event.onCleared = std::move(eventCleared);
    event.onSelected = std::move(eventPicked);
    // Differs from the location search in its reader: an event without a text id makes the whole
    // search fail instead of being skipped.
    event.search = [lookup = m_lookups.events, account, cookie](QString keyword) {
        return guardedItems(QStringLiteral("ShipinhaoSettingsPanel: event"),
                            [lookup, account, cookie, keyword] { return searchItems(lookup, account, cookie, keyword, shipinhaoEventItems); });
    };
    m_event = new PublishLookupField(std::move(event), body);
    lines->addWidget(m_event);

    CollectionSelectorSettings collection;
    collection.initialSelection = m_selections.collection;
    // The extra callback puts the cursor back to 1, after which loading the next page asks for
    // page 2.
    auto [collectionCleared, collectionPicked] = pickerReports(*this, "collection", [self] {
        if (self)
            self->m_pageCursor = 1;
    });
    collection.onClear = std::move(collectionCleared);
    collection.onChanged = std::move(collectionPicked);
    // The three loaders need the panel for its cursor, so they hold it weakly and answer none once
    // it is gone.
    collection.loadFirstPage = [self]() -> QCoro::Task<DropdownLookup> {
        if (!self)
            co_return std::nullopt;
        co_return co_await self->loadShipinhaoCollections();
    };
    collection.loadNextPage = [self]() -> QCoro::Task<DropdownLookup> {
        if (!self)
            co_return std::nullopt;
        co_return co_await self->loadMoreShipinhaoCollections();
    };
    collection.refresh = [self]() -> QCoro::Task<DropdownLookup> {
        if (!self)
            co_return std::nullopt;
        co_return co_await self->refreshShipinhaoCollections();
    };
    m_collection = new CollectionSelector(std::move(collection), body);
    lines->addWidget(m_collection);

    m_time = new PublishTimeField(videoPanelTimeSettings(*this, QStringLiteral("time") + id, record.immediatelyPublish, record.delayAt), body);
    lines->addWidget(m_time);
    // Takes up spare height below the last field, so the fields stay together at the top.
    lines->addStretch();
    return body;
}

} // namespace ltt::publish

#include "moc_shipinhao_settings_panel.cpp"
