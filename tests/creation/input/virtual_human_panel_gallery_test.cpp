/*
 * Renders the creation panel with a full set of choices and saves four pictures, one for each pair
 * of theme and window size. Each round resets the shared expansion state, opens a new panel, waits
 * for the restored choices and the loaded card, fills in topic and template, and grabs the widget
 * once its fade-in is over.
 */
#include "virtual_human_panel_fixture.h"

#include "creation/input/creation_panel_keys.h"
#include "kit/theme.h"
#include "support/screenshots.h"

#include <QDir>
#include <QPlainTextEdit>

namespace ltt::creation::test {
namespace {

// Screenshots of the creation panel at two window sizes in both themes, in the
// build's gallery/creation_input_screens.
class VirtualHumanPanelGallery : public VirtualHumanPanelTest {};

TEST_F(VirtualHumanPanelGallery, virtualHumanPanelAtTwoSizesInBothThemes)
{
    // The panel reads these keys when it chooses persona `7`, so the pictures show a complete path
    // down to the track.
    store(lastDomainPrefKey(QStringLiteral("7")), QStringLiteral("d1"));
    store(lastSubDomainPrefKey(QStringLiteral("7")), QStringLiteral("s1"));
    store(lastTrackPrefKey(QStringLiteral("7")), QStringLiteral("t1"));
    const QString folder = ltt::test::galleryFolder(QStringLiteral("creation_input_screens"));
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        ThemeController::instance().setBrightness(brightness, false);
        for (const QSize size : {QSize(1280, 800), QSize(900, 700)}) {
            // The expansion state outlives the panel, so it is put back to its start for each
            // picture.
            CreationSectionExpansion::instance() = {};
            humans->show(twoHumans());
            open({}, size);
            // The panel has no page behind it here. It paints the window colour of the current
            // theme itself, so that the picture has the right background.
            panel->setAutoFillBackground(true);
            QPalette palette = panel->palette();
            palette.setColor(QPalette::Window, appColors().windowBackground);
            panel->setPalette(palette);
            ASSERT_TRUE(ltt::test::spinUntil([&] { return panel->selectedTrack() && !panel->configFields().empty(); }));
            panel->inputPanel()->topicField()->setPlainText(QStringLiteral("火星上能种土豆吗？"));
            templateStore->show({articleTemplate(QStringLiteral("tpl-1"), QStringLiteral("科普三段式")),
                                 articleTemplate(QStringLiteral("tpl-2"), QStringLiteral("问答体"))});
            panel->applyCreationTemplate(articleTemplate(QStringLiteral("tpl-1"), QStringLiteral("科普三段式")));
            // A grab during the fade-in would show a half-transparent panel.
            ASSERT_TRUE(ltt::test::spinUntil([&] { return panel->opacity() == 1.0; }));
            settle();
            // Gives names such as `panel-1280x800-light.png`, so that no picture overwrites
            // another.
            const QString name = QStringLiteral("panel-%1x%2%3.png")
                                     .arg(size.width())
                                     .arg(size.height())
                                     .arg(isDarkTheme() ? QStringLiteral("-dark") : QStringLiteral("-light"));
            ASSERT_TRUE(panel->grab().save(folder + QLatin1Char('/') + name));
            panel.reset();
            settle();
        }
    }
    // The theme controller is shared by the process, and tests that run later expect the light
    // theme.
    ThemeController::instance().setBrightness(Brightness::light, false);
}

} // namespace
} // namespace ltt::creation::test
