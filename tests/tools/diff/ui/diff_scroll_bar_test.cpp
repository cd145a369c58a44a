/*
 * Compares DiffScrollBar, which can paint its groove from a stored copy, with a plain QScrollBar
 * pixel by pixel. Each case sets theme, style, height and range, gives both bars the same geometry
 * and steps them through the range together. Equal pictures alone would also pass if the copy were
 * never used, so the test counts the paints that came from it.
 */
#include "tools/diff/ui/diff_scroll_bar.h"

#include "kit/theme.h"
#include "shell/root_app.h"

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace ltt::diff {
namespace {

struct BarCase {
    const char* name;
    // The application's scroll bar style sheet over Fusion, or Fusion alone.
    bool applicationStyle;
    Brightness brightness;
    int height;
    int maximum;
    int pageStep;
};

class DiffScrollBarTest : public ::testing::TestWithParam<BarCase> {
protected:
    // The style sheet and the theme belong to the whole application, so they are put back for the
    // tests that follow.
    void SetUp() override { m_styleSheet = qApp->styleSheet(); }
    void TearDown() override
    {
        ThemeController::instance().setBrightness(Brightness::light, false);
        qApp->setStyleSheet(m_styleSheet);
    }

private:
    QString m_styleSheet;
};

template <typename Bar>
void setUp(Bar& bar, const BarCase& row)
{
    bar.resize(bar.sizeHint().width(), row.height);
    bar.setRange(0, row.maximum);
    bar.setPageStep(row.pageStep);
}

// The bar that copies its groove shows, at every handle position, the picture the style paints for
// a plain bar, and copies it wherever the handle is clear of the arrows.
TEST_P(DiffScrollBarTest, showsTheStylesPictureAtEveryPositionAndCopiesTheGrooveAwayFromTheEnds)
{
    const BarCase& row = GetParam();
    ThemeController::instance().setBrightness(row.brightness, false);
    if (row.applicationStyle)
        applyApplicationStyle();
    else
        qApp->setStyleSheet(QString());
    DiffScrollBar cached;
    QScrollBar plain(Qt::Vertical);
    setUp(cached, row);
    setUp(plain, row);
    int copied = 0;
    // About a hundred positions whatever the range: 30,000 gives steps of 309 and 99 positions,
    // 400 gives steps of 4 and 101.
    const int step = std::max(1, row.maximum / 97);
    // The step is cut to land on the maximum, and value + 1 from there ends the loop.
    for (int value = 0; value <= row.maximum; value = value == row.maximum ? value + 1 : std::min(value + step, row.maximum)) {
        cached.setValue(value);
        plain.setValue(value);
        const QImage shown = cached.grab().toImage();
        ASSERT_EQ(shown, plain.grab().toImage()) << "at " << value;
        // Read after the grab, since the flag tells of the paint that the grab caused.
        copied += cached.paintedFromCache() ? 1 : 0;
    }
    // Leaves room for the few positions near the ends where the handle touches an arrow.
    EXPECT_GT(copied, 90);

    // At the top the handle meets the arrow, so the style has to paint the whole bar.
    cached.setValue(0);
    plain.setValue(0);
    ASSERT_EQ(cached.grab().toImage(), plain.grab().toImage());
    EXPECT_FALSE(cached.paintedFromCache());
}

INSTANTIATE_TEST_SUITE_P(Bars, DiffScrollBarTest,
                         ::testing::Values(BarCase {"lightLong", false, Brightness::light, 600, 30'000, 45},
                                           BarCase {"darkLong", false, Brightness::dark, 600, 30'000, 45},
                                           BarCase {"lightShort", false, Brightness::light, 300, 400, 40},
                                           BarCase {"darkShort", false, Brightness::dark, 300, 400, 40},
                                           BarCase {"applicationLight", true, Brightness::light, 600, 30'000, 45},
                                           BarCase {"applicationDark", true, Brightness::dark, 600, 30'000, 45}),
                         [](const ::testing::TestParamInfo<BarCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace ltt::diff
