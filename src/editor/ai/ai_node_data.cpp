/*
 * Reads the attribute JSON of a writing block into a typed record and builds the small attribute
 * patches that mark a run's start, retry, success and failure. Nothing here writes to a node;
 * applying a patch is left to the caller. Reading is lenient: a text attribute of the wrong kind
 * counts as absent. The selection lookup prefers the range tracked live by the editor state over
 * the stored JSON.
 */
#include "editor/ai/ai_node_data.h"

#include "editor/core/editor_state.h"

#include <QDebug>

#include <nlohmann/json.hpp>

namespace ltt::editor::ai {

namespace {

// No conversion takes place: a number 5 gives nullopt, not "5", while an empty string is a value
// of its own and keeps a caller's value_or default from applying.
std::optional<QString> optionalText(const Json& attributes, std::string_view key)
{
    const Json& value = jsonMember(attributes, key);
    if (!value.is_string())
        return std::nullopt;
    return toQString(value.get<std::string>());
}

} // namespace

void aiConsole(const QString& line)
{
    qDebug().noquote() << line;
}

AINodeScenario readNodeScenario(const Json& attributes)
{
    const std::optional<QString> name = optionalText(attributes, "nodeScenario");
    if (!name)
        return AINodeScenario::emptyDocument;
    for (AINodeScenario scenario :
         {AINodeScenario::emptyDocument, AINodeScenario::selectedText, AINodeScenario::documentWithoutSelection})
        if (aiNodeScenarioName(scenario) == *name)
            return scenario;
    aiConsole(QStringLiteral("无法识别节点场景类型: ") + *name);
    return AINodeScenario::emptyDocument;
}

AIAssistantNodeData AIAssistantNodeData::read(const Json& attributes)
{
    AIAssistantNodeData data;
    // Falls back to the default the record was built with; a stored empty title still replaces it.
    data.title = optionalText(attributes, "title").value_or(data.title);
    data.inputText = optionalText(attributes, "inputText").value_or(QString());
    data.resultText = optionalText(attributes, "resultText").value_or(QString());
    data.thinkingText = optionalText(attributes, "thinkingText");
    data.isProcessing = jsonBool(attributes, "isProcessing");
    data.isCompleted = jsonBool(attributes, "isCompleted");
    data.hasError = jsonBool(attributes, "hasError");
    data.errorMessage = optionalText(attributes, "errorMessage");
    data.taskId = optionalText(attributes, "taskId");
    data.operationType = optionalText(attributes, "operationType");
    data.promptPrefix = optionalText(attributes, "promptPrefix");
    data.nodeScenario = readNodeScenario(attributes);
    data.selectedText = optionalText(attributes, "selectedText");
    if (const Json& backup = jsonMember(attributes, "selectionBackup"); backup.is_object())
        data.selectionBackup = backup;
    data.languageType = optionalText(attributes, "languageType");
    data.styleType = optionalText(attributes, "styleType");
    // A fraction loses its decimals, so 12.9 is read as 12.
    if (const Json& chars = jsonMember(attributes, "validGenerateChars"); chars.is_number())
        data.validGenerateChars = chars.is_number_integer() ? chars.get<qint64>() : qint64(chars.get<double>());
    data.finalDeductionPower = jsonDouble(attributes, "finalDeductionPower");
    return data;
}

Json runStartAttributes()
{
    // The null task id reads back as nullopt through optionalText, so the record then holds no
    // task.
    return Json {{"isProcessing", true}, {"isCompleted", false}, {"hasError", false}, {"taskId", nullptr}};
}

Json retryAttributes()
{
    return Json {{"resultText", ""}, {"thinkingText", nullptr}, {"isCompleted", false}, {"isProcessing", false}};
}

Json runFinishedAttributes()
{
    return Json {{"isProcessing", false}, {"isCompleted", true}};
}

Json runFailedAttributes(const QString& message)
{
    // A failed run is marked completed too, so isCompleted alone does not tell success; hasError
    // has to be read with it.
    return Json {{"isProcessing", false}, {"isCompleted", true}, {"hasError", true}, {"errorMessage", toStd(message)}};
}

std::optional<Selection> storedSelection(const EditorState& state, const Node& node)
{
    const QVariant track = node.extraInfo().value(QString::fromLatin1(kAISelectionTrackKey));
    // The track number is looked up in this state, so its owner's address is kept beside it and
    // compared as a plain number; a node carrying another state's track falls through to the JSON.
    const QVariant owner = node.extraInfo().value(QString::fromLatin1(kAISelectionStateKey));
    if (track.isValid() && owner.value<quintptr>() == quintptr(&state))
        // A tracked range that a change wiped out is gone for good: its JSON form would name
        // whatever moved into its place.
        return state.trackedSelection(track.toInt());
    const Json& backup = node.attribute("selectionBackup");
    if (!backup.is_object())
        return std::nullopt;
    return Selection::fromJson(jsonMember(backup, "selection"));
}

} // namespace ltt::editor::ai
