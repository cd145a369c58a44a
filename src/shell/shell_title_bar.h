#pragma once

// The content of the signed-in main window's 40 px title bar: history back and forward and,
// on the publishing page, the document view switcher and delete button on the left; the panel
// toggles of the publishing and instant-creation pages in the centre; the header on the right.

#include "kit/buttons.h"
#include "models/user_profile.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QHBoxLayout;

namespace ltt {

class AppearanceSettingsCubit;
class HeaderBar;
class NavigationHistory;
class Router;
class UserBloc;
class ViewListPort;

struct TitleBarMetrics {
    static constexpr int kHeight = 40;
    static constexpr int kButton = 28;
    static constexpr int kSwitcherButton = 26;
    static constexpr int kSwitcherRadius = 6;
    static constexpr int kPanelIconWidth = 20;
    static constexpr int kPanelIconHeight = 18;
};

// An icon button of the title bar: the icon in its own colour (the theme's primary while active,
// grey while not), a light hover fill, and an optional selected look.
class TitleBarButton : public KitButtonBase {
    Q_OBJECT
public:
    TitleBarButton(QString icon, QSize size, QSize iconSize, QString tooltip, QWidget* parent = nullptr);

    void setActive(bool active);
    bool isActive() const { return m_active; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QColor iconColor() const;
    QSize sizeHint() const override { return m_size; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_icon;
    QSize m_size;
    QSize m_iconSize;
    bool m_active = true;
    bool m_selected = false;
};

class ShellTitleBar : public QWidget {
    Q_OBJECT
public:
    struct Holders {
        std::shared_ptr<AppearanceSettingsCubit> appearance;
        NavigationHistory* history = nullptr; // the window's when none
        Router* router = nullptr;             // the window's when none
        std::shared_ptr<ViewListPort> views;
        std::shared_ptr<UserBloc> userBloc;
    };

    // `gap` is the room before the first button.
    ShellTitleBar(const UserProfile& user, Holders holders, int gap = 8, QWidget* parent = nullptr);

    TitleBarButton* backButton() const { return m_back; }
    TitleBarButton* forwardButton() const { return m_forward; }
    QWidget* viewSwitcher() const { return m_switcher; }
    TitleBarButton* gridButton() const { return m_grid; }
    TitleBarButton* listButton() const { return m_list; }
    TitleBarButton* deleteButton() const { return m_delete; }
    QWidget* panelToggles() const { return m_panels; }
    TitleBarButton* leftPanelButton() const { return m_left; }
    TitleBarButton* bottomPanelButton() const { return m_bottom; }
    TitleBarButton* rightPanelButton() const { return m_right; }
    HeaderBar* header() const { return m_header; }
    void setGap(int gap);

    // Reads the route, the history and the appearance again.
    void refresh();
    QString routePath() const;

protected:
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    void connectHolders();
    void goBack();
    void goForward();
    void chooseGrid(bool grid);
    void deleteSelectedView();
    void togglePanel(int which);
    void placeCentre();
    NavigationHistory* history() const;
    Router* router() const;

    Holders m_holders;
    QHBoxLayout* m_row;
    QWidget* m_gap;
    TitleBarButton* m_back;
    TitleBarButton* m_forward;
    QWidget* m_switcher;
    TitleBarButton* m_grid;
    TitleBarButton* m_list;
    TitleBarButton* m_delete;
    QWidget* m_panels;
    TitleBarButton* m_left;
    TitleBarButton* m_bottom;
    TitleBarButton* m_right;
    HeaderBar* m_header;
    bool m_connected = false;
};

} // namespace ltt
