#pragma once

#include <QWidget>

namespace ltt {

// A widget that acts on a tap: a left press and a left release inside it. It tracks whether the
// pointer is over it and whether it is held, and calls hoverChanged() so the look can follow.
class PressableWidget : public QWidget {
public:
    using QWidget::QWidget;

    bool isHovered() const { return m_hovered; }
    bool isPressed() const { return m_pressed; }

protected:
    // Called when the pointer enters or leaves; repaints by default.
    virtual void hoverChanged() { update(); }
    // Called when a left press starts or a release ends it, before a tap; for looks that show the
    // held state.
    virtual void pressChanged() {}
    virtual void onTap() = 0;

    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    bool m_hovered = false;
    bool m_pressed = false;
};

} // namespace ltt
