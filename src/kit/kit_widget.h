#pragma once

// Small helpers every kit control shares.

#include <QColor>

#include <functional>
#include <optional>

class QWidget;

namespace ltt {

// The foreground a hover surface hands to what it holds: icons and text without a colour of
// their own take it from the nearest ancestor that sets one.
std::optional<QColor> inheritedForeground(const QWidget* widget);
void setInheritedForeground(QWidget* widget, std::optional<QColor> color);

// Runs `react` in `widget`'s context at every theme change (every frame of a transition).
void onThemeChanged(QWidget* widget, std::function<void()> react);

// The kit's pointer over a control that can be clicked.
void setClickCursor(QWidget* widget, bool clickable = true);

} // namespace ltt
