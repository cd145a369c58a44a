// Pictures of the home (header and segments) in both themes, for a person to look at. Runs only
// when LTT_STUDIO_HOME_SCREENSHOTS names a folder.

#include "home_fixture.h"

#include "shell/kit/theme.h"
#include "studio/studios/ui/home/studio_home_header.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>

namespace ltt::studio::test {
namespace {

class StudioHomeScreenshots : public HomeTest {
protected:
    void SetUp() override
    {
        m_shots = qEnvironmentVariable("LTT_STUDIO_HOME_SCREENSHOTS");
        if (m_shots.isEmpty())
            GTEST_SKIP() << "LTT_STUDIO_HOME_SCREENSHOTS is not set";
        QDir().mkpath(m_shots);
        HomeTest::SetUp();
    }
    void TearDown() override
    {
        if (!m_shots.isEmpty())
            HomeTest::TearDown();
    }
    void save(const QString& name)
    {
        ltt::test::spinFor(500);
        m_window->grab().save(QDir(m_shots).filePath(name + QStringLiteral(".png")));
    }

    QString m_shots;
};

TEST_F(StudioHomeScreenshots, homeHeaderAndSegmentsInBothThemes)
{
    setGuideValue(QStringLiteral("true"));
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
        m_clock = {};
        openRoot();
        waitForContent();
        save(QStringLiteral("home-studios-") + theme);
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(page()->header()->segmentTabs()->items()[1], &enter);
        QApplication::sendEvent(page()->header()->actionBar()->createTaskButton(), &enter);
        save(QStringLiteral("home-hover-") + theme);
        page()->switchSegment(QStringLiteral("tasks"));
        save(QStringLiteral("home-tasks-") + theme);
        delete m_root.data();
    }
    ThemeController::instance().setBrightness(Brightness::light, false);
}

} // namespace
} // namespace ltt::studio::test
