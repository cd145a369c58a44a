/*
 * Builds the rows for a ViewBjhEntity post and turns category choices into updates of its stored
 * path. The path is a JSON object kept as text, with one key per level, and the three free
 * functions compute its changes and first selection without touching the panel. A choice or reset
 * reads the post's current path, asks such a function for an update and sends it only if something
 * changed. The category list itself is fetched with the cookie of the post's first account.
 */
#include "publish/settings/bjh_settings_panel.h"

#include "core/logging.h"
#include "platforms/site_client.h"
#include "publish/controls/publish_title_field.h"
#include "publishers/bjh_lookups.h"

#include <QVBoxLayout>

#include <exception>

namespace ltt::publish {

namespace {

// Index is the level: 0 is the broadest, and a choice at one level decides what the deeper ones
// may hold. The array must keep kCategoryLevels entries, as the loops below run to that count.
const char* const kCategoryKeys[] = {"cate_d1", "cate_d2", "cate_d3"};
constexpr int kCategoryLevels = 3;

// Throws std::bad_variant_access for a post of another kind, so the panel must be given a
// ViewBjhEntity from the start.
const ViewBjhEntity& bjhPost(const PendingPost& post)
{
    return std::get<ViewBjhEntity>(post);
}

// The stored path; an absent or unreadable text reads as no choice at all.
Json decodeCategories(const std::optional<QString>& categorys)
{
    const std::optional<Json> stored = parseJson(categorys.value_or(QStringLiteral("{}")));
    return stored && stored->is_object() ? *stored : Json::object();
}

Json categoryUpdate(const Json& path)
{
    // The value sent is the path serialised to text, not a nested object, to match how
    // decodeCategories() reads it back.
    return Json {{"categorys", toStd(jsonText(path))}};
}

QString optionText(const SelectOption& option)
{
    return QStringLiteral("SelectOption(value: %1, label: %2)").arg(jsonText(option.value), option.label);
}

// The cookie is taken by value because the coroutine may outlive the caller's string. Both
// handlers log and fall through to the nullopt at the end, so a failed fetch reaches the field as
// no options instead of an exception.
QCoro::Task<std::optional<SelectOptions>> fetchCategories(QString cookie)
{
    try {
        auto fetching = publishers::fetchBjhCategories(std::move(cookie));
        SelectOptions options = co_await std::move(fetching);
        co_return std::optional<SelectOptions>(std::move(options));
    } catch (const platforms::SiteHttpError& error) {
        // Caught apart from the general case so that the HTTP status gets into the log.
        logError(QStringLiteral("BjhSettingsPanel: ") + error.message(), QStringLiteral("status %1").arg(error.statusCode()));
    } catch (const std::exception& error) {
        logError(QStringLiteral("BjhSettingsPanel: the category list failed"), redactSecrets(QString::fromUtf8(error.what())));
    }
    co_return std::nullopt;
}

} // namespace

// With the stored path a, b, c, choosing x at level 1 gives a, x, null: the old third level
// belonged under b and cannot stay. Choosing b again at level 1 gives no update, so c survives.
std::optional<Json> bjhCategoryChoiceUpdate(const std::optional<QString>& categorys, const Json& value, int level)
{
    if (level < 0 || level >= kCategoryLevels)
        return std::nullopt;
    Json path = decodeCategories(categorys);
    // contains() comes first because operator[] on a mutable Json object would insert the missing
    // key as null.
    if (path.contains(kCategoryKeys[level]) && path[kCategoryKeys[level]] == value)
        return std::nullopt;
    for (int k = level; k < kCategoryLevels; ++k)
        path[kCategoryKeys[k]] = k == level ? value : Json(nullptr);
    return categoryUpdate(path);
}

// With the stored path a, b, null, a reset at level 1 gives a, null, null, while a reset at level
// 2 finds nothing to clear and gives no update.
std::optional<Json> bjhCategoryResetUpdate(const std::optional<QString>& categorys, int level)
{
    if (level < 0 || level >= kCategoryLevels)
        return std::nullopt;
    Json path = decodeCategories(categorys);
    bool changed = false;
    for (int k = level; k < kCategoryLevels; ++k) {
        if (path.contains(kCategoryKeys[k]) && !path[kCategoryKeys[k]].is_null()) {
            path[kCategoryKeys[k]] = nullptr;
            changed = true;
        }
    }
    if (!changed)
        return std::nullopt;
    return categoryUpdate(path);
}

// An absent or unreadable path gives an empty set of choices, never nullopt, so callers see a
// valid selection with nothing chosen.
std::optional<SelectChoices> bjhStoredCategories(const std::optional<QString>& categorys)
{
    SelectChoices choices;
    if (!categorys)
        return choices;
    const std::optional<Json> stored = parseJson(*categorys);
    if (!stored || !stored->is_object()) {
        // Read as no choice, as the choice and reset updates read it: the boxes stay to fix it.
        logWarn(QStringLiteral("BjhSettingsPanel: the stored category path is unreadable: ") + *categorys);
        return choices;
    }
    for (int level = 0; level < kCategoryLevels; ++level) {
        const Json& value = jsonMember(*stored, kCategoryKeys[level]);
        // A null level is skipped rather than ending the loop, so a deeper value keeps its own
        // level.
        if (value.is_null())
            continue;
        // A string is taken as it is, since jsonText() would give its JSON form with quotes; a
        // number such as 12 becomes the label "12".
        const QString label = value.is_string() ? toQString(value.get<std::string>()) : jsonText(value);
        choices[level] = SelectOption {value, label, std::nullopt};
    }
    return choices;
}

BjhSettingsPanel::BjhSettingsPanel(ArticlePanelSettings settings, BjhPanelLookups lookups, QWidget* parent)
    : ArticleSettingsPanel(std::move(settings), parent), m_lookups(std::move(lookups))
{
    setObjectName(QStringLiteral("bjhSettingsPanel"));
    // The default has to be in place before rebuild(), because buildRows() copies the function
    // into the category field.
    if (!m_lookups.categories)
        m_lookups.categories = fetchCategories;
    logDebug(QStringLiteral("【初始化百家号发布组件】【百家号ViewID: ") + bjhPost(pendingPost()).id + QStringLiteral("】"));
    rebuild();
}

void BjhSettingsPanel::chooseCategory(const SelectOption& option, int level)
{
    // The path is read from the pending post at the time of the choice, so a change stored since
    // the rows were built is not overwritten by an older copy.
    const std::optional<Json> update = bjhCategoryChoiceUpdate(bjhPost(pendingPost()).categorys, option.value, level);
    if (!update)
        return;
    send(*update);
    logDebug(QStringLiteral("onFinalSelection: ") + optionText(option) + QStringLiteral(", index ") + QString::number(level));
}

void BjhSettingsPanel::resetCategory(int level)
{
    const std::optional<Json> update = bjhCategoryResetUpdate(bjhPost(pendingPost()).categorys, level);
    if (!update)
        return;
    send(*update);
    logDebug(QStringLiteral("onReset: ") + QString::number(level));
}

// Runs on every rebuild and points the four field members at the new widgets. The fields are
// children of the body and go with it, so the handlers that capture this do not outlive the panel.
void BjhSettingsPanel::buildRows(QWidget* body, QVBoxLayout* column)
{
    const ViewBjhEntity& post = bjhPost(pendingPost());

    m_title = new PublishTitleField(titleFieldSettings(QStringLiteral("platform.publish.bjh.titleHintText"), 30), body);
    column->addWidget(m_title);

    ImagePickerFieldSettings cover = coverFieldSettings();
    cover.title = QStringLiteral("封面");
    cover.coverType = coverTypeFromWire(post.coverType);
    cover.coverTypes = {{CoverType::Single, QStringLiteral("单图")}, {CoverType::Triple, QStringLiteral("三图")}};
    cover.labelWidth = 40;
    cover.tileWidth = 120;
    cover.tileHeight = 90;
    cover.maximumCount = 5;
    cover.onCoverTypeChanged = [this](CoverType type) { send(Json {{"cover_type", coverTypeToWire(type)}}); };
    m_cover = new ImagePickerField(std::move(cover), body);
    column->addWidget(m_cover);

    // This field offers no cover types and has no handler for a change of type, so it stays with
    // the single type given here.
    ImagePickerFieldSettings vertical = coverFieldSettings();
    vertical.title = QStringLiteral("竖版封面");
    vertical.coverType = CoverType::Single;
    vertical.labelWidth = 68;
    vertical.tileWidth = 100;
    vertical.tileHeight = 133;
    vertical.maximumCount = 5;
    m_vertical = new ImagePickerField(std::move(vertical), body);
    column->addWidget(m_vertical);

    SelectFieldSettings category;
    // The post's id keeps the keys of different posts' category fields apart.
    category.identityKey = QStringLiteral("muldropdown") + post.id;
    category.label = QStringLiteral("分类");
    category.width = ArticlePanelMetrics::kFieldWidth;
    // The lookup and the cookie are copied in, so loading does not reach back into the panel; the
    // cookie is the one of the time the rows were built.
    category.loadOptions = [load = m_lookups.categories, cookie = cookie()] { return load(cookie); };
    category.loadInitialSelection = [stored = post.categorys]() -> QCoro::Task<std::optional<SelectChoices>> {
        // The captured text belongs to the lambda object and not to the coroutine's frame, so it
        // must be read before anything here suspends.
        co_return bjhStoredCategories(stored);
    };
    category.onChanged = [this](const SelectOption& option, int level) { chooseCategory(option, level); };
    category.onCleared = [this](int level) { resetCategory(level); };
    m_category = new SelectField(std::move(category), body);
    column->addWidget(m_category);
}

void BjhSettingsPanel::showRefusals()
{
    // May be reached before the first rows exist, hence the null test. A refusal filed under
    // "media" appears on the first cover field alone.
    if (m_cover)
        m_cover->setErrorText(refusal(QStringLiteral("media")));
}

} // namespace ltt::publish

#include "moc_bjh_settings_panel.cpp"
