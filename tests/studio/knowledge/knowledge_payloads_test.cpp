#include "studio/knowledge/knowledge_payloads.h"

#include <gtest/gtest.h>

namespace ltt::studio {
namespace {

TEST(KnowledgePayloads, emptyDataGivesEveryDefault)
{
    const Json empty = Json::object();
    EXPECT_EQ(ArticleDraftPayload::fromJson(empty).draft, QString());
    EXPECT_EQ(CreationAnalysisPayload::fromJson(empty).topic, QString());
    EXPECT_TRUE(CreationAnalysisPayload::fromJson(empty).keywords.isEmpty());
    EXPECT_EQ(WebSourceListPayload::fromJson(empty), WebSourceListPayload {});
    EXPECT_EQ(AnalysisReportPayload::fromJson(empty), AnalysisReportPayload {});
    EXPECT_EQ(WebPageContentPayload::fromJson(empty).url, QString());
    EXPECT_TRUE(WorkflowLogPayload::fromJson(empty).workflowLog.isEmpty());
    const auto plan = CollaborationPlanPayload::fromJson(empty);
    EXPECT_EQ(plan.strategy, QStringLiteral("sequential"));
    EXPECT_EQ(plan.maxRounds, 0);
    EXPECT_TRUE(plan.participants.empty());
}

struct DraftRow {
    const char* data;
    std::optional<qint64> participants;
    std::optional<double> qualityScore;
    bool fails = false;
};

class DraftReading : public ::testing::TestWithParam<DraftRow> {};

TEST_P(DraftReading, readsStrictKinds)
{
    const Json data = Json::parse(GetParam().data);
    if (GetParam().fails) {
        EXPECT_THROW(ArticleDraftPayload::fromJson(data), PayloadReadError);
        return;
    }
    const auto p = ArticleDraftPayload::fromJson(data);
    EXPECT_EQ(p.participants, GetParam().participants);
    EXPECT_EQ(p.qualityScore, GetParam().qualityScore);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, DraftReading,
    ::testing::Values(DraftRow {R"({"participants": [{}, {}, {}]})", 3, std::nullopt},
                      DraftRow {R"({"participants": 4})", 4, std::nullopt},
                      DraftRow {R"({"participants": 4.0})", std::nullopt, std::nullopt, true},
                      DraftRow {R"({"quality_score": 9})", std::nullopt, 9.0},
                      DraftRow {R"({"quality_score": 8.5, "participants": null})", std::nullopt, 8.5},
                      DraftRow {R"({"rounds": "2"})", std::nullopt, std::nullopt, true},
                      DraftRow {R"({"specific_tasks": ["a", 1]})", std::nullopt, std::nullopt, true}));

TEST(KnowledgePayloads, planMemberIdIsTheTextOfAnyValue)
{
    const auto plan = CollaborationPlanPayload::fromJson(
        Json::parse(R"({"participants": [{"member_id": 42}, {"role": "writer"}], "quality_goal": 1})"));
    ASSERT_EQ(plan.participants.size(), 2u);
    EXPECT_EQ(plan.participants[0].memberId, QStringLiteral("42"));
    EXPECT_EQ(plan.participants[1].memberId, QString());
    EXPECT_EQ(plan.qualityGoal, 1.0);
    EXPECT_THROW(CreationAnalysisPayload::fromJson(Json::parse(R"({"keywords": ["a", 2]})")), PayloadReadError);
}

TEST(KnowledgePayloads, labelsAndHumanizedKeys)
{
    const std::pair<QString, QString> humanized[] = {{"", ""}, {"tone", "Tone"}, {"a_b_c", "A b c"},
                                                     {"call_to_action", "Call to action"}};
    for (const auto& [key, label] : humanized)
        EXPECT_EQ(humanizeKey(key), label) << key.toStdString();
    EXPECT_EQ(briefFieldLabel(QStringLiteral("compliance_notes")), QStringLiteral("合规建议"));
    EXPECT_EQ(platformAdaptationLabels(QStringLiteral("compliance_notes")), QStringLiteral("平台规范注意事项"));
    EXPECT_EQ(briefFieldLabel(QStringLiteral("title_strategy")), QStringLiteral("标题策略"));
    EXPECT_EQ(briefFieldLabel(QStringLiteral("market_size")), QStringLiteral("Market size"));
}

TEST(KnowledgePayloads, analysisLinesSkipTheTwoLevelsAndWriteValueTexts)
{
    struct Row {
        AnalysisLabels labels;
        const char* key;
        Json value;
        QString line;
    };
    const Row rows[] = {
        {&sensitivityLabels, "compliance_notes", "注意", "- **合规建议**: 注意\n"},
        {&platformAdaptationLabels, "compliance_notes", "注意", "- **平台规范注意事项**: 注意\n"},
        {&sensitivityLabels, "risk_level", "高", ""},
        {&emotionalToneLabels, "intensity_level", 3, ""},
        {&distributionLabels, "risk_level", "高", "- **Risk level**: 高\n"},
        {&briefFieldLabel, "keywords", Json::parse(R"(["a", 8.0, null, true])"), "- **关键词**: [a, 8.0, null, true]\n"},
        {&audienceProfileLabels, "segments", Json::parse(R"({"x": 1, "y": {"z": "w"}})"),
         "- **用户群体细分**: {x: 1, y: {z: w}}\n"},
    };
    for (const Row& row : rows) {
        QString out;
        analysisMarkdownLine(row.labels, QString::fromUtf8(row.key), row.value, out);
        EXPECT_EQ(out, row.line) << row.key;
    }
}

TEST(KnowledgePayloads, unknownWireTypeReadsAsTaskLog)
{
    const auto artifact = readKnowledgeArtifact(Json::parse(R"({"type": "mystery", "data": {"workflow_log": ["a"]}})"));
    ASSERT_TRUE(artifact.ok());
    EXPECT_EQ(artifact->type, KnowledgeArtifactType::scratchpad);
    EXPECT_EQ(WorkflowLogPayload::fromJson(artifact->data).workflowLog, QStringList {QStringLiteral("a")});
}

} // namespace
} // namespace ltt::studio
