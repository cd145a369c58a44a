#pragma once

// The "AI 创作" control of the hot topics and the menu of the topic hand-off it opens.

#include "creation/hot_lists/topic_hand_off.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace ltt {
class AppPopover;
class RoundedTextButton;
} // namespace ltt

namespace ltt::hotlists {

struct TopicMenuMetrics {
    static constexpr int kIconBox = 16;
    static constexpr int kIcon = 12;
    static constexpr int kGap = 12;
    static constexpr int kTextSize = 13;
    static constexpr int kListEntryHeight = 40;
    static constexpr int kCardEntryHeight = 48;
    static constexpr int kButtonHeight = 32;
    static constexpr int kMenuBelow = 24;
};

// Opens the hand-off menu next to `anchor` on a click on it (entries `entryHeight` high); a
// pick calls `pick` with the entry's type while the anchor still lives.
AppPopover* attachTopicMenu(QWidget* anchor, int entryHeight, std::function<void(AICreationType)> pick);

// The outlined "AI 创作" button with its drop-down mark, in `textColor` (asked again at every
// theme change; the theme's primary when empty).
class AICreationButton : public QWidget {
    Q_OBJECT
public:
    AICreationButton(std::function<QString()> title, std::function<QColor()> textColor = {}, QWidget* parent = nullptr);

    AppPopover* menu() const { return m_menu; }
    QWidget* button() const;

private:
    RoundedTextButton* m_button;
    AppPopover* m_menu;
};

} // namespace ltt::hotlists
