#pragma once

// The main window's sidebar: the product's name, the new-article command and one entry per
// page of the window, in a wide form (icon and label) and a compact form (icons with tooltips)
// between which SidebarBody switches; the resize handle sits on its right edge.

#include "kit/pressable_widget.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace ltt {

class AppText;
class SidebarBody;
class SidebarResizeHandle;
class SvgIcon;
class ViewListPort;

// The sidebar's commands that start a new work.
enum class NewViewCommand { article, video };

struct SidebarEntryInfo {
    QString path;
    QString labelKey;
    QString icon;
};
// The entries: one per page of the shell that stands on its own and needs no extras, "/my" first.
const std::vector<SidebarEntryInfo>& sidebarEntries();
// The entry a route path belongs to ("/my/hot_detail" belongs to "/my").
QString sidebarEntryPathFor(const QString& routePath);

// What a feature runs when its entry is tapped, before the sidebar navigates there (the hot
// lists reload on "/my"); `sidebar` is the tapped entry's sidebar, for finding holders.
using SidebarTapAction = std::function<void(QWidget* sidebar)>;
void setSidebarTapAction(const QString& path, SidebarTapAction action);

struct SidebarMetrics {
    static constexpr int kEntryHeight = 38;
    static constexpr int kEntryRadius = 8;
    static constexpr int kIcon = 18;
    static constexpr int kWideInset = 12;
    static constexpr int kCompactEntry = 40;
};

// One entry; `compact` shows only its icon.
class SidebarEntry : public PressableWidget {
    Q_OBJECT
public:
    SidebarEntry(SidebarEntryInfo info, bool compact, QWidget* parent = nullptr);

    const QString& path() const { return m_info.path; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void tapped(const QString& path);

protected:
    void onTap() override;
    void hoverChanged() override;
    void paintEvent(QPaintEvent*) override;

private:
    void applyLook();

    SidebarEntryInfo m_info;
    bool m_compact;
    SvgIcon* m_icon;
    AppText* m_label = nullptr;
    bool m_selected = false;
};

class ShellSidebar : public QWidget {
    Q_OBJECT
public:
    // `views` receives the new-work commands' createView; it may be none.
    explicit ShellSidebar(std::shared_ptr<ViewListPort> views, QWidget* parent = nullptr);

    SidebarBody* body() const { return m_body; }
    SidebarResizeHandle* resizeHandle() const { return m_handle; }
    // The entries of the content shown now.
    std::vector<SidebarEntry*> entries() const;
    SidebarEntry* entry(const QString& path) const;
    // Marks the entry of a route path as the current one.
    void showRoute(const QString& routePath);

    // The new-article and new-video commands: open the publishing page and create a view of
    // `viewType` ("article" or "video") there.
    void createView(const QString& viewType);

protected:
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    QWidget* buildContent(bool compact);
    QWidget* newViewButton(bool compact, NewViewCommand which, QWidget* parent);

    std::shared_ptr<ViewListPort> m_views;
    SidebarBody* m_body;
    SidebarResizeHandle* m_handle;
    std::vector<SidebarEntry*> m_entries;
    QString m_routePath;
    bool m_routerConnected = false;
};

} // namespace ltt
