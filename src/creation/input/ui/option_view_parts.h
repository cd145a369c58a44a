#pragma once

// Pieces the option views share: an outlined (and optionally filled) box whose colours follow
// the theme, a widget that runs an action on a tap, and the emptying of a layout that the
// views rebuild.

#include "kit/pressable_widget.h"

#include <QColor>
#include <QWidget>

#include <functional>

class QLayout;

namespace ltt::creation {

struct OutlinedBoxLook {
    double radius = 8;
    bool pill = false;                // radius = half the height
    std::function<QColor()> border;   // none: no border
    std::function<QColor()> fill;     // none: transparent
};

class OutlinedBox : public QWidget {
public:
    explicit OutlinedBox(OutlinedBoxLook look, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    OutlinedBoxLook m_look;
};

// The plain border role of the views' boxes.
OutlinedBoxLook outlinedLook(double radius);

class TapTile : public PressableWidget {
public:
    explicit TapTile(std::function<void()> onTap, QWidget* parent = nullptr);

protected:
    void onTap() override;

private:
    std::function<void()> m_onTap;
};

} // namespace ltt::creation
