#pragma once

// The settings dialog's page menu: appearance, files, user and upgrade, the selected one
// highlighted. The notification and shortcut pages are reached by their page value only.

#include "kit/pressable_widget.h"
#include "settings/settings_dialog_bloc.h"

#include <QWidget>

#include <functional>
#include <vector>

namespace ltt {
class AppText;
class SvgIcon;
}

namespace ltt::settings {

struct SettingsMenuItem {
    SettingsPage page;
    QString labelKey;
    QString icon;
};
// The menu's entries, in order.
const std::vector<SettingsMenuItem>& settingsMenuEntries();

class SettingsMenuEntry : public PressableWidget {
    Q_OBJECT
public:
    SettingsMenuEntry(const SettingsMenuItem& item, std::function<void(SettingsPage)> onSelect,
                      QWidget* parent = nullptr);

    SettingsPage page() const { return m_item.page; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QColor foregroundColor() const;
    AppText* label() const { return m_label; }

protected:
    void onTap() override;
    void paintEvent(QPaintEvent*) override;

private:
    void applyLook();

    SettingsMenuItem m_item;
    std::function<void(SettingsPage)> m_onSelect;
    SvgIcon* m_icon;
    AppText* m_label;
    bool m_selected = false;
};

class SettingsPageMenu : public QWidget {
    Q_OBJECT
public:
    SettingsPageMenu(SettingsPage selectedPage, std::function<void(SettingsPage)> onSelect, QWidget* parent = nullptr);

    void setSelectedPage(SettingsPage page);
    // The entry of a page, or null for a page the menu does not list.
    SettingsMenuEntry* entry(SettingsPage page) const;
    const std::vector<SettingsMenuEntry*>& entries() const { return m_entries; }

private:
    std::vector<SettingsMenuEntry*> m_entries;
};

} // namespace ltt::settings
