/*
 * Checks the wording of a hot list card's age line and what its more button does. Ages are
 * measured against a fixed clock, so the results don't depend on when the tests run. The button
 * runs the action given to the card or, without one, navigates to the paginated list page with the
 * card's source as extra.
 */
#include "shell/hot_list_card.h"

#include "kit/buttons.h"
#include "shell/navigation_history.h"
#include "shell/router.h"

#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace ltt {
namespace {

const QDateTime kNow = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);

// A negative argument gives a time in the future.
qint64 ago(qint64 seconds)
{
    return kNow.toSecsSinceEpoch() - seconds;
}

TEST(FormatUpdatedAgo, stepsFromMinutesToDays)
{
    // Ages round down to whole units: 59 * 60 + 59 = 3599 seconds is still 59 minutes, and one
    // second more is an hour.
    const std::vector<std::pair<qint64, QString>> cases = {
        {30, "刚刚更新"},
        {59, "刚刚更新"},
        {60, "1分钟前更新"},
        {59 * 60 + 59, "59分钟前更新"},
        {60 * 60, "1小时前更新"},
        {23 * 3600 + 59 * 60, "23小时前更新"},
        {24 * 3600, "1天前更新"},
        {3 * 86400 + 5, "3天前更新"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(formatUpdatedAgo(ago(seconds), kNow), text) << seconds;
}

TEST(FormatUpdatedAgo, unknownTimeHasNoTextAndAFutureTimeIsJustNow)
{
    EXPECT_EQ(formatUpdatedAgo(0, kNow), "");
    EXPECT_EQ(formatUpdatedAgo(ago(-600), kNow), "刚刚更新");
}

TEST(HotListCard, moreButtonOpensTheSourceAndFooterFollowsTheClock)
{
    int opened = 0;
    HotListCard card({"weibo", "微博热搜", "实时", ago(120), QStringLiteral("weibo")}, nullptr, [&] { ++opened; });
    card.resize(320, 400);
    card.show();
    QTest::mouseClick(card.moreButton(), Qt::LeftButton);
    EXPECT_EQ(opened, 1);
    card.refreshUpdatedText(kNow);
    EXPECT_EQ(card.updatedText(), "2分钟前更新");
    // The card keeps its timestamp of 120 seconds ago, so an hour later the age is 3720 seconds,
    // shown as 1 hour.
    card.refreshUpdatedText(kNow.addSecs(3600));
    EXPECT_EQ(card.updatedText(), "1小时前更新");
}

TEST(HotListCard, withoutOwnActionOpensTheSourcePageThroughTheHistory)
{
    QWidget window;
    std::vector<RouteDefinition> routes;
    for (const char* path : {"/my", "/my/paginated_list"})
        routes.push_back({QString::fromLatin1(path), {}, RoutePlacement::shell, [](const RouteExtra&) { return new QWidget; }});
    auto* router = new Router(std::move(routes), &window);
    auto* history = new NavigationHistory(router, &window);
    // The card gets neither the router nor the history, only the window they share. Its time of 0
    // means unknown, hence the empty text below.
    auto* card = new HotListCard({"zhihu", "知乎热榜", "热榜", 0, QStringLiteral("zhihu-list")}, nullptr, {}, &window);
    window.show();
    EXPECT_EQ(card->updatedText(), "");
    QTest::mouseClick(card->moreButton(), Qt::LeftButton);
    EXPECT_EQ(router->currentPath(), "/my/paginated_list");
    EXPECT_EQ(router->currentExtra().toMap().value("hotData").toString(), "zhihu-list");
    EXPECT_EQ(history->backStack().back().path, "/my/paginated_list");
}

} // namespace
} // namespace ltt
