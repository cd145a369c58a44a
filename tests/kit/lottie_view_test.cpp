/*
 * Tests the animation view by comparing its painted pixels with frames drawn directly by
 * renderLottieFrame(), and the danger prompt by answering it as a user would. The view tests
 * follow one asset through loading with fallback, playing, stopping and scaling. The prompt tests
 * share a fixture that makes a window the overlay's default; ask() starts the question in a
 * coroutine, answers on the open panel and spins until the result arrives.
 */
#include "kit/lottie_view.h"
#include "kit/modal_panel.h"
#include "kit/overlay.h"
#include "support/spin.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace ltt {
namespace {

const QString kDefault = QString::fromLatin1(kDefaultAnimationAsset);

// What the view paints, without the window background a top-level widget would get.
QImage pixels(QWidget& w)
{
    QImage image(w.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory. Without the fill, pixels the view leaves alone
    // would be random and the comparisons below would fail. QImage equality also covers size and
    // format, so both must match what renderLottieFrame() returns.
    image.fill(Qt::transparent);
    w.render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

TEST(LottieView, anAssetThatDoesNotLoadPlaysTheDefaultAnimation)
{
    // The fallback has to load itself, or the checks below would prove nothing.
    ASSERT_TRUE(lottieAssetLoads(kDefault));
    // Among the names are a missing file, a JSON file from another folder, an absolute path and a
    // path that climbs out with `..`. The view and lottieAssetLoads() must agree on refusing them.
    for (const char* asset : {"", "assets/images/lottie/no_such.json", "assets/translations/zh-CN.json", "/etc/hostname",
                              "assets/../CMakeLists.txt"}) {
        LottieView view(QString::fromUtf8(asset));
        EXPECT_EQ(view.shownAsset(), kDefault) << asset;
        EXPECT_FALSE(lottieAssetLoads(QString::fromUtf8(asset))) << asset;
    }
    LottieView view(kDefault);
    EXPECT_EQ(view.shownAsset(), kDefault);
}

TEST(LottieView, aStoppedViewPaintsFrameZeroAndAPlayingOneMovesOn)
{
    LottieView view(kDefault);
    view.resize(120, 120);
    const QImage first = renderLottieFrame(kDefault, 0, QSize(120, 120));
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(pixels(view), first);

    view.setPlaying(true);
    view.show();
    // The loop ticks the views by hand and stops as soon as the frame number leaves 0.
    ASSERT_TRUE(test::spinUntil([&] {
        LottieView::tickAll();
        return view.currentFrame() != 0;
    }));
    EXPECT_NE(pixels(view), first);

    // Stopping rewinds to frame 0; it does not hold the frame that was showing.
    view.setPlaying(false);
    EXPECT_EQ(view.currentFrame(), 0);
    EXPECT_EQ(pixels(view), first);
}

TEST(LottieView, framesWrapAroundAndAContentSizeStaysInsideTheView)
{
    const int frames = lottieFrameCount(kDefault);
    // With no frames, both renders below could be null images, which compare equal.
    ASSERT_GT(frames, 1);
    EXPECT_EQ(renderLottieFrame(kDefault, frames, QSize(60, 60)), renderLottieFrame(kDefault, 0, QSize(60, 60)));
    LottieView view(kDefault);
    // 400 × 200 does not fit in 100 × 100, so it is scaled by a quarter to 100 × 50 and covers
    // rows 25 to 74. Row 10 lies above that and row 50 inside it.
    view.setContentSize(QSize(400, 200));
    view.resize(100, 100);
    const QImage shown = pixels(view);
    // Drawn 100 × 50 in the middle: the rows above and below stay empty.
    EXPECT_EQ(qAlpha(shown.pixel(50, 10)), 0);
    EXPECT_GT(qAlpha(shown.pixel(50, 50)), 0);
}

class DangerConfirmTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(800, 600);
        m_window->show();
        Overlay::setDefaultWindow(m_window.get());
    }
    void TearDown() override
    {
        // Cleared before the window is destroyed, so the overlay is not left pointing at a dead
        // default.
        Overlay::setDefaultWindow(nullptr);
        m_window.reset();
    }

    // Asks, answers with `answer` on the open prompt, and gives what the question answered.
    std::optional<bool> ask(const std::function<void(ModalPanel*, DangerConfirmPrompt*)>& answer)
    {
        // Shared with the coroutine, which may still write its answer after ask() has returned
        // early.
        auto result = std::make_shared<std::optional<bool>>();
        // The lambda captures nothing and takes parameters instead: these are copied into the
        // coroutine frame, while captures would die with the temporary lambda at the end of this
        // statement.
        [](std::shared_ptr<std::optional<bool>> out, QWidget* context) -> QCoro::Task<> {
            QCoro::Task<bool> asked = askDangerConfirm(context, QStringLiteral("确认删除"), QStringLiteral("真的吗？"),
                                                       QStringLiteral("取消"), QStringLiteral("删除"));
            *out = co_await std::move(asked);
        }(result, m_window.get());
        // A QCoro task runs at once up to its first suspension, so the panel is expected to be
        // open already.
        const auto panels = ModalPanel::openPanels();
        EXPECT_EQ(panels.size(), 1u);
        if (panels.empty())
            return std::nullopt;
        answer(panels.back(), qobject_cast<DangerConfirmPrompt*>(panels.back()->content()));
        // If this times out, the result is still empty and equals neither true nor false, so the
        // caller's check fails.
        test::spinUntil([&] { return result->has_value(); });
        return *result;
    }

    std::unique_ptr<QWidget> m_window;
};

TEST_F(DangerConfirmTest, onlyTheConfirmButtonAnswersYes)
{
    EXPECT_EQ(ask([](ModalPanel*, DangerConfirmPrompt* p) { QTest::mouseClick(p->confirmButton(), Qt::LeftButton); }), true);
    EXPECT_EQ(ask([](ModalPanel*, DangerConfirmPrompt* p) { QTest::mouseClick(p->cancelButton(), Qt::LeftButton); }), false);
    // The point (2, 2) is in the panel's corner, outside the centred prompt, so it counts as a tap
    // on the barrier.
    EXPECT_EQ(ask([](ModalPanel* panel, DangerConfirmPrompt*) { QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(2, 2)); }), false);
    EXPECT_EQ(ask([](ModalPanel* panel, DangerConfirmPrompt*) { QTest::keyClick(panel, Qt::Key_Escape); }), false);
}

} // namespace
} // namespace ltt
