// Pictures of the guide's first, a middle and the completion page in both themes, in the build's
// gallery/studio-guide/, for a person to look at.

#include "core/key_value_storage.h"
#include "core/service_registry.h"
#include "kit/modal_panel.h"
#include "kit/theme.h"
#include "studio/studios/ui/guide/guide_completion_page.h"
#include "studio/studios/ui/guide/studio_onboarding_guide.h"
#include "support/screenshots.h"
#include "support/spin.h"

#include <QDir>
#include <QPalette>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace ltt::studio {
namespace {

// Goes through the whole guide once per theme. Each step waits for the move to settle before the
// next one starts, so that a page picture does not show two pages at once.
TEST(GuideScreenshots, firstMiddleAndCompletionPagesInBothThemes)
{
    const QString folder = ltt::test::galleryFolder(QStringLiteral("studio-guide"));
    QTemporaryDir data;
    // Leaving the guide stores that it was seen; the temporary folder keeps that out of real
    // settings.
    ServiceRegistry::instance().registerSingleton<KeyValueStorage>(
        std::make_shared<KeyValueStorage>(data.filePath(QStringLiteral("settings.ini"))));
    QWidget window;
    window.resize(1280, 800);
    // A plain page behind the panel's barrier; a style sheet here would reach the guide's children.
    QPalette page = window.palette();
    page.setColor(QPalette::Window, QColor(0x88, 0x93, 0xA5));
    window.setPalette(page);
    window.setAutoFillBackground(true);
    window.show();
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        ThemeController::instance().setBrightness(brightness, false);
        const QString theme = brightness == Brightness::dark ? QStringLiteral("dark") : QStringLiteral("light");
        // The task stays unfinished while the guide is open, so it is kept to be waited on at the
        // end of the round.
        QCoro::Task<> shown = showStudioOnboardingGuide(&window);
        StudioOnboardingGuide* guide = nullptr;
        ASSERT_TRUE(ltt::test::spinUntil([&] {
            for (ModalPanel* panel : ModalPanel::openPanels())
                guide = qobject_cast<StudioOnboardingGuide*>(panel->content());
            return guide != nullptr;
        }));
        const auto shoot = [&](const QString& name) {
            // A settled page can still have animations running, such as the widths of the dots;
            // the pause lets them come to rest.
            ltt::test::spinFor(500);
            EXPECT_TRUE(window.grab().save(QStringLiteral("%1/%2-%3.png").arg(folder, name, theme)));
        };
        shoot(QStringLiteral("guide-page-1"));
        // Page numbers start at 0, so page 8 is the ninth and gives the picture its name.
        for (int page = 1; page <= 8; ++page) {
            guide->next();
            ASSERT_TRUE(ltt::test::spinUntil([&] { return !guide->isMoving() && guide->currentPage() == page; }));
        }
        shoot(QStringLiteral("guide-page-9"));
        while (guide->currentPage() < guide->pageCount() - 1) {
            const int target = guide->currentPage() + 1;
            guide->next();
            // With 15 pages the last target is 14 and the grab comes once the position passes
            // 13.4. It is taken directly, since shoot would wait until the slide was over.
            if (target == guide->pageCount() - 1) {
                // Half way into the completion page: both pages share the rounded frame.
                ASSERT_TRUE(ltt::test::spinUntil([&] { return guide->position() > target - 0.6; }));
                EXPECT_TRUE(window.grab().save(QStringLiteral("%1/guide-sliding-%2.png").arg(folder, theme)));
            }
            ASSERT_TRUE(ltt::test::spinUntil([&] { return !guide->isMoving() && guide->currentPage() == target; }));
        }
        ASSERT_TRUE(guide->completionPage());
        // The lines and the button of this page fade in after it arrives.
        ASSERT_TRUE(ltt::test::spinUntil([&] { return guide->completionPage()->progress() == 1.0; }));
        shoot(QStringLiteral("guide-completion"));
        guide->skip();
        // The next round must not find the old panel still open.
        ASSERT_TRUE(ltt::test::spinUntil([&] { return shown.isReady(); }));
    }
    // Theme and registry are shared by the whole process, so later tests need them put back.
    ThemeController::instance().setBrightness(Brightness::light, false);
    ServiceRegistry::instance().reset();
}

} // namespace
} // namespace ltt::studio
