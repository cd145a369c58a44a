#pragma once

// One member in the members list: avatar, name, role, the ability count badge and the menu
// with "状态设置" and "移除成员", whose dialogs open after the menu has closed.

#include "studio/studios/studio.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QVariantAnimation;

namespace ltt {
class AppIconButton;
class AppText;
} // namespace ltt

namespace ltt::studio {

class AIStudioCubit;
class MemberRowAvatar;
class StudioInfoTag;

struct MemberMenuEntry {
    QString label;
    QString value; // "config" or "remove"
};

class StudioMemberTile : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAnimationMs = 300;

    StudioMemberTile(StudioMember member, bool selected, std::function<void()> onTap, AIStudioCubit* page,
                     QWidget* parent = nullptr);

    void setMember(const StudioMember& member, bool selected);
    const StudioMember& member() const { return m_member; }
    bool isSelected() const { return m_selected; }

    static const std::vector<MemberMenuEntry>& menuEntries();
    // What a menu choice does: its dialog, once the current events are through.
    void chooseMenuEntry(const QString& value);

    QString abilityBadgeText() const;
    QColor abilityBadgeColour() const;
    AppIconButton* menuButton() const { return m_menuButton; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void refresh();
    void openMenu();

    StudioMember m_member;
    bool m_selected;
    double m_selection;
    std::function<void()> m_onTap;
    QPointer<AIStudioCubit> m_page;
    MemberRowAvatar* m_avatar;
    AppText* m_name;
    AppText* m_role;
    QWidget* m_badge;
    AppIconButton* m_menuButton;
    QVariantAnimation* m_look;
};

// The ability badge's colour: grey without abilities, orange with none mounted, green otherwise.
QColor abilityToneColour(const StudioMember& member);

} // namespace ltt::studio
