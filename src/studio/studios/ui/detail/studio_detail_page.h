/*
 * Declares the widgets and helpers that show one studio and let the user move between its panels.
 * The navigation item, the sidebar and the panel header do not know the page: each is given its
 * data and its std::function callbacks at construction. None of the three has a setter for the
 * studio or the panel, so showing other data takes a new widget. StudioDetailPage ties them
 * together and keeps the shared state: the shown case, the chosen panel and the pointers to the
 * current sidebar, header and bodies.
 */
#pragma once

// "/ai_studio_detail": one studio's workspace. A sidebar with the studio, the navigation between
// the four panels and a few figures; beside it the chosen panel under its header. The page owns
// its AIStudioCubit (closed with the page).

#include "shell/route_table.h"
#include "studio/studios/studio.h"

#include <qcorotask.h>

#include <QWidget>

#include <functional>
#include <map>

class QStackedWidget;
class QVBoxLayout;

namespace ltt {
class AppIconButton;
}

namespace ltt::studio {

// These types appear below only as pointers or references, so naming them is enough; a source file
// that calls into them must include their headers itself.
class AIStudioCubit;
class StudioOverviewPanel;
class StudioSettingsTab;
class MembersPanel;

// Everything that tells one panel from another on screen, held by value, so a caller may keep or
// change its copy.
struct WorkspacePanelInfo {
    QString title;
    QString subtitle;
    QColor accent;
    QString icon;
};
WorkspacePanelInfo workspacePanelInfo(WorkspacePanel panel);

// Members whose status is not offline.
int activeMemberCount(const Studio& studio);
// "今天", "N天前" below a week, "N周前" below 30 days, else "yyyy/M/d".
QString formatStudioAge(const QDateTime& created, const QDateTime& now = QDateTime::currentDateTime());

class WorkspaceNavItem : public QWidget {
    Q_OBJECT
public:
    // `current` is fixed for the life of the item: a change of selection is shown by making new
    // items.
    WorkspaceNavItem(WorkspacePanel panel, bool current, std::function<void()> onTap, QWidget* parent = nullptr);
    WorkspacePanel panel() const { return m_panel; }
    bool isCurrent() const { return m_current; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    WorkspacePanel m_panel;
    bool m_current;
    std::function<void()> m_onTap;
};

class WorkspaceSidebar : public QWidget {
    Q_OBJECT
public:
    WorkspaceSidebar(const Studio& studio, WorkspacePanel current, std::function<void(WorkspacePanel)> onSelect,
                     std::function<void()> onBack, QWidget* parent = nullptr);
    // The vector is a copy but the pointers are not: they lead to the sidebar's own items and must
    // not be kept beyond it.
    std::vector<WorkspaceNavItem*> navItems() const { return m_items; }
    AppIconButton* backButton() const { return m_back; }
    // The "团队成员" figure and its colour.
    QString memberFigure() const { return m_memberFigure; }
    QColor memberFigureColour() const { return m_memberColour; }
    QString ageFigure() const { return m_ageFigure; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::vector<WorkspaceNavItem*> m_items;
    AppIconButton* m_back;
    QString m_memberFigure;
    QColor m_memberColour;
    QString m_ageFigure;
};

class WorkspacePanelHeader : public QWidget {
    Q_OBJECT
public:
    WorkspacePanelHeader(WorkspacePanel panel, std::function<void()> onEdit, std::function<void()> onSettings,
                         QWidget* parent = nullptr);
    AppIconButton* editButton() const { return m_edit; }
    AppIconButton* settingsButton() const { return m_settings; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    AppIconButton* m_edit;
    AppIconButton* m_settings;
};

class StudioDetailPage : public QWidget {
    Q_OBJECT
public:
    enum class Case { loading, error, workspace };
    using Go = std::function<void(const QString& path, const QVariant& extra)>;

    // `go` shows another route (routerGo by default).
    explicit StudioDetailPage(StudioDetailArgs args, Go go = {}, QWidget* parent = nullptr);
    ~StudioDetailPage() override;

    // Dereferences the pointer unchecked and hands out a reference, so do not keep it longer than
    // the page.
    AIStudioCubit& cubit() const { return *m_cubit; }
    Case shownCase() const { return m_case; }
    WorkspacePanel currentPanel() const { return m_panel; }
    void selectPanel(WorkspacePanel panel);
    void backToStudioList();
    void openEditStudioDialog();
    void reloadStudioAndMembers();

    WorkspaceSidebar* sidebar() const { return m_sidebar; }
    WorkspacePanelHeader* header() const { return m_header; }
    // The shown panel's body.
    QWidget* panelBody() const;
    StudioSettingsTab* settingsTab() const;
    // The error view's "重试", or null.
    QWidget* retryButton() const { return m_retry; }
    QString shownError() const { return m_errorText; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    // A caller has to await the task or drop it with an explicit cast to void.
    [[nodiscard]] QCoro::Task<> start();
    void render();
    void showCase(Case next);
    void buildWorkspace();
    void refreshWorkspace();
    QWidget* bodyOf(WorkspacePanel panel);

    StudioDetailArgs m_args;
    Go m_go;
    AIStudioCubit* m_cubit;
    WorkspacePanel m_panel;
    Case m_case = Case::loading;
    QVBoxLayout* m_root;
    QWidget* m_view = nullptr;
    QWidget* m_retry = nullptr;
    QString m_errorText;
    WorkspaceSidebar* m_sidebar = nullptr;
    WorkspacePanelHeader* m_header = nullptr;
    QVBoxLayout* m_sidebarSlot = nullptr;
    QVBoxLayout* m_headerSlot = nullptr;
    QStackedWidget* m_bodies = nullptr;
    // Keyed by panel, so a panel has at most one body here; m_bodies is the stack that shows one
    // of its widgets at a time.
    std::map<WorkspacePanel, QWidget*> m_bodyOf;
    std::optional<Studio> m_shownStudio;
};

} // namespace ltt::studio
