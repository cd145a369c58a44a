/*
 * Checks how payloads are read from JSON: defaults for absent or null keys, strict kinds, and the
 * message of a failed reading. The first tests look at single fields and at the labels and
 * Markdown lines made from analysis keys; later ones compare textForm(), which writes a payload
 * member by member, so one string covers the whole object. Reading converts little: an integer
 * serves as a floating-point number, a draft's list of participants as its length, and a plan's
 * member id as text. The tests share no state.
 */
#include "studio/knowledge/knowledge_payloads.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace ltt::studio {
namespace {

TEST(KnowledgePayloads, emptyDataGivesEveryDefault)
{
    const Json empty = Json::object();
    EXPECT_EQ(ArticleDraftPayload::fromJson(empty).draft, QString());
    EXPECT_EQ(CreationAnalysisPayload::fromJson(empty).topic, QString());
    EXPECT_TRUE(CreationAnalysisPayload::fromJson(empty).keywords.isEmpty());
    // This payload and the next are compared as whole objects with a default-constructed one
    // rather than field by field.
    EXPECT_EQ(WebSourceListPayload::fromJson(empty), WebSourceListPayload {});
    EXPECT_EQ(AnalysisReportPayload::fromJson(empty), AnalysisReportPayload {});
    EXPECT_EQ(WebPageContentPayload::fromJson(empty).url, QString());
    EXPECT_TRUE(WorkflowLogPayload::fromJson(empty).workflowLog.isEmpty());
    const auto plan = CollaborationPlanPayload::fromJson(empty);
    // An absent strategy does not become an empty text: sequential stands in for it, so code that
    // shows a plan has a strategy to show.
    EXPECT_EQ(plan.strategy, QStringLiteral("sequential"));
    EXPECT_EQ(plan.maxRounds, 0);
    EXPECT_TRUE(plan.participants.empty());
}

// One draft to read: its JSON, the two values expected from it, and whether the reading must
// throw. With fails set the expected values are not looked at.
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
        // Leaves early because a failed reading gives no payload for the comparisons below, and
        // calling fromJson again would throw out of the test.
        return;
    }
    const auto p = ArticleDraftPayload::fromJson(data);
    EXPECT_EQ(p.participants, GetParam().participants);
    EXPECT_EQ(p.qualityScore, GetParam().qualityScore);
}

// participants takes two forms: a list counts as its length, so three empty objects give 3, and an
// integer stands as it is. The kind of a JSON number matters: 4.0 is rejected where an integer is
// due, while the integer 9 is accepted for a score and becomes 9.0. Null equals an absent key. A
// number written as text is refused, and one wrong element is enough to refuse a list of strings.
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
    // member_id keeps the text of its value, so the number 42 becomes "42"; the second member has
    // none and gets an empty string. The goal is written as the integer 1 and read as 1.0.
    const auto plan = CollaborationPlanPayload::fromJson(
        Json::parse(R"({"participants": [{"member_id": 42}, {"role": "writer"}], "quality_goal": 1})"));
    ASSERT_EQ(plan.participants.size(), 2u);
    EXPECT_EQ(plan.participants[0].memberId, QStringLiteral("42"));
    EXPECT_EQ(plan.participants[1].memberId, QString());
    EXPECT_EQ(plan.qualityGoal, 1.0);
    // Keywords stay strict, unlike the member id: the 2 in the list is not turned into text but
    // fails the reading.
    EXPECT_THROW(CreationAnalysisPayload::fromJson(Json::parse(R"({"keywords": ["a", 2]})")), PayloadReadError);
}

TEST(KnowledgePayloads, labelsAndHumanizedKeys)
{
    // Underscores become blanks and the first letter a capital, while later words stay in lower
    // case: a_b_c gives "A b c". The empty key has no first letter to change and must come back
    // empty.
    const std::pair<QString, QString> humanized[] = {{"", ""}, {"tone", "Tone"}, {"a_b_c", "A b c"},
                                                     {"call_to_action", "Call to action"}};
    for (const auto& [key, label] : humanized)
        EXPECT_EQ(humanizeKey(key), label) << key.toStdString();
    // The same key can have different labels: compliance_notes is looked up through two label
    // functions and gives two texts. A key without a label of its own, such as market_size, comes
    // out in its humanized form.
    EXPECT_EQ(briefFieldLabel(QStringLiteral("compliance_notes")), QStringLiteral("合规建议"));
    EXPECT_EQ(platformAdaptationLabels(QStringLiteral("compliance_notes")), QStringLiteral("平台规范注意事项"));
    EXPECT_EQ(briefFieldLabel(QStringLiteral("title_strategy")), QStringLiteral("标题策略"));
    EXPECT_EQ(briefFieldLabel(QStringLiteral("market_size")), QStringLiteral("Market size"));
}

TEST(KnowledgePayloads, analysisLinesSkipTheTwoLevelsAndWriteValueTexts)
{
    // One call: the section's label function, a key with its JSON value, and the line expected,
    // which is empty when the key is to be skipped.
    struct Row {
        AnalysisLabels labels;
        const char* key;
        Json value;
        QString line;
    };
    // risk_level is dropped under the sensitivity labels and intensity_level under the emotional
    // tone ones, yet risk_level under the distribution labels gives a normal line, so skipping
    // depends on section and key together. Values are not written as JSON: strings and keys lose
    // their quotes, also inside nested lists and objects, and a blank follows commas and colons.
    // 8.0 keeps its decimal, and null is written as a word.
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
        // Starts empty in each round, so that a skipped key is recognised by a string left empty
        // and no line of an earlier row is carried along.
        QString out;
        analysisMarkdownLine(row.labels, QString::fromUtf8(row.key), row.value, out);
        EXPECT_EQ(out, row.line) << row.key;
    }
}

TEST(KnowledgePayloads, unknownWireTypeReadsAsTaskLog)
{
    // A type the reader does not know is no error: the artifact becomes a scratchpad and keeps its
    // data, so a workflow_log in it can still be read.
    const auto artifact = readKnowledgeArtifact(Json::parse(R"({"type": "mystery", "data": {"workflow_log": ["a"]}})"));
    ASSERT_TRUE(artifact.ok());
    EXPECT_EQ(artifact->type, KnowledgeArtifactType::scratchpad);
    EXPECT_EQ(WorkflowLogPayload::fromJson(artifact->data).workflowLog, QStringList {QStringLiteral("a")});
}

// Each payload from data that holds every key it reads, as its text form.
TEST(KnowledgePayloadReading, fullDataReadsEveryKey)
{
    // The key extra is not part of the payload and is passed over without an error, so data with
    // additional keys stays readable.
    EXPECT_EQ(textForm(WorkflowLogPayload::fromJson(Json::parse(R"({"workflow_log":["开始","结束"],"extra":1})"))),
              QStringLiteral("WorkflowLogPayload(workflowLog: [开始, 结束])"));
    // stats and meta are kept as JSON and written in compact form, with quotes and without blanks,
    // unlike the value texts of the Markdown lines.
    EXPECT_EQ(textForm(WebPageContentPayload::fromJson(Json::parse(
                  R"({"url":"https://a.test/p","name":"页","raw":"<p>r</p>","cleaned":"c","purified":"# P",)"
                  R"("stats":{"words":12,"ratio":0.5},"meta":{"lang":"zh"}})"))),
              QStringLiteral("WebPageContentPayload(url: https://a.test/p, name: 页, raw: <p>r</p>, cleaned: c, "
                             "purified: # P, stats: {\"words\":12,\"ratio\":0.5}, meta: {\"lang\":\"zh\"})"));
    // The input uses snake case, while the text form uses the member names in their own order.
    // quality_score 8 comes out as 8.0 because it is held as a floating-point number, and
    // participants is given here as a plain count.
    EXPECT_EQ(textForm(ArticleDraftPayload::fromJson(Json::parse(
                  R"({"draft":"正文","collaboration_strategy":"sequential","participants":7,"rounds":2,)"
                  R"("quality_score":8,"modified":true,"modification_reason":"why","review_notes":"notes",)"
                  R"("member_id":"m1","operation":"edit","member_name":"甲","member_role":"writer",)"
                  R"("assigned_role":"editor","current_round":1,"specific_tasks":["t1","t2"],)"
                  R"("quality_criteria":"qc","strategy_display":"依次","member_role_display":"作者",)"
                  R"("assigned_role_display":"编辑"})"))),
              QStringLiteral("ArticleDraftPayload(draft: 正文, collaborationStrategy: sequential, participants: 7, "
                             "rounds: 2, qualityScore: 8.0, modified: true, modificationReason: why, "
                             "reviewNotes: notes, memberId: m1, operation: edit, memberName: 甲, memberRole: writer, "
                             "assignedRole: editor, currentRound: 1, specificTasks: [t1, t2], qualityCriteria: qc, "
                             "strategyDisplay: 依次, memberRoleDisplay: 作者, assignedRoleDisplay: 编辑)"));
    // The second source has no name and gets an empty text rather than null: a source's name is a
    // plain string, not an optional.
    EXPECT_EQ(textForm(AnalysisReportPayload::fromJson(Json::parse(
                  R"({"synthesis":"综述","sources":[{"url":"u1","name":"n1"},{"url":"u2"}],"objective":"o",)"
                  R"("source_count":2})"))),
              QStringLiteral("AnalysisReportPayload(synthesis: 综述, sources: [ReportSource(url: u1, name: n1), "
                             "ReportSource(url: u2, name: )], objective: o, sourceCount: 2)"));
    // The second result shows both sorts of absent field side by side: url is a plain string and
    // comes out empty, while snippet and name are optional and come out as null.
    EXPECT_EQ(textForm(WebSourceListPayload::fromJson(Json::parse(
                  R"({"query":"q","results":[{"title":"t","url":"u","snippet":"s","name":"n"},{"title":"t2"}]})"))),
              QStringLiteral("WebSourceListPayload(query: q, results: [WebSearchResult(title: t, url: u, snippet: s, "
                             "name: n), WebSearchResult(title: t2, url: , snippet: null, name: null)])"));
    // Four members try the text of an id: the number 12, the string m2, the value true, and an
    // object that becomes its compact JSON {"k":1}. The last three have nothing but an id, so they
    // also show the defaults of a member: an empty role, round 0 and null for the rest. The plan's
    // analysis is kept as JSON.
    EXPECT_EQ(textForm(CollaborationPlanPayload::fromJson(Json::parse(
                  R"({"strategy":"parallel","participants":[{"member_id":12,"role":"writer","round":2,)"
                  R"("description":"d","member_name":"甲","role_display":"作者","assigned_role":"a",)"
                  R"("specific_tasks":["x"],"use_member_role":false,"quality_criteria":"qc",)"
                  R"("soft_capabilities":["s1","s2"],"assigned_role_display":"ad"},{"member_id":"m2"},)"
                  R"({"member_id":true},{"member_id":{"k":1}}],"max_rounds":3,"quality_goal":0.85,)"
                  R"("analysis":{"a":[1]},"summary":"sum","strategy_display":"并行"})"))),
              QStringLiteral("CollaborationPlanPayload(strategy: parallel, participants: [PlanParticipant(memberId: 12, "
                             "role: writer, round: 2, description: d, memberName: 甲, roleDisplay: 作者, "
                             "assignedRole: a, specificTasks: [x], useMemberRole: false, qualityCriteria: qc, "
                             "softCapabilities: [s1, s2], assignedRoleDisplay: ad), PlanParticipant(memberId: m2, "
                             "role: , round: 0, description: null, memberName: null, roleDisplay: null, "
                             "assignedRole: null, specificTasks: null, useMemberRole: null, qualityCriteria: null, "
                             "softCapabilities: null, assignedRoleDisplay: null), PlanParticipant(memberId: true, "
                             "role: , round: 0, description: null, memberName: null, roleDisplay: null, "
                             "assignedRole: null, specificTasks: null, useMemberRole: null, qualityCriteria: null, "
                             "softCapabilities: null, assignedRoleDisplay: null), PlanParticipant(memberId: {\"k\":1}, "
                             "role: , round: 0, description: null, memberName: null, roleDisplay: null, "
                             "assignedRole: null, specificTasks: null, useMemberRole: null, qualityCriteria: null, "
                             "softCapabilities: null, assignedRoleDisplay: null)], maxRounds: 3, qualityGoal: 0.85, "
                             "analysis: {\"a\":[1]}, summary: sum, strategyDisplay: 并行)"));
    // The seven nested sections each hold their own key and number, so a section read from the
    // wrong place would show up in the text.
    EXPECT_EQ(textForm(CreationAnalysisPayload::fromJson(Json::parse(
                  R"({"topic":"题","keywords":["k1","k2"],"style":"s","audience":"a","objective":"o",)"
                  R"("emotional_tone":{"e":1},"content_structure":{"c":2},"sensitivity_assessment":{"s":3},)"
                  R"("data_requirements":{"d":4},"distribution_strategy":{"ds":5},"audience_profile":{"ap":6},)"
                  R"("platform_adaptation":{"pa":7}})"))),
              QStringLiteral("CreationAnalysisPayload(topic: 题, keywords: [k1, k2], style: s, audience: a, "
                             "objective: o, emotionalTone: {\"e\":1}, contentStructure: {\"c\":2}, "
                             "sensitivityAssessment: {\"s\":3}, dataRequirements: {\"d\":4}, "
                             "distributionStrategy: {\"ds\":5}, audienceProfile: {\"ap\":6}, "
                             "platformAdaptation: {\"pa\":7})"));
}

// Nulls read as absent keys: the member's initial value, none for an optional.
TEST(KnowledgePayloadReading, nullsReadAsAbsentKeys)
{
    // Five keys are null and the others are missing, and both must give the same result: draft is
    // a plain string and comes out empty, the optional members come out as null.
    EXPECT_EQ(textForm(ArticleDraftPayload::fromJson(Json::parse(
                  R"({"draft":null,"participants":null,"quality_score":null,"specific_tasks":null,"modified":null})"))),
              QStringLiteral("ArticleDraftPayload(draft: , collaborationStrategy: null, participants: null, "
                             "rounds: null, qualityScore: null, modified: null, modificationReason: null, "
                             "reviewNotes: null, memberId: null, operation: null, memberName: null, memberRole: null, "
                             "assignedRole: null, currentRound: null, specificTasks: null, qualityCriteria: null, "
                             "strategyDisplay: null, memberRoleDisplay: null, assignedRoleDisplay: null)"));
    // Null falls back to the member's initial value, which need not be empty: strategy is
    // sequential again and maxRounds is 0. The same holds inside a participant, where a null
    // member_id gives an empty text and not the word null, although other values of that key are
    // turned into their text.
    EXPECT_EQ(textForm(CollaborationPlanPayload::fromJson(Json::parse(
                  R"({"strategy":null,"participants":[{"member_id":null,"round":null}],"max_rounds":null,)"
                  R"("analysis":null})"))),
              QStringLiteral("CollaborationPlanPayload(strategy: sequential, participants: [PlanParticipant(memberId: , "
                             "role: , round: 0, description: null, memberName: null, roleDisplay: null, "
                             "assignedRole: null, specificTasks: null, useMemberRole: null, qualityCriteria: null, "
                             "softCapabilities: null, assignedRoleDisplay: null)], maxRounds: 0, qualityGoal: null, "
                             "analysis: null, summary: null, strategyDisplay: null)"));
    // The same null has two outcomes here: url is a plain string and becomes empty, stats is
    // optional and stays without a value.
    EXPECT_EQ(textForm(WebPageContentPayload::fromJson(Json::parse(R"({"url":null,"stats":null})"))),
              QStringLiteral("WebPageContentPayload(url: , name: null, raw: null, cleaned: null, purified: null, "
                             "stats: null, meta: null)"));
    // keywords is a plain list and becomes empty, whereas a draft's specificTasks is optional and
    // comes out as null.
    EXPECT_EQ(textForm(CreationAnalysisPayload::fromJson(Json::parse(R"({"keywords":null})"))),
              QStringLiteral("CreationAnalysisPayload(topic: , keywords: [], style: null, audience: null, "
                             "objective: null, emotionalTone: null, contentStructure: null, "
                             "sensitivityAssessment: null, dataRequirements: null, distributionStrategy: null, "
                             "audienceProfile: null, platformAdaptation: null)"));
}

// A failed reading names the key alone, without the payload's name; the first bad key in the
// payload's order is the one named.
TEST(KnowledgePayloadReading, aFailedReadingNamesTheKeyAlone)
{
    using Read = std::function<void(const Json&)>;
    // These lambdas drop the value read and give the fromJson functions, which return different
    // types, one signature, so that they fit into one table.
    const Read workflow = [](const Json& j) { WorkflowLogPayload::fromJson(j); };
    const Read page = [](const Json& j) { WebPageContentPayload::fromJson(j); };
    const Read draft = [](const Json& j) { ArticleDraftPayload::fromJson(j); };
    const Read report = [](const Json& j) { AnalysisReportPayload::fromJson(j); };
    const Read sources = [](const Json& j) { WebSourceListPayload::fromJson(j); };
    const Read plan = [](const Json& j) { CollaborationPlanPayload::fromJson(j); };
    const Read analysis = [](const Json& j) { CreationAnalysisPayload::fromJson(j); };
    const Read source = [](const Json& j) { ReportSource::fromJson(j); };
    const Read result = [](const Json& j) { WebSearchResult::fromJson(j); };
    const Read participant = [](const Json& j) { PlanParticipant::fromJson(j); };
    // One failed reading: the reader to call, the JSON text it gets and the full message expected.
    struct Row {
        Read read;
        const char* data;
        const char* message;
    };
    // The rows go from values that are not objects, through wrong kinds of a field, to errors
    // inside nested lists. A nested error names just the inner key: {"sources":[{"url":2}]} speaks
    // of url without mentioning sources. A list has two messages, one for not being an array and
    // one for an element of the wrong kind. Two draft rows hold two bad keys and settle the order:
    // assigned_role_display stands first in the JSON text, but rounds is named, because the
    // payload's order puts it earlier.
    const std::vector<Row> rows {
        {workflow, "[]", "payload is not an object"},
        {plan, R"("text")", "payload is not an object"},
        {source, "null", "payload is not an object"},
        {result, "3", "payload is not an object"},
        {participant, "[1]", "payload is not an object"},
        {workflow, R"({"workflow_log":"a"})", R"("workflow_log" is not an array)"},
        {workflow, R"({"workflow_log":["a",null]})", R"("workflow_log" is not an array of strings)"},
        {page, R"({"url":1})", R"("url" is not a string)"},
        {page, R"({"stats":[1]})", R"("stats" is not an object)"},
        {page, R"({"meta":"m"})", R"("meta" is not an object)"},
        {draft, R"({"participants":"3"})", R"("participants" is not an integer)"},
        {draft, R"({"participants":2.5})", R"("participants" is not an integer)"},
        {draft, R"({"rounds":1.0})", R"("rounds" is not an integer)"},
        {draft, R"({"quality_score":"9"})", R"("quality_score" is not a number)"},
        {draft, R"({"modified":1})", R"("modified" is not a boolean)"},
        {draft, R"({"specific_tasks":{}})", R"("specific_tasks" is not an array)"},
        {draft, R"({"draft":1,"rounds":"x"})", R"("draft" is not a string)"},
        {draft, R"({"assigned_role_display":false,"rounds":"x"})", R"("rounds" is not an integer)"},
        {report, R"({"sources":{}})", R"("sources" is not an array)"},
        {report, R"({"sources":["u"]})", R"("sources" is not an array of objects)"},
        {report, R"({"sources":[null]})", R"("sources" is not an array of objects)"},
        {report, R"({"sources":[{"url":2}]})", R"("url" is not a string)"},
        {report, R"({"source_count":"2"})", R"("source_count" is not an integer)"},
        {sources, R"({"results":[{"snippet":[]}]})", R"("snippet" is not a string)"},
        {sources, R"({"query":{}})", R"("query" is not a string)"},
        {plan, R"({"participants":[{"round":"1"}]})", R"("round" is not an integer)"},
        {plan, R"({"participants":[{"soft_capabilities":[1]}]})", R"("soft_capabilities" is not an array of strings)"},
        {plan, R"({"participants":[{"use_member_role":"yes"}]})", R"("use_member_role" is not a boolean)"},
        {plan, R"({"quality_goal":"high"})", R"("quality_goal" is not a number)"},
        {plan, R"({"analysis":[]})", R"("analysis" is not an object)"},
        {plan, R"({"max_rounds":2.0})", R"("max_rounds" is not an integer)"},
        {analysis, R"({"keywords":"k"})", R"("keywords" is not an array)"},
        {analysis, R"({"platform_adaptation":"p"})", R"("platform_adaptation" is not an object)"},
    };
    for (const Row& row : rows) {
        // Caught by hand rather than with EXPECT_THROW, since the message is compared as well. An
        // exception of an unrelated type passes this handler and fails the test.
        try {
            row.read(Json::parse(row.data));
            // Reached when the bad data was accepted; ADD_FAILURE records it and lets the loop go
            // on to the remaining rows.
            ADD_FAILURE() << row.data << " was read";
        } catch (const PayloadReadError& e) {
            // Made a std::string so that the letters are compared: EXPECT_EQ on two char pointers
            // would compare their addresses.
            EXPECT_EQ(std::string(e.what()), row.message) << row.data;
        }
    }
}

} // namespace
} // namespace ltt::studio
