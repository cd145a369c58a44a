#include "chart_view_fixture.h"
#include "support/screenshots.h"

#include <QDir>

#include <gtest/gtest.h>

namespace ltt::creation::test {
namespace {

// Screenshots of the five kinds in the card and large-view styles, both themes, in the
// build's gallery/chart_screens.
class ChartViewsGallery : public ChartViewTest {};

TEST_F(ChartViewsGallery, fiveKindsInBothStylesAndThemes)
{
    const QString folder = ltt::test::galleryFolder(QStringLiteral("chart_screens"));
    const std::pair<const char*, const char*> kinds[] = {
        {"bar", kSampleBar}, {"line", kSampleLine}, {"pie", kSamplePie}, {"scatter", kSampleScatter}, {"radar", kSampleRadar}};
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        ThemeController::instance().setBrightness(brightness, false);
        const QString theme = brightness == Brightness::dark ? QStringLiteral("dark") : QStringLiteral("light");
        for (const auto& [type, sample] : kinds) {
            for (const bool large : {false, true}) {
                show(chartRecordOf(type, sample), large ? largeViewChartStyle() : defaultChartStyle(), QSize(1000, 800));
                // The series grow in over the chart's animation.
                ltt::test::spinUntil([] { return false; }, 400);
                const QString name = QStringLiteral("%1-%2-%3.png").arg(QString::fromLatin1(type), large ? "large" : "card", theme);
                ASSERT_TRUE(view->grab().save(folder + QLatin1Char('/') + name));
            }
        }
    }
}

} // namespace
} // namespace ltt::creation::test
