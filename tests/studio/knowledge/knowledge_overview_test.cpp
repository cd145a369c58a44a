/*
 * Builds the overview panel and the artifact list from small artifact sets and checks their texts,
 * figures, grouping, arrangement and click handling. overview() gives a panel laid out at a chosen
 * width with optional actions, and draft() gives an article draft whose time and text can vary.
 * The figures are chosen so that rounding and the choice of divisor matter. The grouping test also
 * calls groupArtifactsByType directly, since the texts it looks for do not tell the order inside a
 * group.
 */
#include "studio/knowledge/ui/knowledge_artifact_list.h"
#include "studio/knowledge/ui/knowledge_overview_panel.h"

#include "kit/buttons.h"
#include "knowledge_view_helpers.h"
#include "studio/knowledge/ui/artifact_card_frame.h"

#include <QTest>

#include <memory>

namespace ltt::studio {
namespace {

using test::knowledgeArtifact;
using test::shows;

// The panel arranges itself by its width, so it is laid out before it is returned and the caller
// can ask for its state or click on it at once.
std::unique_ptr<KnowledgeOverviewPanel> overview(const std::vector<KnowledgeArtifact>& artifacts, int width = 900,
                                                 std::function<void()> onLatest = {}, std::function<void()> onCompare = {})
{
    auto panel = std::make_unique<KnowledgeOverviewPanel>(artifacts, KnowledgePalette::forDarkness(false),
                                                          std::move(onLatest), std::move(onCompare));
    test::layOut(panel.get(), width);
    return panel;
}

KnowledgeArtifact draft(const char* at = "2024-03-05T09:00:00Z", const char* text = "正文")
{
    return knowledgeArtifact("article_draft", {{"draft", text}}, "稿件", 0, at);
}

TEST(KnowledgeOverview, buttonsFollowTheNumberOfDrafts)
{
    const auto log = knowledgeArtifact("scratchpad", Json::object());
    struct Row {
        std::vector<KnowledgeArtifact> artifacts;
        bool latest;
        bool compare;
    };
    // Without a draft there is no button, one draft can be viewed, and comparing needs two. The
    // log in each row shows that other types do not count: a draft and a log must not offer the
    // comparison.
    const Row rows[] = {{{log}, false, false}, {{draft(), log}, true, false}, {{draft(), draft(), log}, true, true}};
    for (const Row& row : rows) {
        auto panel = overview(row.artifacts);
        EXPECT_EQ(bool(panel->findChild<QWidget*>(QStringLiteral("viewLatestDraft"))), row.latest);
        EXPECT_EQ(bool(panel->findChild<QWidget*>(QStringLiteral("compareVersions"))), row.compare);
    }
    EXPECT_TRUE(test::showsStartingWith(overview({log}).get(), QStringLiteral("已累计创作 1 个专业内容")));
}

TEST(KnowledgeOverview, buttonsCallTheirActions)
{
    int latest = 0;
    int compare = 0;
    // Two drafts are needed for both buttons to exist; with fewer, findChild would give null and
    // the clicks below would have no target.
    auto panel = overview({draft(), draft()}, 900, [&] { ++latest; }, [&] { ++compare; });
    auto* latestButton = panel->findChild<QWidget*>(QStringLiteral("viewLatestDraft"));
    auto* compareButton = panel->findChild<QWidget*>(QStringLiteral("compareVersions"));
    QTest::mouseClick(latestButton, Qt::LeftButton, {}, latestButton->rect().center());
    QTest::mouseClick(compareButton, Qt::LeftButton, {}, compareButton->rect().center());
    EXPECT_EQ(latest, 1);
    EXPECT_EQ(compare, 1);
}

TEST(KnowledgeOverview, metricsAverageAndDominantType)
{
    // 3 + 4 points make 7, and 7 / 2 = 3.5 is shown as 4. With no draft the character average is 0
    // instead of a division by zero. Both types occur once, and the report, which has more points,
    // is the one named as dominant.
    auto panel = overview({knowledgeArtifact("scratchpad", Json::object(), "日志", 3),
                           knowledgeArtifact("analysis_report", Json::object(), "报告", 4)});
    for (const char* text : {"总积分消耗", "7", "平均 4 积分/内容", "平均 0 字符/内容", "2 种类型", "分析报告 占主导"})
        EXPECT_TRUE(shows(panel.get(), QString::fromUtf8(text))) << text;
}

TEST(KnowledgeOverview, theCharacterAverageIsOverTheDraftsAlone)
{
    // 5 shown characters (the emoji counts once) and 2 (a letter with a combining accent counts
    // once): 7 over the 2 drafts, whatever else the task produced.
    auto panel = overview({knowledgeArtifact("article_draft", Json {{"draft", "春天来了😀"}}, "初稿"),
                           knowledgeArtifact("article_draft", Json {{"draft", "ae\u0301"}}, "修订稿"),
                           knowledgeArtifact("scratchpad", Json::object(), "日志")});
    // 7 / 2 = 3.5 is shown as 4; dividing by the 3 artifacts would give 2.
    for (const char* text : {"内容字符", "7", "平均 4 字符/内容"})
        EXPECT_TRUE(shows(panel.get(), QString::fromUtf8(text))) << text;
}

TEST(KnowledgeOverview, singleArtifactFillsItsDistributionBar)
{
    auto panel = overview({knowledgeArtifact("novel_chapter", Json::object())});
    EXPECT_TRUE(shows(panel.get(), QStringLiteral("100.0%")));
    auto* bar = panel->findChild<QWidget*>(QStringLiteral("bar:小说章节"));
    ASSERT_TRUE(bar);
    const QImage image = bar->grab().toImage();
    // Looks 3 pixels from the right end at mid height, where a bar short of 100% would not have
    // the type's colour.
    EXPECT_EQ(image.pixelColor(image.width() - 3, image.height() / 2), distributionColour(QStringLiteral("小说章节"),
                                                                                       KnowledgePalette::forDarkness(false)));
}

TEST(KnowledgeOverview, wideWindowsPutTheHeaderBesideTheMetrics)
{
    // The change of arrangement lies somewhere between these two widths; the test does not pin the
    // exact point.
    EXPECT_FALSE(overview({draft()}, 1000)->isSideBySide());
    EXPECT_TRUE(overview({draft()}, 1400)->isSideBySide());
}

TEST(KnowledgeArtifactList, groupsByFirstAppearanceAndSortsEachGroupNewestFirst)
{
    const auto older = draft("2024-03-05T09:00:00Z");
    const auto newer = draft("2024-03-05T11:00:00Z");
    const auto log = knowledgeArtifact("scratchpad", Json::object());
    // The newer draft comes last in the input, so keeping the input order would put the older one
    // first. A draft appears before the log, so the drafts form the first group.
    const auto groups = groupArtifactsByType({older, log, newer});
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].type, KnowledgeArtifactType::articleDraft);
    EXPECT_EQ(groups[0].artifacts.front().createdAt, newer.createdAt);
    KnowledgeArtifactList list({older, log, newer}, KnowledgePalette::forDarkness(false), {});
    for (const char* text : {"创作详情", "3 个内容", "共 2 个内容", "共 1 个内容", "文章草稿", "任务日志"})
        EXPECT_TRUE(shows(&list, QString::fromUtf8(text))) << text;
}

TEST(KnowledgeArtifactList, emptyListShowsTheEmptyCard)
{
    KnowledgeArtifactList list({}, KnowledgePalette::forDarkness(true), {});
    EXPECT_TRUE(shows(&list, QStringLiteral("暂无内容")));
    EXPECT_TRUE(shows(&list, QStringLiteral("此分区暂无相关内容")));
}

TEST(KnowledgeArtifactList, tapOnACardHandsItsArtifact)
{
    const auto log = knowledgeArtifact("scratchpad", Json::object(), "日志");
    // Declared before the list, whose tap action writes to it by reference, so it outlives the
    // list.
    QString tapped;
    KnowledgeArtifactList list({log}, KnowledgePalette::forDarkness(false),
                               [&](const KnowledgeArtifact& a) { tapped = a.name; });
    test::layOut(&list, 600);
    ArtifactCardFrame* card = nullptr;
    // The search asks for plain widgets and dynamic_cast picks out the frame, which works without
    // the frame class having a meta-object of its own. The first match is kept.
    for (QWidget* w : list.findChildren<QWidget*>()) {
        if (!card)
            card = dynamic_cast<ArtifactCardFrame*>(w);
    }
    ASSERT_TRUE(card);
    // Near the corner, so that the click lands on the card itself and not on something inside it.
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(14, 14));
    EXPECT_EQ(tapped, QStringLiteral("日志"));
}

} // namespace
} // namespace ltt::studio
