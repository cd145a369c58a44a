#pragma once

// The attributes of an "ai_assistant" node: the one record of an AI writing run that the
// service, the poller and the block's views read and write. Readers take a missing key, or
// one of another kind, as its default.

#include "editor/ai_entries.h"
#include "editor/core/node.h"
#include "editor/core/selection.h"
#include "models/json.h"
#include "models/value_record.h"

#include <QString>

#include <optional>

namespace ltt::editor {
class Document;
class EditorState;
}

namespace ltt::editor::ai {

struct AIAssistantNodeData {
    QString title = QStringLiteral("AI助手");
    QString inputText;
    QString resultText;
    std::optional<QString> thinkingText;
    bool isProcessing = false;
    bool isCompleted = false;
    bool hasError = false;
    std::optional<QString> errorMessage;
    std::optional<QString> taskId;
    std::optional<QString> operationType;
    std::optional<QString> promptPrefix;
    AINodeScenario nodeScenario = AINodeScenario::emptyDocument;
    std::optional<QString> selectedText;
    Json selectionBackup; // null when absent
    std::optional<QString> languageType;
    std::optional<QString> styleType;
    qint64 validGenerateChars = 0;
    double finalDeductionPower = 0.0;

    [[nodiscard]] static AIAssistantNodeData read(const Json& attributes);

    LTT_FIELDS(AIAssistantNodeData, title, inputText, resultText, thinkingText, isProcessing, isCompleted, hasError,
               errorMessage, taskId, operationType, promptPrefix, nodeScenario, selectedText, selectionBackup,
               languageType, styleType, validGenerateChars, finalDeductionPower)
    friend bool operator==(const AIAssistantNodeData&, const AIAssistantNodeData&) = default;
};

// "nodeScenario" read leniently: absent, or naming no scenario (which writes a console line),
// is emptyDocument.
[[nodiscard]] AINodeScenario readNodeScenario(const Json& attributes);

// The writes of the run's lifecycle, each one update of the node.
// A run begins: no task yet (an old task id would let a view follow the previous run).
[[nodiscard]] Json runStartAttributes();
// A retry puts the node back before its run.
[[nodiscard]] Json retryAttributes();
[[nodiscard]] Json runFinishedAttributes();
[[nodiscard]] Json runFailedAttributes(const QString& message);

// The selection "替换" replaces: the range the editor state has tracked since the block was
// made while the document stays open, else the stored JSON form of selectionBackup.
[[nodiscard]] std::optional<Selection> storedSelection(const EditorState& state, const Node& node);

// The debug console of the AI blocks (standard output, not the application's log).
void aiConsole(const QString& line);

} // namespace ltt::editor::ai
