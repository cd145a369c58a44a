/*
 * Opens popovers, modal panels, toasts and loading dialogs in a real 800 × 600 window, drives them
 * with simulated clicks and keys, and checks where they land, what closes them and who is told.
 * Popover tests find the barrier by its object name and click through it, while panel tests click
 * the panel itself, which is its own barrier. Closing and resuming a waiting coroutine can go
 * through posted events, hence the processEvents() calls between an input and its check. The lists
 * of open popovers and panels, the default overlay window, the log file and the toast observer
 * outlive a single test, so what a test changes there it has to put back.
 */
#include "kit/buttons.h"
#include "kit/modal_panel.h"
#include "kit/overlay.h"
#include "kit/popover.h"
#include "kit/text_fields.h"
#include "kit/theme.h"
#include "kit/toast_observer.h"
#include "kit/toasts.h"
#include "core/logging.h"
#include "support/spin.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace ltt {
namespace {

// A shown window with an anchor in its middle.
struct Window {
    QWidget window;
    QWidget* anchor;
    Window()
    {
        window.resize(800, 600);
        anchor = new QWidget(&window);
        // Centred: (800 − 40) / 2 = 380 and (600 − 40) / 2 = 280. The placement test uses the same
        // rectangle.
        anchor->setGeometry(380, 280, 40, 40);
        window.show();
        QApplication::processEvents();
    }
};

QWidget* fixedBox(int w, int h)
{
    // Has no parent, so the popover or panel that receives it has to take it over.
    auto* box = new QWidget();
    box->setFixedSize(w, h);
    return box;
}

TEST(PopoverPlacement, KeepsTheWindowPaddingAndFollowsTheDirection)
{
    const QSize window(800, 600);
    const QMargins padding(8, 8, 8, 8);
    const QRect anchor(380, 280, 40, 40);
    // Centred under the anchor: its middle is x = 400, less half of 100 gives 350, and its lower
    // edge is 280 + 40 = 320.
    EXPECT_EQ(popoverPlacement(anchor, {100, 50}, PopoverDirection::bottomWithCenterAligned, {}, padding, window),
              QRect(350, 320, 100, 50));
    // Starts at the anchor's right edge, 380 + 40 = 420, with the two tops level at 280.
    EXPECT_EQ(popoverPlacement(anchor, {100, 50}, PopoverDirection::rightWithTopAligned, {}, padding, window),
              QRect(420, 280, 100, 50));
    // Ends at the anchor's left edge, so x = 380 − 100 = 280; the vertical middle 300 less half of
    // 50 gives 275.
    EXPECT_EQ(popoverPlacement(anchor, {100, 50}, PopoverDirection::leftWithCenterAligned, {}, padding, window),
              QRect(280, 275, 100, 50));
    // Near the right and bottom edges it is pushed back inside the padding.
    const QRect corner(780, 580, 10, 10);
    // Unclamped this would be (735, 590). The furthest it may go is 800 − 8 − 100 = 692 across and
    // 600 − 8 − 50 = 542 down.
    EXPECT_EQ(popoverPlacement(corner, {100, 50}, PopoverDirection::bottomWithCenterAligned, {}, padding, window),
              QRect(692, 542, 100, 50));
    // Unclamped this would be (−100, −20), so both coordinates are raised to the padding of 8.
    EXPECT_EQ(popoverPlacement(QRect(0, 0, 10, 10), {100, 50}, PopoverDirection::leftWithCenterAligned, {}, padding, window),
              QRect(8, 8, 100, 50));
}

// The offset is added to the final position to get the starting one, so it points back towards the
// anchor: a popover on the right starts 5 pixels further left.
TEST(PopoverStartOffset, SlidesInFromTheAnchorsSide)
{
    EXPECT_EQ(popoverStartOffset(PopoverDirection::rightWithTopAligned), QPoint(-5, 0));
    EXPECT_EQ(popoverStartOffset(PopoverDirection::rightWithCenterAligned), QPoint(-5, 0));
    EXPECT_EQ(popoverStartOffset(PopoverDirection::bottomWithCenterAligned), QPoint(0, -5));
    EXPECT_EQ(popoverStartOffset(PopoverDirection::leftWithCenterAligned), QPoint(5, 0));
    // Below or above with an aligned edge, the offset works on both axes, whereas
    // rightWithTopAligned moves across only.
    EXPECT_EQ(popoverStartOffset(PopoverDirection::bottomWithLeftAligned), QPoint(-5, -5));
    EXPECT_EQ(popoverStartOffset(PopoverDirection::topWithRightAligned), QPoint(5, 5));
}

TEST(Popover, OpenedLeftOfItsAnchorStartsFivePixelsRightAndEndsInPlaceAfter200Ms)
{
    Window w;
    auto* anchor = new QWidget();
    anchor->setFixedSize(40, 40);
    auto* popover = new Popover(anchor, [] { return fixedBox(100, 50); },
                                Popover::Options {.direction = PopoverDirection::leftWithCenterAligned}, &w.window);
    popover->move(380, 280);
    popover->show();
    popover->open();
    const QRect target = popover->targetGeometry();
    // Read straight after open(), before the event loop can advance the animation, so this is the
    // starting position: 5 pixels to the right of the target.
    EXPECT_EQ(popover->currentGeometry(), target.translated(5, 0));
    // A bound instead of exactly 0 leaves room for an opacity that has just begun to rise.
    EXPECT_LT(popover->currentOpacity(), 0.05);
    // The exact comparison is deliberate: the animation has to finish on 1.0, not merely near it.
    ASSERT_TRUE(test::spinUntil([&] { return popover->currentOpacity() == 1.0; }));
    EXPECT_EQ(popover->currentGeometry(), target);
    popover->dismiss();
}

TEST(Popover, ATapOnTheBarrierClosesAllPopoversAndCallsEachOnClose)
{
    Window w;
    int closedA = 0, closedB = 0;
    auto* a = new AppPopover(fixedBox(20, 20), [] { return fixedBox(80, 40); },
                             AppPopover::Options {.onClose = [&] { ++closedA; }}, &w.window);
    auto* b = new AppPopover(fixedBox(20, 20), [] { return fixedBox(80, 40); },
                             AppPopover::Options {.onClose = [&] { ++closedB; }}, &w.window);
    a->move(100, 100);
    b->move(300, 100);
    a->show();
    b->show();
    a->open();
    b->open();
    // Opening the second popover must not close the first, or the barrier tap would have just one
    // to close.
    EXPECT_EQ(PopoverManager::instance().openCount(), 2);

    auto* barrier = w.window.findChild<TapArea*>(QStringLiteral("popoverBarrier"));
    ASSERT_NE(barrier, nullptr);
    // (700, 500) is far from both popovers, whose anchors sit near the top left. Whichever barrier
    // was found, a single tap on it has to close both.
    QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(700, 500));
    QApplication::processEvents();
    EXPECT_EQ(PopoverManager::instance().openCount(), 0);
    EXPECT_EQ(closedA, 1);
    EXPECT_EQ(closedB, 1);
    EXPECT_FALSE(a->isOpen());
}

// Its owner registers things while it is open (a tap blocker on the editor): the close step must
// run also when the popover goes with its anchor, or they stay behind.
TEST(Popover, APopoverDestroyedWhileOpenRunsItsCloseStepOnceAndLeavesNothingInTheWindow)
{
    Window w;
    int closes = 0;
    auto* popover = new AppPopover(fixedBox(20, 20), [] { return fixedBox(80, 40); },
                                   AppPopover::Options {.onClose = [&] { ++closes; }}, &w.window);
    popover->show();
    popover->open();
    ASSERT_EQ(PopoverManager::instance().openCount(), 1);
    // Deleted without dismiss(). The close step must run within the destruction itself, since the
    // count is checked on the next line with no events processed between.
    delete popover;
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(PopoverManager::instance().openCount(), 0);
    // processEvents() does not deliver deferred deletions, so they are sent explicitly, for every
    // receiver, before looking for a remaining barrier.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(w.window.findChild<TapArea*>(QStringLiteral("popoverBarrier")), nullptr);

    auto* shut = new AppPopover(fixedBox(20, 20), [] { return fixedBox(80, 40); },
                                AppPopover::Options {.onClose = [&] { ++closes; }}, &w.window);
    // Closing is tied to having been open, so destroying this one must leave the count at 1.
    delete shut;
    EXPECT_EQ(closes, 1) << "one never opened has nothing to close";
}

// The two rounds differ in `asBarrier` alone. The popover closes in both; what changes is whether
// the click goes on to the button underneath or stops at the barrier.
TEST(Popover, TheClickThatLeavesAPopoverReachesWhatLiesUnderItUnlessItIsABarrier)
{
    for (const bool asBarrier : {false, true}) {
        Window w;
        auto* button = new QPushButton(QStringLiteral("按钮"), &w.window);
        button->setGeometry(600, 400, 120, 40);
        button->show();
        int clicks = 0;
        QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
        PopoverController controller;
        auto* popover = new AppPopover(fixedBox(20, 20), [] { return fixedBox(80, 40); },
                                       AppPopover::Options {.controller = &controller, .asBarrier = asBarrier}, &w.window);
        popover->move(100, 100);
        popover->show();
        popover->open();
        auto* barrier = w.window.findChild<TapArea*>(QStringLiteral("popoverBarrier"));
        ASSERT_NE(barrier, nullptr);
        // The click is sent to the barrier, not to the button, so the button hears of it only if
        // the popover passes it on. The barrier covers the window, so the button's centre in
        // window coordinates can be used unchanged.
        QTest::mouseClick(barrier, Qt::LeftButton, {}, button->geometry().center());
        QApplication::processEvents();
        EXPECT_FALSE(popover->isOpen()) << asBarrier;
        EXPECT_EQ(clicks, asBarrier ? 0 : 1) << asBarrier;
    }
}

TEST(Popover, ATapOnItsOwnAnchorClosesItWithoutOpeningItAgain)
{
    Window w;
    auto* popover = new AppPopover(fixedBox(30, 30), [] { return fixedBox(50, 50); }, {}, &w.window);
    popover->move(10, 10);
    popover->show();
    // The first click goes straight to the anchor and opens the popover, as there is no barrier
    // yet.
    QTest::mouseClick(popover->anchor(), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(popover->isOpen());
    auto* barrier = w.window.findChild<TapArea*>(QStringLiteral("popoverBarrier"));
    ASSERT_NE(barrier, nullptr);
    // With the popover open, a click over the anchor lands on the barrier, so the anchor's centre
    // is mapped to the window. Since such clicks are passed on to what lies beneath, this one
    // could close the popover and at once open it again through its anchor; it has to stay closed.
    QTest::mouseClick(barrier, Qt::LeftButton, {}, popover->anchor()->mapTo(&w.window, QPoint(15, 15)));
    QApplication::processEvents();
    EXPECT_FALSE(popover->isOpen());
}

TEST(Popover, AClickOnTheAnchorOpensItUnlessOnlyTheControllerMay)
{
    Window w;
    auto* clickable = new AppPopover(fixedBox(30, 30), [] { return fixedBox(50, 50); }, {}, &w.window);
    PopoverController controller;
    // With `triggerActions` at 0 a click on the anchor opens nothing, which leaves the controller
    // as the way in.
    auto* controlled = new AppPopover(fixedBox(30, 30), [] { return fixedBox(50, 50); },
                                      AppPopover::Options {.controller = &controller, .triggerActions = 0}, &w.window);
    clickable->move(10, 10);
    controlled->move(200, 10);
    clickable->show();
    controlled->show();
    QTest::mouseClick(controlled->anchor(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(controlled->isOpen());
    QTest::mouseClick(clickable->anchor(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(clickable->isOpen());
    // Clears away the clicked popover, so the controller part starts with none open.
    closePopovers();
    controller.show();
    EXPECT_TRUE(controlled->isOpen());
    closePopoverOfController(&controller);
    EXPECT_FALSE(controlled->isOpen());
}

TEST(AppPopover, ConstrainsItsContentToTheLimits)
{
    Window w;
    auto* popover = new AppPopover(fixedBox(30, 30), [] {
        auto* big = new QWidget();
        big->setMinimumSize(10, 10);
        big->resize(600, 900);
        // A plain QWidget without a layout has no valid size hint. This one asks for 600 × 900,
        // more than the limits allow in both directions.
        struct Big : QWidget {
            QSize sizeHint() const override { return {600, 900}; }
        };
        delete big;
        return static_cast<QWidget*>(new Big());
    }, {}, &w.window);
    popover->move(380, 10);
    popover->show();
    popover->open();
    // This is the final rectangle, so there is no need to wait for the opening animation.
    const QRect box = popover->targetGeometry();
    // The width is capped at 240 although the content asks for 600. The height has to fit the 600
    // pixel window with 8 pixels kept free at the top and bottom.
    EXPECT_LE(box.width(), 240);
    EXPECT_LE(box.height(), 600 - 8);
    EXPECT_GE(box.top(), 8);
    EXPECT_LE(box.bottom(), 600 - 8);
    closePopovers();
}

// Stands in for a caller that waits on a panel. It counts instead of setting a flag, so a second
// resumption would show. The pointer is written when the panel closes, so the counter must still
// exist then.
QCoro::Task<void> awaitPanel(QWidget* content, const QWidget* context, int* resumed)
{
    co_await showModalPanel(content, context);
    ++*resumed;
}

TEST(ModalPanel, ABarrierTapClosesItAndTheCallerResumesOnce)
{
    Window w;
    int resumed = 0;
    auto* content = fixedBox(200, 100);
    awaitPanel(content, &w.window, &resumed);
    // The task has already run up to its co_await, so the panel is open without any events being
    // processed.
    ASSERT_EQ(ModalPanel::openPanels().size(), 1u);
    ModalPanel* panel = ModalPanel::openPanels().front();
    // Content of 200 × 100 is centred at (300, 250), so (20, 20) is well outside it.
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(20, 20));
    QApplication::processEvents();
    EXPECT_EQ(resumed, 1);
    EXPECT_TRUE(ModalPanel::openPanels().empty());
}

TEST(ModalPanel, EscapeFromAFieldInsideClosesItOnce)
{
    Window w;
    int resumed = 0;
    auto* content = new QWidget();
    auto* field = new QLineEdit(content);
    content->setFixedSize(240, 80);
    awaitPanel(content, &w.window, &resumed);
    QApplication::processEvents();
    w.window.activateWindow();
    // The key has to start at a field inside the content and still reach the panel, though the
    // field has the focus.
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Escape);
    // Sent to the same field with no events processed in between, so the content has to outlive
    // its own closing for a moment, and a panel that is already closing must not answer twice.
    QTest::keyClick(field, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(resumed, 1);
    EXPECT_TRUE(ModalPanel::openPanels().empty());
}

TEST(ModalPanel, WithEscapeAndTheBarrierSwitchedOffOnlyItsOwnerClosesIt)
{
    Window w;
    auto* content = new QWidget();
    auto* field = new QLineEdit(content);
    content->setFixedSize(240, 80);
    ModalPanelSettings settings;
    settings.barrierDismissible = false;
    settings.escapeDismissible = false;
    // Opened directly instead of through a waiting coroutine, which gives the test the panel to
    // close itself.
    ModalPanel* panel = openModalPanel(content, &w.window, settings);
    QApplication::processEvents();
    w.window.activateWindow();
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Escape);
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(20, 20));
    QApplication::processEvents();
    EXPECT_FALSE(panel->isClosed());
    // The settings stop the user's ways out, not close(). The panel leaves the open list at once,
    // as the next check processes no events first.
    panel->close();
    EXPECT_TRUE(ModalPanel::openPanels().empty());
}

TEST(ModalPanel, AContentDeletedWhileItFadesInLeavesThePanelWorking)
{
    Window w;
    ModalPanelSettings settings;
    // A minute keeps the fade running for the whole test, so it is sure to be under way when the
    // content goes.
    settings.transitionMs = 60'000;
    ModalPanel* panel = openModalPanel(fixedBox(200, 100), &w.window, settings);
    QPointer<QWidget> content(panel->content());
    QApplication::processEvents();
    delete content.data();
    // The fade goes on over a content that has gone, and the panel is laid out and tapped again.
    test::spinFor(100);
    // Forces a new layout with no content to place.
    panel->resize(700, 500);
    // The centre of the resized panel, where the content would have been. With nothing there the
    // tap counts as one on the barrier and closes the panel.
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(350, 250));
    EXPECT_TRUE(panel->isClosed());
    QApplication::processEvents();
}

TEST(ModalPanel, ATapInsideTheContentKeepsItOpen)
{
    Window w;
    int resumed = 0;
    auto* content = fixedBox(200, 100);
    awaitPanel(content, &w.window, &resumed);
    ModalPanel* panel = ModalPanel::openPanels().front();
    QApplication::processEvents();
    // Sent to the panel at a point inside the content, so the panel has to tell by position that
    // this is not a barrier tap.
    QTest::mouseClick(panel, Qt::LeftButton, {}, content->geometry().center());
    EXPECT_EQ(resumed, 0);
    // Lets the waiting coroutine finish. The count of 1 afterwards also shows that the tap had not
    // resumed it earlier.
    panel->close();
    QApplication::processEvents();
    EXPECT_EQ(resumed, 1);
}

// A content of one solid colour whose layout asks for far less than its fixed size.
QWidget* solidBox(QSize size, QColor colour)
{
    auto* box = new QWidget();
    // A plain child widget paints no background of its own unless this is set, and the colour
    // would not appear.
    box->setAutoFillBackground(true);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Window, colour);
    box->setPalette(palette);
    auto* column = new QVBoxLayout(box);
    column->addWidget(new QLabel(QStringLiteral("内容"), box));
    // Set after the layout has its label, whose hint is much smaller. A panel that sized content
    // by its hint would shrink this box, and the geometry checks would show it.
    box->setFixedSize(size);
    return box;
}

TEST(ModalPanel, TheContentIsOpaqueFromItsFirstFrame)
{
    Window w;
    ModalPanelSettings settings;
    // Holds the transition near its start while the picture is taken.
    settings.transitionMs = 60'000;
    auto* content = solidBox(QSize(300, 200), QColor(200, 30, 40));
    openModalPanel(content, &w.window, settings);
    QApplication::processEvents();
    const QImage shot = w.window.grab().toImage();
    // 60 pixels below the centre is still inside the 200 high box but clear of the label's text,
    // which sits in the vertical middle. Any blending with what lies behind would change the
    // colour and break the exact match.
    EXPECT_EQ(shot.pixelColor(content->geometry().center() + QPoint(0, 60)), QColor(200, 30, 40));
    closeModalPanel(content);
}

TEST(ModalPanel, AFixedSizeContentIsCentredAndOpensWithinTheWindow)
{
    struct Case {
        QSize content;
        QRect expected;
    };
    // The first two are centred: (800 − 500) / 2 = 150 and (600 − 400) / 2 = 100, then 5 and 150.
    // The third is larger than the window and would be centred at (−50, −50); it keeps its full
    // size but starts at the origin, so its top left corner stays reachable.
    for (const Case& c : {Case {{500, 400}, {150, 100, 500, 400}}, Case {{790, 300}, {5, 150, 790, 300}},
                          Case {{900, 700}, {0, 0, 900, 700}}}) {
        Window w;
        auto* content = solidBox(c.content, Qt::white);
        ModalPanel* panel = openModalPanel(content, &w.window);
        QApplication::processEvents();
        EXPECT_EQ(content->geometry(), c.expected) << c.content.width();
        panel->close();
        QApplication::processEvents();
    }
}

TEST(ModalPanel, ShowsACloseButtonAtTheCornerUnlessTheContentHasItsOwn)
{
    Window w;
    auto* plain = solidBox(QSize(300, 200), Qt::white);
    ModalPanel* panel = openModalPanel(plain, &w.window);
    QApplication::processEvents();
    ASSERT_NE(panel->closeButton(), nullptr);
    EXPECT_TRUE(panel->closeButton()->isVisible());
    // The button lies over the content, within 16 pixels of its top and right edges, not outside
    // it.
    EXPECT_TRUE(plain->geometry().contains(panel->closeButton()->geometry()));
    EXPECT_LT(plain->geometry().right() - panel->closeButton()->geometry().right(), 16);
    EXPECT_LT(panel->closeButton()->geometry().top() - plain->geometry().top(), 16);
    QTest::mouseClick(panel->closeButton(), Qt::LeftButton, {}, QPoint(14, 14));
    QApplication::processEvents();
    EXPECT_TRUE(panel->isClosed());

    auto* own = solidBox(QSize(300, 200), Qt::white);
    (new QPushButton(own))->setObjectName(QStringLiteral("dialogClose"));
    // A child named `dialogClose` marks content that brings its own button, so the panel must not
    // show a second one. Having none and keeping it hidden are both accepted.
    ModalPanel* withOwn = openModalPanel(own, &w.window);
    QApplication::processEvents();
    EXPECT_TRUE(!withOwn->closeButton() || !withOwn->closeButton()->isVisible());
    withOwn->close();

    ModalPanelSettings settings;
    // Turning off Escape alone is enough to drop the button; the barrier setting is left as it
    // was.
    settings.escapeDismissible = false;
    ModalPanel* locked = openModalPanel(solidBox(QSize(300, 200), Qt::white), &w.window, settings);
    QApplication::processEvents();
    EXPECT_EQ(locked->closeButton(), nullptr);
    locked->close();
    QApplication::processEvents();
}

TEST(ModalPanel, AnUnnamedCloseIconInTheContentsCornerIsItsOwnCloseControl)
{
    struct Case {
        const char* icon;
        Qt::Alignment at;
        bool kitButton;
    };
    // Both the icon and its place have to fit. Either close icon at the top right counts as the
    // content's own control; the same icon at the bottom left does not, nor does a delete icon at
    // the top right, and then the kit's button is expected.
    for (const Case& c : {Case {"assets/icons/studio/close.svg", Qt::AlignTop | Qt::AlignRight, false},
                          Case {"assets/icons/16x/close.svg", Qt::AlignTop | Qt::AlignRight, false},
                          Case {"assets/icons/16x/close.svg", Qt::AlignBottom | Qt::AlignLeft, true},
                          Case {"assets/icons/16x/delete.svg", Qt::AlignTop | Qt::AlignRight, true}}) {
        Window w;
        auto* content = new QWidget();
        auto* column = new QVBoxLayout(content);
        // The margins put the icon 24 pixels from the right edge and 20 from the top, so the
        // corner has to be recognised with some slack, not just flush with the edges.
        column->setContentsMargins(24, 20, 24, 20);
        column->addWidget(new AppIconButton(32, QString::fromLatin1(c.icon), [] {}, {}, content), 0, c.at);
        content->setFixedSize(360, 240);
        ModalPanel* panel = openModalPanel(content, &w.window);
        QApplication::processEvents();
        const bool shown = panel->closeButton() && panel->closeButton()->isVisible();
        EXPECT_EQ(shown, c.kitButton) << c.icon << " at " << int(c.at);
        panel->close();
        QApplication::processEvents();
    }
}

TEST(ModalPanel, EscapeClosesTheTopmostPanelWhereverTheFocusWas)
{
    Window w;
    auto* behind = new QLineEdit(&w.window);
    behind->setGeometry(10, 10, 100, 30);
    behind->show();
    ModalPanel* lower = openModalPanel(solidBox(QSize(400, 300), Qt::white), &w.window);
    ModalPanel* upper = openModalPanel(solidBox(QSize(300, 200), Qt::white), &w.window);
    QApplication::processEvents();
    w.window.activateWindow();
    // The focus is put on a field beneath both panels, so Escape has to be caught for the window
    // as a whole and not just inside a panel.
    behind->setFocus();
    QTest::keyClick(behind, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(upper->isClosed());
    EXPECT_FALSE(lower->isClosed());
    // With the upper panel gone, the same key from the same field now falls to the lower one.
    QTest::keyClick(behind, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(lower->isClosed());
}

TEST(ConfirmActions, CancelSitsLeftAndOkRight)
{
    int ok = 0, cancel = 0;
    ConfirmActions actions([&] { ++ok; }, [&] { ++cancel; });
    actions.resize(400, 48);
    actions.show();
    QApplication::processEvents();
    EXPECT_EQ(actions.height(), 48);
    EXPECT_LT(actions.cancelButton()->geometry().right(), actions.okButton()->geometry().left());
    // QRect::right() is the last pixel inside the rectangle, one less than the edge, so 1 is taken
    // off to get the true gap of 12.
    EXPECT_EQ(actions.okButton()->geometry().left() - actions.cancelButton()->geometry().right() - 1, 12);
    EXPECT_EQ(actions.okButton()->size(), QSize(100, 40));
    QTest::mouseClick(actions.okButton(), Qt::LeftButton);
    QTest::mouseClick(actions.cancelButton(), Qt::LeftButton);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(cancel, 1);
}

TEST(ConfirmPrompt, OkRunsTheActionThenCloses)
{
    Window w;
    int confirmed = 0;
    auto* prompt = new ConfirmPrompt(QStringLiteral("确定退出登录吗？"), [&] { ++confirmed; });
    openModalPanel(prompt, &w.window);
    QApplication::processEvents();
    // The test does not close the panel itself: this one click has to run the action and also
    // close the panel that holds the prompt.
    QTest::mouseClick(prompt->actions()->okButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(confirmed, 1);
    EXPECT_TRUE(ModalPanel::openPanels().empty());
}

TEST(Toasts, EachKindShowsForItsTimeWithAndWithoutAContext)
{
    Window w;
    // Toasts given no window go to this default, so both forms end up in the same stack and can be
    // counted together.
    Overlay::setDefaultWindow(&w.window);
    showSuccessToast(&w.window, QStringLiteral("成功"));
    showInfoToast(QStringLiteral("信息"));
    showWarningToast(&w.window, QStringLiteral("警告"));
    showErrorToast(QStringLiteral("错误"));
    // The last argument is in seconds, so 5 becomes the 5000 ms checked below; without it a toast
    // gets 3000.
    showErrorToast(&w.window, QStringLiteral("长错误"), 5);

    const auto shown = shownToasts(&w.window);
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(shown.front().message, QStringLiteral("长错误")); // newest on top
    EXPECT_EQ(shown.front().durationMs, 5000);
    for (std::size_t i = 1; i < shown.size(); ++i)
        EXPECT_EQ(shown[i].durationMs, 3000) << shown[i].message.toStdString();

    // The short toasts leave after their three seconds; the long one is still there.
    ASSERT_TRUE(test::spinUntil([&] { return shownToasts(&w.window).size() == 1u; }, 60'000));
    const auto left = shownToasts(&w.window);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left.front().kind, ToastKind::error);
    // The window is local to this test, so the default is cleared before it goes out of scope.
    Overlay::setDefaultWindow(nullptr);
}

TEST(Toasts, StayAboveEveryModalPanelAndItsBarrier)
{
    // The order of opening must not matter: a panel opened over a toast may not cover it, nor may
    // one that was there first.
    for (const bool toastFirst : {true, false}) {
        Window w;
        ModalPanelSettings settings;
        // Ends the barrier's fade almost at once, so a toast beneath it would be dimmed from the
        // start. The toasts last 60 seconds, so they do not expire during the check.
        settings.transitionMs = 1;
        if (toastFirst)
            showErrorToast(&w.window, QStringLiteral("无法打开文件"), 60);
        ModalPanel* panel = openModalPanel(solidBox(QSize(300, 200), Qt::white), &w.window, settings);
        if (!toastFirst)
            showErrorToast(&w.window, QStringLiteral("无法打开文件"), 60);
        // Content added to the window later restacks the overlay's entries.
        (new QWidget(&w.window))->show();
        QPointer<QWidget> card = w.window.findChild<QWidget*>(QStringLiteral("toast"));
        ASSERT_NE(card, nullptr);
        const QColor fill = applicationTheme().cardColor;
        QColor seen;
        // Repeated because the card may still be arriving. Its position is mapped again on each
        // pass, and the pixel is taken from the window's picture, so anything painted over the
        // card shows up as a different colour.
        const bool undimmed = test::spinUntil([&] {
            const QPoint inside = card->mapTo(&w.window, QPoint(20, card->height() / 2));
            seen = w.window.grab().toImage().pixelColor(inside);
            return seen == fill;
        });
        EXPECT_TRUE(undimmed) << "toast first: " << toastFirst << ", seen " << seen.name().toStdString();
        panel->close();
        QApplication::processEvents();
    }
}

TEST(Toasts, WithoutAnyWindowTheMessageGoesToTheLogAndNothingOpens)
{
    QTemporaryDir dir;
    const QString logFile = dir.filePath(QStringLiteral("app.log"));
    // The log file is set for the whole process, so the earlier one is remembered and restored
    // once the messages are written.
    const QString previousLog = LogSink::localFile();
    LogSink::setLocalFile(logFile);
    Overlay::setDefaultWindow(nullptr);
    showInfoToast(QStringLiteral("无窗口"));
    // With no window there is nothing to hold the dialog, so the call must open none, and the hide
    // that follows has to cope with that.
    showLoadingDialog();
    EXPECT_EQ(openLoadingDialogCount(), 0);
    hideLoadingDialog();
    EXPECT_TRUE(shownToasts().empty());
    LogSink::setLocalFile(previousLog);
    QFile log(logFile);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(QStringLiteral("[Toast] 无窗口")));
}

TEST(Toasts, TheObserverHearsEveryToastShownOrOnlyLoggedUntilItIsRemoved)
{
    std::vector<std::pair<ToastKind, QString>> heard;
    // The observer keeps a reference to `heard`, so it has to be removed before this test returns.
    setToastObserver([&heard](ToastKind kind, const QString& message) { heard.emplace_back(kind, message); });
    {
        Window w;
        showWarningToast(&w.window, QStringLiteral("警告"));
    }
    Overlay::setDefaultWindow(nullptr);
    // By now the window is gone and there is no default, so this message is only logged; the
    // observer must hear it all the same.
    showErrorToast(QStringLiteral("无窗口的错误"));
    setToastObserver({});
    showSuccessToast(QStringLiteral("没人听"));
    // Compares the whole list, which fixes the order as well and shows that the message sent after
    // removal was not recorded.
    EXPECT_EQ(heard, (std::vector<std::pair<ToastKind, QString>> {{ToastKind::warning, QStringLiteral("警告")},
                                                                  {ToastKind::error, QStringLiteral("无窗口的错误")}}));
}

TEST(LoadingDialog, HideClosesOnlyTheLoadingDialogAndNothingWhenNoneIsOpen)
{
    Window w;
    // Hiding with nothing open must do nothing.
    hideLoadingDialog(&w.window);
    auto* panel = openModalPanel(fixedBox(100, 100), &w.window);
    EXPECT_EQ(ModalPanel::openPanels().size(), 1u);

    showLoadingDialog(&w.window);
    EXPECT_EQ(openLoadingDialogCount(&w.window), 1);
    auto* other = openModalPanel(fixedBox(100, 100), &w.window); // a dialog above the loading one
    // The loading dialog lies between two others, so closing whatever is on top would take the
    // wrong one. `panel` and `other` have to remain.
    hideLoadingDialog(&w.window);
    EXPECT_EQ(openLoadingDialogCount(&w.window), 0);
    EXPECT_EQ(ModalPanel::openPanels().size(), 2u);
    // A second hide finds no loading dialog and must not fall back on one of the other panels.
    hideLoadingDialog(&w.window);
    EXPECT_EQ(ModalPanel::openPanels().size(), 2u);
    panel->close();
    other->close();
}

TEST(Overlay, FullWindowEntriesFollowTheWindowAndMetricsChangesAreReported)
{
    Window w;
    // Any widget inside the window will do to find the overlay; the anchor is just at hand.
    Overlay* overlay = Overlay::of(w.anchor);
    int changes = 0;
    QObject::connect(overlay, &Overlay::metricsChanged, [&] { ++changes; });
    auto* layer = new QWidget();
    // The second argument makes the layer cover the full window, so it should follow the resize to
    // 900 × 700 without being given a size here.
    overlay->insert(layer, true);
    w.window.resize(900, 700);
    QApplication::processEvents();
    EXPECT_EQ(layer->geometry(), QRect(0, 0, 900, 700));
    // At least one, because a single resize may be reported more than once.
    EXPECT_GE(changes, 1);
    // Deleted directly, without telling the overlay, which has to drop the entry by itself and not
    // keep a dangling one.
    delete layer;
    EXPECT_TRUE(overlay->entries().empty());
}

} // namespace
} // namespace ltt
