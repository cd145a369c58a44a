#pragma once

// The window's appearance holder: theme mode, layout direction, the sidebar's width and the
// panels' flags, stored as JSON under "settings.appearance".

#include "core/state_holder.h"
#include "kit/theme.h"
#include "models/api_result.h"
#include "models/enums.h"
#include "models/json.h"
#include "models/value_record.h"

#include <memory>
#include <optional>

namespace ltt {

class KeyValueStorage;

LTT_ENUM(ThemeMode, system, light, dark)
LTT_ENUM(AppTextDirection, auto_, ltr, rtl)
LTT_ENUM(UserDateFormatEntity, Locally, US, ISO, Friendly, DayMonthYear)
LTT_ENUM(UserTimeFormatEntity, TwelveHour, TwentyFourHour)

ThemeModeEntity toThemeModeEntity(ThemeMode mode);
ThemeMode fromThemeModeEntity(ThemeModeEntity entity);

struct AppearanceSettingsState {
    QString appTheme = QStringLiteral("Default");
    ThemeMode themeMode = ThemeMode::system;
    QString font = QStringLiteral("Noto Sans CJK SC");
    QString monospaceFont = QStringLiteral("Noto Sans Mono CJK SC");
    LayoutDirection layoutDirection = LayoutDirection::ltrLayout;
    std::optional<AppTextDirection> textDirection;
    QString locale = QStringLiteral("zh-CN");
    bool isMenuCollapsed = false;
    double menuOffset = 0;
    UserDateFormatEntity dateFormat = UserDateFormatEntity::Locally;
    UserTimeFormatEntity timeFormat = UserTimeFormatEntity::TwelveHour;
    QString timezoneId;
    bool isLeftPanelExpanded = true;
    bool isRightPanelExpanded = true;
    bool isBottomPanelExpanded = true;
    bool isGridView = false;
    bool isRagLeftPanelExpanded = true;
    bool isRagRightPanelExpanded = true;
    bool isRagBottomPanelExpanded = true;
    int webviewWindowType = 0;

    LTT_FIELDS(AppearanceSettingsState, appTheme, themeMode, font, monospaceFont, layoutDirection, textDirection,
               locale, isMenuCollapsed, menuOffset, dateFormat, timeFormat, timezoneId, isLeftPanelExpanded,
               isRightPanelExpanded, isBottomPanelExpanded, isGridView, isRagLeftPanelExpanded,
               isRagRightPanelExpanded, isRagBottomPanelExpanded, webviewWindowType)
    friend bool operator==(const AppearanceSettingsState&, const AppearanceSettingsState&) = default;

    // The stored form: keys are the field names, the theme mode as "System", "Light" or "Dark".
    Json toStoredJson() const;
    // Missing or unreadable keys keep their defaults.
    static AppearanceSettingsState fromStoredJson(const Json& json);
};

class AppearanceSettingsCubit : public StateHolder<AppearanceSettingsState> {
    Q_OBJECT
public:
    static constexpr const char* kStorageKey = "settings.appearance";

    // Starts from what the store holds under kStorageKey (defaults when nothing or malformed).
    explicit AppearanceSettingsCubit(std::shared_ptr<KeyValueStorage> store, QObject* parent = nullptr);

    // Stores the mode and starts the save, then emits.
    void setThemeMode(ThemeMode mode);
    // Light becomes dark; dark and system become light.
    void toggleThemeMode();
    // These emit first, then store and schedule the save.
    void setGridView(bool value);
    void setLeftPanelExpanded(bool value);
    void setRightPanelExpanded(bool value);
    void setBottomPanelExpanded(bool value);
    void setRagLeftPanelExpanded(bool value);
    void setRagRightPanelExpanded(bool value);
    void setRagBottomPanelExpanded(bool value);
    // The sidebar's width change at the end of a drag: stored only (and saved by the caller).
    void setMenuOffset(double offset);

    // Writes the stored settings as JSON text; a failure is an ApiError{Internal} that is
    // logged and shown to nobody.
    Status save();
    const AppearanceSettingsState& stored() const { return m_stored; }

    // The brightness the theme mode asks for now.
    Brightness effectiveBrightness() const;

Q_SIGNALS:
    void saved(bool ok);

private:
    template <typename Change>
    void emitChanged(Change&& change);
    void scheduleSave();

    std::shared_ptr<KeyValueStorage> m_store;
    AppearanceSettingsState m_stored;
    bool m_saveScheduled = false;
};

} // namespace ltt
