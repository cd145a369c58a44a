// Pictures of the home (header and segments) in both themes, for a person to look at. Runs only
// when LTT_STUDIO_HOME_SCREENSHOTS names a folder.

#include "home_fixture.h"

#include "kit/theme.h"
#include "studio/studios/ui/home/studio_home_header.h"
#include "support/screenshots.h"

#include <QApplication>
#include <QEnterEvent>

namespace ltt::studio::test {
namespace {

// Builds on the home fixture, so each picture is taken from a real home in the fixture's window,
// and hands the base the variable that names the output folder.
class StudioHomeScreenshots : public ltt::test::NamedFolderScreenshots<HomeTest> {
protected:
    StudioHomeScreenshots()
        : NamedFolderScreenshots("LTT_STUDIO_HOME_SCREENSHOTS")
    {
    }
    void save(const QString& name)
    {
        // Gives running animations, such as the 100 ms segment fade, time to end before the window
        // is grabbed.
        ltt::test::spinFor(500);
        m_window->grab().save(shotPath(name));
    }
};

TEST_F(StudioHomeScreenshots, homeHeaderAndSegmentsInBothThemes)
{
    setGuideValue(QStringLiteral("true"));
    // A holder must be present for the header to have a bell. Its refresh does nothing.
    studioHomeHooks().notificationHolder = [](QWidget*) {
        return StudioNotifications {std::make_shared<QObject>(), [] {}, {}};
    };
    studioHomeHooks().notificationButton = [](const StudioNotifications&, std::function<void()> onTap, QWidget* parent) {
        auto* bell = new AppIconButton(40, QStringLiteral("assets/icons/notifications/studio_created.svg"), std::move(onTap));
        bell->setParent(parent);
        return static_cast<QWidget*>(bell);
    };
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        ThemeController::instance().setBrightness(brightness, false);
        const QString theme = brightness == Brightness::dark ? QStringLiteral("dark") : QStringLiteral("light");
        // Drops the waits and poll ticks left by the previous theme's home.
        m_clock = {};
        openRoot();
        waitForContent();
        save(QStringLiteral("home-studios-") + theme);
        // Sent straight to the widgets, so the hover look does not depend on the real pointer.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(page()->header()->segmentTabs()->items()[1], &enter);
        QApplication::sendEvent(page()->header()->actionBar()->createTaskButton(), &enter);
        save(QStringLiteral("home-hover-") + theme);
        page()->switchSegment(QStringLiteral("tasks"));
        save(QStringLiteral("home-tasks-") + theme);
        // The home is a child of the shared window, so it has to go before the next theme opens
        // another there.
        delete m_root.data();
    }
    // The theme controller is one per process, so light is put back for whatever runs next.
    ThemeController::instance().setBrightness(Brightness::light, false);
}

} // namespace
} // namespace ltt::studio::test
