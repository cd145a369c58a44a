/*
 * Declares the widgets of the detail pane, nested from the outside in: the view holds a scroll
 * area, that holds the overview card, and the card holds the ability chip. A member record is
 * passed down this chain through a setMember at each level, and each level keeps what it needs to
 * paint or compare. The accessors hand out plain pointers to widgets that remain the pane's own.
 */
#pragma once

// The right side of the members tab: a prompt without a selected member; with one, the
// overview card ("成员概览") above the member's ability centre.

#include "studio/studios/studio.h"

#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace ltt {
class AppText;
}

namespace ltt::virtual_humans {
class CapabilityManagementCenter;
}

namespace ltt::studio {

class MemberPicture;

// "N/M 个能力" with its bar, or "0/0 个能力" without abilities.
class MemberAbilityChip : public QWidget {
    Q_OBJECT
public:
    explicit MemberAbilityChip(const StudioMember& member, QWidget* parent = nullptr);
    void setMember(const StudioMember& member);
    QString text() const;
    QColor colour() const { return m_colour; }
    // Also the guard for the division by m_total when the bar is painted.
    bool showsBar() const { return m_total > 0; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor m_colour;
    qint64 m_total = 0;
    qint64 m_mounted = 0;
};

class MemberOverviewCard : public QWidget {
    Q_OBJECT
public:
    MemberOverviewCard(StudioMember member, std::function<void()> onChanged, QWidget* parent = nullptr);
    // A record that differs from the shown one is shown and reported.
    void setMember(const StudioMember& member);
    const StudioMember& member() const { return m_member; }
    MemberAbilityChip* abilityChip() const { return m_chip; }
    MemberPicture* picture() const { return m_picture; }
    QString titleText() const;
    QString statusText() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    // Copies m_member into the child widgets; all of them must exist by then.
    void refresh();

    StudioMember m_member;
    std::function<void()> m_onChanged;
    // The child pointers have no initialisers; the constructor sets each of them before refresh()
    // reads it.
    MemberPicture* m_picture;
    // Typed as QWidget, like m_status, because the real class is local to the .cpp.
    QWidget* m_dot;
    AppText* m_title;
    QWidget* m_status;
    AppText* m_role;
    AppText* m_joined;
    MemberAbilityChip* m_chip;
};

class MemberDetailView : public QWidget {
    Q_OBJECT
public:
    MemberDetailView(Studio studio, std::function<void()> onMembersChanged, QWidget* parent = nullptr);

    void setMember(const std::optional<StudioMember>& member);
    void setStudio(const Studio& studio);
    const std::optional<StudioMember>& member() const { return m_member; }

    // Replaced whenever a member with another id is set, so do not keep this pointer across
    // setMember().
    MemberOverviewCard* overviewCard() const { return m_card; }
    virtual_humans::CapabilityManagementCenter* centre() const { return m_centre; }
    QWidget* emptyView() const { return m_empty; }
    QScrollArea* scrollArea() const { return m_scroll; }

private:
    void showEmpty();
    void scheduleMembersRebuild();

    Studio m_studio;
    std::function<void()> m_onMembersChanged;
    std::optional<StudioMember> m_member;
    QVBoxLayout* m_column;
    // After construction exactly one of m_empty and m_detail is set. The first member swaps them,
    // and m_scroll, m_card and m_centre stay null until then.
    QWidget* m_empty = nullptr;
    QWidget* m_detail = nullptr;
    QScrollArea* m_scroll = nullptr;
    MemberOverviewCard* m_card = nullptr;
    virtual_humans::CapabilityManagementCenter* m_centre = nullptr;
};

} // namespace ltt::studio
