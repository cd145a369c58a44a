/*
 * Holds the appearance settings of the running application and keeps them in a key-value store as
 * one JSON text. The cubit has two copies: state(), which listeners see, and m_stored, which
 * save() writes. They can differ: emitted states have date format, time format and time zone
 * reset, while m_stored keeps the loaded values, so saving does not wipe them. The theme and panel
 * setters update both copies; the theme mode is written at once, the panel flags once per turn of
 * the event loop.
 */
#include "shell/appearance_settings.h"

#include "core/key_value_storage.h"
#include "core/logging.h"

#include <QTimer>

namespace ltt {

namespace {

template <typename E>
Json enumJson(E value)
{
    return toStd(enumName(value));
}

// A name that matches no enumerator gives the fallback, so stored text with an unfamiliar value
// still loads.
template <typename E>
E enumFrom(const Json& json, std::string_view key, E fallback)
{
    const QString name = jsonString(json, key);
    for (E value : enumValues<E>()) {
        if (enumName(value) == name)
            return value;
    }
    return fallback;
}

} // namespace

ThemeModeEntity toThemeModeEntity(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::light: return ThemeModeEntity::Light;
    case ThemeMode::dark: return ThemeModeEntity::Dark;
    case ThemeMode::system: break;
    }
    return ThemeModeEntity::System;
}

ThemeMode fromThemeModeEntity(ThemeModeEntity entity)
{
    switch (entity) {
    case ThemeModeEntity::Light: return ThemeMode::light;
    case ThemeModeEntity::Dark: return ThemeMode::dark;
    case ThemeModeEntity::System: break;
    }
    return ThemeMode::system;
}

Json AppearanceSettingsState::toStoredJson() const
{
    Json json = Json::object();
    json["appTheme"] = toStd(appTheme);
    json["themeMode"] = enumJson(toThemeModeEntity(themeMode));
    json["font"] = toStd(font);
    json["monospaceFont"] = toStd(monospaceFont);
    json["layoutDirection"] = enumJson(layoutDirection);
    // null marks that no direction is set; fromStoredJson tells it from a stored auto_ by the
    // member not being a string.
    json["textDirection"] = textDirection ? enumJson(*textDirection) : Json();
    json["locale"] = toStd(locale);
    json["isMenuCollapsed"] = isMenuCollapsed;
    json["menuOffset"] = menuOffset;
    json["dateFormat"] = enumJson(dateFormat);
    json["timeFormat"] = enumJson(timeFormat);
    json["timezoneId"] = toStd(timezoneId);
    json["isLeftPanelExpanded"] = isLeftPanelExpanded;
    json["isRightPanelExpanded"] = isRightPanelExpanded;
    json["isBottomPanelExpanded"] = isBottomPanelExpanded;
    json["isGridView"] = isGridView;
    json["isRagLeftPanelExpanded"] = isRagLeftPanelExpanded;
    json["isRagRightPanelExpanded"] = isRagRightPanelExpanded;
    json["isRagBottomPanelExpanded"] = isRagBottomPanelExpanded;
    json["webviewWindowType"] = webviewWindowType;
    return json;
}

AppearanceSettingsState AppearanceSettingsState::fromStoredJson(const Json& json)
{
    // Reading starts from the default state and passes its own values as fallbacks, so a member
    // the text lacks keeps its default. The keys must match those of toStoredJson, or the setting
    // is lost on the next start.
    AppearanceSettingsState s;
    if (!json.is_object())
        return s;
    s.appTheme = jsonString(json, "appTheme", s.appTheme);
    s.themeMode = fromThemeModeEntity(enumFrom(json, "themeMode", ThemeModeEntity::System));
    s.font = jsonString(json, "font", s.font);
    s.monospaceFont = jsonString(json, "monospaceFont", s.monospaceFont);
    s.layoutDirection = enumFrom(json, "layoutDirection", s.layoutDirection);
    if (jsonMember(json, "textDirection").is_string())
        s.textDirection = enumFrom(json, "textDirection", AppTextDirection::auto_);
    s.locale = jsonString(json, "locale", s.locale);
    s.isMenuCollapsed = jsonBool(json, "isMenuCollapsed", s.isMenuCollapsed);
    s.menuOffset = jsonDouble(json, "menuOffset", s.menuOffset);
    s.dateFormat = enumFrom(json, "dateFormat", s.dateFormat);
    s.timeFormat = enumFrom(json, "timeFormat", s.timeFormat);
    s.timezoneId = jsonString(json, "timezoneId", s.timezoneId);
    s.isLeftPanelExpanded = jsonBool(json, "isLeftPanelExpanded", s.isLeftPanelExpanded);
    s.isRightPanelExpanded = jsonBool(json, "isRightPanelExpanded", s.isRightPanelExpanded);
    s.isBottomPanelExpanded = jsonBool(json, "isBottomPanelExpanded", s.isBottomPanelExpanded);
    s.isGridView = jsonBool(json, "isGridView", s.isGridView);
    s.isRagLeftPanelExpanded = jsonBool(json, "isRagLeftPanelExpanded", s.isRagLeftPanelExpanded);
    s.isRagRightPanelExpanded = jsonBool(json, "isRagRightPanelExpanded", s.isRagRightPanelExpanded);
    s.isRagBottomPanelExpanded = jsonBool(json, "isRagBottomPanelExpanded", s.isRagBottomPanelExpanded);
    s.webviewWindowType = int(jsonInt(json, "webviewWindowType", s.webviewWindowType));
    return s;
}

namespace {

// No store, a failed read and text that is not JSON all give the default state, so the caller
// needs no error path.
AppearanceSettingsState loadStored(KeyValueStorage* store)
{
    if (!store)
        return {};
    const auto text = store->get(QString::fromLatin1(AppearanceSettingsCubit::kStorageKey));
    if (!text.ok())
        return {};
    const auto json = parseJson(text.value());
    if (!json) {
        logWarn(QStringLiteral("[Appearance] stored settings are not JSON; defaults apply"));
        return {};
    }
    return AppearanceSettingsState::fromStoredJson(*json);
}

} // namespace

// The base class is built first and reads through store.get(), so the pointer is moved into
// m_store only afterwards; m_stored then starts as a copy of the loaded state.
AppearanceSettingsCubit::AppearanceSettingsCubit(std::shared_ptr<KeyValueStorage> store, QObject* parent)
    : StateHolder(loadStored(store.get()), parent), m_store(std::move(store)), m_stored(state())
{
}

template <typename Change>
void AppearanceSettingsCubit::emitChanged(Change&& change)
{
    // Every state this holder emits carries the default date and time formats.
    update([&](AppearanceSettingsState& s) {
        // The change runs first and the three fields are reset after it, so no change can carry
        // them into state(); m_stored is not touched here.
        change(s);
        s.dateFormat = UserDateFormatEntity::Locally;
        s.timeFormat = UserTimeFormatEntity::TwelveHour;
        s.timezoneId.clear();
    });
}

void AppearanceSettingsCubit::setThemeMode(ThemeMode mode)
{
    // m_stored must change before save(), which writes m_stored and not state(). The mode is
    // emitted even when the write fails, so listeners follow the choice anyway.
    m_stored.themeMode = mode;
    // A failed write is logged by save() and shown to nobody.
    (void)save();
    emitChanged([mode](AppearanceSettingsState& s) { s.themeMode = mode; });
}

void AppearanceSettingsCubit::toggleThemeMode()
{
    // Light becomes dark; dark and system both become light, whatever the desktop shows.
    setThemeMode(state().themeMode == ThemeMode::light ? ThemeMode::dark : ThemeMode::light);
}

#define LTT_PANEL_SETTER(Name, field)                                                    \
    void AppearanceSettingsCubit::Name(bool value)                                       \
    {                                                                                    \
        emitChanged([value](AppearanceSettingsState& s) { s.field = value; });           \
        m_stored.field = value;                                                          \
        scheduleSave();                                                                  \
    }

LTT_PANEL_SETTER(setGridView, isGridView)
LTT_PANEL_SETTER(setLeftPanelExpanded, isLeftPanelExpanded)
LTT_PANEL_SETTER(setRightPanelExpanded, isRightPanelExpanded)
LTT_PANEL_SETTER(setBottomPanelExpanded, isBottomPanelExpanded)
LTT_PANEL_SETTER(setRagLeftPanelExpanded, isRagLeftPanelExpanded)
LTT_PANEL_SETTER(setRagRightPanelExpanded, isRagRightPanelExpanded)
LTT_PANEL_SETTER(setRagBottomPanelExpanded, isRagBottomPanelExpanded)
#undef LTT_PANEL_SETTER

void AppearanceSettingsCubit::setMenuOffset(double offset)
{
    // Neither emits nor saves: the offset reaches the store with the next save().
    m_stored.menuOffset = offset;
}

void AppearanceSettingsCubit::scheduleSave()
{
    if (m_saveScheduled)
        return;
    m_saveScheduled = true;
    // A delay of 0 runs once control is back in the event loop: two panels set in one handler give
    // one write holding both values. The flag is cleared before saving, so a change made while
    // saved() is handled schedules a write of its own.
    QTimer::singleShot(0, this, [this] {
        m_saveScheduled = false;
        (void)save(); // logged by save() and shown to nobody
    });
}

// A missing store counts as a failure too. Failures leave with the code Internal and their own
// message, and saved() is emitted for success and failure alike.
Status AppearanceSettingsCubit::save()
{
    Status result = m_store ? m_store->set(QString::fromLatin1(kStorageKey), jsonText(m_stored.toStoredJson()))
                            : Status(ApiError(ErrorCode::Internal, QStringLiteral("no settings store")));
    if (!result.ok()) {
        result = ApiError(ErrorCode::Internal, result.error().message);
        logWarn(QStringLiteral("[Appearance] saving the appearance settings failed: %1").arg(result.error().message));
    }
    Q_EMIT saved(result.ok());
    return result;
}

Brightness AppearanceSettingsCubit::effectiveBrightness() const
{
    switch (state().themeMode) {
    case ThemeMode::light: return Brightness::light;
    case ThemeMode::dark: return Brightness::dark;
    case ThemeMode::system: break;
    }
    // Asked at each call and not kept, so the answer can follow the desktop while no mode is
    // fixed.
    return ThemeController::systemBrightness();
}

} // namespace ltt

#include "moc_appearance_settings.cpp"
