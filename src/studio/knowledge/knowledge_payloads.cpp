#include "studio/knowledge/knowledge_payloads.h"

#include <map>

namespace ltt::studio {

namespace {

// A strict reader over one object: absent or null keys give nothing, a wrong kind throws.
class PayloadFields {
public:
    explicit PayloadFields(const Json& object) : m_object(object)
    {
        if (!object.is_object())
            throw PayloadReadError("payload is not an object");
    }

    const Json* present(std::string_view key) const
    {
        const auto it = m_object.find(key);
        return it == m_object.end() || it->is_null() ? nullptr : &*it;
    }

    std::optional<QString> text(std::string_view key) const
    {
        const Json* v = present(key);
        if (!v)
            return std::nullopt;
        if (!v->is_string())
            fail(key, "a string");
        return toQString(v->get<std::string>());
    }

    std::optional<qint64> integer(std::string_view key) const
    {
        const Json* v = present(key);
        if (!v)
            return std::nullopt;
        if (!v->is_number_integer())
            fail(key, "an integer");
        return v->get<qint64>();
    }

    std::optional<double> number(std::string_view key) const
    {
        const Json* v = present(key);
        if (!v)
            return std::nullopt;
        if (!v->is_number())
            fail(key, "a number");
        return v->get<double>();
    }

    std::optional<bool> flag(std::string_view key) const
    {
        const Json* v = present(key);
        if (!v)
            return std::nullopt;
        if (!v->is_boolean())
            fail(key, "a boolean");
        return v->get<bool>();
    }

    std::optional<QStringList> texts(std::string_view key) const
    {
        const Json* v = present(key);
        if (!v)
            return std::nullopt;
        if (!v->is_array())
            fail(key, "an array");
        QStringList out;
        for (const Json& item : *v) {
            if (!item.is_string())
                fail(key, "an array of strings");
            out << toQString(item.get<std::string>());
        }
        return out;
    }

    std::optional<Json> object(std::string_view key) const
    {
        const Json* v = present(key);
        if (!v)
            return std::nullopt;
        if (!v->is_object())
            fail(key, "an object");
        return *v;
    }

    template <typename T>
    std::vector<T> records(std::string_view key) const
    {
        const Json* v = present(key);
        if (!v)
            return {};
        if (!v->is_array())
            fail(key, "an array");
        std::vector<T> out;
        for (const Json& item : *v) {
            if (!item.is_object())
                fail(key, "an array of objects");
            out.push_back(T::fromJson(item));
        }
        return out;
    }

    [[noreturn]] static void fail(std::string_view key, const char* expected)
    {
        throw PayloadReadError("\"" + std::string(key) + "\" is not " + expected);
    }

private:
    const Json& m_object;
};

QString labelFrom(const std::map<QString, QString>& table, const QString& key)
{
    const auto it = table.find(key);
    return it == table.end() ? humanizeKey(key) : it->second;
}

const std::map<QString, QString>& emotionalToneTable()
{
    static const std::map<QString, QString> table = {{QStringLiteral("primary_emotion"), QStringLiteral("主导情感")},
                                                     {QStringLiteral("intensity_level"), QStringLiteral("情感强度")},
                                                     {QStringLiteral("emotional_journey"), QStringLiteral("情感发展路径")}};
    return table;
}
const std::map<QString, QString>& contentStructureTable()
{
    static const std::map<QString, QString> table = {{QStringLiteral("hook_strategy"), QStringLiteral("开篇吸引策略")},
                                                     {QStringLiteral("rhythm_control"), QStringLiteral("内容节奏设计")},
                                                     {QStringLiteral("call_to_action"), QStringLiteral("结尾转化设计")}};
    return table;
}
const std::map<QString, QString>& dataRequirementTable()
{
    static const std::map<QString, QString> table = {
        {QStringLiteral("key_metrics"), QStringLiteral("关键数据指标")},
        {QStringLiteral("authority_sources"), QStringLiteral("权威信息来源")},
        {QStringLiteral("visualization_suggestions"), QStringLiteral("可视化建议")}};
    return table;
}
const std::map<QString, QString>& distributionTable()
{
    static const std::map<QString, QString> table = {{QStringLiteral("primary_channels"), QStringLiteral("主要传播渠道")},
                                                     {QStringLiteral("optimal_timing"), QStringLiteral("最佳发布时机")},
                                                     {QStringLiteral("engagement_tactics"), QStringLiteral("互动引导机制")}};
    return table;
}
const std::map<QString, QString>& audienceProfileTable()
{
    static const std::map<QString, QString> table = {{QStringLiteral("segments"), QStringLiteral("用户群体细分")},
                                                     {QStringLiteral("scenarios"), QStringLiteral("使用场景分析")},
                                                     {QStringLiteral("objections"), QStringLiteral("潜在异议")},
                                                     {QStringLiteral("counter_suggestions"), QStringLiteral("应对策略")}};
    return table;
}
const std::map<QString, QString>& platformAdaptationTable()
{
    static const std::map<QString, QString> table = {{QStringLiteral("platforms"), QStringLiteral("目标平台")},
                                                     {QStringLiteral("content_formats"), QStringLiteral("内容形式建议")},
                                                     {QStringLiteral("title_strategy"), QStringLiteral("标题策略")},
                                                     {QStringLiteral("cover_strategy"), QStringLiteral("封面策略")},
                                                     {QStringLiteral("length_guideline"), QStringLiteral("内容长度建议")},
                                                     {QStringLiteral("compliance_notes"), QStringLiteral("平台规范注意事项")}};
    return table;
}
const std::map<QString, QString>& sensitivityTable()
{
    static const std::map<QString, QString> table = {{QStringLiteral("risk_level"), QStringLiteral("敏感度等级")},
                                                     {QStringLiteral("risk_points"), QStringLiteral("潜在风险点")},
                                                     {QStringLiteral("compliance_notes"), QStringLiteral("合规建议")}};
    return table;
}

} // namespace

WorkflowLogPayload WorkflowLogPayload::fromJson(const Json& data)
{
    const PayloadFields f(data);
    return {f.texts("workflow_log").value_or(QStringList())};
}

WebPageContentPayload WebPageContentPayload::fromJson(const Json& data)
{
    const PayloadFields f(data);
    WebPageContentPayload p;
    p.url = f.text("url").value_or(QString());
    p.name = f.text("name");
    p.raw = f.text("raw");
    p.cleaned = f.text("cleaned");
    p.purified = f.text("purified");
    p.stats = f.object("stats");
    p.meta = f.object("meta");
    return p;
}

ArticleDraftPayload ArticleDraftPayload::fromJson(const Json& data)
{
    const PayloadFields f(data);
    ArticleDraftPayload p;
    p.draft = f.text("draft").value_or(QString());
    p.collaborationStrategy = f.text("collaboration_strategy");
    if (const Json* participants = f.present("participants"); participants && participants->is_array())
        p.participants = qint64(participants->size());
    else
        p.participants = f.integer("participants");
    p.rounds = f.integer("rounds");
    p.qualityScore = f.number("quality_score");
    p.modified = f.flag("modified");
    p.modificationReason = f.text("modification_reason");
    p.reviewNotes = f.text("review_notes");
    p.memberId = f.text("member_id");
    p.operation = f.text("operation");
    p.memberName = f.text("member_name");
    p.memberRole = f.text("member_role");
    p.assignedRole = f.text("assigned_role");
    p.currentRound = f.integer("current_round");
    p.specificTasks = f.texts("specific_tasks");
    p.qualityCriteria = f.text("quality_criteria");
    p.strategyDisplay = f.text("strategy_display");
    p.memberRoleDisplay = f.text("member_role_display");
    p.assignedRoleDisplay = f.text("assigned_role_display");
    return p;
}

ReportSource ReportSource::fromJson(const Json& item)
{
    const PayloadFields f(item);
    return {f.text("url").value_or(QString()), f.text("name").value_or(QString())};
}

AnalysisReportPayload AnalysisReportPayload::fromJson(const Json& data)
{
    const PayloadFields f(data);
    AnalysisReportPayload p;
    p.synthesis = f.text("synthesis").value_or(QString());
    p.sources = f.records<ReportSource>("sources");
    p.objective = f.text("objective");
    p.sourceCount = f.integer("source_count");
    return p;
}

WebSearchResult WebSearchResult::fromJson(const Json& item)
{
    const PayloadFields f(item);
    return {f.text("title").value_or(QString()), f.text("url").value_or(QString()), f.text("snippet"), f.text("name")};
}

WebSourceListPayload WebSourceListPayload::fromJson(const Json& data)
{
    const PayloadFields f(data);
    return {f.text("query").value_or(QString()), f.records<WebSearchResult>("results")};
}

PlanParticipant PlanParticipant::fromJson(const Json& item)
{
    const PayloadFields f(item);
    PlanParticipant p;
    if (const Json* id = f.present("member_id"))
        p.memberId = valueText(*id);
    p.role = f.text("role").value_or(QString());
    p.round = f.integer("round").value_or(0);
    p.description = f.text("description");
    p.memberName = f.text("member_name");
    p.roleDisplay = f.text("role_display");
    p.assignedRole = f.text("assigned_role");
    p.specificTasks = f.texts("specific_tasks");
    p.useMemberRole = f.flag("use_member_role");
    p.qualityCriteria = f.text("quality_criteria");
    p.softCapabilities = f.texts("soft_capabilities");
    p.assignedRoleDisplay = f.text("assigned_role_display");
    return p;
}

CollaborationPlanPayload CollaborationPlanPayload::fromJson(const Json& data)
{
    const PayloadFields f(data);
    CollaborationPlanPayload p;
    p.strategy = f.text("strategy").value_or(QStringLiteral("sequential"));
    p.participants = f.records<PlanParticipant>("participants");
    p.maxRounds = f.integer("max_rounds").value_or(0);
    p.qualityGoal = f.number("quality_goal");
    p.analysis = f.object("analysis");
    p.summary = f.text("summary");
    p.strategyDisplay = f.text("strategy_display");
    return p;
}

CreationAnalysisPayload CreationAnalysisPayload::fromJson(const Json& data)
{
    const PayloadFields f(data);
    CreationAnalysisPayload p;
    p.topic = f.text("topic").value_or(QString());
    p.keywords = f.texts("keywords").value_or(QStringList());
    p.style = f.text("style");
    p.audience = f.text("audience");
    p.objective = f.text("objective");
    p.emotionalTone = f.object("emotional_tone");
    p.contentStructure = f.object("content_structure");
    p.sensitivityAssessment = f.object("sensitivity_assessment");
    p.dataRequirements = f.object("data_requirements");
    p.distributionStrategy = f.object("distribution_strategy");
    p.audienceProfile = f.object("audience_profile");
    p.platformAdaptation = f.object("platform_adaptation");
    return p;
}

QString humanizeKey(const QString& key)
{
    QString out = key;
    out.replace(QLatin1Char('_'), QLatin1Char(' '));
    if (!out.isEmpty())
        out[0] = out[0].toUpper();
    return out;
}

QString emotionalToneLabels(const QString& key) { return labelFrom(emotionalToneTable(), key); }
QString contentStructureLabels(const QString& key) { return labelFrom(contentStructureTable(), key); }
QString dataRequirementLabels(const QString& key) { return labelFrom(dataRequirementTable(), key); }
QString distributionLabels(const QString& key) { return labelFrom(distributionTable(), key); }
QString audienceProfileLabels(const QString& key) { return labelFrom(audienceProfileTable(), key); }
QString platformAdaptationLabels(const QString& key) { return labelFrom(platformAdaptationTable(), key); }
QString sensitivityLabels(const QString& key) { return labelFrom(sensitivityTable(), key); }

QString briefFieldLabel(const QString& key)
{
    static const std::map<QString, QString> table = [] {
        std::map<QString, QString> all = {{QStringLiteral("style"), QStringLiteral("内容风格")},
                                          {QStringLiteral("topic"), QStringLiteral("主题")},
                                          {QStringLiteral("audience"), QStringLiteral("目标受众")},
                                          {QStringLiteral("keywords"), QStringLiteral("关键词")},
                                          {QStringLiteral("objective"), QStringLiteral("目标")}};
        for (const auto* part : {&emotionalToneTable(), &contentStructureTable(), &dataRequirementTable(),
                                 &distributionTable(), &audienceProfileTable(), &platformAdaptationTable(),
                                 &sensitivityTable()})
            all.insert(part->begin(), part->end());
        all[QStringLiteral("compliance_notes")] = QStringLiteral("合规建议");
        return all;
    }();
    return labelFrom(table, key);
}

QString knowledgeValueText(const Json& value)
{
    if (value.is_string())
        return toQString(value.get<std::string>());
    if (value.is_null())
        return QStringLiteral("null");
    if (value.is_boolean())
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.is_number_float())
        return doubleText(value.get<double>());
    if (value.is_number_unsigned())
        return QString::number(value.get<quint64>());
    if (value.is_number_integer())
        return QString::number(value.get<qint64>());
    QStringList parts;
    if (value.is_array()) {
        for (const Json& item : value)
            parts << knowledgeValueText(item);
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    for (const auto& [key, item] : value.items())
        parts << toQString(key) + QStringLiteral(": ") + knowledgeValueText(item);
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

void analysisMarkdownLine(AnalysisLabels labels, const QString& key, const Json& value, QString& out)
{
    if ((labels == &emotionalToneLabels && key == QLatin1String("intensity_level"))
        || (labels == &sensitivityLabels && key == QLatin1String("risk_level")))
        return;
    out += QStringLiteral("- **") + labels(key) + QStringLiteral("**: ") + knowledgeValueText(value)
         + QLatin1Char('\n');
}

} // namespace ltt::studio
