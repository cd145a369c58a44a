#pragma once

// Popovers: content shown next to an anchor in the window's overlay, over a transparent
// barrier whose tap closes them. The manager knows every open popover.

#include <QMargins>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QVariantAnimation;
class QGraphicsOpacityEffect;

namespace ltt {

enum class PopoverDirection {
    topWithLeftAligned,
    topWithCenterAligned,
    topWithRightAligned,
    rightWithTopAligned,
    rightWithCenterAligned,
    rightWithBottomAligned,
    bottomWithLeftAligned,
    bottomWithCenterAligned,
    bottomWithRightAligned,
    leftWithTopAligned,
    leftWithCenterAligned,
    leftWithBottomAligned,
};

// How a click on the anchor is heard: at the press (raw pointer listener) or as a click.
enum class PopoverClickHandler { listener, gestureDetector };

struct BoxConstraints {
    int minWidth = 0;
    int maxWidth = QWIDGETSIZE_MAX;
    int minHeight = 0;
    int maxHeight = QWIDGETSIZE_MAX;
    QSize constrain(QSize size) const;
};

// Where a popover's content box goes: next to the anchor in the direction, shifted by the
// offset, kept `windowPadding` away from the window's edges.
QRect popoverPlacement(const QRect& anchor, QSize content, PopoverDirection direction, QPoint offset,
                       const QMargins& windowPadding, QSize window);
// The slide's starting offset: 5 px back towards the anchor (and 5 px sideways for the left
// and right alignments above or below).
QPoint popoverStartOffset(PopoverDirection direction);

// What a placement depends on; a popover is laid out again when it changes.
struct PopoverLayoutDelegate {
    PopoverDirection direction = PopoverDirection::bottomWithCenterAligned;
    // The anchor link: the anchor and its place in the window.
    QPointer<QWidget> anchor;
    QRect anchorRect;
    QPoint offset;
    QMargins margin;
    bool shouldRelayout(const PopoverLayoutDelegate& old) const;
};

class Popover;

// Opening and closing a popover from its owner's code.
class PopoverController : public QObject {
    Q_OBJECT
public:
    explicit PopoverController(QObject* parent = nullptr) : QObject(parent) {}
    void show();
    void close();
    bool isOpen() const;
    Popover* popover() const { return m_popover; }

private:
    friend class Popover;
    QPointer<Popover> m_popover;
};

// Popovers sharing a mutex show one at a time.
class PopoverMutex : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

private:
    friend class Popover;
    QPointer<Popover> m_open;
};

struct PopoverOptions {
    PopoverController* controller = nullptr;
    QPoint offset;
    int triggerActions = 1; // 1: a click on the anchor opens it; 0: only the controller does
    PopoverDirection direction = PopoverDirection::bottomWithCenterAligned;
    QMargins windowPadding;
    // Runs when the open popover closes, also when it is destroyed while open: it then runs in
    // the teardown of the popover's owner, so it reaches what it touches through guards only.
    std::function<void()> onClose;
    bool asBarrier = false;
    PopoverClickHandler clickHandler = PopoverClickHandler::listener;
    PopoverMutex* mutex = nullptr;
    int animationMs = 200;
    double slideDistance = 5;
};

// Wraps an anchor and opens the built content next to it. Made as a child of the anchor
// itself, it only watches the anchor (a control that opens its own list).
class Popover : public QWidget {
    Q_OBJECT
public:
    using ContentBuilder = std::function<QWidget*()>;
    using Options = PopoverOptions;

    Popover(QWidget* anchor, ContentBuilder builder, Options options = {}, QWidget* parent = nullptr);
    ~Popover() override;

    // Opens the content (once; opening an open popover does nothing).
    void open();
    // Closes it and calls onClose.
    void dismiss();
    bool isOpen() const { return m_entry != nullptr; }
    QWidget* anchor() const { return m_anchor; }
    const Options& options() const { return m_options; }

    // While open: the overlay entry holding the content, and the content box's final place in
    // the window (the entry also holds the room of the surface's shadow).
    QWidget* popupEntry() const { return m_entry; }
    QRect targetGeometry() const { return m_target; }
    // The content box's place now, slide included.
    QRect currentGeometry() const;
    double currentOpacity() const;

Q_SIGNALS:
    void opened();
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Room around the content box that the content widget draws into (a shadow).
    virtual int contentInset() const { return 0; }

private:
    void relayout(bool force = false);
    void applyFrame(double progress);
    void finishClose(bool notify);

    QWidget* m_anchor;
    ContentBuilder m_builder;
    Options m_options;
    QPointer<QWidget> m_entry;   // the content's holder in the overlay
    QPointer<QWidget> m_barrier; // the transparent tap area under it
    QVariantAnimation* m_animation = nullptr;
    QGraphicsOpacityEffect* m_opacity = nullptr;
    PopoverLayoutDelegate m_layout;
    QRect m_target;
    QPoint m_startOffset;
    bool m_disposed = false;
};

// Every open popover, for closing them all at once.
class PopoverManager {
public:
    static PopoverManager& instance();
    // Removes every open popover from the overlay and calls its onClose.
    void closeAll();
    int openCount() const;
    std::vector<Popover*> openPopovers() const;

private:
    friend class Popover;
    void add(Popover* popover);
    void remove(Popover* popover);
    std::vector<QPointer<Popover>> m_open;
};

void showPopover(Popover* popover);
void closePopovers();
void closePopoverOfController(PopoverController* controller);

// The content box of the kit's popovers: card colour, 6 px corners, a soft shadow, the margin
// inside and the size limits.
class PopoverSurface : public QWidget {
    Q_OBJECT
public:
    static constexpr int kShadow = 20;

    PopoverSurface(QWidget* child, QMargins margin, BoxConstraints constraints, QWidget* parent = nullptr);
    QWidget* child() const { return m_child; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QWidget* m_child;
    BoxConstraints m_constraints;
};

struct AppPopoverOptions {
    PopoverController* controller = nullptr;
    std::optional<PopoverDirection> direction;
    int triggerActions = 1;
    BoxConstraints constraints {0, 240, 0, 600};
    QPoint offset;
    // Runs when the open popover closes, also when it is destroyed while open: it then runs in
    // the teardown of the popover's owner, so it reaches what it touches through guards only.
    std::function<void()> onClose;
    bool asBarrier = false;
    QMargins margin {6, 6, 6, 6};
    QMargins windowPadding {8, 8, 8, 8};
    PopoverClickHandler clickHandler = PopoverClickHandler::listener;
    PopoverMutex* mutex = nullptr;
};

// The kit's popover: a Popover with the kit's defaults whose content sits in a PopoverSurface.
class AppPopover : public Popover {
    Q_OBJECT
public:
    using Options = AppPopoverOptions;
    AppPopover(QWidget* anchor, ContentBuilder popupBuilder, Options options = {}, QWidget* parent = nullptr);
    // The surface of the open popover.
    PopoverSurface* surface() const;

protected:
    int contentInset() const override { return PopoverSurface::kShadow; }
};

// The editor's menus' popover: the kit's popover with the same defaults under its own name.
class DecoratedPopover : public AppPopover {
public:
    using AppPopover::AppPopover;
};

} // namespace ltt
