#pragma once

// Typed readings of a knowledge artifact's free-form "data" object, one record per kind of
// artifact, and the labels of the creation analysis. Readers are pure and cheap: views read again
// on every build instead of keeping the result.
//
// A key that is absent or null takes its default (none for the optional fields); a present value
// of the wrong JSON type fails the whole reading with PayloadReadError.

#include "models/json.h"
#include "models/record_table.h"
#include "models/value_record.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>
#include <vector>

namespace ltt::studio {

class PayloadReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The payloads' rules are the studio records' ones, but a value of another kind fails naming its
// key alone ("\"url\" is not a string"), also inside an element of a list, and data that is no
// object fails as "payload is not an object".
struct PayloadRules : record::Lenient {
    static constexpr bool kRecordNamed = false;
    static std::string failure(std::string_view key, record::Expect expected, bool orNull);
    static std::string notAnObject(std::string_view readName);
};

struct WorkflowLogPayload {
    QStringList workflowLog;

    static WorkflowLogPayload fromJson(const Json& data);
    LTT_RECORD(WorkflowLogPayload, PayloadRules,
               LTT_COLUMN(workflowLog, "workflow_log"))
    friend bool operator==(const WorkflowLogPayload&, const WorkflowLogPayload&) = default;
};

struct WebPageContentPayload {
    QString url;
    std::optional<QString> name;
    std::optional<QString> raw;
    std::optional<QString> cleaned;
    std::optional<QString> purified; // the AI-extracted main text, Markdown
    std::optional<Json> stats;
    std::optional<Json> meta;

    static WebPageContentPayload fromJson(const Json& data);
    LTT_RECORD(WebPageContentPayload, PayloadRules,
               LTT_COLUMN(url, "url"),
               LTT_COLUMN(name, "name"),
               LTT_COLUMN(raw, "raw"),
               LTT_COLUMN(cleaned, "cleaned"),
               LTT_COLUMN(purified, "purified"),
               LTT_COLUMN(stats, "stats"),
               LTT_COLUMN(meta, "meta"))
    friend bool operator==(const WebPageContentPayload&, const WebPageContentPayload&) = default;
};

struct ArticleDraftPayload {
    QString draft;
    std::optional<QString> collaborationStrategy;
    std::optional<qint64> participants; // an array counts its members
    std::optional<qint64> rounds;
    std::optional<double> qualityScore;
    std::optional<bool> modified;
    std::optional<QString> modificationReason;
    std::optional<QString> reviewNotes;
    std::optional<QString> memberId;
    std::optional<QString> operation;
    std::optional<QString> memberName;
    std::optional<QString> memberRole;
    std::optional<QString> assignedRole;
    std::optional<qint64> currentRound;
    std::optional<QStringList> specificTasks;
    std::optional<QString> qualityCriteria;
    std::optional<QString> strategyDisplay;
    std::optional<QString> memberRoleDisplay;
    std::optional<QString> assignedRoleDisplay;

    static ArticleDraftPayload fromJson(const Json& data);
    LTT_RECORD(ArticleDraftPayload, PayloadRules,
               LTT_COLUMN(draft, "draft"),
               LTT_COLUMN(collaborationStrategy, "collaboration_strategy"),
               LTT_COLUMN(participants, "participants", record::listAsCount),
               LTT_COLUMN(rounds, "rounds"),
               LTT_COLUMN(qualityScore, "quality_score"),
               LTT_COLUMN(modified, "modified"),
               LTT_COLUMN(modificationReason, "modification_reason"),
               LTT_COLUMN(reviewNotes, "review_notes"),
               LTT_COLUMN(memberId, "member_id"),
               LTT_COLUMN(operation, "operation"),
               LTT_COLUMN(memberName, "member_name"),
               LTT_COLUMN(memberRole, "member_role"),
               LTT_COLUMN(assignedRole, "assigned_role"),
               LTT_COLUMN(currentRound, "current_round"),
               LTT_COLUMN(specificTasks, "specific_tasks"),
               LTT_COLUMN(qualityCriteria, "quality_criteria"),
               LTT_COLUMN(strategyDisplay, "strategy_display"),
               LTT_COLUMN(memberRoleDisplay, "member_role_display"),
               LTT_COLUMN(assignedRoleDisplay, "assigned_role_display"))
    friend bool operator==(const ArticleDraftPayload&, const ArticleDraftPayload&) = default;
};

struct ReportSource {
    QString url;
    QString name;

    static ReportSource fromJson(const Json& item);
    LTT_RECORD(ReportSource, PayloadRules,
               LTT_COLUMN(url, "url"),
               LTT_COLUMN(name, "name"))
    friend bool operator==(const ReportSource&, const ReportSource&) = default;
};

struct AnalysisReportPayload {
    QString synthesis;
    std::vector<ReportSource> sources;
    std::optional<QString> objective;
    std::optional<qint64> sourceCount;

    static AnalysisReportPayload fromJson(const Json& data);
    LTT_RECORD(AnalysisReportPayload, PayloadRules,
               LTT_COLUMN(synthesis, "synthesis"),
               LTT_COLUMN(sources, "sources"),
               LTT_COLUMN(objective, "objective"),
               LTT_COLUMN(sourceCount, "source_count"))
    friend bool operator==(const AnalysisReportPayload&, const AnalysisReportPayload&) = default;
};

struct WebSearchResult {
    QString title;
    QString url;
    std::optional<QString> snippet;
    std::optional<QString> name; // the source's name

    static WebSearchResult fromJson(const Json& item);
    LTT_RECORD(WebSearchResult, PayloadRules,
               LTT_COLUMN(title, "title"),
               LTT_COLUMN(url, "url"),
               LTT_COLUMN(snippet, "snippet"),
               LTT_COLUMN(name, "name"))
    friend bool operator==(const WebSearchResult&, const WebSearchResult&) = default;
};

struct WebSourceListPayload {
    QString query;
    std::vector<WebSearchResult> results;

    static WebSourceListPayload fromJson(const Json& data);
    LTT_RECORD(WebSourceListPayload, PayloadRules,
               LTT_COLUMN(query, "query"),
               LTT_COLUMN(results, "results"))
    friend bool operator==(const WebSourceListPayload&, const WebSourceListPayload&) = default;
};

struct PlanParticipant {
    QString memberId; // the text form of whatever the key holds
    QString role;
    qint64 round = 0;
    std::optional<QString> description;
    std::optional<QString> memberName;
    std::optional<QString> roleDisplay;
    std::optional<QString> assignedRole;
    std::optional<QStringList> specificTasks;
    std::optional<bool> useMemberRole;
    std::optional<QString> qualityCriteria;
    std::optional<QStringList> softCapabilities;
    std::optional<QString> assignedRoleDisplay;

    static PlanParticipant fromJson(const Json& item);
    LTT_RECORD(PlanParticipant, PayloadRules,
               LTT_COLUMN(memberId, "member_id", record::anyValueAsText),
               LTT_COLUMN(role, "role"),
               LTT_COLUMN(round, "round"),
               LTT_COLUMN(description, "description"),
               LTT_COLUMN(memberName, "member_name"),
               LTT_COLUMN(roleDisplay, "role_display"),
               LTT_COLUMN(assignedRole, "assigned_role"),
               LTT_COLUMN(specificTasks, "specific_tasks"),
               LTT_COLUMN(useMemberRole, "use_member_role"),
               LTT_COLUMN(qualityCriteria, "quality_criteria"),
               LTT_COLUMN(softCapabilities, "soft_capabilities"),
               LTT_COLUMN(assignedRoleDisplay, "assigned_role_display"))
    friend bool operator==(const PlanParticipant&, const PlanParticipant&) = default;
};

struct CollaborationPlanPayload {
    QString strategy = QStringLiteral("sequential");
    std::vector<PlanParticipant> participants;
    qint64 maxRounds = 0;
    std::optional<double> qualityGoal; // a fraction: 0.85 is 85 %
    std::optional<Json> analysis;
    std::optional<QString> summary;
    std::optional<QString> strategyDisplay;

    static CollaborationPlanPayload fromJson(const Json& data);
    LTT_RECORD(CollaborationPlanPayload, PayloadRules,
               LTT_COLUMN(strategy, "strategy"),
               LTT_COLUMN(participants, "participants"),
               LTT_COLUMN(maxRounds, "max_rounds"),
               LTT_COLUMN(qualityGoal, "quality_goal"),
               LTT_COLUMN(analysis, "analysis"),
               LTT_COLUMN(summary, "summary"),
               LTT_COLUMN(strategyDisplay, "strategy_display"))
    friend bool operator==(const CollaborationPlanPayload&, const CollaborationPlanPayload&) = default;
};

struct CreationAnalysisPayload {
    QString topic;
    QStringList keywords;
    std::optional<QString> style;
    std::optional<QString> audience;
    std::optional<QString> objective;
    std::optional<Json> emotionalTone;
    std::optional<Json> contentStructure;
    std::optional<Json> sensitivityAssessment;
    std::optional<Json> dataRequirements;
    std::optional<Json> distributionStrategy;
    std::optional<Json> audienceProfile;
    std::optional<Json> platformAdaptation;

    static CreationAnalysisPayload fromJson(const Json& data);
    LTT_RECORD(CreationAnalysisPayload, PayloadRules,
               LTT_COLUMN(topic, "topic"),
               LTT_COLUMN(keywords, "keywords"),
               LTT_COLUMN(style, "style"),
               LTT_COLUMN(audience, "audience"),
               LTT_COLUMN(objective, "objective"),
               LTT_COLUMN(emotionalTone, "emotional_tone"),
               LTT_COLUMN(contentStructure, "content_structure"),
               LTT_COLUMN(sensitivityAssessment, "sensitivity_assessment"),
               LTT_COLUMN(dataRequirements, "data_requirements"),
               LTT_COLUMN(distributionStrategy, "distribution_strategy"),
               LTT_COLUMN(audienceProfile, "audience_profile"),
               LTT_COLUMN(platformAdaptation, "platform_adaptation"))
    friend bool operator==(const CreationAnalysisPayload&, const CreationAnalysisPayload&) = default;
};

// "_" to blanks and the first character upper-cased: "call_to_action" -> "Call to action".
QString humanizeKey(const QString& key);

// The label tables of the seven creation-analysis objects; a key outside a table is humanised.
using AnalysisLabels = QString (*)(const QString& key);
QString emotionalToneLabels(const QString& key);
QString contentStructureLabels(const QString& key);
QString dataRequirementLabels(const QString& key);
QString distributionLabels(const QString& key);
QString audienceProfileLabels(const QString& key);
QString platformAdaptationLabels(const QString& key);
QString sensitivityLabels(const QString& key);
// Every key of the seven tables and the five brief keys; "compliance_notes" is always "合规建议".
QString briefFieldLabel(const QString& key);

// The plain text form of a value inside the exported analysis: a string bare, a real with at least
// one decimal ("8.0"), lists "[a, b]", objects "{k: v}", null "null".
QString knowledgeValueText(const Json& value);

// Appends "- **label**: value\n" for one entry of an analysis object. The emotional tone's
// "intensity_level" and the sensitivity's "risk_level" write nothing.
void analysisMarkdownLine(AnalysisLabels labels, const QString& key, const Json& value, QString& out);

} // namespace ltt::studio
