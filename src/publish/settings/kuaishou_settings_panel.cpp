/*
 * Builds the column of fields for a Kuaishou post and connects each one to the panel. The stored
 * collection and location are read before the body is built and again for a new pending post, and
 * serve as the pickers' first selection. Location, collection and domain lookups use copies of the
 * lookup function and of the cookie taken while the body is built. Most changes are reported
 * through callbacks made from a field key, but the two-level domain picker works out its update
 * from the post's current path and sends it only if something changed.
 */
#include "publish/settings/kuaishou_settings_panel.h"

#include "core/logging.h"
#include "core/translator.h"
#include "publishers/kuaishou_lookups.h"
#include "publish/controls/collection_selector.h"
#include "publish/controls/floating_option_list.h"
#include "publish/controls/control_metrics.h"
#include "publish/controls/lookup_fields.h"
#include "publish/controls/publish_time_field.h"
#include "publish/controls/radio_group_field.h"
#include "publish/settings/content_field_lookups.h"
#include "publish/settings/special_content_field.h"
#include "publish/settings/video_panel_parts.h"
#include "kit/app_text.h"

#include <nlohmann/json.hpp>

#include <QVBoxLayout>

#include <exception>

namespace ltt::publish {

namespace {

struct KuaishouPanelMetrics {
    // Also the width of the whole panel column, so it should not fall below the width of the other
    // fields.
    static constexpr int kVisibilityWidth = 800;
    static constexpr int kHeadingFontSize = 16;
    static constexpr int kDomainWidth = 620; // both levels' boxes side by side
};

} // namespace

// The content lookups stay unset here, which leaves the description field to use the site's own.
KuaishouPanelLookups kuaishouSiteLookups()
{
    KuaishouPanelLookups lookups;
    lookups.collections = [](QString cookie) { return publishers::fetchKuaishouCollections(cookie); };
    lookups.locations = [](QString cookie, QString keyword) { return publishers::searchKuaishouLocations(cookie, keyword); };
    lookups.domains = [](QString cookie) { return publishers::fetchKuaishouDomains(cookie); };
    return lookups;
}

// The entries have to be read before rebuild(), because buildBody() copies them into the pickers.
// `this->post()` is needed since the parameter `post` hides the method and has already been moved
// from.
KuaishouSettingsPanel::KuaishouSettingsPanel(ViewKuaishouEntity post, workspace::ViewEntity view,
                                             std::shared_ptr<PublishIIBloc> bloc, KuaishouPanelOptions options, QWidget* parent)
    : SettingsPanelFrame(PendingPost(std::move(post)), std::move(view), std::move(bloc), std::move(options.send), parent),
      m_lookups(options.lookups ? std::move(*options.lookups) : kuaishouSiteLookups()),
      m_coverServices(std::move(options.cover))
{
    setObjectName(QStringLiteral("kuaishouSettingsPanel"));
    m_initial = readKuaishouInitialEntries(this->post());
    rebuild();
}

const ViewKuaishouEntity& KuaishouSettingsPanel::post() const
{
    // std::get throws std::bad_variant_access if the pending post belongs to another platform.
    return std::get<ViewKuaishouEntity>(pendingPost());
}

void KuaishouSettingsPanel::onNewPendingPost()
{
    // Without this the next body would start its pickers with the entries of the previous post.
    m_initial = readKuaishouInitialEntries(post());
}

QWidget* KuaishouSettingsPanel::buildBody()
{
    const ViewKuaishouEntity& record = post();
    const QString id = record.id;
    // Read once and copied into the three lookups below, so they keep this cookie until the body
    // is built again.
    const QString cookie = firstAccountCookie(pendingPost());
    QVBoxLayout* lines = nullptr;
    QWidget* body = makePanelColumn(KuaishouPanelMetrics::kVisibilityWidth, &lines);
    QPointer<KuaishouSettingsPanel> self(this);

    m_content = addVideoPanelContent(*this, ContentFieldPlatform::kuaishou, m_lookups.content, body, lines);
    // The field gets a bare pointer, null when no services were given; m_coverServices holds the
    // ownership.
    m_cover = addVideoPanelCover(*this, m_coverServices.get(), body, lines);

    LocationFieldSettings location;
    location.initialSelection = m_initial.location;
    auto [locationCleared, locationPicked] = pickerReports(*this, "location");
    location.onCleared = std::move(locationCleared);
    location.onSelected = std::move(locationPicked);
    // Captures copies and not the panel, so a search does not depend on the panel still being
    // there.
    location.search = [lookup = m_lookups.locations, cookie](QString keyword) {
        return guardedItems(QStringLiteral("KuaishouSettingsPanel: location"), [lookup, cookie, keyword] { return lookup(cookie, keyword); });
    };
    m_location = new PublishLocationField(std::move(location), body);
    lines->addWidget(m_location);

    CollectionSelectorSettings collection;
    collection.initialSelection = m_initial.collection;
    auto [collectionCleared, collectionPicked] = pickerReports(*this, "collection");
    collection.onClear = std::move(collectionCleared);
    collection.onChanged = std::move(collectionPicked);
    collection.loadFirstPage = [lookup = m_lookups.collections, cookie]() -> QCoro::Task<DropdownLookup> {
        logDebug(QStringLiteral("KuaishouSettingsPanel 合集拉取"));
        auto guarding = guardedItems(QStringLiteral("KuaishouSettingsPanel: collection"), [lookup, cookie] { return lookup(cookie); });
        DropdownLookup items = co_await std::move(guarding);
        logDebug(QStringLiteral("KuaishouSettingsPanel 合集更新"));
        co_return items;
    };
    // Copies the function set just above, so this line has to come after it. With a single full
    // list, a refresh is the same request as the first load.
    collection.refresh = collection.loadFirstPage;
    // The site hands out all collections at once.
    collection.loadNextPage = []() -> QCoro::Task<DropdownLookup> { co_return DropdownLookup(DropdownItems {}); };
    m_collection = new CollectionSelector(std::move(collection), body);
    lines->addWidget(m_collection);

    SelectFieldSettings domain;
    domain.identityKey = QStringLiteral("domain") + id;
    domain.label = QStringLiteral("领域");
    domain.width = KuaishouPanelMetrics::kDomainWidth;
    // A failed request is logged and answered with an empty list, not with none. Only exceptions
    // derived from std::exception are caught; others pass on to the caller.
    domain.loadOptions = [lookup = m_lookups.domains, cookie]() -> QCoro::Task<std::optional<SelectOptions>> {
        try {
            SelectOptions options = co_await lookup(cookie);
            co_return std::optional<SelectOptions>(std::move(options));
        } catch (const std::exception& error) {
            // The request is made with the account's cookie, so the error text goes through
            // redactSecrets() before it reaches the log.
            logDebug(QStringLiteral("快手domain Search Exception ") + redactSecrets(QString::fromUtf8(error.what())));
        }
        co_return std::optional<SelectOptions>(SelectOptions {});
    };
    // The stored text is captured by value, because the reference `record` is a local of
    // buildBody() and must not be used once that has returned.
    domain.loadInitialSelection = [stored = record.domain]() -> QCoro::Task<std::optional<SelectChoices>> {
        co_return std::optional<SelectChoices>(kuaishouDomainSelection(stored));
    };
    // The path is read from the post at the moment of the choice, not from the copy taken when the
    // body was built. A second level is therefore added to the first level stored by then, and not
    // to an outdated one.
    domain.onChanged = [self](const SelectOption& option, int level) {
        if (!self || !option.value.is_string())
            return;
        // No update comes back when the stored path already holds this choice, and then nothing is
        // sent.
        if (const auto update = kuaishouDomainChoice(self->post().domain, QString::fromStdString(option.value.get<std::string>()), level))
            self->send(*update);
    };
    domain.onCleared = [self](int level) {
        if (!self)
            return;
        // Clearing level 0 drops both levels, clearing level 1 only the second; a level that was
        // never stored sends nothing.
        if (const auto update = kuaishouDomainReset(self->post().domain, level))
            self->send(*update);
    };
    m_domain = new SelectField(std::move(domain), body);
    lines->addWidget(m_domain);

    AppText::Options heading;
    heading.fontSize = KuaishouPanelMetrics::kHeadingFontSize;
    heading.fontWeight = 600;
    auto* individualize = new AppText(QStringLiteral("个性化设置 "), heading, body);
    individualize->setObjectName(QStringLiteral("individualize") + id);
    m_heading = individualize;
    lines->addWidget(individualize);

    // The numbers are stored values and not positions: public is 1, friends 4 and private 2. The
    // stored visibilityType picks the option shown at first, and a change is reported under the
    // same key.
    auto* visibility = new RadioGroupField<qint64>(
        RadioFieldLayout {QStringLiteral("radio") + id, KuaishouPanelMetrics::kVisibilityWidth,
                          translate(QStringLiteral("platform.publish.kuaishou.permission")), 100},
        {{1, translate(QStringLiteral("platform.publish.kuaishou.public")), std::nullopt},
         {4, translate(QStringLiteral("platform.publish.kuaishou.friends")), std::nullopt},
         {2, translate(QStringLiteral("platform.publish.kuaishou.private")), std::nullopt}},
        record.visibilityType,
        numberReport(*this, "visibilityType"), body);
    m_visibility = visibility;
    lines->addWidget(visibility);

    m_time = new PublishTimeField(
        videoPanelTimeSettings(*this, QStringLiteral("publishTime") + id, record.immediatelyPublish, record.delayAt), body);
    lines->addWidget(m_time);
    // The stretch takes up the spare height, so the fields stay together at the top.
    lines->addStretch();
    return body;
}

} // namespace ltt::publish

#include "moc_kuaishou_settings_panel.cpp"
