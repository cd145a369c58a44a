#pragma once

// The overview tab of the studio detail page: the studio's header card, five figures (two of
// them open the members and tasks tabs), the first five members and the settings summary.

#include "studio/studios/studio.h"

#include <QWidget>

#include <functional>

class QVariantAnimation;

namespace ltt {
class AppText;
}

namespace ltt::studio {

class StudioCard;

struct OverviewStatCardData {
    QString title;
    QString value;
    QString subtitle;
    QString icon; // asset path
    QColor colour;
};

// A figure; with a tap action it is a hover card with an arrow box at the top right.
class OverviewStatCard : public QWidget {
    Q_OBJECT
public:
    OverviewStatCard(OverviewStatCardData data, std::function<void()> onTap = {}, QWidget* parent = nullptr);
    const OverviewStatCardData& data() const { return m_data; }
    bool isTappable() const { return bool(m_onTap); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    OverviewStatCardData m_data;
    std::function<void()> m_onTap;
};

// The tappable figure: a tint of its colour (12 % dark, 6 % light) fades in under the pointer.
class StudioStatCard : public QWidget {
    Q_OBJECT
public:
    StudioStatCard(const OverviewStatCardData& data, bool dark, QWidget* parent = nullptr);
    bool isHovered() const { return m_hovered; }

protected:
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    OverviewStatCardData m_data;
    bool m_dark;
    bool m_hovered = false;
    StudioCard* m_card;
    QVariantAnimation* m_fade;
};

class StudioOverviewPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTeamRows = 5;

    StudioOverviewPanel(Studio studio, std::function<void()> onViewMembers, std::function<void()> onViewTasks,
                        QWidget* parent = nullptr);
    void setStudio(Studio studio);
    const Studio& studio() const { return m_studio; }

    std::vector<OverviewStatCard*> statCards() const { return m_stats; }
    // The member names in the team overview, in order.
    QStringList teamRowNames() const;
    // "还有 N 个成员", or none.
    QWidget* moreMembersRow() const { return m_more; }

private:
    void rebuild();
    QWidget* buildHeader();
    QWidget* buildTeam();
    QWidget* buildSettings();

    Studio m_studio;
    std::function<void()> m_onViewMembers;
    std::function<void()> m_onViewTasks;
    QWidget* m_content = nullptr;
    std::vector<OverviewStatCard*> m_stats;
    std::vector<AppText*> m_teamNames;
    QWidget* m_more = nullptr;
};

} // namespace ltt::studio
