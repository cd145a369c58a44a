#pragma once

// Slim scrollbars that hide when scrolling stops, and the frame that places one over a scroll view.

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractScrollArea;
class QPropertyAnimation;
class QScrollArea;
class QScrollBar;
class QTimer;
class QVariantAnimation;

namespace ltt {

// The kit's scroll behaviour for lists and dialogs: pixel steps, no frame.
void applyListScrollBehaviour(QAbstractScrollArea* area);

// A frameless scroll area whose view lets the surface behind it show through, for panes that sit on
// a card or a page colour of their own. Scrolling directions and resizing stay the caller's choice.
QScrollArea* makeTransparentScrollArea(QWidget* parent = nullptr);

// Moves `bar` to its end over `durationMs` on the ease-out curve (cubic 0, 0, 0.58, 1).
void animateScrollToEnd(QScrollBar* bar, int durationMs);
// Moves `bar` to `value` over `durationMs` on the ease-in-out curve (cubic 0.42, 0, 0.58, 1).
// The animation belongs to the bar and deletes itself when it stops.
QPropertyAnimation* animateScrollTo(QScrollBar* bar, int value, int durationMs);

// A thin scrollbar bound to a scroll controller (the view's own QScrollBar, kept hidden). It
// hides 2 s after the last movement; each movement cancels a pending hide first. The thumb
// shows only while not hidden and while the content is longer than the viewport.
class SlimScrollbar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHideDelayMs = 2000;

    SlimScrollbar(QScrollBar* controller, double thickness = 4, Qt::Orientation axis = Qt::Vertical,
                  std::optional<QColor> color = std::nullopt, QWidget* parent = nullptr);
    ~SlimScrollbar() override;

    bool isHidden() const { return m_hidden; }
    bool hasPendingHide() const;
    bool contentIsLonger() const;
    // Opacity of the thumb: 1 while shown, 0 otherwise.
    double thumbOpacity() const;
    QRectF thumbRect() const;
    void setHideDelay(int ms);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    void scrolled();

    QPointer<QScrollBar> m_controller;
    double m_thickness;
    Qt::Orientation m_axis;
    std::optional<QColor> m_color;
    bool m_hidden = false;
    bool m_hovered = false;
    QTimer* m_hide;
    std::optional<double> m_dragOffset;
};
using AutoHideScrollbar = SlimScrollbar;

class ScrollFrame;
// The scroll view and the holder of a ScrollFrame are see-through, which a grab shows black:
// this paints `colour` behind the content, the same on screen and in a grab, following the theme.
void fillScrollFrameBackground(ScrollFrame* frame, std::function<QColor()> colour);

// A scroll view with a slim scrollbar over its right edge: the view keeps 16 px of room on the
// right, the bar sits 4 px in and comes in over 250 ms.
class ScrollFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr int kThickness = 4;

    explicit ScrollFrame(QWidget* content, std::optional<QColor> scrollbarColor = std::nullopt,
                         QWidget* parent = nullptr);
    QAbstractScrollArea* scrollArea() const { return m_area; }
    SlimScrollbar* scrollbar() const { return m_bar; }

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    QAbstractScrollArea* m_area;
    SlimScrollbar* m_bar;
};

} // namespace ltt
