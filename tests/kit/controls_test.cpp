/*
 * Drives the kit's controls as real widgets: a test builds one, sends clicks, keys or scroll
 * values to it, and compares what its accessors, its callbacks or its grabbed pixels then say.
 * Callbacks write into locals of the test, so a count or a captured value shows both that a
 * control answered and with what. Where an answer depends on keyboard focus, the window is made
 * active first, because Qt gives focus only within an active window. Timed behaviour is awaited by
 * spinning the event loop on a condition rather than by sleeping for a fixed time.
 */
#include "kit/buttons.h"
#include "kit/choice_controls.h"
#include "kit/pressable_widget.h"
#include "kit/scroll_frame.h"
#include "kit/text_fields.h"
#include "kit/theme.h"
#include "kit/toggle_switch.h"
#include "support/spin.h"

#include <QElapsedTimer>
#include <QScrollArea>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace ltt {
namespace {

TEST(AppButton, LoadingIgnoresTapsShowsTheSpinnerAndTheForbiddenCursor)
{
    int taps = 0;
    AppButton::Options options;
    options.text = QStringLiteral("保存");
    options.icon = new SvgIcon(QStringLiteral("assets/icons/24x/ai_save.svg"), 16);
    AppButton button(ButtonSize::medium, ButtonType::primary, options);
    button.setOnTap([&] { ++taps; });
    button.resize(button.sizeHint());
    button.show();

    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    EXPECT_FALSE(button.showsSpinner());

    // Read before loading starts, because loading scales the opacity of both colours by 0.4: an
    // opaque label goes from 1.0 to 0.4, a translucent one to 0.4 of what it had.
    const QColor restingLabel = button.labelColor();
    const QColor restingFill = button.backgroundColor();
    button.setLoading(true);
    // The tap before loading left the count at 1, so a count still at 1 shows that the click,
    // Return and Space were all ignored.
    QTest::mouseClick(&button, Qt::LeftButton);
    button.setFocus();
    QTest::keyClick(&button, Qt::Key_Return);
    QTest::keyClick(&button, Qt::Key_Space);
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(button.showsSpinner());
    EXPECT_EQ(button.cursor().shape(), Qt::ForbiddenCursor);
    EXPECT_NEAR(button.labelColor().alphaF(), restingLabel.alphaF() * 0.4, 0.01);
    EXPECT_NEAR(button.backgroundColor().alphaF(), restingFill.alphaF() * 0.4, 0.01);
}

// This type has no fill to fade, so loading gives it a grey of its own instead of 0.4 of the
// resting colour. Colour and opacity are checked apart because rgb() reports the colour as opaque.
TEST(AppButton, ATransparentTypeLoadsAsTenPercentGrey)
{
    AppButton button(ButtonSize::small, ButtonType::none, AppButton::Options {.loading = true, .text = QStringLiteral("x")});
    EXPECT_EQ(button.backgroundColor().rgb(), QColor(0x9E9E9E).rgb());
    EXPECT_NEAR(button.backgroundColor().alphaF(), 0.1, 0.01);
}

// The gap only separates an icon from a label, so it needs both to be there.
TEST(AppButton, IconOnlyAndTextOnlyButtonsHaveNoGap)
{
    AppButton iconOnly(ButtonSize::medium, ButtonType::outline,
                       AppButton::Options {.icon = new SvgIcon(QStringLiteral("assets/icons/16x/add.svg"), 16)});
    AppButton textOnly(ButtonSize::medium, ButtonType::outline, AppButton::Options {.text = QStringLiteral("确定")});
    AppButton both(ButtonSize::medium, ButtonType::outline,
                   AppButton::Options {.text = QStringLiteral("新建"),
                                       .icon = new SvgIcon(QStringLiteral("assets/icons/16x/add.svg"), 16)});
    EXPECT_FALSE(iconOnly.hasGap());
    EXPECT_FALSE(textOnly.hasGap());
    EXPECT_TRUE(both.hasGap());
}

// Large and medium share font size 14 at heights 48 and 40. Heights are read without show() or
// resize(), so the constructor has to set them.
TEST(AppButton, SizesGiveTheirHeights)
{
    const struct {
        ButtonSize size;
        int height;
        int font;
    } cases[] = {{ButtonSize::extraLarge, 56, 16}, {ButtonSize::large, 48, 14}, {ButtonSize::medium, 40, 14},
                 {ButtonSize::small, 32, 12}};
    for (const auto& c : cases) {
        AppButton button(c.size, ButtonType::primary, QStringLiteral("按钮"));
        EXPECT_EQ(button.height(), c.height);
        EXPECT_EQ(buttonSizeMetrics(c.size).fontSize, c.font);
    }
}

// Red is handed to all five types. The outline type alone takes it; the others report a
// transparent colour and a width of 0, so no line is left around them.
TEST(AppButton, OnlyOutlineButtonsDrawTheBorderColour)
{
    const ButtonType types[] = {ButtonType::primary, ButtonType::outline, ButtonType::danger, ButtonType::info,
                                ButtonType::none};
    for (ButtonType type : types) {
        AppButton button(ButtonSize::medium, type, AppButton::Options {.text = QStringLiteral("x"), .borderColor = Qt::red});
        if (type == ButtonType::outline) {
            EXPECT_EQ(button.borderColor(), QColor(Qt::red));
            EXPECT_EQ(button.borderWidth(), 1.0);
        } else {
            EXPECT_EQ(button.borderColor().alpha(), 0);
            EXPECT_EQ(button.borderWidth(), 0.0);
        }
    }
}

TEST(AppButton, ALongTextEndsInAnEllipsisOnOneLine)
{
    // Twenty full-width characters don't fit in 120 pixels, so the label has to cut them.
    AppButton button(ButtonSize::medium, ButtonType::primary,
                     AppButton::Options {.text = QStringLiteral("一个非常非常非常非常非常非常长的按钮文字"), .width = 120});
    button.show();
    QApplication::processEvents();
    ASSERT_NE(button.textLabel(), nullptr);
    const QStringList lines = button.textLabel()->visibleLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first().endsWith(QChar(0x2026)));
}

// Without a height the width serves for both sides, giving 28 by 28; a height of 40 gives 28 by
// 40. No pointer event is sent, so the hovered look after setSelected() comes from the selection
// alone.
TEST(AppIconButton, IsSquareWithoutHeightAndKeepsTheHoveredLookWhileSelected)
{
    AppIconButton button(28, QStringLiteral("assets/icons/24x/settings.svg"));
    EXPECT_EQ(button.size(), QSize(28, 28));
    EXPECT_TRUE(button.tooltipText().isEmpty());
    EXPECT_FALSE(button.showsHoveredLook());
    button.setSelected(true);
    EXPECT_TRUE(button.showsHoveredLook());
    AppIconButton tall(28, QStringLiteral("assets/icons/24x/settings.svg"), {}, AppIconButton::Options {.height = 40});
    EXPECT_EQ(tall.size(), QSize(28, 40));
}

TEST(HoverBox, ShowsTheHoveredLookWhileSelectedAndHandsItsForegroundDown)
{
    auto* child = new AppText(QStringLiteral("行"));
    HoverBox box(child);
    bool selected = false;
    // The box asks for the selection through this function. A plain bool can't announce its
    // change, so refresh() follows the assignment below.
    box.setIsSelected([&] { return selected; });
    EXPECT_FALSE(box.showsHoveredLook());
    selected = true;
    box.refresh();
    EXPECT_TRUE(box.showsHoveredLook());
    EXPECT_EQ(child->effectiveStyle().color, applicationTheme().colorScheme.onSurface);
}

// The focus node is handed over once for the life of the field: showing it, typing and pressing
// Return don't hand it over again.
TEST(KitTextField, SubmitsOnEnterAndHandsItsFocusNodeOnce)
{
    int submits = 0;
    int handed = 0;
    KitTextField field(KitTextField::Options {.onSubmit = [&] { ++submits; },
                                              .onFocusNodeCreated = [&](QLineEdit*) { ++handed; }});
    field.show();
    QTest::keyClicks(field.lineEdit(), QStringLiteral("abc"));
    QTest::keyClick(field.lineEdit(), Qt::Key_Return);
    EXPECT_EQ(submits, 1);
    EXPECT_EQ(handed, 1);
    EXPECT_EQ(field.text(), QStringLiteral("abc"));
}

TEST(KitTextField, AutofocusPutsTheCaretAtTheEndOfTheInitialText)
{
    KitTextField field(KitTextField::Options {.initialText = QStringLiteral("你好"), .autofocus = true});
    field.show();
    field.activateWindow();
    QApplication::processEvents();
    EXPECT_EQ(field.lineEdit()->cursorPosition(), 2);
}

// Qt passes a key press that a child doesn't accept on to its parent, so a filter on the parent
// sees what the input let through. A count of 0 means the field kept Escape to itself.
TEST(EscapeTextInput, ConsumesEscapePressesOnly)
{
    QWidget parent;
    auto* input = new EscapeTextInput({}, &parent);
    struct Catcher : QObject {
        int escapes = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape)
                ++escapes;
            return false;
        }
    } catcher;
    parent.installEventFilter(&catcher);
    parent.show();
    QTest::keyClick(input->lineEdit(), Qt::Key_Escape);
    EXPECT_EQ(catcher.escapes, 0);
}

TEST(SearchBox, ShowsItsClearIconOnlyWhileEditingAndTheIconEmptiesTheField)
{
    SearchBox box(QStringLiteral("搜索"));
    box.show();
    QApplication::setActiveWindow(&box);
    box.lineEdit()->setFocus();
    // Focused but empty: focus alone doesn't bring the icon.
    EXPECT_FALSE(box.showsClearIcon());
    QTest::keyClicks(box.lineEdit(), QStringLiteral("cat"));
    EXPECT_TRUE(box.showsClearIcon());
    QTest::mouseClick(box.clearIcon(), Qt::LeftButton);
    EXPECT_TRUE(box.text().isEmpty());
}

TEST(DropdownField, SquaresItsBottomAndTurnsItsArrowUpOnlyWhileFocused)
{
    DropdownField field(QStringLiteral("选择"), false);
    field.show();
    QApplication::setActiveWindow(&field);
    // Showing the window may already have focused the field, so focus is taken away to get the
    // resting look.
    field.lineEdit()->clearFocus();
    EXPECT_FALSE(field.bottomCornersSquare());
    field.lineEdit()->setFocus();
    EXPECT_TRUE(field.bottomCornersSquare());
    EXPECT_TRUE(field.arrowPointsUp());
}

TEST(DropdownOptionRow, SelectedAndTickedShowsBoldStrongLabelTickedFillAndCheck)
{
    DropdownOptionRow row(QStringLiteral("选项"), {},
                          DropdownOptionRow::Options {.isDark = false, .isSelected = true, .isTicked = true,
                                                      .tickedColor = QColor(0xE3F2FD)});
    EXPECT_TRUE(row.labelIsBold());
    EXPECT_EQ(row.labelColor(), QColor(Qt::black));
    EXPECT_EQ(row.backgroundColor(), QColor(0xE3F2FD));
    EXPECT_TRUE(row.showsCheckMark());
}

TEST(CheckboxGroup, WithoutATitleShowsTheTranslatedDefaultAndATapNegates)
{
    // An optional tells a reported false from no report at all: while it is empty it doesn't equal
    // false.
    std::optional<bool> changed;
    CheckboxGroup group({{QStringLiteral("原创"), true, [&](bool v) { changed = v; }}});
    EXPECT_EQ(group.title(), QStringLiteral("通用设置"));
    group.show();
    // Tapped three pixels from the right edge, so the whole width of the item has to take the tap.
    // The item starts at true, hence false is reported.
    QTest::mouseClick(group.itemWidget(0), Qt::LeftButton, {}, QPoint(group.itemWidget(0)->width() - 3, 8));
    EXPECT_EQ(changed, false);
}

TEST(RadioGroup, ATapChoosesTheItem)
{
    QString chosen;
    RadioGroup group({{QStringLiteral("a"), QStringLiteral("甲")}, {QStringLiteral("b"), QStringLiteral("乙")}},
                     QStringLiteral("a"), [&](const QString& v) { chosen = v; });
    group.show();
    QTest::mouseClick(group.itemWidget(1), Qt::LeftButton);
    EXPECT_EQ(chosen, QStringLiteral("b"));
}

// Options are matched by colour and not by id: red checks both r and r2, at indexes 0 and 2, and
// green, which no option has, checks nothing.
TEST(ColorOptionPicker, ChecksEveryOptionOfTheSelectedColourAndNoneWhenNoneMatches)
{
    const std::vector<ColorOption> options = {{Qt::red, QStringLiteral("红"), QStringLiteral("r")},
                                              {Qt::blue, QStringLiteral("蓝"), QStringLiteral("b")},
                                              {Qt::red, QStringLiteral("也红"), QStringLiteral("r2")}};
    ColorOptionPicker picker(options, Qt::red, {});
    EXPECT_TRUE(picker.showsCheckMark(0));
    EXPECT_FALSE(picker.showsCheckMark(1));
    EXPECT_TRUE(picker.showsCheckMark(2));
    ColorOptionPicker none(options, Qt::green, {});
    for (int i = 0; i < none.count(); ++i)
        EXPECT_FALSE(none.showsCheckMark(i));

    int tapped = -1;
    ColorOptionPicker tappable(options, Qt::green, [&](const ColorOption&, int index) { tapped = index; });
    tappable.show();
    QTest::mouseClick(tappable.row(1), Qt::LeftButton);
    EXPECT_EQ(tapped, 1);
}

TEST(SlimScrollbar, HidesTwoSecondsAfterTheLastMovementAndOnlyWithLongerContent)
{
    QScrollBar controller(Qt::Vertical);
    controller.setRange(0, 0);
    SlimScrollbar bar(&controller);
    bar.resize(8, 200);
    auto* hide = bar.findChild<QTimer*>();
    ASSERT_NE(hide, nullptr);
    EXPECT_EQ(hide->interval(), SlimScrollbar::kHideDelayMs);
    EXPECT_EQ(bar.thumbOpacity(), 0.0); // content not longer than the viewport

    controller.setRange(0, 500);
    controller.setPageStep(100);
    controller.setValue(10);
    EXPECT_EQ(bar.thumbOpacity(), 1.0);
    ASSERT_TRUE(bar.hasPendingHide());
    // Some of the pending hide has passed; a move then starts it over. The hide is still far away
    // when it does, so no load can make it come first.
    ASSERT_TRUE(test::spinUntil([&] { return hide->remainingTime() <= SlimScrollbar::kHideDelayMs - 500; }));
    // At most 1500 of the 2000 milliseconds are left here. The move puts the timer back to about
    // 2000, which is why the remaining time must grow.
    const int leftBeforeTheMove = hide->remainingTime();
    controller.setValue(20);
    EXPECT_FALSE(bar.isHidden());
    EXPECT_GT(hide->remainingTime(), leftBeforeTheMove);

    bar.setHideDelay(200);
    controller.setValue(30);
    QElapsedTimer sinceLastMove;
    // Started after the move, so it measures slightly less than the delay; 150 against 200 leaves
    // room for that and for an early timer.
    sinceLastMove.start();
    ASSERT_TRUE(test::spinUntil([&] { return bar.isHidden(); }));
    // A coarse timer may fire a little early; a load only makes it later.
    EXPECT_GE(sinceLastMove.elapsed(), 150);
    EXPECT_EQ(bar.thumbOpacity(), 0.0);
    EXPECT_FALSE(bar.hasPendingHide());
    EXPECT_EQ(SlimScrollbar::kHideDelayMs, 2000);
}

// The scrollbar is deleted first, so the bar has to notice that it is gone: going on through the
// old pointer would be undefined behaviour. With no controller there is nothing to scroll, hence
// false.
TEST(SlimScrollbar, OutlivesItsController)
{
    auto* controller = new QScrollBar(Qt::Vertical);
    SlimScrollbar bar(controller);
    delete controller;
    EXPECT_FALSE(bar.contentIsLonger());
}

TEST(TransparentScrollArea, ShowsTheSurfaceBehindItThroughFrameAndView)
{
    QWidget surface;
    surface.resize(120, 80);
    QPalette palette = surface.palette();
    palette.setColor(QPalette::Window, QColor(0x12, 0x9A, 0x40));
    surface.setPalette(palette);
    surface.setAutoFillBackground(true);
    QScrollArea* area = makeTransparentScrollArea(&surface);
    area->setGeometry(0, 0, 120, 80);
    auto* content = new QWidget;
    content->resize(120, 200);
    area->setWidget(content);
    // setWidget turns the content's own fill on; the panes that use the area turn it off again.
    content->setAutoFillBackground(false);
    surface.show();
    EXPECT_EQ(area->frameWidth(), 0);
    const QImage shot = surface.grab().toImage();
    for (const QPoint at : {QPoint(0, 0), QPoint(60, 40), QPoint(110, 70)})
        EXPECT_EQ(shot.pixelColor(at), QColor(0x12, 0x9A, 0x40)) << at.x() << "," << at.y();
}

// Writes both callbacks into one list, so a test can compare their order as well as their number.
class CountingPressable : public PressableWidget {
public:
    std::vector<QString> seen;

protected:
    void pressChanged() override { seen.push_back(isPressed() ? QStringLiteral("held") : QStringLiteral("let go")); }
    void onTap() override { seen.push_back(QStringLiteral("tap")); }
};

// The second case lets go at (80, 80), outside the 40 by 40 box: the held look ends but no tap
// follows. The right button leaves the list empty.
TEST(PressableWidget, TellsTheHeldLookBeforeTheTapAndOnlyForTheLeftButton)
{
    const struct {
        Qt::MouseButton button;
        QPoint releaseAt;
        std::vector<QString> seen;
    } cases[] = {
        {Qt::LeftButton, QPoint(10, 10), {QStringLiteral("held"), QStringLiteral("let go"), QStringLiteral("tap")}},
        {Qt::LeftButton, QPoint(80, 80), {QStringLiteral("held"), QStringLiteral("let go")}},
        {Qt::RightButton, QPoint(10, 10), {}},
    };
    for (const auto& c : cases) {
        CountingPressable box;
        box.resize(40, 40);
        box.show();
        QTest::mousePress(&box, c.button, {}, QPoint(10, 10));
        QTest::mouseRelease(&box, c.button, {}, c.releaseAt);
        EXPECT_EQ(box.seen, c.seen) << int(c.button) << "," << c.releaseAt.x();
    }
}

// The callback gets true once in both cases. With flipsBeforeAnswer the switch then holds true
// itself; without it the value stays false, and it is for the owner to set it.
TEST(ToggleSwitch, ATapFlipsFirstOrOnlyAsksForTheOtherValueAsItsOptionsSay)
{
    const struct {
        bool flipsBeforeAnswer;
        bool valueAfterTap;
    } cases[] = {{true, true}, {false, false}};
    for (const auto& c : cases) {
        std::vector<bool> asked;
        SwitchOptions options;
        options.look.size = {44, 26};
        options.flipsBeforeAnswer = c.flipsBeforeAnswer;
        ToggleSwitch toggle(false, [&asked](bool value) { asked.push_back(value); }, options);
        toggle.show();
        EXPECT_EQ(toggle.size(), QSize(44, 26));
        QTest::mouseClick(&toggle, Qt::LeftButton);
        EXPECT_EQ(asked, std::vector<bool> {true}) << c.flipsBeforeAnswer;
        EXPECT_EQ(toggle.value(), c.valueAfterTap) << c.flipsBeforeAnswer;
    }
}

TEST(ToggleSwitch, PaintsThePaletteItIsGivenForEachValue)
{
    SwitchOptions options;
    options.look.onColour = [] { return QColor(0x20, 0x60, 0xE0); };
    options.look.offColour = [] { return QColor(0xC0, 0xC0, 0xC0); };
    // No slide, so the grab right after setValue() shows the final position and not one on the
    // way.
    options.look.slideMs = 0;
    ToggleSwitch toggle(false, {}, options);
    toggle.show();
    // The track's middle row, between the knob and the far end.
    const auto trackAt = [&toggle](int x) { return toggle.grab().toImage().pixelColor(x, ToggleSwitch::kHeight / 2); };
    EXPECT_EQ(trackAt(ToggleSwitch::kWidth - 6), QColor(0xC0, 0xC0, 0xC0));
    toggle.setValue(true);
    EXPECT_EQ(trackAt(6), QColor(0x20, 0x60, 0xE0));
    EXPECT_EQ(toggle.trackColor(), QColor(0x20, 0x60, 0xE0));
}

} // namespace
} // namespace ltt
