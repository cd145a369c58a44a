/*
 * Builds summary cards from small hand-made payloads and checks what they display: texts, tags,
 * separators, colours and where mouse clicks go. card() turns an artifact into a laid-out frame
 * owned by the test, and numbered() makes lists of a chosen length, so the tests can probe the
 * point where a card starts to shorten its list. Checks mainly compare shown texts; the last two
 * tests send real clicks or read pixels as well. The link test works on the URL opener shared by
 * the whole process, which its fixture replaces and clears again.
 */
#include "studio/knowledge/ui/artifact_summary_cards.h"

#include "knowledge_view_helpers.h"
#include "settings/url_opener.h"
#include "studio/knowledge/ui/artifact_card_frame.h"

#include <QTest>

#include <memory>

namespace ltt::studio {
namespace {

using test::knowledgeArtifact;
using test::shows;

// Takes ownership of the frame the builder returns and lays it out 560 wide before handing it
// over, so the tests can look up texts, click and grab pixels on a card that has its geometry.
std::unique_ptr<ArtifactCardFrame> card(const KnowledgeArtifact& artifact, bool dark = false,
                                        std::function<void()> onTap = {})
{
    std::unique_ptr<ArtifactCardFrame> frame(buildArtifactCard(artifact, std::move(onTap), KnowledgePalette::forDarkness(dark)));
    test::layOut(frame.get(), 560);
    return frame;
}

// Gives an object whose one key holds count entries, numbered from 1 and shaped as that key needs:
// objects for results and participants, plain strings otherwise. numbered("workflow_log", 2, "步骤")
// gives {"workflow_log": ["步骤1", "步骤2"]}.
Json numbered(const char* key, int count, const char* prefix)
{
    Json list = Json::array();
    for (int i = 1; i <= count; ++i) {
        // The key is made a std::string first because == on two char pointers would compare
        // addresses, not letters.
        if (std::string(key) == "results")
            list.push_back(Json {{"title", prefix + std::to_string(i)}, {"url", "http://127.0.0.1/" + std::to_string(i)}});
        else if (std::string(key) == "participants")
            list.push_back(Json {{"member_name", prefix + std::to_string(i)}, {"round", i}});
        else
            list.push_back(prefix + std::to_string(i));
    }
    return Json {{key, list}};
}

// One case: an artifact type, the payload key that holds its list, the list's length and the line
// expected for the entries left out.
struct MoreRow {
    const char* type;
    const char* key;
    int count;
    QString moreLine; // empty: none
};

class CardMoreLines : public ::testing::TestWithParam<MoreRow> {};

TEST_P(CardMoreLines, countFurtherItemsOnlyBeyondWhatIsShown)
{
    const MoreRow& row = GetParam();
    auto frame = card(knowledgeArtifact(row.type, numbered(row.key, row.count, "项")));
    // The prefix is searched on its own so that a row with an empty moreLine fails on a
    // further-items line with whatever number; the exact line is compared only when one is due.
    bool found = false;
    for (const QString& text : test::shownTexts(frame.get()))
        found = found || text.startsWith(QStringLiteral("... 还有 "));
    EXPECT_EQ(found, !row.moreLine.isEmpty());
    if (!row.moreLine.isEmpty()) {
        EXPECT_TRUE(shows(frame.get(), row.moreLine));
    }
}

// The remainders tell how much a card shows: 5 members leave 3, so 2 are shown; 4 results leave 1,
// so 3 are shown; 9 log entries leave 5, so 4 are shown. The other row of each type sits exactly
// on that limit.
INSTANTIATE_TEST_SUITE_P(Rows, CardMoreLines,
                         ::testing::Values(MoreRow {"collaboration_plan", "participants", 2, {}},
                                           MoreRow {"collaboration_plan", "participants", 5, "... 还有 3 位成员"},
                                           MoreRow {"web_source_list", "results", 3, {}},
                                           MoreRow {"web_source_list", "results", 4, "... 还有 1 个结果"},
                                           MoreRow {"scratchpad", "workflow_log", 4, {}},
                                           MoreRow {"scratchpad", "workflow_log", 9, "... 还有 5 条日志"}));

TEST(ArtifactSummaryCards, logSeparatorsFollowEveryShownLineButTheLogsLast)
{
    // Pairs of log length and separators. With 4 entries the last shown line is the log's last, so
    // there are 3; with 9 the fourth shown line has more after it and keeps its separator, so
    // there are 4; a single entry has none.
    const std::pair<int, int> rows[] = {{4, 3}, {9, 4}, {1, 0}};
    for (const auto& [entries, separators] : rows) {
        auto frame = card(knowledgeArtifact("scratchpad", numbered("workflow_log", entries, "步骤")));
        EXPECT_EQ(frame->findChildren<QWidget*>(QStringLiteral("logSeparator")).size(), separators) << entries;
        EXPECT_TRUE(shows(frame.get(), QString::number(entries) + QStringLiteral(" 条日志")));
    }
}

TEST(ArtifactSummaryCards, tagsCutTheirTexts)
{
    // The objective is cut after 12 characters and the audience after 10, so 13 and 11 characters
    // are each one too many. The 17-character style stays whole, and the keywords appear as a
    // count.
    auto analysis = card(knowledgeArtifact("requirement_analysis",
                                           {{"objective", "一二三四五六七八九十一二三"},
                                            {"audience", "一二三四五六七八九十一"},
                                            {"style", "很长很长很长很长很长很长很长的风格"},
                                            {"keywords", {"a", "b", "c", "d"}}}));
    EXPECT_TRUE(shows(analysis.get(), QStringLiteral("一二三四五六七八九十一二...")));
    EXPECT_TRUE(shows(analysis.get(), QStringLiteral("一二三四五六七八九十...")));
    EXPECT_TRUE(shows(analysis.get(), QStringLiteral("很长很长很长很长很长很长很长的风格")));
    EXPECT_TRUE(shows(analysis.get(), QStringLiteral("4 个关键词")));
    EXPECT_FALSE(shows(analysis.get(), QStringLiteral("d")));
    // Exactly 12 characters is the boundary: the text stays whole, without dots.
    auto twelve = card(knowledgeArtifact("requirement_analysis", {{"objective", "一二三四五六七八九十一二"}}));
    EXPECT_TRUE(shows(twelve.get(), QStringLiteral("一二三四五六七八九十一二")));
}

TEST(ArtifactSummaryCards, genericCardShowsCollaborationTagsOnlyForTheirFields)
{
    // Zero rounds gives no rounds tag although the field is present; the two characters of the
    // draft are still counted.
    auto roundsZero = card(knowledgeArtifact("final_output", {{"rounds", 0}, {"draft", "正文"}}));
    EXPECT_FALSE(test::showsStartingWith(roundsZero.get(), QStringLiteral("0轮协作")));
    EXPECT_TRUE(shows(roundsZero.get(), QStringLiteral("2 字符")));
    // 8.46 is shown with one decimal as 8.5, and the missing draft counts as 0 characters.
    auto full = card(knowledgeArtifact("article_draft", {{"member_name", "小岚"}, {"rounds", 2}, {"quality_score", 8.46}}));
    for (const char* text : {"小岚协作", "2轮协作", "8.5分", "0 字符", "0 积分"})
        EXPECT_TRUE(shows(full.get(), QString::fromUtf8(text))) << text;
}

TEST(ArtifactSummaryCards, emptyDataShowsTheDefaults)
{
    struct Row {
        const char* type;
        std::vector<const char*> texts;
    };
    // An empty object must still give a readable card: the strategy falls back to sequential,
    // counts to 0, and the missing query appears as a bare pair of quotation marks.
    const Row rows[] = {
        {"collaboration_plan", {"sequential", "协作成员 (0)", "0 位成员", "0 轮最大"}},
        {"requirement_analysis", {"0 个关键词", "创作分析报告"}},
        {"web_source_list", {"\"\"", "搜索结果 (0)", "0 个结果"}},
        {"scratchpad", {"0 条日志"}},
        {"web_page_content", {"URL:"}},
        {"analysis_report", {"0 积分"}},
    };
    for (const Row& row : rows) {
        auto frame = card(knowledgeArtifact(row.type, Json::object()));
        for (const char* text : row.texts)
            EXPECT_TRUE(shows(frame.get(), QString::fromUtf8(text))) << row.type << " " << text;
    }
}

TEST(ArtifactSummaryCards, planQualityShowsRoundedPercentAndTwoDecimals)
{
    // 0.856 is rounded in both forms: 85.6 to 86 percent, and 0.856 to 0.86.
    auto frame = card(knowledgeArtifact("collaboration_plan", {{"quality_goal", 0.856}}));
    for (const char* text : {"86% 质量标准", "0.86", "86% 质量"})
        EXPECT_TRUE(shows(frame.get(), QString::fromUtf8(text))) << text;
}

TEST(ArtifactSummaryCards, unreadablePayloadShowsTheTitleAndSaysSo)
{
    // A string where the list of results belongs makes the payload unreadable; the card still
    // comes with its title and a notice.
    auto frame = card(knowledgeArtifact("web_source_list", {{"results", "not a list"}}, "检索"));
    EXPECT_TRUE(shows(frame.get(), QStringLiteral("检索")));
    EXPECT_TRUE(shows(frame.get(), QStringLiteral("内容格式有误，无法显示")));
}

class CardLinks : public ::testing::Test {
protected:
    // Collects the URLs in m_opened so that no browser starts. The lambda holds this, so TearDown
    // must replace the opener before the fixture dies.
    void SetUp() override
    {
        settings::setUrlOpener([this](const QUrl& url) {
            m_opened << url.toString();
            return true;
        });
    }
    void TearDown() override { settings::setUrlOpener({}); }
    QStringList m_opened;
};

TEST_F(CardLinks, openPageAndResultTilesOpenTheBrowserNotTheCard)
{
    int cardTaps = 0;
    auto page = card(knowledgeArtifact("web_page_content", {{"url", "http://127.0.0.1/page"}, {"name", "页面"}}), false,
                     [&] { ++cardTaps; });
    auto* open = page->findChild<QWidget*>(QStringLiteral("openPageButton"));
    ASSERT_TRUE(open);
    QTest::mouseClick(open, Qt::LeftButton, {}, open->rect().center());
    EXPECT_EQ(m_opened, QStringList {QStringLiteral("http://127.0.0.1/page")});
    EXPECT_EQ(cardTaps, 0);
    // A point near the corner, away from the button, shows that the card's own tap works, so the
    // zero above is not due to a dead handler.
    QTest::mouseClick(page.get(), Qt::LeftButton, {}, QPoint(12, 12));
    EXPECT_EQ(cardTaps, 1);
}

TEST(ArtifactSummaryCards, titlesFollowThePaletteAndTheFrameTheTypeColour)
{
    const auto artifact = knowledgeArtifact("analysis_report", {{"synthesis", "回暖"}}, "报告");
    for (bool dark : {false, true}) {
        auto frame = card(artifact, dark);
        const auto texts = frame->findChildren<AppText*>();
        ASSERT_FALSE(texts.empty());
        // The first AppText in child order is taken for the title, so a card that puts another
        // text before it would break this check.
        EXPECT_EQ(texts.front()->options().color, dark ? QColor(Qt::white) : QColor(0x1C, 0x1C, 0x1E));
        const QImage image = frame->grab().toImage();
        // The sampled pixel lies at mid width, 11 rows down; the exact colour holds only as long
        // as no text or border is drawn there.
        const QColor fill = image.pixelColor(image.width() / 2, 11);
        EXPECT_EQ(fill, dark ? QColor(44, 44, 46) : QColor(Qt::white)) << dark;
    }
}

} // namespace
} // namespace ltt::studio
