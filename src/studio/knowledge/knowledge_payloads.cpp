/*
 * Reads artifact payloads from JSON and supplies the labels and value texts they are shown with.
 * The fromJson functions all go through readPayload, which turns a failed reading into a thrown
 * PayloadReadError, so a caller either catches it or lets it end its own work. The label functions
 * look a key up in a fixed table and fall back on humanizeKey. Their addresses also tell
 * analysisMarkdownLine which block it is writing.
 */
#include "studio/knowledge/knowledge_payloads.h"

#include "models/record_io.h"
#include "studio/tasks/global_task.h"

#include <map>

namespace ltt::studio {

namespace {

// The views read a payload where they draw it and show a failure in place of the card, so a
// failed reading travels as the exception they catch.
template <typename Payload>
Payload readPayload(const Json& data)
{
    // Only the message crosses into the exception; the code and data of the error stay behind.
    Result<Payload> read = record::read<Payload>(data);
    if (!read.ok())
        throw PayloadReadError(read.error().message.toStdString());
    return std::move(read).value();
}

QString labelFrom(const std::map<QString, QString>& table, const QString& key)
{
    const auto it = table.find(key);
    // The lookup is exact, so a key that differs in case or spacing is humanised instead of
    // translated.
    return it == table.end() ? humanizeKey(key) : it->second;
}

const std::map<QString, QString>& emotionalToneTable()
{
    // Built on the first call and shared from then on, like the tables below. The returned
    // reference stays valid between calls, which lets briefFieldLabel take the tables' addresses.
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
    // "compliance_notes" is also a key of platformAdaptationTable, under another label, so the
    // right wording depends on asking the right table.
    static const std::map<QString, QString> table = {{QStringLiteral("risk_level"), QStringLiteral("敏感度等级")},
                                                     {QStringLiteral("risk_points"), QStringLiteral("潜在风险点")},
                                                     {QStringLiteral("compliance_notes"), QStringLiteral("合规建议")}};
    return table;
}

} // namespace

// The payloads arrive inside the task records' artifacts and word a key of another kind as those do.
std::string PayloadRules::failure(std::string_view key, record::Expect expected, bool orNull)
{
    return GlobalTaskRules::failure(key, expected, orNull);
}

std::string PayloadRules::notAnObject(std::string_view)
{
    // The argument is ignored, so the text is the same whichever payload it is asked for.
    return "payload is not an object";
}

// Defines the static fromJson of one payload type. A new payload that declares fromJson needs its
// own line in the list below, or its callers will not link. The macro is undefined after the list
// so that the name does not linger.
#define LTT_KNOWLEDGE_PAYLOAD_JSON(Name)                                                             \
    Name Name::fromJson(const Json& data) { return readPayload<Name>(data); }

LTT_KNOWLEDGE_PAYLOAD_JSON(WorkflowLogPayload)
LTT_KNOWLEDGE_PAYLOAD_JSON(WebPageContentPayload)
LTT_KNOWLEDGE_PAYLOAD_JSON(ArticleDraftPayload)
LTT_KNOWLEDGE_PAYLOAD_JSON(ReportSource)
LTT_KNOWLEDGE_PAYLOAD_JSON(AnalysisReportPayload)
LTT_KNOWLEDGE_PAYLOAD_JSON(WebSearchResult)
LTT_KNOWLEDGE_PAYLOAD_JSON(WebSourceListPayload)
LTT_KNOWLEDGE_PAYLOAD_JSON(PlanParticipant)
LTT_KNOWLEDGE_PAYLOAD_JSON(CollaborationPlanPayload)
LTT_KNOWLEDGE_PAYLOAD_JSON(CreationAnalysisPayload)

#undef LTT_KNOWLEDGE_PAYLOAD_JSON

QString humanizeKey(const QString& key)
{
    // Only the first letter is raised: "risk_level" becomes "Risk level". An empty key stays
    // empty, and the check keeps out[0] from reading past the end.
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
    // The lambda runs once, on the first call, and merges the five labels of the brief with all
    // seven block tables.
    static const std::map<QString, QString> table = [] {
        std::map<QString, QString> all = {{QStringLiteral("style"), QStringLiteral("内容风格")},
                                          {QStringLiteral("topic"), QStringLiteral("主题")},
                                          {QStringLiteral("audience"), QStringLiteral("目标受众")},
                                          {QStringLiteral("keywords"), QStringLiteral("关键词")},
                                          {QStringLiteral("objective"), QStringLiteral("目标")}};
        // insert() leaves a key that is already there alone, so the brief's own labels win over
        // the tables, and an earlier table wins over a later one.
        for (const auto* part : {&emotionalToneTable(), &contentStructureTable(), &dataRequirementTable(),
                                 &distributionTable(), &audienceProfileTable(), &platformAdaptationTable(),
                                 &sensitivityTable()})
            all.insert(part->begin(), part->end());
        // Two tables hold this key. The platform table goes in first and its wording would stay,
        // so the sensitivity table's label is set by hand.
        all[QStringLiteral("compliance_notes")] = QStringLiteral("合规建议");
        return all;
    }();
    return labelFrom(table, key);
}

QString knowledgeValueText(const Json& value)
{
    // Strings come out without quotes at every depth, so the string "1" and the number 1 read
    // alike.
    if (value.is_string())
        return toQString(value.get<std::string>());
    if (value.is_null())
        return QStringLiteral("null");
    if (value.is_boolean())
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.is_number_float())
        return doubleText(value.get<double>());
    // Unsigned has to be tested before integer: is_number_integer() is true of unsigned values
    // too, and one above the signed 64-bit maximum would then print as negative.
    if (value.is_number_unsigned())
        return QString::number(value.get<quint64>());
    if (value.is_number_integer())
        return QString::number(value.get<qint64>());
    // Lists and maps recurse and keep their brackets: ["a", {"b": null}] becomes "[a, {b: null}]",
    // and an empty list becomes "[]".
    QStringList parts;
    if (value.is_array()) {
        for (const Json& item : value)
            parts << knowledgeValueText(item);
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    // Of the kinds that JSON text can hold, an object is the one left here.
    for (const auto& [key, item] : value.items())
        parts << toQString(key) + QStringLiteral(": ") + knowledgeValueText(item);
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

void analysisMarkdownLine(AnalysisLabels labels, const QString& key, const Json& value, QString& out)
{
    // Both the block and the key must match: "risk_level" is skipped under sensitivityLabels but
    // written under briefFieldLabel. A skipped row leaves out untouched, so a caller may find it
    // still empty.
    if ((labels == &emotionalToneLabels && key == QLatin1String("intensity_level"))
        || (labels == &sensitivityLabels && key == QLatin1String("risk_level")))
        return;
    // Appends to what out already holds and ends the row with a line feed, which the section
    // writers chop after the last one.
    out += QStringLiteral("- **") + labels(key) + QStringLiteral("**: ") + knowledgeValueText(value)
         + QLatin1Char('\n');
}

} // namespace ltt::studio
