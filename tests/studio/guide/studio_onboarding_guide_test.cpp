/*
 * Drives the studio's onboarding guide through its real widgets: a fixture opens it in a modal
 * panel over a window, clicks its buttons and waits on the event loop until the moves settle.
 * Leaving the guide writes a flag to a key-value store that the fixture registers for each test in
 * a temporary folder, and the tests read the flag back from there. The theme and the service
 * registry are shared by the process, so the fixture sets them up and restores them. Tests without
 * the fixture check the page list, the dialog size, the completion page and the hover button on
 * their own.
 */
#include "core/key_value_storage.h"
#include "core/service_registry.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/hover_tooltip.h"
#include "kit/modal_panel.h"
#include "kit/theme.h"
#include "studio/studios/ui/guide/guide_completion_page.h"
#include "studio/studios/ui/guide/guide_page.h"
#include "studio/studios/ui/guide/guide_top_actions.h"
#include "studio/studios/ui/guide/studio_onboarding_guide.h"
#include "support/hand_animation_clock.h"
#include "support/spin.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace ltt::studio {
namespace {

using ltt::test::spinUntil;

// Index of the completion page, counted from 0: the 14 picture pages take 0 to 13.
constexpr int kLast = 14;

// Gives each test a fresh store and window, and closes whatever guide the test left open.
class GuideTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ThemeController::instance().setBrightness(Brightness::light, false);
        m_store = std::make_shared<KeyValueStorage>(m_folder.filePath(QStringLiteral("settings.ini")));
        ServiceRegistry::instance().registerSingleton<KeyValueStorage>(m_store);
        m_window.resize(1280, 800);
        m_window.show();
    }
    void TearDown() override
    {
        // Panels are closed first, while the store is still registered and the window still
        // exists. Closing finishes on the event loop, hence the wait before the registry is
        // emptied.
        for (ModalPanel* panel : ModalPanel::openPanels())
            panel->close();
        spinUntil([] { return ModalPanel::openPanels().empty(); });
        ServiceRegistry::instance().reset();
        ThemeController::instance().setBrightness(Brightness::light, false);
    }

    // Opens the guide as the home page does and answers its content.
    StudioOnboardingGuide* open()
    {
        // Kept in the fixture because the task ends only when the guide closes; tests wait on it
        // to see that it did.
        m_shown = showStudioOnboardingGuide(&m_window);
        StudioOnboardingGuide* guide = nullptr;
        EXPECT_TRUE(spinUntil([&] {
            for (ModalPanel* panel : ModalPanel::openPanels())
                guide = qobject_cast<StudioOnboardingGuide*>(panel->content());
            // Existing is not enough: click refuses a widget that is not visible yet.
            return guide && guide->isVisible();
        }));
        return guide;
    }
    static void click(QWidget* widget)
    {
        // A failed assertion here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(widget && widget->isVisible());
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }
    // Taps `button` and waits until the move it starts has settled on `page`.
    static void tapAndSettle(StudioOnboardingGuide& guide, QWidget* button, int page)
    {
        click(button);
        // Both conditions are needed, since the current page already changes half way through a
        // move.
        ASSERT_TRUE(spinUntil([&] { return !guide.isMoving() && guide.currentPage() == page; })) << page;
    }
    static void goTo(StudioOnboardingGuide& guide, int page)
    {
        // Walks forward one page at a time through the next button; a page at or behind the
        // current one needs no tap.
        while (guide.currentPage() < page)
            tapAndSettle(guide, guide.nextButton(), guide.currentPage() + 1);
    }
    bool storedSeen() const
    {
        // A failed read, or any text other than "true", counts as not seen.
        const auto value = m_store->get(QString::fromLatin1(kStudioTutorialShownKey));
        return value.ok() && *value == QStringLiteral("true");
    }

    // Declared first and so destroyed last: the folder outlives the store that has its file in it.
    QTemporaryDir m_folder;
    std::shared_ptr<KeyValueStorage> m_store;
    QWidget m_window;
    QCoro::Task<> m_shown;
};

TEST(GuidePages, fourteenPicturePagesInOrderWithTheirLightAndDarkPictures)
{
    const auto& pages = studioGuidePages();
    ASSERT_EQ(pages.size(), 14u);
    // Steps 5 and 6 have two pictures each, which is how twelve numbers make 14 pages. Index 7 is
    // therefore "6-2", the page whose title is checked below.
    const QStringList names {"1", "2", "3", "4", "5-1", "5-2", "6-1", "6-2", "7", "8", "9", "10", "11", "12"};
    for (std::size_t i = 0; i < pages.size(); ++i) {
        EXPECT_EQ(pages[i].image, QStringLiteral("assets/images/ai/%1.png").arg(names[int(i)]));
        EXPECT_EQ(pages[i].darkImage, QStringLiteral("assets/images/ai/d%1.png").arg(names[int(i)]));
        EXPECT_TRUE(pages[i].subtitle.isEmpty());
        // Compiled in, so that every page has its picture in both themes.
        EXPECT_TRUE(QFile::exists(QStringLiteral(":/") + pages[i].image)) << pages[i].image.toStdString();
        EXPECT_TRUE(QFile::exists(QStringLiteral(":/") + pages[i].darkImage)) << pages[i].darkImage.toStdString();
    }
    EXPECT_EQ(pages.front().title, QStringLiteral("AI 工作室主页长这样"));
    EXPECT_EQ(pages[7].title, QStringLiteral("工作室要用哪些技能？"));
    EXPECT_EQ(pages.back().description, QStringLiteral("多版本放在一起，高亮差异，看看内容是怎么进化的"));
}

// The dialog takes 0.9 of the window in each direction, within limits: at least 720 wide and 600
// high, at most 4096 wide, and never higher than the window less 48.
TEST(GuideDialogSize, followsTheWindowWithinItsBounds)
{
    struct Case {
        QSize window;
        QSize dialog;
    };
    // In the first row 1280 x 800 gives 1152 x 720 with no limit reached. At 720 x 560 the share
    // of 504 is raised to 600 and then cut to 560 - 48 = 512, so the margin is applied after the
    // floor. In the last row 5400 is cut to 4096.
    const Case cases[] {
        {{1280, 800}, {1152, 720}},
        {{1000, 700}, {900, 630}},   // 0.9 x 700 = 630, under 652
        {{800, 660}, {720, 600}},    // the floor: 720 wide; 0.9 x 660 = 594 gives 600
        {{720, 640}, {720, 592}},    // 640 - 48 is below 600: the window's margin wins
        {{720, 560}, {720, 512}},    // the smallest main window
        {{6000, 3000}, {4096, 2700}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(guideDialogSize(c.window), c.dialog) << c.window.width() << "x" << c.window.height();
}

TEST_F(GuideTest, firstPageHasNoBackButtonsAndLastPageNoTitle)
{
    StudioOnboardingGuide* guide = open();
    ASSERT_TRUE(guide);
    EXPECT_FALSE(guide->previousButton()->isVisible());
    EXPECT_FALSE(guide->topActions()->backButton()->isVisible());
    EXPECT_TRUE(guide->topActions()->skipButton()->isVisible());
    EXPECT_TRUE(guide->caption()->isVisible());
    EXPECT_EQ(guide->nextButton()->text(), QStringLiteral("下一步"));

    tapAndSettle(*guide, guide->nextButton(), 1);
    EXPECT_TRUE(guide->previousButton()->isVisible());
    EXPECT_TRUE(guide->topActions()->backButton()->isVisible());
    EXPECT_EQ(guide->previousButton()->text(), QStringLiteral("上一步"));
    EXPECT_EQ(guide->topActions()->backButton()->tooltipText(), QStringLiteral("上一页"));
    EXPECT_EQ(HoverTooltip::of(guide->topActions()->skipButton())->message(), QStringLiteral("跳过引导"));

    // On the last page the caption gives way to the completion page, and the next button stays but
    // now ends the guide, as its text says.
    goTo(*guide, kLast);
    EXPECT_FALSE(guide->caption()->isVisible());
    EXPECT_TRUE(guide->previousButton()->isVisible());
    EXPECT_TRUE(guide->topActions()->backButton()->isVisible());
    EXPECT_EQ(guide->nextButton()->text(), QStringLiteral("开始使用"));
    ASSERT_TRUE(guide->completionPage());
    EXPECT_TRUE(guide->completionPage()->isVisible());
    // The completion page covers the whole frame from its corner, with no margin left around it.
    EXPECT_EQ(guide->completionPage()->geometry(), QRect(QPoint(0, 0), guide->frameGeometry().size()));
}

TEST_F(GuideTest, indicatorAndDotsFollowThePage)
{
    StudioOnboardingGuide* guide = open();
    ASSERT_TRUE(guide);
    auto* indicator = guide->findChild<AppText*>(QStringLiteral("guideIndicator"));
    ASSERT_TRUE(indicator);
    // Expected widths for a given page: 15 dots of 8, with the current one at 20.
    const auto dotsAt = [&](int current) {
        std::vector<double> widths(15, 8.0);
        widths[std::size_t(current)] = 20;
        return widths;
    };
    EXPECT_EQ(indicator->text(), QStringLiteral("1 / 15"));
    EXPECT_EQ(guide->dotWidths(), dotsAt(0));
    tapAndSettle(*guide, guide->nextButton(), 1);
    tapAndSettle(*guide, guide->nextButton(), 2);
    EXPECT_EQ(indicator->text(), QStringLiteral("3 / 15"));
    // The target widths are right as soon as the move has settled, but the drawn widths are
    // animated and may lag behind, so those are waited for.
    EXPECT_EQ(guide->dotTargetWidths(), dotsAt(2));
    EXPECT_TRUE(spinUntil([&] { return guide->dotWidths() == dotsAt(2); }));
    // The back button at the top and the previous button below do the same thing: one page back.
    tapAndSettle(*guide, guide->topActions()->backButton(), 1);
    EXPECT_EQ(indicator->text(), QStringLiteral("2 / 15"));
    tapAndSettle(*guide, guide->previousButton(), 0);
    EXPECT_EQ(indicator->text(), QStringLiteral("1 / 15"));
    goTo(*guide, kLast);
    EXPECT_EQ(indicator->text(), QStringLiteral("15 / 15"));
    EXPECT_TRUE(spinUntil([&] { return guide->dotWidths() == dotsAt(kLast); }));
}

TEST_F(GuideTest, aMoveTakesItsTimeAndChangesThePageHalfWay)
{
    StudioOnboardingGuide* guide = open();
    ASSERT_TRUE(guide);
    std::vector<double> positions;
    // Notes where the slide stands at the moment the page change is announced.
    QObject::connect(guide, &StudioOnboardingGuide::pageChanged, guide, [&](int) { positions.push_back(guide->position()); });
    // Frame by frame on a clock of the test's own, so a loaded machine cannot skip the middle.
    ltt::test::HandAnimationClock clock;
    // The guide was opened before the test's clock was made, so only the move itself runs on that
    // clock.
    click(guide->nextButton());
    EXPECT_TRUE(guide->isMoving());
    EXPECT_EQ(guide->currentPage(), 0);
    // The bound of 1000 frames, 16 seconds of clock time, ends the loop if the move never
    // finishes.
    for (int frame = 0; guide->isMoving() && frame < 1000; ++frame)
        clock.advanceBy(16);
    ASSERT_FALSE(guide->isMoving());
    EXPECT_EQ(guide->currentPage(), 1);
    EXPECT_DOUBLE_EQ(guide->position(), 1.0);
    // Exactly one announcement, made on the first frame at or past the middle and before the end.
    // The position is a range and not 0.5 because frames come in steps of 16 ms.
    ASSERT_EQ(positions.size(), 1u);
    EXPECT_GE(positions[0], 0.5);
    EXPECT_LT(positions[0], 1.0);
}

TEST_F(GuideTest, skippingStoresThatTheGuideWasSeenAndCloses)
{
    StudioOnboardingGuide* guide = open();
    ASSERT_TRUE(guide);
    tapAndSettle(*guide, guide->nextButton(), 1);
    tapAndSettle(*guide, guide->nextButton(), 2);
    // Turning pages alone must not set the flag.
    EXPECT_FALSE(storedSeen());
    click(guide->topActions()->skipButton());
    // Checked without waiting: the flag is stored during the click, before the panel has finished
    // closing.
    EXPECT_TRUE(storedSeen());
    EXPECT_TRUE(spinUntil([&] { return m_shown.isReady(); }));
    EXPECT_TRUE(ModalPanel::openPanels().empty());
}

// The last page offers two ways to finish, the guide's own button and the one on the completion
// page; both must store the flag.
TEST_F(GuideTest, finishingFromEitherStartButtonStoresThatTheGuideWasSeenAndCloses)
{
    // Both rounds share one store, so the flag is set back to "false" first; otherwise the second
    // round would pass on what the first had left.
    for (const bool fromCompletionPage : {false, true}) {
        (void)m_store->set(QString::fromLatin1(kStudioTutorialShownKey), QStringLiteral("false"));
        StudioOnboardingGuide* guide = open();
        ASSERT_TRUE(guide);
        goTo(*guide, kLast);
        EXPECT_FALSE(storedSeen());
        click(fromCompletionPage ? static_cast<QWidget*>(guide->completionPage()->startButton()) : guide->nextButton());
        EXPECT_TRUE(storedSeen()) << fromCompletionPage;
        EXPECT_TRUE(spinUntil([&] { return m_shown.isReady(); })) << fromCompletionPage;
    }
}

TEST_F(GuideTest, aClickOutsideOrEscapeLeavesTheGuideOpen)
{
    StudioOnboardingGuide* guide = open();
    ASSERT_TRUE(guide);
    ModalPanel* panel = ModalPanel::containing(guide);
    ASSERT_TRUE(panel);
    // A point near the panel's corner, off the guide, which takes 1152 x 720 of the 1280 x 800
    // window.
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(4, 4));
    QTest::keyClick(guide->nextButton(), Qt::Key_Escape);
    // Closing takes time, so the test waits long enough for a close to show before it checks that
    // there was none.
    ltt::test::spinFor(350);
    EXPECT_FALSE(panel->isClosed());
    EXPECT_FALSE(storedSeen());
}

TEST_F(GuideTest, reachingTheLastPageAgainReplaysTheCompletionPage)
{
    StudioOnboardingGuide* guide = open();
    ASSERT_TRUE(guide);
    goTo(*guide, kLast);
    EXPECT_EQ(guide->arrivalCount(), 1);
    // The guarded pointer turns null when the page is deleted, which is how the test sees that a
    // new page replaced this one.
    QPointer<GuideCompletionPage> first = guide->completionPage();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->key(), 1);
    ASSERT_TRUE(spinUntil([&] { return first->progress() == 1.0; }));
    EXPECT_DOUBLE_EQ(first->buttonOpacity(), 1.0);

    tapAndSettle(*guide, guide->previousButton(), kLast - 1);
    // Going back does not count as an arrival. Only reaching the last page again raises the count,
    // and the new page carries that count as its key.
    EXPECT_EQ(guide->arrivalCount(), 1);
    tapAndSettle(*guide, guide->nextButton(), kLast);
    EXPECT_EQ(guide->arrivalCount(), 2);
    EXPECT_TRUE(first.isNull());
    GuideCompletionPage* second = guide->completionPage();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->key(), 2);
    // The new page starts its animation from the beginning and does not take over the finished
    // state.
    EXPECT_LT(second->progress(), 1.0);
    EXPECT_TRUE(spinUntil([&] { return second->progress() == 1.0; }));
}

TEST(GuideCompletionPage, linesAndButtonArriveInTheirIntervals)
{
    GuideCompletionPage page(false, [] {}, 1);
    page.resize(900, 530);
    EXPECT_EQ(page.lines(), (QStringList {QStringLiteral("这里是你的智能创作中枢"), QStringLiteral("让团队协作与灵感同步流动 ")}));
    EXPECT_DOUBLE_EQ(page.lineOpacity(0), 0.0);
    // Lines start 18 below their place and rise to 0 while they fade in.
    EXPECT_DOUBLE_EQ(page.lineRise(0), 18.0);
    EXPECT_DOUBLE_EQ(page.lineRise(1), 18.0);
    EXPECT_DOUBLE_EQ(page.buttonOpacity(), 0.0);
    // Line 1 starts only at 0.18 of the run, the button at 0.78.
    ASSERT_TRUE(spinUntil([&] { return page.progress() > 0.05; }));
    // The animation runs in real time, so a slow machine may already be past 0.18 here; the check
    // is made only while it still holds. The same goes for 0.78 below.
    if (page.progress() < 0.18) {
        EXPECT_DOUBLE_EQ(page.lineOpacity(1), 0.0);
        EXPECT_GT(page.lineOpacity(0), 0.0);
    }
    // By 0.72 of the run both lines are in place, which leaves a gap before the button appears.
    ASSERT_TRUE(spinUntil([&] { return page.progress() >= 0.72; }));
    EXPECT_DOUBLE_EQ(page.lineOpacity(0), 1.0);
    EXPECT_DOUBLE_EQ(page.lineRise(1), 0.0);
    if (page.progress() < 0.78)
        EXPECT_DOUBLE_EQ(page.buttonOpacity(), 0.0);
    ASSERT_TRUE(spinUntil([&] { return page.progress() == 1.0; }));
    EXPECT_DOUBLE_EQ(page.buttonOpacity(), 1.0);
}

TEST(GuideTopActions, hoverStrengthensTheButtonOverTime)
{
    GuideHoverIconButton button(QStringLiteral("assets/icons/16x/close.svg"), QStringLiteral("跳过引导"), [] {});
    button.show();
    // The events are sent straight to the button, so the test does not depend on where the real
    // pointer is.
    QEnterEvent enter(QPointF(18, 18), QPointF(18, 18), QPointF(18, 18));
    QCoreApplication::sendEvent(&button, &enter);
    EXPECT_LT(button.hoverValue(), 1.0);
    EXPECT_TRUE(spinUntil([&] { return button.hoverValue() == 1.0; }));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&button, &leave);
    EXPECT_GT(button.hoverValue(), 0.0); // fades from where it was, not from the rest look
    EXPECT_TRUE(spinUntil([&] { return button.hoverValue() == 0.0; }));
}

TEST(GuideWithoutPicture, showsThePlaceholderInsteadOfFailing)
{
    std::vector<GuidePage> pages {{QStringLiteral("缺图"), {}, QStringLiteral("说明"), QStringLiteral("assets/images/ai/missing.png"),
                                   QStringLiteral("assets/images/ai/dmissing.png")}};
    // The list has one picture page and the guide adds the completion page itself, which makes
    // two.
    StudioOnboardingGuide guide(pages, {}, {});
    guide.resize(1152, 720);
    guide.show();
    EXPECT_EQ(guide.pageCount(), 2);
    EXPECT_FALSE(guide.showsPicture(0));
    // Painting must get through without the picture as well, so the guide is really drawn here.
    const QImage shot = guide.grab().toImage();
    EXPECT_FALSE(shot.isNull());
    // A guide made without arguments uses the built-in pages, whose first picture is present; this
    // shows that showsPicture can also answer true.
    EXPECT_TRUE(StudioOnboardingGuide().showsPicture(0));
}

} // namespace
} // namespace ltt::studio
