/*
 * Checks that windows are kept within a screen, first as plain geometry over a table of frames,
 * then with a real dialog that grows after it has opened. The dialog test depends on
 * keepDialogsOnScreen() being called before the dialog is shown, and waits for each change of
 * geometry to settle. A last test covers how a button looks and reacts while disabled.
 */
#include "kit/buttons.h"
#include "kit/screen_bounds.h"
#include "support/spin.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace ltt {
namespace {

struct PlacementCase {
    const char* name;
    QRect frame;
    // Zero sets no lower limit. A minimum larger than the screen wins over shrinking.
    QSize minimum;
    QRect expected;
};

class PlacedInsideTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(PlacedInsideTest, aFrameMovesTheLeastAndShrinksOnlyWhenLargerThanTheScreen)
{
    const PlacementCase& c = GetParam();
    const QRect screen(0, 0, 1440, 900);
    EXPECT_EQ(placedInside(c.frame, screen, c.minimum.width(), c.minimum.height()), c.expected);
}

// For pastTheBottomRight, x becomes 1440 - 990 = 450 and y becomes 900 - 677 = 223, with the size
// kept. In the last case the height shrinks from 1200 only to 1000, so the frame starts at 0 and
// still overhangs the 900 high screen.
INSTANTIATE_TEST_SUITE_P(
    Frames, PlacedInsideTest,
    ::testing::Values(PlacementCase {"inside", QRect(100, 100, 990, 677), QSize(0, 0), QRect(100, 100, 990, 677)},
                      PlacementCase {"pastTheBottomRight", QRect(800, 600, 990, 677), QSize(0, 0), QRect(450, 223, 990, 677)},
                      PlacementCase {"pastTheTopLeft", QRect(-50, -20, 300, 200), QSize(0, 0), QRect(0, 0, 300, 200)},
                      PlacementCase {"tallerThanTheScreen", QRect(10, 10, 400, 1200), QSize(0, 0), QRect(10, 0, 400, 900)},
                      PlacementCase {"largerThanItsSmallestSize", QRect(10, 10, 400, 1200), QSize(0, 1000), QRect(10, 0, 400, 1000)}),
    [](const ::testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.name); });

TEST(DialogScreenBoundsTest, aDialogWhoseContentGrowsAfterItOpenedStaysInsideTheScreenOfItsWindow)
{
    keepDialogsOnScreen();
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect available = screen->availableGeometry();
    QWidget window;
    // The parent stands in the bottom right corner, where a dialog over it has little room to
    // grow.
    window.setGeometry(QRect(available.bottomRight() - QPoint(400, 300), QSize(400, 300)));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    auto* dialog = new QDialog(&window);
    // The dialog goes away after close(), so the pointer must not be used past that call.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(dialog);
    auto* content = new QWidget(dialog);
    content->setMinimumSize(200, 150);
    column->addWidget(content);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    EXPECT_TRUE(available.contains(dialog->frameGeometry())) << "as it opens";

    // What arrives later makes the content, and with it the window, grow past the screen's edge.
    const QSize grown = (available.size() * 3) / 4;
    // Three quarters of each side, 1080x675 on a 1440x900 area, still fits, so a move is enough.
    content->setMinimumSize(grown);
    // Growth is awaited first, or the next check could pass on the old, small frame.
    ASSERT_TRUE(test::spinUntil([&] { return dialog->width() >= grown.width() && dialog->height() >= grown.height(); }));
    ASSERT_TRUE(test::spinUntil([&] { return available.contains(dialog->frameGeometry()); }))
        << "the dialog stands at " << dialog->frameGeometry().x() << "," << dialog->frameGeometry().y() << " "
        << dialog->width() << "x" << dialog->height();

    // Moved by the user, it stays where it was put.
    dialog->move(available.topLeft() + QPoint(5, 5));
    // Lets a pending correction run, so a dialog pulled back would be noticed.
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog->frameGeometry().topLeft(), available.topLeft() + QPoint(5, 5));
    dialog->close();
}

TEST(AppButtonLookTest, aDisabledButtonLooksFaintAndTakesNoTap)
{
    int taps = 0;
    AppButton button(ButtonSize::medium, ButtonType::primary, QStringLiteral("确定"), [&taps] { ++taps; });
    button.show();
    // Kept as the reference: disabling must lower the alpha, and enabling must bring back exactly
    // this colour.
    const QColor enabled = button.backgroundColor();
    button.setEnabled(false);
    EXPECT_TRUE(button.isDimmed());
    EXPECT_LT(button.backgroundColor().alphaF(), enabled.alphaF());
    EXPECT_EQ(button.cursor().shape(), Qt::ForbiddenCursor);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(taps, 0);
    button.setEnabled(true);
    EXPECT_EQ(button.backgroundColor(), enabled);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
}

} // namespace
} // namespace ltt
