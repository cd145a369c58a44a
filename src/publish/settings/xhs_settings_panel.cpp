/*
 * Shows a Xiaohongshu note's stored settings as rows of controls and sends each change as a JSON
 * update holding only the affected keys. The constructor sets the default place search and
 * restores the stored place before it builds the rows, because the place row copies its selection
 * from m_place. The place travels as JSON text in the location field, in both directions. A failed
 * search is logged and reported as none, so no exception derived from std::exception reaches the
 * control.
 */
#include "publish/settings/xhs_settings_panel.h"

#include "core/logging.h"
#include "core/translator.h"
#include "models/errors.h"
#include "publish/controls/floating_option_list.h"
#include "publish/controls/lookup_fields.h"
#include "publish/controls/publish_time_field.h"
#include "publish/controls/publish_title_field.h"
#include "publish/controls/radio_group_field.h"
#include "publish/settings/content_field_lookups.h"
#include "publish/settings/special_content_field.h"
#include "publishers/xhs_lookups.h"

#include <QVBoxLayout>

#include <exception>

namespace ltt::publish {

namespace {

// Throws std::bad_variant_access for another platform's post. The result refers into the post
// passed in.
const ViewXhsEntity& xhsPost(const PendingPost& post)
{
    return std::get<ViewXhsEntity>(post);
}

// All arguments are copies owned by the coroutine, so a search in progress does not depend on the
// panel's current post. A missing cookie takes the same path as a failed request: one log entry,
// then none. A search without hits still returns a list, only an empty one.
QCoro::Task<DropdownLookup> fetchPlaces(ViewXhsEntity post, workspace::ViewEntity view, QString cookie, QString keyword)
{
    try {
        // Without an account the site would only refuse; nothing is asked.
        if (cookie.isEmpty())
            throw AppException(QStringLiteral("the note has no account to search places with"));
        const publishers::XhsSiteClient client = publishers::xhsClientFor(view, post);
        auto searching = publishers::searchXhsPois(client, std::move(cookie), std::move(keyword));
        DropdownItems places = co_await std::move(searching);
        co_return DropdownLookup(std::move(places));
    } catch (const std::exception& error) {
        logError(QStringLiteral("XhsSettingsPanel: the place search failed"), redactSecrets(QString::fromUtf8(error.what())));
    }
    co_return std::nullopt;
}

} // namespace

XhsSettingsPanel::XhsSettingsPanel(ArticlePanelSettings settings, XhsPanelLookups lookups, QWidget* parent)
    : ArticleSettingsPanel(std::move(settings), parent), m_lookups(std::move(lookups))
{
    setObjectName(QStringLiteral("xhsSettingsPanel"));
    if (!m_lookups.places) {
        // The post, the view and the cookie are read anew for each search, so a changed post or
        // account is picked up without replacing the lookup.
        m_lookups.places = [this](QString keyword) { return fetchPlaces(xhsPost(pendingPost()), view(), cookie(), std::move(keyword)); };
    }
    logDebug(QStringLiteral("【初始化小红书发布组件】【小红书ViewID: ") + xhsPost(pendingPost()).id + QStringLiteral("】"));
    // Has to precede rebuild(), or the place row would open without the stored place.
    restoreXhsPoi();
    rebuild();
}

SpecialContentField* XhsSettingsPanel::contentField() const
{
    return m_content;
}

// The old place is cleared first, so a note without a usable location ends with an empty selection
// and not with the previous note's place.
void XhsSettingsPanel::restoreXhsPoi()
{
    m_place.clear();
    if (std::optional<DropdownItemModel> place = publishers::xhsStoredPoi(xhsPost(pendingPost()).location))
        m_place.push_back(std::move(*place));
}

// Updates the remembered place only; the place control receives it when the rows are built again.
void XhsSettingsPanel::onNewPendingPost()
{
    restoreXhsPoi();
}

// The controls belong to body, and the members point at those of the latest run. The callbacks
// capture this and not post, so they hold no reference to the record used for the starting values.
void XhsSettingsPanel::buildRows(QWidget* body, QVBoxLayout* column)
{
    const ViewXhsEntity& post = xhsPost(pendingPost());

    column->addWidget(new PublishTitleField(titleFieldSettings(QStringLiteral("platform.publish.xhs.titleHintText"), 20), body));

    SpecialContentFieldSettings content;
    content.platform = ContentFieldPlatform::xiaohongshu;
    content.post = pendingPost();
    content.view = view();
    // The post reported by the field is ignored and only its changed data is passed to the panel's
    // own send.
    content.send = [this](const PendingPost&, const Json& data) { send(data); };
    content.lookups = m_lookups.content;
    m_content = new SpecialContentField(std::move(content), body);
    m_content->setObjectName(QStringLiteral("content") + post.id);
    column->addWidget(m_content);

    ImagePickerFieldSettings images = coverFieldSettings();
    // The type is fixed here and not read from the note; no list of types and no handler for a
    // type change are set.
    images.coverType = CoverType::Custom;
    // The 18 is plain text, while the limit itself is kXhsMaximumImages, so a change to one has to
    // be made in the other.
    images.secondaryLabel = QStringLiteral("(自动从正文中读取，不超过18张)");
    images.maximumCount = kXhsMaximumImages;
    // The caption carries the hint beside the title.
    images.labelWidth = ArticlePanelMetrics::kFieldWidth;
    m_images = new ImagePickerField(std::move(images), body);
    column->addWidget(m_images);

    LocationFieldSettings place;
    place.initialSelection = m_place;
    place.search = m_lookups.places;
    place.onSelected = [this](const Json& data, const DropdownItems&) { send(Json {{"location", toStd(jsonText(data))}}); };
    // Clearing stores an empty JSON object as text, not an empty string, so the field still holds
    // valid JSON.
    place.onCleared = [this] { send(Json {{"location", "{}"}}); };
    m_placeField = new PublishLocationField(std::move(place), body);
    column->addWidget(m_placeField);

    // Puts the translated text in brackets: "Everyone" becomes "(Everyone)".
    const auto hint = [](const char* key) { return QStringLiteral("(") + translate(QString::fromLatin1(key)) + QStringLiteral(")"); };
    // The choice is a real bool and is sent as JSON true or false under "public", although the
    // record's member is called isPublic.
    m_visibility = new RadioGroupField<bool>(
        RadioFieldLayout {QStringLiteral("radio") + post.id, ArticlePanelMetrics::kFieldWidth,
                          translate(QStringLiteral("platform.publish.xhs.permission")), 72},
        {{true, translate(QStringLiteral("platform.publish.xhs.public")), hint("platform.publish.xhs.publicHint")},
         {false, translate(QStringLiteral("platform.publish.xhs.private")), hint("platform.publish.xhs.privateHint")}},
        post.isPublic, [this](const bool& value) { send(Json {{"public", value}}); }, body);
    column->addWidget(m_visibility);

    PublishTimeFieldSettings time;
    time.identityKey = QStringLiteral("time") + post.id;
    time.initialChoice = post.immediatelyPublish ? GeneralPublishTimeIIOptions::immediately : GeneralPublishTimeIIOptions::delay;
    time.initialTime = post.delayAt;
    time.picker = m_lookups.timePicker;
    // There are three cases. Immediate publishing sends its flag alone and leaves the delay time
    // out of the update. A delay with a time sends the false flag and the time together. A delay
    // without a time sends nothing, so the stored choice stays as it was until a time is reported.
    time.onChanged = [this](bool immediately, std::optional<QString> at) {
        if (immediately)
            send(Json {{"immediatelyPublish", true}});
        else if (at)
            send(Json {{"immediatelyPublish", false}, {"delayAt", toStd(*at)}});
    };
    m_time = new PublishTimeField(std::move(time), body);
    column->addWidget(m_time);
}

void XhsSettingsPanel::showRefusals()
{
    // The image field does not exist before buildRows has run, so the pointer is tested first.
    if (m_images)
        m_images->setErrorText(refusal(QStringLiteral("media")));
}

} // namespace ltt::publish

#include "moc_xhs_settings_panel.cpp"
