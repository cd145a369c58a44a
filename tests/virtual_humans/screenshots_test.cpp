// Pictures of the virtual-human page in both themes, for a person to look at. Runs only when
// LTT_VIRTUAL_HUMAN_SCREENSHOTS names a folder to write them to.

#include "shell/kit/theme.h"
#include "shell/root_app.h"
#include "virtual_human_fixture.h"
#include "virtual_humans/ui/virtual_human_card_grid.h"
#include "virtual_humans/ui/virtual_human_detail_view.h"
#include "virtual_humans/ui/virtual_human_page.h"

#include <QAbstractScrollArea>
#include <QDir>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace ltt::virtual_humans {
namespace {

class VirtualHumanScreenshots : public test::VirtualHumanTest {
protected:
    void SetUp() override
    {
        m_folder = qEnvironmentVariable("LTT_VIRTUAL_HUMAN_SCREENSHOTS");
        if (m_folder.isEmpty())
            GTEST_SKIP() << "LTT_VIRTUAL_HUMAN_SCREENSHOTS is not set";
        QDir().mkpath(m_folder);
        test::VirtualHumanTest::SetUp();
        applyApplicationStyle();
    }

    void save(QWidget* widget, const QString& name)
    {
        test::spinFor(400);
        widget->grab().save(QDir(m_folder).filePath(name + QStringLiteral(".png")));
    }

    QString m_folder;
};

TEST_F(VirtualHumanScreenshots, gridAndProfileInBothThemes)
{
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        ThemeController::instance().setBrightness(brightness, false);
        const QString theme = brightness == Brightness::dark ? QStringLiteral("dark") : QStringLiteral("light");
        auto* page = host(new VirtualHumanPage());
        ASSERT_TRUE(test::spinUntil([&] { return !page->bloc()->state().isLoading; }));
        save(m_window.get(), QStringLiteral("virtual-humans-grid-") + theme);
        for (VirtualHumanCard* card : page->grid()->cards()) {
            if (card->value() == 3)
                QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(20, 20));
        }
        save(m_window.get(), QStringLiteral("virtual-humans-profile-") + theme);
        if (auto* area = page->detailView()->findChild<QAbstractScrollArea*>())
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        save(m_window.get(), QStringLiteral("virtual-humans-profile-end-") + theme);
        delete page;
    }
}

} // namespace
} // namespace ltt::virtual_humans
