#include "publish/settings/douyin_settings_panel.h"

#include "core/logging.h"
#include "core/translator.h"
#include "platforms/publishers/douyin_lookups.h"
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

DouyinPanelLookups douyinSiteLookups()
{
    DouyinPanelLookups lookups;
    lookups.collections = [](QString cookie, qint64 cursor) { return publishers::fetchDouyinCollections(cookie, cursor); };
    lookups.locations = [](QString cookie, QString keyword) { return publishers::searchDouyinLocations(cookie, keyword); };
    return lookups;
}

DouyinSettingsPanel::DouyinSettingsPanel(ViewDouyinEntity post, workspace::ViewEntity view, std::shared_ptr<PublishIIBloc> bloc,
                                         DouyinPanelOptions options, QWidget* parent)
    : SettingsPanelFrame(PendingPost(std::move(post)), std::move(view), std::move(bloc), std::move(options.send), parent),
      m_lookups(options.lookups ? std::move(*options.lookups) : douyinSiteLookups())
{
    setObjectName(QStringLiteral("douyinSettingsPanel"));
    logDebug(QStringLiteral("【初始化抖音发布组件】【抖音ViewID: ") + this->post().id + QStringLiteral("】"));
    m_initial = readDouyinInitialEntries(this->post());
    rebuild();
}

const ViewDouyinEntity& DouyinSettingsPanel::post() const
{
    return std::get<ViewDouyinEntity>(pendingPost());
}

void DouyinSettingsPanel::onNewPendingPost()
{
    m_initial = readDouyinInitialEntries(post());
}

QCoro::Task<DropdownLookup> DouyinSettingsPanel::loadCollections()
{
    QPointer<DouyinSettingsPanel> self(this);
    const qint64 cursor = m_cursor;
    auto fetching = m_lookups.collections(firstAccountCookie(pendingPost()), cursor);
    const publishers::DouyinCollectionPage page = co_await std::move(fetching);
    if (!self)
        co_return std::nullopt;
    m_cursor = page.cursor;
    co_return DropdownLookup(page.items);
}

QWidget* DouyinSettingsPanel::buildBody()
{
    const ViewDouyinEntity& record = post();
    const QString id = record.id;
    QVBoxLayout* lines = nullptr;
    QWidget* body = makePanelColumn(SettingsPanelMetrics::kColumnWidth, &lines);
    QPointer<DouyinSettingsPanel> self(this);

    PublishTitleFieldSettings title;
    title.post = pendingPost();
    title.viewName = view().name;
    title.hint = translate(QStringLiteral("platform.publish.douyin.titleHintText"));
    title.maxLength = 30;
    title.required = false;
    title.send = sender();
    m_title = new PublishTitleField(std::move(title), body);
    lines->addWidget(m_title);

    SpecialContentFieldSettings content;
    content.platform = ContentFieldPlatform::douyin;
    content.post = pendingPost();
    content.view = view();
    content.send = sender();
    content.lookups = m_lookups.content;
    m_content = new SpecialContentField(std::move(content), body);
    m_content->setObjectName(QStringLiteral("content") + id);
    lines->addWidget(m_content);

    m_cover = new VideoCoverEditor(videoPanelCoverOptions(*this), body);
    m_cover->setObjectName(QStringLiteral("cover") + id);
    lines->addWidget(m_cover);

    LocationFieldSettings location;
    location.initialSelection = m_initial.location;
    location.onCleared = [self] {
        if (self)
            self->send(selectionUpdate("location", std::nullopt));
    };
    location.onSelected = [self](const Json& data, const DropdownItems&) {
        if (self)
            self->send(selectionUpdate("location", data));
    };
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
    collection.onClear = [self] {
        if (!self)
            return;
        self->m_cursor = 0;
        self->send(selectionUpdate("collection", std::nullopt));
    };
    collection.onChanged = [self](const Json& data, const DropdownItems&) {
        if (!self)
            return;
        self->m_cursor = 0;
        self->send(selectionUpdate("collection", data));
    };
    collection.loadFirstPage = [self]() -> QCoro::Task<DropdownLookup> {
        if (!self)
            co_return std::nullopt;
        co_return co_await self->loadCollections();
    };
    collection.loadNextPage = collection.loadFirstPage;
    collection.refresh = [self]() -> QCoro::Task<DropdownLookup> {
        if (!self)
            co_return std::nullopt;
        self->m_cursor = 0;
        co_return co_await self->loadCollections();
    };
    m_collection = new CollectionSelector(std::move(collection), body);
    lines->addWidget(m_collection);

    auto* save = new RadioGroupField<qint64>(
        RadioFieldLayout {QStringLiteral("radio") + id, ControlMetrics::kFieldWidth,
                          translate(QStringLiteral("platform.publish.douyin.allowSave")), 140},
        {{1, translate(QStringLiteral("platform.publish.douyin.allow")), std::nullopt},
         {0, translate(QStringLiteral("platform.publish.douyin.disallow")), std::nullopt}},
        record.allowSave,
        [self](const qint64& value) {
            if (self)
                self->send(Json {{"allowSave", value}});
        },
        body);
    m_save = save;
    lines->addWidget(save);

    auto* visibility = new RadioGroupField<qint64>(
        RadioFieldLayout {QStringLiteral("radio2") + id, ControlMetrics::kFieldWidth,
                          translate(QStringLiteral("platform.publish.douyin.permission")), 100},
        {{0, translate(QStringLiteral("platform.publish.douyin.public")), std::nullopt},
         {2, translate(QStringLiteral("platform.publish.douyin.friends")), std::nullopt},
         {1, translate(QStringLiteral("platform.publish.douyin.private")), std::nullopt}},
        record.publicType,
        [self](const qint64& value) {
            if (self)
                self->send(Json {{"public", value}});
        },
        body);
    m_visibility = visibility;
    lines->addWidget(visibility);

    PublishTimeFieldSettings time;
    time.identityKey = QStringLiteral("time") + id;
    time.initialChoice = record.immediatelyPublish ? GeneralPublishTimeIIOptions::immediately : GeneralPublishTimeIIOptions::delay;
    time.initialTime = record.delayAt;
    time.onChanged = [self](bool immediately, std::optional<QString> at) {
        if (self)
            self->send(publishTimeUpdate(immediately, at));
    };
    m_time = new PublishTimeField(std::move(time), body);
    lines->addWidget(m_time);
    lines->addStretch();
    return body;
}

} // namespace ltt::publish
