/*
 * Builds the Markdown export of a task's artifacts. buildKnowledgeMarkdown writes the header,
 * sorts a copy of the list and appends one block per artifact, whose body comes from
 * buildArtifactMarkdownSection. That function picks a section writer by artifact type; the writers
 * for known types read the data into a payload before they add a line. Each piece ends in a line
 * feed, so pieces can be joined by plain concatenation.
 */
#include "studio/knowledge/knowledge_markdown.h"

#include "editor/core/markdown_encoder.h"
#include "studio/knowledge/knowledge_payloads.h"
#include "studio/knowledge/task_knowledge_cubit.h"

#include <cmath>

namespace ltt::studio {

namespace {

// Lines of the document, each ending in a line feed.
class MarkdownLines {
public:
    // Returns itself so that calls chain: line(x).line() writes x and then a blank line, which is
    // what ends a Markdown paragraph.
    MarkdownLines& line(const QString& text = {})
    {
        m_text += text;
        m_text += QLatin1Char('\n');
        return *this;
    }
    // Moves the text out, so it belongs at the end of a builder's use; the builder's content is
    // not to be relied on afterwards.
    QString take() { return std::move(m_text); }

private:
    QString m_text;
};

// The callers test the fallback first, so a row shows the display text when there is one and the
// raw value otherwise. With both absent the result is empty.
QString orElse(const std::optional<QString>& value, const std::optional<QString>& fallback)
{
    return value ? *value : fallback.value_or(QString());
}

void requirementAnalysisSection(const Json& data, MarkdownLines& md)
{
    const auto p = CreationAnalysisPayload::fromJson(data);
    md.line(QStringLiteral("### 创作分析报告")).line();
    md.line(QStringLiteral("**主题**: ") + p.topic);
    if (p.objective)
        md.line(QStringLiteral("**目标**: ") + *p.objective);
    md.line();
    if (!p.keywords.isEmpty())
        md.line(QStringLiteral("**关键词**: ") + p.keywords.join(QStringLiteral(", "))).line();
    if (p.style)
        md.line(QStringLiteral("**内容风格**: ") + *p.style);
    if (p.audience)
        md.line(QStringLiteral("**目标受众**: ") + *p.audience);
    md.line();
    // The rows refer to fields of p and must not outlive it. The label function is kept by address
    // because analysisMarkdownLine compares that address to find the rows it leaves out.
    const struct {
        const char* heading;
        const std::optional<Json>& object;
        AnalysisLabels labels;
    } objects[] = {
        {"**情感语调**:", p.emotionalTone, &emotionalToneLabels},
        {"**内容结构**:", p.contentStructure, &contentStructureLabels},
        {"**数据需求**:", p.dataRequirements, &dataRequirementLabels},
        {"**分发策略**:", p.distributionStrategy, &distributionLabels},
        {"**受众画像**:", p.audienceProfile, &audienceProfileLabels},
        {"**平台适配**:", p.platformAdaptation, &platformAdaptationLabels},
        {"**敏感性评估**:", p.sensitivityAssessment, &sensitivityLabels},
    };
    for (const auto& entry : objects) {
        // empty() is true of a JSON null as well as of {}, and either one drops the heading
        // together with its rows.
        if (!entry.object || entry.object->empty())
            continue;
        md.line(QString::fromUtf8(entry.heading));
        QString lines;
        for (const auto& [key, value] : entry.object->items())
            analysisMarkdownLine(entry.labels, toQString(key), value, lines);
        // The text can be empty although the object is not: a sensitivity block holding just
        // "risk_level" has its one row skipped, which leaves the heading alone. The chop removes
        // the last line feed because line() adds its own.
        if (!lines.isEmpty()) {
            lines.chop(1);
            md.line(lines);
        }
        md.line();
    }
}

void collaborationPlanSection(const Json& data, MarkdownLines& md)
{
    const auto p = CollaborationPlanPayload::fromJson(data);
    md.line(QStringLiteral("### 协作计划内容")).line();
    if (p.summary)
        md.line(QStringLiteral("**计划摘要**: ") + *p.summary).line();
    md.line(QStringLiteral("**协作策略**: ") + p.strategyDisplay.value_or(p.strategy));
    md.line(QStringLiteral("**最大轮次**: ") + QString::number(p.maxRounds));
    // The goal is a fraction, so 0.85 reads "85%". Rounding matters: 0.29 * 100 falls just short
    // of 29 in floating point, and truncation would show 28.
    if (p.qualityGoal)
        md.line(QStringLiteral("**质量目标**: ") + QString::number(std::llround(*p.qualityGoal * 100)) + QLatin1Char('%'));
    md.line();
    if (p.analysis && !p.analysis->empty()) {
        md.line(QStringLiteral("**分析详情**:"));
        QString lines;
        for (const auto& [key, value] : p.analysis->items())
            analysisMarkdownLine(&briefFieldLabel, toQString(key), value, lines);
        // No check for empty text is needed, unlike in requirementAnalysisSection:
        // analysisMarkdownLine skips no row under briefFieldLabel, so a filled analysis leaves at
        // least one line to chop.
        lines.chop(1);
        md.line(lines).line();
    }
    // The text already ends in a blank line at this point, so returning early keeps the spacing
    // before the next block.
    if (p.participants.empty())
        return;
    md.line(QStringLiteral("**参与成员**:"));
    for (const PlanParticipant& m : p.participants) {
        md.line(QStringLiteral("- **") + m.memberName.value_or(m.memberId) + QStringLiteral("** (")
                + m.roleDisplay.value_or(m.role) + QStringLiteral(", 第") + QString::number(m.round)
                + QStringLiteral("轮)"));
        // Two leading spaces nest these rows under the member's bullet, and the four before a task
        // nest it one level deeper.
        if (m.description)
            md.line(QStringLiteral("  - 描述: ") + *m.description);
        if (m.assignedRole)
            md.line(QStringLiteral("  - 分配角色: ") + orElse(m.assignedRoleDisplay, m.assignedRole));
        if (m.specificTasks && !m.specificTasks->isEmpty()) {
            md.line(QStringLiteral("  - 具体任务:"));
            for (const QString& task : *m.specificTasks)
                md.line(QStringLiteral("    - ") + task);
        }
        if (m.qualityCriteria)
            md.line(QStringLiteral("  - 质量标准: ") + *m.qualityCriteria);
        if (m.softCapabilities && !m.softCapabilities->isEmpty())
            md.line(QStringLiteral("  - 软技能: ") + m.softCapabilities->join(QStringLiteral(", ")));
    }
    md.line();
}

void webSourceListSection(const Json& data, MarkdownLines& md)
{
    const auto p = WebSourceListPayload::fromJson(data);
    md.line(QStringLiteral("### 网页来源列表")).line();
    md.line(QStringLiteral("**搜索关键词**: ") + p.query);
    md.line(QStringLiteral("**结果数量**: ") + QString::number(p.results.size()));
    md.line();
    // A search without results still shows its query and the count 0; the list heading is what
    // gets left out.
    if (p.results.empty())
        return;
    md.line(QStringLiteral("**来源列表**:"));
    for (const WebSearchResult& r : p.results) {
        md.line(QStringLiteral("- [") + r.name.value_or(r.title) + QStringLiteral("](") + r.url + QLatin1Char(')'));
        if (r.snippet)
            md.line(QStringLiteral("  - ") + *r.snippet);
    }
    md.line();
}

void analysisReportSection(const Json& data, MarkdownLines& md)
{
    const auto p = AnalysisReportPayload::fromJson(data);
    md.line(QStringLiteral("### 分析报告内容")).line();
    if (p.objective)
        md.line(QStringLiteral("**分析目标**: ") + *p.objective).line();
    md.line(QStringLiteral("**分析内容**:"));
    // The italic placeholder keeps the heading from standing over nothing when the synthesis is
    // empty.
    md.line(p.synthesis.isEmpty() ? QStringLiteral("*分析内容为空*") : p.synthesis);
    md.line();
    // The count is a field of its own and is not taken from the size of sources, so the count line
    // and the list below can each appear without the other. A count of zero is left out.
    if (p.sourceCount && *p.sourceCount > 0)
        md.line(QStringLiteral("**参考来源数量**: ") + QString::number(*p.sourceCount) + QStringLiteral(" 个")).line();
    if (p.sources.empty())
        return;
    md.line(QStringLiteral("**参考来源**:"));
    for (const ReportSource& s : p.sources)
        md.line(QStringLiteral("- [") + s.name + QStringLiteral("](") + s.url + QLatin1Char(')'));
    md.line();
}

void articleDraftSection(const Json& data, MarkdownLines& md)
{
    const auto p = ArticleDraftPayload::fromJson(data);
    md.line(QStringLiteral("### 文章草稿内容")).line();
    md.line(p.draft.isEmpty() ? QStringLiteral("*草稿内容为空*") : p.draft);
    md.line();
    md.line(QStringLiteral("**协作信息**:"));
    if (p.operation)
        md.line(QStringLiteral("- 操作: ") + *p.operation);
    if (p.memberName)
        md.line(QStringLiteral("- 协作成员: ") + *p.memberName);
    if (p.memberRole)
        md.line(QStringLiteral("- 成员角色: ") + orElse(p.memberRoleDisplay, p.memberRole));
    if (p.assignedRole)
        md.line(QStringLiteral("- 分配角色: ") + orElse(p.assignedRoleDisplay, p.assignedRole));
    if (p.currentRound)
        md.line(QStringLiteral("- 当前轮次: ") + QString::number(*p.currentRound));
    // Here participants is a number, whereas the collaboration plan holds a list of members under
    // that name.
    if (p.participants)
        md.line(QStringLiteral("- 参与者: ") + QString::number(*p.participants) + QStringLiteral(" 人"));
    if (p.rounds)
        md.line(QStringLiteral("- 协作轮次: ") + QString::number(*p.rounds) + QStringLiteral(" 轮"));
    // The score is printed as it stands, not turned into a percentage as the plan's quality goal
    // is.
    if (p.qualityScore)
        md.line(QStringLiteral("- 质量评分: ") + doubleText(*p.qualityScore));
    if (p.collaborationStrategy)
        md.line(QStringLiteral("- 协作策略: ") + orElse(p.strategyDisplay, p.collaborationStrategy));
    md.line();
    if (p.qualityCriteria)
        md.line(QStringLiteral("**质量标准**: ") + *p.qualityCriteria).line();
    if (p.specificTasks && !p.specificTasks->isEmpty()) {
        md.line(QStringLiteral("**具体任务**:"));
        for (const QString& task : *p.specificTasks)
            md.line(QStringLiteral("- ") + task);
        md.line();
    }
    if (p.reviewNotes)
        md.line(QStringLiteral("**审查笔记**: ") + *p.reviewNotes).line();
    if (p.modificationReason)
        md.line(QStringLiteral("**修改原因**: ") + *p.modificationReason).line();
}

void webPageContentSection(const Json& data, MarkdownLines& md)
{
    const auto p = WebPageContentPayload::fromJson(data);
    md.line(QStringLiteral("### 网页内容")).line();
    md.line(QStringLiteral("**来源**: [") + p.name.value_or(QStringLiteral("未知页面")) + QStringLiteral("](") + p.url
            + QLatin1Char(')'));
    md.line();
    // Absent and empty content read alike: both take the placeholder.
    if (p.purified && !p.purified->isEmpty())
        md.line(QStringLiteral("**净化内容**:")).line(*p.purified).line();
    else
        md.line(QStringLiteral("**净化内容**: *暂无净化内容*")).line();
}

void scratchpadSection(const Json& data, MarkdownLines& md)
{
    const auto p = WorkflowLogPayload::fromJson(data);
    md.line(QStringLiteral("### 任务日志")).line();
    if (p.workflowLog.isEmpty()) {
        md.line(QStringLiteral("**任务日志**: *暂无日志记录*")).line();
        return;
    }
    for (const QString& entry : p.workflowLog)
        md.line(QStringLiteral("- ") + entry);
    md.line();
}

void dataSection(const Json& data, MarkdownLines& md)
{
    // No payload is read here, so the shape of the data does not matter: it is printed as JSON
    // with an indent of two, and null data appears as a fenced null.
    md.line(QStringLiteral("### 内容数据")).line();
    md.line(QStringLiteral("```json"));
    md.line(toQString(data.dump(2)));
    md.line(QStringLiteral("```")).line();
}

} // namespace

QString formatExportTime(const QDateTime& time)
{
    // The Chinese characters are not format letters, so they pass through without quoting. HH
    // counts on the 24-hour clock, so 2 in the afternoon is 14.
    return time.toString(QStringLiteral("yyyy年MM月dd日 HH时mm分ss秒"));
}

QString knowledgeExportFileName(const QDateTime& now)
{
    // The export time contains no colon or slash, so it can stand in a file name unchanged.
    return QStringLiteral("知识库数据_") + formatExportTime(now) + QStringLiteral(".md");
}

QString buildArtifactMarkdownSection(const KnowledgeArtifact& artifact)
{
    MarkdownLines md;
    switch (artifact.type) {
    case KnowledgeArtifactType::requirementAnalysis: requirementAnalysisSection(artifact.data, md); break;
    case KnowledgeArtifactType::collaborationPlan: collaborationPlanSection(artifact.data, md); break;
    case KnowledgeArtifactType::webSourceList: webSourceListSection(artifact.data, md); break;
    case KnowledgeArtifactType::analysisReport: analysisReportSection(artifact.data, md); break;
    case KnowledgeArtifactType::articleDraft: articleDraftSection(artifact.data, md); break;
    case KnowledgeArtifactType::webPageContent: webPageContentSection(artifact.data, md); break;
    case KnowledgeArtifactType::scratchpad: scratchpadSection(artifact.data, md); break;
    // A type without a section writer ends up here as raw JSON, and so does a newly added one
    // until it is given a case.
    default: dataSection(artifact.data, md); break;
    }
    return md.take();
}

QString buildKnowledgeMarkdown(const std::optional<QString>& taskTitle, const std::vector<KnowledgeArtifact>& artifacts,
                               const QDateTime& now)
{
    // The sum is kept in 64 bits and covers the whole list, as does the count below.
    qint64 totalPoints = 0;
    for (const KnowledgeArtifact& a : artifacts)
        totalPoints += a.finalDeductionPower;
    MarkdownLines md;
    md.line(QStringLiteral("# 知识库数据导出")).line();
    md.line(QStringLiteral("**任务标题**: ") + taskTitle.value_or(QStringLiteral("未知任务")));
    md.line(QStringLiteral("**导出时间**: ") + formatExportTime(now));
    md.line(QStringLiteral("**内容数量**: ") + QString::number(artifacts.size()));
    md.line(QStringLiteral("**总积分消耗**: ") + QString::number(totalPoints));
    md.line();
    // The sort works in place, so it gets a copy; the caller's list keeps its order.
    std::vector<KnowledgeArtifact> sorted = artifacts;
    sortArtifactsNewestFirst(sorted);
    // The header leaves md here and text becomes the document; from now on each artifact fills a
    // builder of its own.
    QString text = md.take();
    for (const KnowledgeArtifact& a : sorted) {
        MarkdownLines block;
        // The hyphens draw a horizontal rule. They need the blank line in front of them, since
        // hyphens directly under a line of text would make that text a heading.
        block.line(QString(90, QLatin1Char('-'))).line();
        // The name stands as written, save a closing run of "#", which the heading would drop.
        block.line(QStringLiteral("## ") + editor::MarkdownEncoder::escapeClosingHashes(a.name)).line();
        block.line(QStringLiteral("- **类型**: ") + enumInfo(a.type).label);
        block.line(QStringLiteral("- **创建时间**: ") + formatExportTime(a.createdAt));
        block.line(QStringLiteral("- **积分消耗**: ") + QString::number(a.finalDeductionPower));
        block.line();
        // The added line feed guarantees a blank line before the next rule, whatever the section
        // ended with.
        text += block.take() + buildArtifactMarkdownSection(a) + QLatin1Char('\n');
    }
    return text;
}

} // namespace ltt::studio
