// What the kit's controls set up they release when they end: no timer, animation, listener or
// overlay entry of theirs outlives them.

#include "kit/avatars.h"
#include "kit/buttons.h"
#include "kit/choice_controls.h"
#include "kit/hover_box.h"
#include "kit/popover.h"
#include "kit/scroll_frame.h"
#include "kit/text_fields.h"
#include "support/view_lifecycle.h"

#include <QLabel>
#include <QScrollBar>
#include <QTimer>

#include <gtest/gtest.h>

namespace ltt {
namespace {

using test::leftoversOf;
using test::OpenAndClose;

// The window the controls are put in, shown before anything is pictured.
struct KitHost {
    QWidget window;
    KitHost()
    {
        window.resize(800, 600);
        window.show();
        // Runs the events that showing the window posts, so they are not still queued when a
        // control is made.
        QApplication::processEvents();
    }
};

// The style keeps listeners of its own on a scrollbar once it has moved: they are there before
// any control is pictured.
void moveOnce(QScrollBar& controller)
{
    // A scrollbar clamps setValue() to its range and emits nothing when the value stays the same,
    // so the step counts only below the maximum. Both callers set 0 to 500 first, which takes the
    // value from 0 to 1.
    controller.setValue(controller.value() + 1);
    QApplication::processEvents();
}

QWidget* textLabel(const char* text)
{
    // The label has no parent. Whatever control it is handed to has to adopt it, or nothing frees
    // it.
    return new QLabel(QString::fromUtf8(text));
}

// A row pairs a name with a recipe: `make` builds the control, `watched` lists outside objects it
// may listen to, and `opened` tells whether it reached the state worth testing. leftoversOf() runs
// the recipe and returns descriptions of what stayed behind, so an empty joined string is a pass
// and a failure prints the leftovers themselves.
TEST(KitLifecycle, EveryControlReleasesWhatItSetUp)
{
    KitHost host;
    QScrollBar controller(Qt::Vertical);
    controller.setRange(0, 500);
    controller.setPageStep(100);
    moveOnce(controller);
    // This loader drops its callback, so the avatar row ends a control whose image is still
    // outstanding. It is set through a static function and stays in force until it is replaced at
    // the end of the test.
    NetworkAvatar::setImageLoader([](const QUrl&, QObject*, std::function<void(QImage)>) {}); // never answers

    struct Row {
        const char* name;
        OpenAndClose run;
    };
    // The factories copy this pointer, so they depend on the window staying alive but not on this
    // variable.
    QWidget* parent = &host.window;
    const std::vector<Row> rows {
        {"popover, open", {.make = [parent] {
                               auto* popover = new Popover(textLabel("锚"), [] { return textLabel("内容"); }, {}, parent);
                               // Opened before it is handed over, so the popover is ended while
                               // open, when it has the most to release.
                               popover->open();
                               return popover;
                           },
                           .opened = [](QWidget* w) { return static_cast<Popover*>(w)->isOpen(); }}},
        {"kit popover, open", {.make = [parent] {
                                   auto* popover = new AppPopover(textLabel("锚"), [] { return textLabel("内容"); }, {}, parent);
                                   popover->open();
                                   return popover;
                               },
                               .opened = [](QWidget* w) { return static_cast<Popover*>(w)->isOpen(); }}},
        {"slim scrollbar with a hide pending", {.make = [parent, &controller] {
                                                    auto* bar = new SlimScrollbar(&controller, 4, Qt::Vertical,
                                                                                  std::nullopt, parent);
                                                    // The move comes after the bar is made because it is
                                                    // what should leave a hide pending. From 1 the value
                                                    // goes to 11, well inside the range, so the
                                                    // controller does report a change.
                                                    controller.setValue(controller.value() + 10);
                                                    return bar;
                                                },
                                                .watched = {&controller},
                                                .opened = [](QWidget* w) {
                                                    // Tells a bar that cleaned up a pending hide from
                                                    // one that had nothing pending in the first place.
                                                    return static_cast<SlimScrollbar*>(w)->hasPendingHide();
                                                }}},
        {"text field with autofocus",
         {.make = [parent] { return new KitTextField({.initialText = QStringLiteral("字"), .autofocus = true}, parent); }}},
        {"escape text input", {.make = [parent] { return new EscapeTextInput({}, parent); }}},
        {"rounded text button", {.make = [parent] { return new RoundedTextButton(textLabel("按钮"), [] {}, {}, parent); }}},
        {"typing dots", {.make = [parent] { return new TypingDots(std::nullopt, 6, parent); }}},
        {"hover box", {.make = [parent] { return new HoverBox(textLabel("悬停"), {}, parent); }}},
        {"pager", {.make = [parent] { return new AppPager(20, 4, [](int) {}, 5, parent); }}},
        {"avatar while loading", {.make = [parent] { return new NetworkAvatar(QStringLiteral("http://127.0.0.1:9/a.png"), parent); }}},
        {"spinner", {.make = [parent] { return new Spinner(20, 2, std::nullopt, parent); }}},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after one fails, and the row name says
    // which control left something.
    for (const Row& row : rows)
        EXPECT_EQ(leftoversOf(row.run).join(QStringLiteral("; ")).toStdString(), "") << row.name;
    // Takes the silent loader out again, so avatars in later tests do not inherit it.
    NetworkAvatar::setImageLoader({});
}

// The counterpart of the test above: a check that found nothing here would make those empty
// results worthless.
TEST(KitLifecycle, TheTestSeesWhatAControlLeavesBehind)
{
    KitHost host;
    QScrollBar controller(Qt::Vertical);
    QWidget* parent = &host.window;
    // A control that listens through a context of the window's and starts a timer there.
    const QStringList left = leftoversOf({.make = [parent, &controller] {
                                              auto* leaky = new QWidget(parent);
                                              // The context is the window, not the leaky widget,
                                              // so deleting the widget does not break this
                                              // connection.
                                              QObject::connect(&controller, &QScrollBar::valueChanged, parent, [] {});
                                              auto* timer = new QTimer(parent);
                                              // A minute is long enough for the timer to be still
                                              // running when the leftovers are counted. Its parent
                                              // is the window, so it outlives the widget too.
                                              timer->start(60'000);
                                              return leaky;
                                          },
                                          .watched = {&controller}});
    // One listener on the controller and one running timer.
    EXPECT_EQ(left.size(), 2) << left.join(QStringLiteral("; ")).toStdString();
}

TEST(AutoHideScrollbar, EndingWithAHidePendingCancelsItAndLeavesNoListenerOnItsController)
{
    QScrollBar controller(Qt::Vertical);
    controller.setRange(0, 500);
    controller.setPageStep(100);
    moveOnce(controller);
    // Made after moveOnce() and before the bar, so the style's listeners are already in place and
    // the bar's are not.
    test::ViewLifecycle lifecycle({&controller});
    auto* bar = new AutoHideScrollbar(&controller);
    bar->setHideDelay(50);
    // Moves from 1 to 20, which has to start the 50 ms hide checked on the next line.
    controller.setValue(20);
    ASSERT_TRUE(bar->hasPendingHide());
    // Taken while the bar is alive. The QPointer turns null when the timer is destroyed, which is
    // how the test sees it go without touching freed memory.
    QPointer<QTimer> pending(bar->findChild<QTimer*>());
    ASSERT_FALSE(pending.isNull());
    delete bar;
    EXPECT_TRUE(pending.isNull()); // the pending hide ends with the bar
    controller.setValue(40);       // a movement after the end reaches nothing
    // Twice the hide delay, so a hide that survived the bar would have come due by now.
    test::spinFor(100);
    EXPECT_EQ(lifecycle.leftovers().join(QStringLiteral("; ")).toStdString(), "");
}

// Each case differs from `old` in one respect, or in none. The anchors are never shown; they serve
// as identities, and the rectangle passed beside them carries the position and size. The last case
// fixes that a changed offset alone does not ask for a new layout.
TEST(PopoverLayoutDelegate, LaysOutAgainForAnotherDirectionAnotherAnchorOrAMovedOrResizedAnchor)
{
    QWidget anchor;
    QWidget other;
    const PopoverLayoutDelegate old {PopoverDirection::bottomWithCenterAligned, &anchor, QRect(10, 10, 40, 20)};
    struct Case {
        const char* change;
        PopoverLayoutDelegate next;
        bool relayout;
    };
    const Case cases[] = {
        {"nothing", old, false},
        {"direction", {PopoverDirection::leftWithCenterAligned, &anchor, QRect(10, 10, 40, 20)}, true},
        {"anchor", {PopoverDirection::bottomWithCenterAligned, &other, QRect(10, 10, 40, 20)}, true},
        {"anchor moved", {PopoverDirection::bottomWithCenterAligned, &anchor, QRect(12, 10, 40, 20)}, true},
        {"anchor resized", {PopoverDirection::bottomWithCenterAligned, &anchor, QRect(10, 10, 41, 20)}, true},
        {"offset only", {PopoverDirection::bottomWithCenterAligned, &anchor, QRect(10, 10, 40, 20), QPoint(3, 3)}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.next.shouldRelayout(old), c.relayout) << c.change;
}

} // namespace
} // namespace ltt
