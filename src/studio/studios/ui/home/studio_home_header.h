#pragma once

// The AI studio home's header: the area's title, the studio and member totals, the bell, the
// guide and the two creation actions, and the tabs of the two segments. While it is shown it asks
// for the unread notification counts every 30 s.

#include "kit/buttons.h"
#include "kit/pressable_widget.h"
#include "studio/studios/ui/home/studio_home_clock.h"
#include "studio/studios/ui/home/studio_home_hooks.h"

#include <QWidget>

#include <functional>
#include <vector>

class QVariantAnimation;

namespace ltt::studio {

class AIStudioCubit;
class QuickCreateTaskController;
class StudioListCubit;

struct StudioHomeMetrics {
    static constexpr int kLogoBox = 48;
    static constexpr int kLogoRadius = 14;
    static constexpr int kLogoIcon = 28;
    static constexpr int kTitleGap = 32;
    static constexpr int kActionSpacing = 8;
    static constexpr int kActionSize = 40;
    static constexpr int kTabSpacing = 16;
    static constexpr int kTabDot = 6;
    static constexpr double kTabHoverScale = 1.015;
    static constexpr int kTabHoverMs = 150;
    static constexpr int kStyleMs = 200;
    static constexpr int kCardRadius = 20;
    // The header card's inset from the page's edges; the task board keeps the same one.
    static constexpr int kCardInset = 12;
};

struct StudioHomeSegment {
    QString id;
    QString icon;
    QString title;
    QString subtitle;
};
// "studios" then "tasks".
const std::vector<StudioHomeSegment>& studioHomeSegments();

// Logo box, "AI Studio" and "Control Center".
class StudioHomeTitle : public QWidget {
    Q_OBJECT
public:
    explicit StudioHomeTitle(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
};

// The studio total of the list (the back end's, not the loaded count) and the members of the
// studios loaded so far; rebuilt on every list state.
class StudioStatsChip : public QWidget {
    Q_OBJECT
public:
    explicit StudioStatsChip(StudioListCubit& list, QWidget* parent = nullptr);
    qint64 studioTotal() const { return m_studios; }
    qint64 memberTotal() const { return m_members; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void showCounts();

    StudioListCubit& m_list;
    qint64 m_studios = 0;
    qint64 m_members = 0;
};

// A 40 x 40 square with a question mark; faint fill and border while hovered.
class GuideIconButton : public KitButtonBase {
    Q_OBJECT
public:
    explicit GuideIconButton(std::function<void()> onTap, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    double hoverProgress() const { return m_hover; }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    QVariantAnimation* m_hoverAnimation;
    double m_hover = 0;
};

// An accent-blue gradient button with a white icon and label; deeper and with a wider shadow
// while hovered.
class GradientActionButton : public KitButtonBase {
    Q_OBJECT
public:
    GradientActionButton(QString icon, QString label, std::function<void()> onTap, QWidget* parent = nullptr);
    QString label() const { return m_label; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    QString m_icon;
    QString m_label;
    QVariantAnimation* m_hoverAnimation;
    double m_hover = 0;
};

// Bell (when the notifications joined the home), guide, "创建工作室", "创建任务". Asks for the
// unread counts once when made and then every poll interval for as long as it lives.
class StudioHomeActionBar : public QWidget {
    Q_OBJECT
public:
    StudioHomeActionBar(StudioNotifications notifications, std::function<void()> onShowGuide,
                        std::function<void()> onCreateStudio, std::function<void()> onCreateTask,
                        const StudioHomeClock& clock, QWidget* parent = nullptr);

    QWidget* bell() const { return m_bell; }
    GuideIconButton* guideButton() const { return m_guide; }
    GradientActionButton* createStudioButton() const { return m_createStudio; }
    GradientActionButton* createTaskButton() const { return m_createTask; }

private:
    void pollUnreadCounts();

    StudioNotifications m_notifications;
    QWidget* m_bell = nullptr;
    GuideIconButton* m_guide;
    GradientActionButton* m_createStudio;
    GradientActionButton* m_createTask;
};

class SegmentTabItem : public PressableWidget {
    Q_OBJECT
public:
    SegmentTabItem(StudioHomeSegment segment, bool selected, std::function<void()> onTap, QWidget* parent = nullptr);
    const StudioHomeSegment& segment() const { return m_segment; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    // The hover scale now, 1 at rest.
    double scale() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void hoverChanged() override;
    void onTap() override;

private:
    StudioHomeSegment m_segment;
    bool m_selected;
    std::function<void()> m_onTap;
    QVariantAnimation* m_scale;
    QVariantAnimation* m_style;
    double m_selectedLook;
};

class SegmentTabs : public QWidget {
    Q_OBJECT
public:
    SegmentTabs(const std::vector<StudioHomeSegment>& segments, const QString& activeId,
                std::function<void(const QString&)> onChanged, QWidget* parent = nullptr);
    void setActiveId(const QString& id);
    const std::vector<SegmentTabItem*>& items() const { return m_items; }

private:
    std::vector<SegmentTabItem*> m_items;
};

class StudioHomeHeader : public QWidget {
    Q_OBJECT
public:
    StudioHomeHeader(QString activeSegment, std::function<void(const QString&)> onSegmentChanged, AIStudioCubit& cubit,
                     std::function<void()> onCreateStudio, std::function<void()> onShowGuide,
                     QuickCreateTaskController& quickTasks, StudioNotifications notifications = {},
                     StudioHomeClock clock = {}, QWidget* parent = nullptr);

    void setActiveSegment(const QString& id);
    QString activeSegment() const { return m_active; }
    // "创建任务": to the tasks segment first when elsewhere, then the quick creation.
    void createTask();

    StudioStatsChip* statsChip() const { return m_stats; }
    StudioHomeActionBar* actionBar() const { return m_actions; }
    SegmentTabs* segmentTabs() const { return m_tabs; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_active;
    std::function<void(const QString&)> m_onSegmentChanged;
    QuickCreateTaskController& m_quickTasks;
    StudioStatsChip* m_stats;
    StudioHomeActionBar* m_actions;
    SegmentTabs* m_tabs;
};

} // namespace ltt::studio
