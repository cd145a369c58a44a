/*
 * Keeps one static table of the operations, looks rows up by enumerator or wire name, and builds
 * the request body of a run. The node's attributes pass through buildOptimizeRequest into a typed
 * request, from which toJson leaves out the empty optional parts. Reading is strict here: a text
 * attribute of the wrong kind throws. Chip gradients come from a second table keyed by wire name,
 * so an operation added to the first table alone gets the fallback colours.
 */
#include "editor/ai/ai_operations.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace ltt::editor::ai {

namespace {

// "assets/icons/ai/op_<snake_case name>.svg": one icon per operation.
QString operationIcon(const char* name)
{
    // An underscore goes before each capital, which is then lowered: "contentPolish" gives
    // "op_content_polish.svg", while "translate" stays as it is. Renaming an operation therefore
    // also changes the icon file it asks for.
    QString file;
    for (const char* c = name; *c; ++c) {
        if (*c >= 'A' && *c <= 'Z') {
            file += QLatin1Char('_');
            file += QLatin1Char(char(*c - 'A' + 'a'));
        } else {
            file += QLatin1Char(*c);
        }
    }
    return QStringLiteral("assets/icons/ai/op_") + file + QStringLiteral(".svg");
}

AIOperationInfo operationRow(AIOperationType type, const char* name, const char* label, AIOperationKind kind,
                             const char* color)
{
    // Only the label is decoded as UTF-8, because it holds Chinese text that Latin-1 would garble;
    // names and colours are plain ASCII.
    return {type, QString::fromLatin1(name), QString::fromUtf8(label), kind, operationIcon(name),
            QColor(QString::fromLatin1(color))};
}

// A null gives nullopt, but a number, boolean, array or object throws with the key in the message,
// so no request is built from a node with such a value.
std::optional<QString> optionalTextAttribute(const Json& attributes, std::string_view key)
{
    const Json& value = jsonMember(attributes, key);
    if (value.is_null())
        return std::nullopt;
    if (!value.is_string())
        throw std::invalid_argument("attribute \"" + std::string(key) + "\" is not a text");
    return toQString(value.get<std::string>());
}

void putWhenFilled(Json& body, const char* key, const std::optional<QString>& value)
{
    // Absent and empty are treated alike and leave the key out of the body; a text of blanks only
    // is not empty and is still sent.
    if (value && !value->isEmpty())
        body[key] = toStd(*value);
}

} // namespace

const std::vector<AIOperationInfo>& aiOperations()
{
    using T = AIOperationType;
    using K = AIOperationKind;
    // Built once, on the first call, so references to its rows stay valid. The rows must keep the
    // order of the enumeration because aiOperation uses the enumerator as an index: switchStyle
    // has the value 4 and must be the fifth row. A row put elsewhere would compile and silently
    // give another operation's label, kind and icon.
    static const std::vector<AIOperationInfo> table {
        operationRow(T::contentPolish, "contentPolish", "内容润色", K::immediate, "#2188FF"),
        operationRow(T::grammarCheck, "grammarCheck", "修复拼写和语法", K::immediate, "#2188FF"),
        operationRow(T::reduceContent, "reduceContent", "内容简化", K::immediate, "#2188FF"),
        operationRow(T::expandContent, "expandContent", "内容扩写", K::immediate, "#2188FF"),
        operationRow(T::switchStyle, "switchStyle", "切换风格", K::immediate, "#00BCD4"),
        operationRow(T::continueWriting, "continueWriting", "内容续写", K::immediate, "#9C27B0"),
        operationRow(T::summarize, "summarize", "总结摘要", K::immediate, "#FF9800"),
        operationRow(T::translate, "translate", "翻译", K::immediate, "#26A69A"),
        operationRow(T::explain, "explain", "解释内容", K::immediate, "#26A69A"),
        operationRow(T::customEdit, "customEdit", "自定义", K::requestOnly, "#8C52FF"),
        operationRow(T::brainStorm, "brainStorm", "头脑风暴", K::writingScene, "#9C27B0"),
        operationRow(T::writeArticle, "writeArticle", "写文章", K::writingScene, "#9C27B0"),
        operationRow(T::writeOutline, "writeOutline", "提纲", K::writingScene, "#9C27B0"),
        operationRow(T::writeRedBook, "writeRedBook", "小红书", K::writingScene, "#FF4081"),
        operationRow(T::writeSpeech, "writeSpeech", "演讲稿", K::writingScene, "#4CAF50"),
        operationRow(T::writeNotice, "writeNotice", "通知公告", K::writingScene, "#4CAF50"),
        operationRow(T::writeEssay, "writeEssay", "写作文", K::writingScene, "#E57373"),
        operationRow(T::writePoetry, "writePoetry", "现代诗", K::writingScene, "#E57373"),
        operationRow(T::writeStory, "writeStory", "创意故事", K::writingScene, "#E57373"),
        operationRow(T::writeMeeting, "writeMeeting", "会议议程", K::writingScene, "#4CAF50"),
        operationRow(T::writeTodoList, "writeTodoList", "待办事项列表", K::writingScene, "#4CAF50"),
        operationRow(T::writeEmoji, "writeEmoji", "表情符号转换", K::writingScene, "#E57373"),
        operationRow(T::writeLeave, "writeLeave", "请假理由", K::writingScene, "#E57373"),
        operationRow(T::writeFree, "writeFree", "随心写", K::requestOnly, "#8C52FF"),
    };
    return table;
}

const AIOperationInfo& aiOperation(AIOperationType type)
{
    // The bounds check of at() turns an enumerator without a row into std::out_of_range; it cannot
    // notice rows in the wrong order.
    return aiOperations().at(std::size_t(type));
}

std::optional<AIOperationType> aiOperationByName(const QString& name)
{
    // The match is exact and case-sensitive, so "Translate" or an empty name finds nothing.
    for (const AIOperationInfo& info : aiOperations())
        if (info.name == name)
            return info.type;
    return std::nullopt;
}

bool isImmediateOperation(AIOperationType type)
{
    return aiOperation(type).kind == AIOperationKind::immediate;
}

std::pair<QColor, QColor> operationGradient(const QString& operationName, bool darkTheme)
{
    struct Group {
        QStringList names;
        const char* dark[2];
        const char* light[2];
    };
    // Each name stands in one group, so the order of the groups does not matter. "summarize" gives
    // #FF9800 to #F57C00 in the dark theme and #FFB74D to #FFA726 in the light one; "customEdit"
    // and "writeFree" are in no group and reach the fallback pair below.
    static const std::vector<Group> groups {
        {{"continueWriting", "brainStorm", "writeArticle", "writeOutline"}, {"#2196F3", "#9C27B0"}, {"#B39DDB", "#9575CD"}},
        {{"contentPolish", "grammarCheck", "reduceContent", "expandContent"}, {"#2188FF", "#0052CC"}, {"#64B5F6", "#42A5F5"}},
        {{"switchStyle"}, {"#00BCD4", "#0097A7"}, {"#4DD0E1", "#26C6DA"}},
        {{"writeRedBook"}, {"#FF4081", "#C2185B"}, {"#F48FB1", "#EC407A"}},
        {{"summarize"}, {"#FF9800", "#F57C00"}, {"#FFB74D", "#FFA726"}},
        {{"writeSpeech", "writeNotice", "writeMeeting", "writeTodoList"}, {"#4CAF50", "#388E3C"}, {"#81C784", "#66BB6A"}},
        {{"writeStory", "writePoetry", "writeEssay", "writeEmoji", "writeLeave"}, {"#E57373", "#B71C1C"}, {"#EF9A9A", "#E57373"}},
        {{"translate", "explain"}, {"#26A69A", "#00796B"}, {"#80CBC4", "#4DB6AC"}},
    };
    // The parameters are references to arrays of exactly two colours, so a pair of another length
    // does not compile.
    const auto pick = [darkTheme](const char* const (&dark)[2], const char* const (&light)[2]) {
        const char* const* colors = darkTheme ? dark : light;
        return std::pair {QColor(QString::fromLatin1(colors[0])), QColor(QString::fromLatin1(colors[1]))};
    };
    for (const Group& group : groups)
        if (group.names.contains(operationName))
            return pick(group.dark, group.light);
    static const char* const otherDark[2] {"#8C52FF", "#5E17EB"};
    static const char* const otherLight[2] {"#AA8AFF", "#8C52FF"};
    return pick(otherDark, otherLight);
}

Json AIOptimizeRequest::toJson() const
{
    // These two keys are present even when their texts are empty; with only a language type filled
    // besides, the body has three keys.
    Json body {{"content", toStd(content)}, {"type", toStd(type)}};
    putWhenFilled(body, "selected_text", selectedText);
    putWhenFilled(body, "original_content", originalContent);
    putWhenFilled(body, "language_type", languageType);
    putWhenFilled(body, "style_type", styleType);
    return body;
}

Json taskIdBody(const QString& taskId)
{
    return Json {{"task_id", toStd(taskId)}};
}

AIOptimizeRequest buildOptimizeRequest(const Json& nodeAttributes, const QString& documentText)
{
    AIOptimizeRequest request;
    // The type is not checked against the table: an unknown name is passed on as it stands, and a
    // null one becomes an empty text.
    request.type = optionalTextAttribute(nodeAttributes, "operationType").value_or(QString());
    request.content = optionalTextAttribute(nodeAttributes, "inputText").value_or(QString());
    request.selectedText = optionalTextAttribute(nodeAttributes, "selectedText");
    request.originalContent = documentText;
    request.languageType = optionalTextAttribute(nodeAttributes, "languageType");
    request.styleType = optionalTextAttribute(nodeAttributes, "styleType");
    return request;
}

} // namespace ltt::editor::ai
