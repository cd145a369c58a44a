/*
 * Drives the history column against the local back end and checks paging, day groups, selection,
 * deletion and the empty state, then saves pictures of it in both themes. Each test puts creations
 * straight into the back end, shows the list and spins the event loop until the rows match,
 * because the list loads asynchronously. Seeding comes before showing, since the first show sends
 * the request. The list takes its clock from the fixture, which fixes one moment per test.
 */
#include "creation/instant/instant_creation_fixture.h"
#include "creation/instant/ui/creation_history_list.h"
#include "kit/theme.h"
#include "support/screenshots.h"

#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace ltt::creation::test {
namespace {

class CreationHistoryListTest : public InstantCreationTest {
protected:
    void SetUp() override
    {
        InstantCreationTest::SetUp();
        // Read once, so that seeded dates and the list's day labels are measured from the same
        // moment.
        now = QDateTime::currentDateTime();
    }
    void TearDown() override
    {
        // The list was built on the agent's pointer, so it goes before the base class tears down.
        // The theme controller is shared by the whole process, so light is put back for the tests
        // that follow.
        list.reset();
        ThemeController::instance().setBrightness(Brightness::light, false);
        InstantCreationTest::TearDown();
    }
    // Creations 1001 … made `daysAgo[i]` days ago; the newest two are edited, the newest in "pro" mode.
    void seed(const std::vector<int>& daysAgo)
    {
        for (std::size_t i = 0; i < daysAgo.size(); ++i) {
            // Ids follow the list position, so callers pass the oldest day first: for 12 entries
            // 1001 is the oldest and 1012 the newest. The time is stored in UTC, while the day
            // labels are expected in local time.
            Json creation = {{"id", std::to_string(1001 + i)},
                             {"original_theme", i % 2 ? "一个关于城市夜跑的话题" : "AI 写作如何改变自媒体的日常工作，一篇很长的标题"},
                             {"creation_mode", i + 1 == daysAgo.size() ? "pro" : "normal"},
                             {"created_at", toStd(now.addDays(-daysAgo[i]).toUTC().toString(Qt::ISODate))}};
            // Written as i + 2 rather than size() - 2, which would wrap round for a list of one.
            // With 12 entries it holds for i = 10 and 11, ids 1011 and 1012.
            if (i + 2 >= daysAgo.size())
                creation["re_editor_text"] = "{}";
            CreationRoutes::putCreation(m_backend, backend::LocalBackend::kDemoUserId, creation);
        }
    }
    void show()
    {
        list = std::make_unique<CreationHistoryList>(agent.get(), 200, nullptr, [this] { return now; });
        list->resize(200, 640);
        list->show();
    }

    QDateTime now;
    std::unique_ptr<CreationHistoryList> list;
};

TEST_F(CreationHistoryListTest, theFirstShowLoadsAPageGroupedByDayWithItsFooter)
{
    seed({40, 3, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    show();
    // The first page holds ten of the twelve, newest first: nine from today and one from
    // yesterday. The creations 3 and 40 days old wait for the next page, so just two labels
    // appear.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return list->rows().size() == 10; }));
    EXPECT_EQ(requestsOf(AIAgentBloc::kHistoryPath).size(), 1u);
    EXPECT_EQ(list->groupLabels(), (QStringList {QString::fromUtf8("今天"), QString::fromUtf8("昨天")}));
    ASSERT_NE(list->loadMoreButton(), nullptr);
    QTest::mouseClick(list->loadMoreButton(), Qt::LeftButton);
    ASSERT_TRUE(ltt::test::spinUntil([&] { return list->rows().size() == 12; }));
    // All twelve are loaded, so the button is gone rather than disabled.
    EXPECT_EQ(list->loadMoreButton(), nullptr);
    EXPECT_EQ(list->groupLabels().last(), now.addDays(-40).toString(QStringLiteral("yyyy-MM-dd")));
}

TEST_F(CreationHistoryListTest, aClickOpensARowTheMenuDeletesItAndTheButtonClosesIt)
{
    seed({0, 0});
    show();
    ASSERT_TRUE(ltt::test::spinUntil([&] { return list->rows().size() == 2; }));
    // Newest first puts 1002 in row 0 and 1001 in row 1.
    QTest::mouseClick(list->rows()[1], Qt::LeftButton);
    // The rows are asked for anew on each pass instead of keeping a pointer, which would dangle if
    // the list rebuilt them.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !list->rows().empty() && list->rows()[1]->isSelected(); }));
    EXPECT_EQ(agent->state().openRagCreation->id, QStringLiteral("1001"));

    QTest::mouseClick(list->newCreationButton(), Qt::LeftButton);
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !list->rows()[1]->isSelected(); }));

    CreationHistoryRow* row = list->rows()[0];
    // The event is built and sent by hand; sendEvent delivers it before returning, so the menu can
    // be checked at once.
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(10, 10), row->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(row, &menuEvent);
    ASSERT_NE(row->contextMenu(), nullptr);
    ASSERT_EQ(row->contextMenu()->actions().size(), 1);
    EXPECT_EQ(row->contextMenu()->actions()[0]->text(), QString::fromUtf8("删除"));
    row->contextMenu()->actions()[0]->trigger();
    ASSERT_TRUE(ltt::test::spinUntil([&] { return list->rows().size() == 1; }));
    EXPECT_EQ(list->rows()[0]->creation().id, QStringLiteral("1001"));
}

TEST_F(CreationHistoryListTest, anEmptyHistoryInvitesAFirstCreation)
{
    show();
    ASSERT_TRUE(ltt::test::spinUntil([&] { return requestsOf(AIAgentBloc::kHistoryPath).size() == 1; }));
    // The count above shows that the request arrived, not that its answer was applied. An empty
    // answer adds no row to wait for, so the loop runs a little longer.
    ltt::test::spinFor(50);
    EXPECT_TRUE(list->emptyText()->isVisible());
    EXPECT_EQ(list->emptyText()->text(), QString::fromUtf8("尝试开启你的第一个创作吧~"));
    EXPECT_TRUE(list->rows().empty());
    EXPECT_EQ(list->loadMoreButton(), nullptr);
}

// Screenshots of the column in both themes, in the build's gallery/creation_history_screens.
class CreationHistoryGallery : public CreationHistoryListTest {};

TEST_F(CreationHistoryGallery, columnInBothThemes)
{
    seed({40, 3, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    show();
    ASSERT_TRUE(ltt::test::spinUntil([&] { return list->rows().size() == 10; }));
    // Row 2 is 1010, after 1012 and 1011, so the picture has a selected row below the two edited
    // ones.
    agent->add(ai_agent_event::OpenRagCreation {QStringLiteral("1010")});
    ASSERT_TRUE(ltt::test::spinUntil([&] { return list->rows().size() > 2 && list->rows()[2]->isSelected(); }));
    const QString folder = ltt::test::galleryFolder(QStringLiteral("creation_history_screens"));
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        ThemeController::instance().setBrightness(brightness, false);
        // The column is grabbed without the window around it, so it is given the sidebar colour
        // itself. The colour is read after the theme switch, so each pass sets it again.
        list->setAutoFillBackground(true);
        QPalette palette = list->palette();
        palette.setColor(QPalette::Window, appColors().sidebarBackground);
        list->setPalette(palette);
        ltt::test::spinFor(50);
        const QImage shot = list->grab().toImage();
        ASSERT_TRUE(shot.save(folder + (brightness == Brightness::dark ? QStringLiteral("/column-dark.png") : QStringLiteral("/column-light.png"))));
    }
}

} // namespace
} // namespace ltt::creation::test
