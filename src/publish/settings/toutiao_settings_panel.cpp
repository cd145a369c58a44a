/*
 * Shows a Toutiao article's stored settings as rows of controls and sends each edit back as a
 * small JSON update under the changed field's key. The constructor fills in the lookups the caller
 * left out, reads the stored city and only then builds the rows, because the city row copies its
 * selection from m_city. The helpers before the class turn stored values into what the controls
 * can show, and a missing or unreadable value falls back instead of failing. A failed city search
 * is logged and reported as none.
 */
#include "publish/settings/toutiao_settings_panel.h"

#include "core/logging.h"
#include "core/translator.h"
#include "kit/choice_controls.h"
#include "publish/controls/floating_option_list.h"
#include "publish/controls/lookup_fields.h"
#include "publish/controls/publish_title_field.h"
#include "publish/controls/radio_group_field.h"
#include "publishers/toutiao_lookups.h"

#include <QPointer>
#include <QVBoxLayout>

#include <exception>

namespace ltt::publish {

namespace {

// The order is the order of the list, and the first key is also the fallback of
// toutiaoDeclarationKey, so moving the entries changes what a post without a declaration shows.
const char* const kDeclarationKeys[] = {"network", "personal_creation", "ai_creation", "no"};

// Throws std::bad_variant_access when the post holds another platform's record. The result refers
// into the post passed in and must not outlive it.
const ViewToutiaoEntity& toutiaoPost(const PendingPost& post)
{
    return std::get<ViewToutiaoEntity>(post);
}

// The post and the view are taken by value, so the suspended coroutine works on its own copies
// even if the panel moves to another post. An empty city list is still an answer; none is returned
// only after an exception.
QCoro::Task<DropdownLookup> fetchCities(ViewToutiaoEntity post, workspace::ViewEntity view)
{
    try {
        const publishers::ToutiaoSiteClient client = publishers::toutiaoClientFor(view, post);
        auto loading = publishers::loadToutiaoCities(client);
        DropdownItems cities = co_await std::move(loading);
        co_return DropdownLookup(std::move(cities));
    } catch (const std::exception& error) {
        logError(QStringLiteral("ToutiaoSettingsPanel: the city list failed"), redactSecrets(QString::fromUtf8(error.what())));
    }
    co_return std::nullopt;
}

// A box is ticked only by a stored 1; the record holds integers, so a change stores 1 or 0.
Json boxValue(bool checked)
{
    // The conditional yields an int, so the JSON holds a number; passing the bool itself would
    // store true or false.
    return checked ? 1 : 0;
}

} // namespace

std::vector<std::pair<QString, QString>> toutiaoDeclarations(const std::optional<ToutiaoPublishConfig>& config)
{
    return statementEntries(kDeclarationKeys, config);
}

// The match is exact and case-sensitive: "ai_creation" comes back as it is, while "AI_creation",
// an empty text or no value gives "network". The fallback only affects what is shown; nothing is
// written to the post here.
QString toutiaoDeclarationKey(const std::optional<QString>& stored)
{
    for (const char* key : kDeclarationKeys) {
        if (stored && *stored == QLatin1String(key))
            return *stored;
    }
    return QString::fromLatin1(kDeclarationKeys[0]);
}

// The location is JSON kept as text, so it is parsed first. {"city":"A","city_code":"12"} gives an
// item made of "12", "A" and the whole object; a numeric code such as 12 gives none, because both
// members must be strings.
std::optional<DropdownItemModel> toutiaoStoredCity(const std::optional<QString>& location)
{
    if (!location)
        return std::nullopt;
    const std::optional<Json> stored = parseJson(*location);
    if (!stored || !stored->is_object())
        return std::nullopt;
    const Json& code = jsonMember(*stored, "city_code");
    const Json& city = jsonMember(*stored, "city");
    if (!code.is_string() || !city.is_string())
        return std::nullopt;
    return DropdownItemModel {toQString(code.get<std::string>()), toQString(city.get<std::string>()), *stored};
}

ToutiaoSettingsPanel::ToutiaoSettingsPanel(ArticlePanelSettings settings, ToutiaoPanelLookups lookups, QWidget* parent)
    : ConfiguredArticlePanel(std::move(settings), parent), m_lookups(std::move(lookups))
{
    setObjectName(QStringLiteral("toutiaoSettingsPanel"));
    if (!m_lookups.config)
        m_lookups.config = fetchToutiaoPublishConfig;
    if (!m_lookups.cities) {
        // The post and the view are read when a search runs, not when the panel is built, so a
        // later pending post is the one used. The typed keyword is dropped, so it does not narrow
        // the list requested here.
        m_lookups.cities = [this](QString) { return fetchCities(toutiaoPost(pendingPost()), view()); };
    }
    // Must come before rebuild(), or the city row would start without the stored selection.
    restoreToutiaoCity();
    rebuild();
    loadConfig(m_lookups.config);
    logDebug(QStringLiteral("【初始化头条发布组件】【头条ViewID: ") + toutiaoPost(pendingPost()).id + QStringLiteral("】"));
}

// Clearing first keeps the previous post's city from staying when the new one has none. The list
// holds one item at most.
void ToutiaoSettingsPanel::restoreToutiaoCity()
{
    m_city.clear();
    if (std::optional<DropdownItemModel> city = toutiaoStoredCity(toutiaoPost(pendingPost()).location))
        m_city.push_back(std::move(*city));
}

// Refreshes only the remembered selection; a city control that already exists is not touched and
// the new value is used when buildRows runs again.
void ToutiaoSettingsPanel::onNewPendingPost()
{
    restoreToutiaoCity();
}

std::vector<std::pair<QString, QString>> ToutiaoSettingsPanel::statements(const std::optional<PlatformPublishConfig>& config) const
{
    return toutiaoDeclarations(config);
}

// Every control gets body as its parent, and the members only point at the controls of the latest
// run. The handlers capture this and not post, so none of them keeps a reference to the record the
// rows were built from.
void ToutiaoSettingsPanel::buildRows(QWidget* body, QVBoxLayout* column)
{
    const ViewToutiaoEntity& post = toutiaoPost(pendingPost());

    column->addWidget(new PublishTitleField(titleFieldSettings(QStringLiteral("platform.publish.toutiao.titleHintText"), 30), body));

    ImagePickerFieldSettings cover = coverFieldSettings();
    cover.coverType = coverTypeFromWire(post.coverType);
    cover.coverTypes = {{CoverType::Single, QStringLiteral("单图")},
                        {CoverType::Triple, QStringLiteral("三图")},
                        {CoverType::None, QStringLiteral("不设置封面")}};
    cover.maximumCount = 5;
    cover.onCoverTypeChanged = [this](CoverType type) { send(Json {{"cover_type", coverTypeToWire(type)}}); };
    m_cover = new ImagePickerField(std::move(cover), body);
    column->addWidget(m_cover);

    // The value sent is the number paired with the chosen label, not its position: the first entry
    // sends 3 and the second sends 2.
    m_advertising = new RadioGroupField<qint64>(
        RadioFieldLayout {QStringLiteral("radio") + post.id, ArticlePanelMetrics::kFieldWidth,
                          translate(QStringLiteral("platform.publish.toutiao.articleAdType")), 72},
        {{3, translate(QStringLiteral("platform.publish.toutiao.articleAdTypeY")), std::nullopt},
         {2, translate(QStringLiteral("platform.publish.toutiao.articleAdTypeN")), std::nullopt}},
        post.articleAdType, [this](const qint64& value) { send(Json {{"articleAdType", value}}); }, body);
    column->addWidget(m_advertising);

    addStatementDropdown(toutiaoDeclarationKey(post.creationDeclare), "creationDeclare",
                         QStringLiteral("platform.publish.toutiao.creativeStatement"), body, column);

    LocationFieldSettings city;
    city.initialSelection = m_city;
    city.search = m_lookups.cities;
    // The location field is a text, so the picked object is serialised before it is sent;
    // toutiaoStoredCity parses that text again when the post is restored.
    city.onSelected = [this](const Json& data, const DropdownItems&) { send(Json {{"location", toStd(jsonText(data))}}); };
    // "{}" parses to an object without a city code, which toutiaoStoredCity reads as no city.
    city.onCleared = [this] { send(Json {{"location", "{}"}}); };
    m_cityField = new PublishLocationField(std::move(city), body);
    column->addWidget(m_cityField);

    // The two boxes are independent: each sends its own key alone, so ticking one leaves the
    // other's stored value out of the update.
    m_claims = new CheckboxGroup(
        {CheckItem {translate(QStringLiteral("platform.publish.toutiao.claimOrigin")), post.claimOrigin == 1,
                    [this](bool checked) { send(Json {{"claimOrigin", boxValue(checked)}}); }},
         CheckItem {translate(QStringLiteral("platform.publish.toutiao.claimExclusive")), post.claimExclusive == 1,
                    [this](bool checked) { send(Json {{"claimExclusive", boxValue(checked)}}); }}},
        translate(QStringLiteral("platform.publish.toutiao.claimOriginAndExclusive")), body);
    m_claims->setObjectName(QStringLiteral("checkbox") + post.id);
    column->addWidget(m_claims);

    m_microHeadline = new CheckboxGroup({CheckItem {translate(QStringLiteral("platform.publish.toutiao.syncWeiToutiao")), post.syncWeiToutiao == 1,
                                                    [this](bool checked) { send(Json {{"syncWeiToutiao", boxValue(checked)}}); }}},
                                        QString(), body);
    // Both groups carry the post's id, so the different prefix is what tells them apart by name.
    m_microHeadline->setObjectName(QStringLiteral("checkbox2") + post.id);
    column->addWidget(m_microHeadline);
}

void ToutiaoSettingsPanel::showRefusals()
{
    // The pointer is null until buildRows has run.
    if (m_cover)
        m_cover->setErrorText(refusal(QStringLiteral("media")));
}

} // namespace ltt::publish

#include "moc_toutiao_settings_panel.cpp"
