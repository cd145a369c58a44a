#pragma once

// One studio in the studio list: initials, name, when it last changed and its status dot; the
// description; at the bottom the member stack, the member and finished-task counts and a chip
// per switched-on system capability. The whole card is one tap target; the pointer over it
// brightens it and lifts it with a shadow. It paints itself with the values of its entrance.

#include "kit/pressable_widget.h"
#include "studio/studios/studio.h"
#include "virtual_humans/ui/card_entry_animation.h"

#include <QDateTime>

#include <functional>

class QVariantAnimation;

namespace ltt {
class AppText;
}

namespace ltt::studio {
class MemberAvatarStack;
}

// The shared `StudioCard` of the studio views is a plain rounded panel; the list's own card lives
// in a namespace of its own so the two never meet.
namespace ltt::studio::list {

struct StudioCardMetrics {
    static constexpr double kRadius = 16;
    static constexpr int kPadding = 20;
    static constexpr int kAvatar = 48;
    static constexpr double kAvatarRadius = 12;
    static constexpr int kStatusDot = 12;
    static constexpr int kMemberAvatar = 40;
    static constexpr int kMaxStackedMembers = 3;
    static constexpr int kHoverMs = 200;
    static constexpr int kEntranceMs = 250;
    static constexpr double kShadowAlpha = 0.08;
    static constexpr double kShadowBlur = 12;
    static constexpr double kShadowOffset = 4;
    static constexpr double kChipRadius = 12;
    static constexpr int kChipIcon = 14;
};

// (50, 215, 75) active, (255, 159, 10) paused, (142, 142, 147) archived.
QColor studioStatusDotColor(StudioStatus status);

// The icon of one switched-on system capability, tooltip "已启用" + its name. A switch record
// that carries no capability gives an empty element of no size.
class EnabledCapabilityChip : public QWidget {
    Q_OBJECT
public:
    explicit EnabledCapabilityChip(const StudioSystemCapabilityEnable& enable, QWidget* parent = nullptr);
    bool isEmpty() const { return m_icon.isEmpty(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_icon;
};

class StudioCardEffect;

class StudioCard : public PressableWidget {
    Q_OBJECT
public:
    StudioCard(Studio studio, std::function<void()> onTap, QDateTime now = QDateTime::currentDateTime(),
               QWidget* parent = nullptr);

    const Studio& studio() const { return m_studio; }
    // 0 at rest, 1 under the pointer, in between while the look changes.
    double hoverValue() const { return m_hover; }
    QColor fillColor() const;
    QColor borderColor() const;
    QColor shadowColor() const;

    void setEntryValues(const virtual_humans::CardEntryValues& values);
    virtual_humans::CardEntryValues entryValues() const { return m_entry; }

    AppText* timeLine() const { return m_time; }
    AppText* description() const { return m_description; }
    MemberAvatarStack* memberStack() const { return m_stack; }
    AppText* memberCount() const { return m_memberCount; }
    AppText* taskCount() const { return m_taskCount; }
    std::vector<EnabledCapabilityChip*> chips() const { return m_chips; }

protected:
    void paintEvent(QPaintEvent*) override;
    void hoverChanged() override;
    void onTap() override;

private:
    void restyle();
    void applyEffect();

    Studio m_studio;
    std::function<void()> m_onTap;
    double m_hover = 0;
    virtual_humans::CardEntryValues m_entry;
    QVariantAnimation* m_hoverAnimation;
    StudioCardEffect* m_effect;
    AppText* m_name;
    AppText* m_time;
    AppText* m_description = nullptr;
    MemberAvatarStack* m_stack = nullptr;
    AppText* m_memberCount;
    AppText* m_taskCount;
    std::vector<EnabledCapabilityChip*> m_chips;
};

} // namespace ltt::studio::list
