#pragma once

// The settings dialog: the title, the page menu on the left and the selected page on the right,
// in a box of 70 % of the window. It opens on the appearance page; a tap outside or Escape
// closes it.

#include "models/user_profile.h"
#include "settings/data_folder.h"
#include "settings/settings_dialog_bloc.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace ltt {
class AppearanceSettingsCubit;
class ModalPanel;
class NotificationSettingsCubit;
}

namespace ltt::settings {

class SettingsPageMenu;
class ShortcutCatalogue;

struct SettingsDialogOptions {
    UserProfile userProfile;
    // Run by the user page after a sign-out; closing the dialog and relaunching when empty.
    std::function<void()> onLogout;
    // The window's holders; the pages that need one show nothing without it.
    std::shared_ptr<AppearanceSettingsCubit> appearance;
    std::shared_ptr<NotificationSettingsCubit> notifications;
    DataFolderSource dataFolder = appDataFolder;
    int imageCacheMeasureDelayMs = 1000;
    // The process's catalogue when none.
    ShortcutCatalogue* shortcuts = nullptr;
};

class SettingsDialog : public QWidget {
    Q_OBJECT
public:
    explicit SettingsDialog(SettingsDialogOptions options, QWidget* parent = nullptr);
    ~SettingsDialog() override;

    // The box of a window: 70 % of its height, 70 % of its width kept within 320 … 760.
    static QSize boxSize(QSize window);

    SettingsDialogBloc* bloc() const { return m_bloc.get(); }
    SettingsPageMenu* menu() const { return m_menu; }
    QWidget* box() const { return m_box; }
    // The page on show.
    QWidget* page() const { return m_page; }
    SettingsPage shownPage() const { return m_shownPage; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    bool event(QEvent* e) override;

private:
    void rebuild(const SettingsDialogState& state);
    void showPage(SettingsPage page);
    QWidget* makePage(SettingsPage page);
    QSize hostSize() const;

    SettingsDialogOptions m_options;
    std::shared_ptr<SettingsDialogBloc> m_bloc;
    QWidget* m_box;
    SettingsPageMenu* m_menu;
    QWidget* m_pageArea;
    QPointer<QWidget> m_page;
    SettingsPage m_shownPage = SettingsPage::appearance;
};

// Opens the dialog for `userProfile` over the window of `context`, with the window's holders
// found from `context`. The default onLogout closes the dialog and relaunches the application.
ModalPanel* showSettingsDialog(QWidget* context, const UserProfile& userProfile, std::function<void()> onLogout = {});
ModalPanel* showSettingsDialog(const QWidget* context, SettingsDialogOptions options);

} // namespace ltt::settings
