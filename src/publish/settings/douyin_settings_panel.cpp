/*
 * Builds the column of fields for a Douyin post and connects each one to the panel. The
 * constructor and the hook for a new pending post both refresh the stored picker entries, which
 * the body then hands to the location and collection pickers as their first selection. Changes
 * travel back through callbacks made from the panel and a field key such as "location" or
 * "public". Collections arrive page by page, and the panel's cursor is the one piece of state that
 * the first page, the refresh, the next page and the collection reports share.
 */
#include "publish/settings/douyin_settings_panel.h"

#include "core/logging.h"
#include "core/translator.h"
#include "publishers/douyin_lookups.h"
#include "publish/controls/collection_selector.h"
#include "publish/controls/floating_option_list.h"
#include "publish/controls/control_metrics.h"
#include "publish/controls/lookup_fields.h"
#include "publish/controls/publish_time_field.h"
#include "publish/controls/radio_group_field.h"
#include "publish/settings/content_field_lookups.h"
#include "publish/settings/special_content_field.h"
#include "publish/settings/video_panel_parts.h"

#include <nlohmann/json.hpp>

#include <QVBoxLayout>

namespace ltt::publish {

// The content lookups stay unset here, which leaves the description field to use the site's own.
DouyinPanelLookups douyinSiteLookups()
{
    DouyinPanelLookups lookups;
    lookups.collections = [](QString cookie, qint64 cursor) { return publishers::fetchDouyinCollections(cookie, cursor); };
    lookups.locations = [](QString cookie, QString keyword) { return publishers::searchDouyinLocations(cookie, keyword); };
    return lookups;
}

// The entries are read before rebuild() because buildBody() copies them into the pickers.
// rebuild() is called here and not left to the base constructor, where a virtual call would not
// yet reach this class's buildBody(). The parameter `post` hides the method of the same name and
// has already been moved from, hence `this->post()`.
DouyinSettingsPanel::DouyinSettingsPanel(ViewDouyinEntity post, workspace::ViewEntity view, std::shared_ptr<PublishIIBloc> bloc,
                                         DouyinPanelOptions options, QWidget* parent)
    : SettingsPanelFrame(PendingPost(std::move(post)), std::move(view), std::move(bloc), std::move(options.send), parent),
      m_lookups(options.lookups ? std::move(*options.lookups) : douyinSiteLookups()),
      m_coverServices(std::move(options.cover))
{
    setObjectName(QStringLiteral("douyinSettingsPanel"));
    logDebug(QStringLiteral("【初始化抖音发布组件】【抖音ViewID: ") + this->post().id + QStringLiteral("】"));
    m_initial = readDouyinInitialEntries(this->post());
    rebuild();
}

const ViewDouyinEntity& DouyinSettingsPanel::post() const
{
    // std::get throws std::bad_variant_access if the pending post belongs to another platform.
    return std::get<ViewDouyinEntity>(pendingPost());
}

void DouyinSettingsPanel::onNewPendingPost()
{
    m_initial = readDouyinInitialEntries(post());
}

// Fetches the page at the current cursor and then stores the cursor for the page after it: if a
// page answers with cursor 20, the next call asks from 20. When the lookup throws, the cursor
// stays as it was.
QCoro::Task<DropdownLookup> DouyinSettingsPanel::loadCollections()
{
    QPointer<DouyinSettingsPanel> self(this);
    const qint64 cursor = m_cursor;
    auto fetching = m_lookups.collections(firstAccountCookie(pendingPost()), cursor);
    const publishers::DouyinCollectionPage page = co_await std::move(fetching);
    // The panel may have been destroyed while the request ran, so no member may be touched before
    // this check.
    if (!self)
        co_return std::nullopt;
    m_cursor = page.cursor;
    co_return DropdownLookup(page.items);
}

QWidget* DouyinSettingsPanel::buildBody()
{
    // A reference into the pending post, read only while the body is being built; the callbacks
    // below capture copies or the guarded pointer instead.
    const ViewDouyinEntity& record = post();
    const QString id = record.id;
    QVBoxLayout* lines = nullptr;
    QWidget* body = makePanelColumn(SettingsPanelMetrics::kColumnWidth, &lines);
    QPointer<DouyinSettingsPanel> self(this);

    m_title = new PublishTitleField(
        videoPanelTitleSettings(*this, translate(QStringLiteral("platform.publish.douyin.titleHintText")), 30), body);
    lines->addWidget(m_title);
    m_content = addVideoPanelContent(*this, ContentFieldPlatform::douyin, m_lookups.content, body, lines);
    // The cover field gets a bare pointer, null when no services were given; m_coverServices holds
    // the ownership.
    m_cover = addVideoPanelCover(*this, m_coverServices.get(), body, lines);

    LocationFieldSettings location;
    location.initialSelection = m_initial.location;
    auto [locationCleared, locationPicked] = pickerReports(*this, "location");
    location.onCleared = std::move(locationCleared);
    location.onSelected = std::move(locationPicked);
    // The lookup and the cookie are copied when the body is built, so a search does not need the
    // panel to be alive. The collection lookup differs: it reads the cookie anew on each call.
    location.search = [lookup = m_lookups.locations, cookie = firstAccountCookie(pendingPost())](QString keyword) {
        return guardedItems(QStringLiteral("DouyinSettingsPanel: location"), [lookup, cookie, keyword]() -> QCoro::Task<DropdownItems> {
            DropdownItems items = co_await lookup(cookie, keyword);
            // Stored as the publisher reads a point of interest back, in its record's key order.
            for (DropdownItemModel& item : items)
                item.data = douyinPoiJson(item.data);
            co_return items;
        });
    };
    m_location = new PublishLocationField(std::move(location), body);
    lines->addWidget(m_location);

    CollectionSelectorSettings collection;
    collection.initialSelection = m_initial.collection;
    // The extra callback puts the cursor back to 0, so that the next load begins with the first
    // page again.
    auto [collectionCleared, collectionPicked] = pickerReports(*this, "collection", [self] {
        if (self)
            self->m_cursor = 0;
    });
    collection.onClear = std::move(collectionCleared);
    collection.onChanged = std::move(collectionPicked);
    // The first page and a refresh start at cursor 0; only a next page goes on from the last
    // page's cursor.
    const auto fromStart = [self]() -> QCoro::Task<DropdownLookup> {
        if (!self)
            co_return std::nullopt;
        // This has to happen before loadCollections(), which copies the cursor as soon as it
        // starts.
        self->m_cursor = 0;
        co_return co_await self->loadCollections();
    };
    collection.loadFirstPage = fromStart;
    collection.refresh = fromStart;
    collection.loadNextPage = [self]() -> QCoro::Task<DropdownLookup> {
        if (!self)
            co_return std::nullopt;
        co_return co_await self->loadCollections();
    };
    m_collection = new CollectionSelector(std::move(collection), body);
    lines->addWidget(m_collection);

    // The numbers are the values compared with the stored allowSave and reported under that key: 1
    // allows saving, 0 does not.
    auto* save = new RadioGroupField<qint64>(
        RadioFieldLayout {QStringLiteral("radio") + id, ControlMetrics::kFieldWidth,
                          translate(QStringLiteral("platform.publish.douyin.allowSave")), 140},
        {{1, translate(QStringLiteral("platform.publish.douyin.allow")), std::nullopt},
         {0, translate(QStringLiteral("platform.publish.douyin.disallow")), std::nullopt}},
        record.allowSave,
        numberReport(*this, "allowSave"), body);
    m_save = save;
    lines->addWidget(save);

    // The numbers are stored values and not positions: friends is shown second but is 2, private
    // is shown last but is 1. The choice is read from publicType and reported under the key
    // "public". The prefix "radio2" keeps this group's key apart from the save group's, which ends
    // in the same post id.
    auto* visibility = new RadioGroupField<qint64>(
        RadioFieldLayout {QStringLiteral("radio2") + id, ControlMetrics::kFieldWidth,
                          translate(QStringLiteral("platform.publish.douyin.permission")), 100},
        {{0, translate(QStringLiteral("platform.publish.douyin.public")), std::nullopt},
         {2, translate(QStringLiteral("platform.publish.douyin.friends")), std::nullopt},
         {1, translate(QStringLiteral("platform.publish.douyin.private")), std::nullopt}},
        record.publicType,
        numberReport(*this, "public"), body);
    m_visibility = visibility;
    lines->addWidget(visibility);

    m_time = new PublishTimeField(videoPanelTimeSettings(*this, QStringLiteral("time") + id, record.immediatelyPublish, record.delayAt), body);
    lines->addWidget(m_time);
    // The stretch takes up the spare height, so the fields stay together at the top.
    lines->addStretch();
    return body;
}

} // namespace ltt::publish

#include "moc_douyin_settings_panel.cpp"
