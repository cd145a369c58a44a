#pragma once

// The vocabulary of AI writing runs: the 24 operations the back end knows, which of them run at
// once and which first wait for a prompt, their chip colours, and the request a run sends.

#include "models/json.h"
#include "models/value_record.h"

#include <QColor>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace ltt::editor::ai {

enum class AIOperationType {
    contentPolish, grammarCheck, reduceContent, expandContent, switchStyle, continueWriting, summarize, translate,
    explain, customEdit, brainStorm, writeArticle, writeOutline, writeRedBook, writeSpeech, writeNotice, writeEssay,
    writePoetry, writeStory, writeMeeting, writeTodoList, writeEmoji, writeLeave, writeFree,
};

enum class AIOperationKind {
    immediate,   // runs as soon as it is chosen
    writingScene, // sets the prompt prefix and waits for the prompt
    requestOnly, // sent for a run without a chosen operation; in no menu
};

struct AIOperationInfo {
    AIOperationType type;
    QString name;  // the wire name sent as "type"
    QString label; // also the node's title and prompt prefix once chosen
    AIOperationKind kind;
    QString icon;
    QColor color;
};

// In the order of the enumeration.
[[nodiscard]] const std::vector<AIOperationInfo>& aiOperations();
[[nodiscard]] const AIOperationInfo& aiOperation(AIOperationType type);
[[nodiscard]] std::optional<AIOperationType> aiOperationByName(const QString& name);
[[nodiscard]] bool isImmediateOperation(AIOperationType type);

// The top-left to bottom-right gradient of an operation's chip; "default" and every unknown
// name share the last group's.
[[nodiscard]] std::pair<QColor, QColor> operationGradient(const QString& operationName, bool darkTheme);

struct AIOptimizeRequest {
    QString type;
    QString content;
    std::optional<QString> selectedText;
    QString originalContent;
    std::optional<QString> languageType;
    std::optional<QString> styleType;

    // {"content", "type", then the optional keys in field order, each only when not empty}.
    [[nodiscard]] Json toJson() const;

    LTT_FIELDS(AIOptimizeRequest, type, content, selectedText, originalContent, languageType, styleType)
    friend bool operator==(const AIOptimizeRequest&, const AIOptimizeRequest&) = default;
};

// From the node's attributes; throws std::invalid_argument when one of them is not a text.
[[nodiscard]] AIOptimizeRequest buildOptimizeRequest(const Json& nodeAttributes, const QString& documentText);

// {"task_id": …}, the body of the stop and task-record requests.
[[nodiscard]] Json taskIdBody(const QString& taskId);

inline constexpr const char* kOptimizeWorkflowPath = "/api/v1/llm/ai-editor-content-optimize-create-workflow";
inline constexpr const char* kStopWorkflowPath = "/api/v1/llm/ai-stop-editor-content-optimize-create-workflow";
inline constexpr const char* kTaskRecordPath = "/api/v1/llm/ai-get-task-record";

} // namespace ltt::editor::ai
