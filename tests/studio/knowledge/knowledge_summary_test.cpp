/*
 * Checks the plain functions behind the knowledge summary: they take values and return values, so
 * no widget, backend or event loop is needed. One group turns artifacts into counts, totals and a
 * summary sentence; the other shortens long texts for previews. Inputs sit on or just beside a
 * limit, so a comparison or rounding that is off by one fails here.
 */
#include "studio/knowledge/knowledge_summary.h"

#include <gtest/gtest.h>

namespace ltt::studio {
namespace {

KnowledgeArtifact artifactOf(KnowledgeArtifactType type, qint64 points, const Json& data = Json::object())
{
    KnowledgeArtifact a;
    a.type = type;
    a.finalDeductionPower = points;
    a.data = data;
    return a;
}

TEST(KnowledgeSummary, compactCounts)
{
    // The unit is picked before rounding: 999999 is still below a million, so it becomes 999.999
    // thousands and rounds to "1000.0k" rather than "1.0M".
    const std::pair<qint64, const char*> rows[] = {{0, "0"},          {999, "999"},         {1000, "1.0k"},
                                                   {1500, "1.5k"},    {12345, "12.3k"},     {999999, "1000.0k"},
                                                   {1000000, "1.0M"}, {2500000, "2.5M"}};
    for (const auto& [n, text] : rows)
        EXPECT_EQ(compactCount(n), QString::fromUtf8(text)) << n;
}

TEST(KnowledgeSummary, dominantLabelPrefersTheLastAmongEquals)
{
    EXPECT_EQ(dominantTypeLabel({}), QStringLiteral("未知"));
    // A and C tie at 3 and the later one wins; in the next row A leads alone, so position no
    // longer matters.
    EXPECT_EQ(dominantTypeLabel({{"A", 3}, {"B", 1}, {"C", 3}}), QStringLiteral("C"));
    EXPECT_EQ(dominantTypeLabel({{"A", 4}, {"B", 1}, {"C", 3}}), QStringLiteral("A"));
}

TEST(KnowledgeSummary, averagesRoundHalvesAwayFromZero)
{
    // 7/2 is 3.5 and goes up to 4, while 5/4 is 1.25 and goes down to 1. A count of zero yields 0
    // instead of dividing.
    EXPECT_EQ(roundedAverage(7, 2), 4);
    EXPECT_EQ(roundedAverage(5, 4), 1);
    EXPECT_EQ(roundedAverage(5, 0), 0);
}

TEST(KnowledgeSummary, overviewCountsTypesInFirstSeenOrderAndDraftCharactersAsShown)
{
    using T = KnowledgeArtifactType;
    // An emoji is two UTF-16 units and "é" written as e and a combining accent is two code points:
    // each shows as one character.
    const auto o = knowledgeOverview({artifactOf(T::articleDraft, 3, {{"draft", "春天来了😀"}}),
                                      artifactOf(T::scratchpad, 4), artifactOf(T::articleDraft, 0, {{"draft", "aé"}})});
    EXPECT_EQ(o.totalCount, 3);
    EXPECT_EQ(o.draftCount, 2);
    // Five characters from the first draft and two from the second; the total of 7 points below is
    // 3 + 4 + 0 and matches only by chance.
    EXPECT_EQ(o.draftCharacters, 7);
    EXPECT_EQ(o.totalPoints, 7);
    EXPECT_EQ(o.typeCounts, (TypeCounts {{"文章草稿", 2}, {"任务日志", 1}}));
    EXPECT_EQ(o.summarySentence(), QStringLiteral("已累计创作 3 个内容，其中包含 2 个稿件版本，消耗 7 积分，7 字符的丰富内容"));
    // Without a draft the sentence takes another form, and its points pass through the compact
    // format.
    EXPECT_EQ(knowledgeOverview({artifactOf(T::scratchpad, 12345)}).summarySentence(),
              QStringLiteral("已累计创作 1 个专业内容，消耗 12.3k 积分，涵盖分析报告、协作计划等多种类型"));
    EXPECT_EQ(KnowledgeOverview::percentText(1, 1), QStringLiteral("100.0%"));
    EXPECT_EQ(KnowledgeOverview::percentText(1, 3), QStringLiteral("33.3%"));
}

QString repeated(qsizetype n, QChar c = QLatin1Char('x'))
{
    return QString(n, c);
}

// Overwrites filler in place, so the text keeps its length as long as each mark fits before the
// end.
QString placed(qsizetype length, std::initializer_list<std::pair<qsizetype, QString>> marks)
{
    QString text = repeated(length);
    for (const auto& [at, mark] : marks)
        text.replace(at, mark.size(), mark);
    return text;
}

TEST(KnowledgeSummary, synthesisPreviewCuts)
{
    const QString exact = repeated(120);
    EXPECT_EQ(previewSynthesis(exact), exact);
    // At 121 characters the text is one over the limit. A full stop at index 90 is late enough to
    // end the preview and is kept, giving 91 characters; at index 80 it is too early, so the text
    // is cut hard at 120.
    const QString atNinety = placed(121, {{90, QStringLiteral("。")}});
    EXPECT_EQ(previewSynthesis(atNinety), atNinety.left(91));
    const QString atEighty = placed(121, {{80, QStringLiteral("。")}});
    EXPECT_EQ(previewSynthesis(atEighty), atEighty.left(120) + QStringLiteral("..."));
    const QString dot = placed(130, {{100, QStringLiteral(".")}});
    EXPECT_EQ(previewSynthesis(dot), dot.left(101));
}

TEST(KnowledgeSummary, textPreviewPrefersTheBlankLine)
{
    // The blank line at 120 wins over the later full stop and is itself left out. At 90 it comes
    // too early, so the cut falls after the stop at 140.
    const QString text = placed(151, {{120, QStringLiteral("\n\n")}, {140, QStringLiteral("。")}});
    EXPECT_EQ(previewText(text), text.left(120));
    const QString stop = placed(151, {{90, QStringLiteral("\n\n")}, {140, QStringLiteral("。")}});
    EXPECT_EQ(previewText(stop), stop.left(141));
    EXPECT_EQ(previewText(repeated(151)), repeated(150) + QStringLiteral("..."));
    EXPECT_EQ(previewText(repeated(150)), repeated(150));
}

TEST(KnowledgeSummary, cutsCountUtf16Units)
{
    // Each of these characters is one UTF-16 unit but three UTF-8 bytes, so counting bytes would
    // already cut the twelve. The ellipsis comes on top of the limit.
    EXPECT_EQ(cutWithEllipsis(repeated(12, QChar(0x4E00)), 12), repeated(12, QChar(0x4E00)));
    EXPECT_EQ(cutWithEllipsis(repeated(13, QChar(0x4E00)), 12), repeated(12, QChar(0x4E00)) + QStringLiteral("..."));
    EXPECT_EQ(cutWithEllipsis(repeated(11), 10), repeated(10) + QStringLiteral("..."));
}

} // namespace
} // namespace ltt::studio
