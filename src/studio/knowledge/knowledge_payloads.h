#pragma once

// Typed readings of a knowledge artifact's free-form "data" object, one record per kind of
// artifact, and the labels of the creation analysis. Readers are pure and cheap: views read again
// on every build instead of keeping the result.
//
// A key that is absent or null takes its default (none for the optional fields); a present value
// of the wrong JSON type fails the whole reading with PayloadReadError.

#include "models/json.h"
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

struct WorkflowLogPayload {
    QStringList workflowLog;

    static WorkflowLogPayload fromJson(const Json& data);
    LTT_FIELDS(WorkflowLogPayload, workflowLog)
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
    LTT_FIELDS(WebPageContentPayload, url, name, raw, cleaned, purified, stats, meta)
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
    LTT_FIELDS(ArticleDraftPayload, draft, collaborationStrategy, participants, rounds, qualityScore, modified,
               modificationReason, reviewNotes, memberId, operation, memberName, memberRole, assignedRole,
               currentRound, specificTasks, qualityCriteria, strategyDisplay, memberRoleDisplay,
               assignedRoleDisplay)
    friend bool operator==(const ArticleDraftPayload&, const ArticleDraftPayload&) = default;
};

struct ReportSource {
    QString url;
    QString name;

    static ReportSource fromJson(const Json& item);
    LTT_FIELDS(ReportSource, url, name)
    friend bool operator==(const ReportSource&, const ReportSource&) = default;
};

struct AnalysisReportPayload {
    QString synthesis;
    std::vector<ReportSource> sources;
    std::optional<QString> objective;
    std::optional<qint64> sourceCount;

    static AnalysisReportPayload fromJson(const Json& data);
    LTT_FIELDS(AnalysisReportPayload, synthesis, sources, objective, sourceCount)
    friend bool operator==(const AnalysisReportPayload&, const AnalysisReportPayload&) = default;
};

struct WebSearchResult {
    QString title;
    QString url;
    std::optional<QString> snippet;
    std::optional<QString> name; // the source's name

    static WebSearchResult fromJson(const Json& item);
    LTT_FIELDS(WebSearchResult, title, url, snippet, name)
    friend bool operator==(const WebSearchResult&, const WebSearchResult&) = default;
};

struct WebSourceListPayload {
    QString query;
    std::vector<WebSearchResult> results;

    static WebSourceListPayload fromJson(const Json& data);
    LTT_FIELDS(WebSourceListPayload, query, results)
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
    LTT_FIELDS(PlanParticipant, memberId, role, round, description, memberName, roleDisplay, assignedRole,
               specificTasks, useMemberRole, qualityCriteria, softCapabilities, assignedRoleDisplay)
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
    LTT_FIELDS(CollaborationPlanPayload, strategy, participants, maxRounds, qualityGoal, analysis, summary,
               strategyDisplay)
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
    LTT_FIELDS(CreationAnalysisPayload, topic, keywords, style, audience, objective, emotionalTone,
               contentStructure, sensitivityAssessment, dataRequirements, distributionStrategy, audienceProfile,
               platformAdaptation)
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
