#pragma once

// The appearance page: the theme mode (light, dark or the system's), with a reset to the
// system's mode and the note on Ctrl+Shift+L.

#include "shell/appearance_settings.h"

#include <QWidget>

#include <memory>
#include <vector>

namespace ltt::settings {

class SettingsDropdownButton;
class SettingsOptionRow;

// "settings.appearance.themeMode.light" and so on, translated.
QString themeModeLabel(ThemeMode mode);
// The pop-up's order.
const std::vector<ThemeMode>& themeModeChoices();

class AppearancePage : public QWidget {
    Q_OBJECT
public:
    explicit AppearancePage(std::shared_ptr<AppearanceSettingsCubit> appearance, QWidget* parent = nullptr);

    SettingsOptionRow* themeModeRow() const { return m_row; }
    SettingsDropdownButton* themeModeButton() const { return m_button; }

private:
    QWidget* buildPopup(std::function<void()> closePopup);
    void choose(ThemeMode mode, const std::function<void()>& closePopup);

    std::shared_ptr<AppearanceSettingsCubit> m_appearance;
    SettingsOptionRow* m_row;
    SettingsDropdownButton* m_button;
};

// One entry of the theme-mode pop-up: the label, and a check mark on the current mode.
class ThemeModeEntry : public QWidget {
    Q_OBJECT
public:
    ThemeModeEntry(ThemeMode mode, bool current, std::function<void()> onTap, QWidget* parent = nullptr);
    ThemeMode mode() const { return m_mode; }
    bool showsCheckMark() const { return m_current; }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    ThemeMode m_mode;
    bool m_current;
    std::function<void()> m_onTap;
    bool m_hovered = false;
    bool m_pressed = false;
};

} // namespace ltt::settings
