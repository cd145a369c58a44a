#pragma once

// The two bodies of an AI assistant block after its input stage: the running view while an
// operation streams (stop, Escape, the growing text and reasoning) and the result view once it
// has ended (counts, points, error, reasoning, the text and the action bar), and the rules they
// show: title, counts, which actions a result offers and what each passes on.

#include "editor/ai/ai_node_data.h"
#include "editor/ai/workflow_events.h"
#include "editor/core/node.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QScrollArea;

namespace ltt {
class AppText;
}
class QVBoxLayout;

namespace ltt::editor {
class EditorState;
}

namespace ltt::editor::ai {

class AIAssistantPoller;
class AIService;
struct AIOption;

// The operation's label (or the title, "AI助手" when absent), then " - " and the prompt.
[[nodiscard]] QString aiAssistantTitle(const AIAssistantNodeData& data);
// "120字" for counted characters; empty for none.
[[nodiscard]] QString generatedCharsText(qint64 chars);
// The points brought to the nearest whole number, a tie going up: 2.5 → "3积分".
[[nodiscard]] QString deductedPointsText(double points);
inline const QString kCharRulesTooltip = QStringLiteral(
    "字数计算的具体规则如下：\n 1、中文、特殊符号、表情等算 1 个字符。\n2、英文，数字，符号算 0.5 个字符。\n3、空白字符不计入。\n4、推理内容不计入字数。");

// What the running view shows: the reasoning is thinkingText whenever that is present (even
// empty), else the one split off the streaming text.
[[nodiscard]] ThinkingSplit runningTexts(const AIAssistantNodeData& data);
// What the result view shows: a non-empty thinkingText holds the reasoning apart, else the
// finished text is split.
[[nodiscard]] ThinkingSplit resultTexts(const AIAssistantNodeData& data);

enum class AIResultAction { retry, append, replace, copy, discard };
[[nodiscard]] QString resultActionLabel(AIResultAction action);
[[nodiscard]] QString resultActionTooltip(AIResultAction action);
// The actions the bar offers, in their order.
[[nodiscard]] std::vector<AIResultAction> resultActionsFor(const ThinkingSplit& texts, bool isProcessing,
                                                           AINodeScenario scenario);
[[nodiscard]] bool hasReasoning(const ThinkingSplit& texts);
// The content menu of "追加" and "替换": "仅内容" alone, and "包含推理" for a result with reasoning.
[[nodiscard]] std::vector<AIOption> contentMenuOptions(AIResultAction action, bool withReasoning);
// The text a content-menu choice passes on: the reasoning, a blank line and the text with
// "包含推理", the text alone otherwise.
[[nodiscard]] QString chosenContent(const ThinkingSplit& texts, bool includeReasoning);

// What the views ask of their block.
struct AIAssistantViewActions {
    std::function<void()> stop;
    std::function<void()> retry;
    std::function<void(const QString& text)> copy;
    std::function<void()> discard;
    // mode "append" or "replace", and the text to take.
    std::function<void(const QString& mode, const QString& text)> apply;
};

// The part of a body the block asks for its height.
class AIAssistantBody : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    // The height the body wants at a width.
    [[nodiscard]] virtual int bodyHeight(int width) const = 0;
    // Reads the node again; `announced` when the service announced the change.
    virtual void refresh(const AIAssistantNodeData& data, bool announced) = 0;

Q_SIGNALS:
    void heightChanged();
};

class AIOperationBadge;

// The badge and the one-line title of both views.
class AIAssistantHeader : public QWidget {
    Q_OBJECT
public:
    explicit AIAssistantHeader(bool resultStyle, QWidget* parent = nullptr);
    void setData(const AIAssistantNodeData& data);
    [[nodiscard]] QString titleText() const;
    [[nodiscard]] QString charsText() const;
    [[nodiscard]] QString pointsText() const;

private:
    bool m_resultStyle;
    AIOperationBadge* m_badge;
    AppText* m_title;
    QWidget* m_counts;
    QLabel* m_chars;
    QLabel* m_points;
    QWidget* m_processing;
};

class AIAssistantRunningView : public AIAssistantBody {
    Q_OBJECT
public:
    AIAssistantRunningView(QPointer<EditorState> state, NodeId node, std::shared_ptr<AIService> service,
                           std::function<void()> cancel, QWidget* parent = nullptr);
    ~AIAssistantRunningView() override;

    [[nodiscard]] int bodyHeight(int width) const override;
    void refresh(const AIAssistantNodeData& data, bool announced) override;
    // The stop button and Escape: nothing before the run has a task id.
    void stopGeneration();

    [[nodiscard]] AIAssistantPoller* poller() const { return m_poller; }
    [[nodiscard]] QString visibleText() const;
    [[nodiscard]] QString reasoningText() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void scrollToEnd();

    QPointer<EditorState> m_state;
    NodeId m_node;
    std::shared_ptr<AIService> m_service;
    std::function<void()> m_cancel;
    AIAssistantNodeData m_data;
    AIAssistantHeader* m_header;
    QScrollArea* m_scroll;
    QWidget* m_reasoningBox;
    QLabel* m_reasoning;
    QLabel* m_visible;
    QWidget* m_footer;
    AIAssistantPoller* m_poller;
};

class AIResultActionBar;

class AIAssistantResultView : public AIAssistantBody {
    Q_OBJECT
public:
    AIAssistantResultView(AIAssistantViewActions actions, QWidget* parent = nullptr);

    [[nodiscard]] int bodyHeight(int width) const override;
    void refresh(const AIAssistantNodeData& data, bool announced) override;

    [[nodiscard]] const ThinkingSplit& texts() const { return m_texts; }
    [[nodiscard]] AIAssistantHeader* header() const { return m_header; }
    [[nodiscard]] AIResultActionBar* actionBar() const { return m_actions; }
    [[nodiscard]] QString shownContent() const;
    [[nodiscard]] bool showsError() const;

private:
    void rebuildTexts();
    void scrollToEnd();

    AIAssistantViewActions m_viewActions;
    AIAssistantNodeData m_data;
    ThinkingSplit m_texts;
    bool m_textsMade = false;
    AIAssistantHeader* m_header;
    QScrollArea* m_scroll;
    QWidget* m_errorBox;
    QLabel* m_errorMessage;
    QWidget* m_reasoningBox;
    QLabel* m_reasoning;
    QWidget* m_contentBox;
    QLabel* m_content;
    AIResultActionBar* m_actions;
};

class AIResultButton;

// The row of result actions under a thin line.
class AIResultActionBar : public QWidget {
    Q_OBJECT
public:
    AIResultActionBar(AIAssistantViewActions actions, QWidget* parent = nullptr);
    void setState(const ThinkingSplit& texts, bool isProcessing, AINodeScenario scenario);

    [[nodiscard]] std::vector<AIResultAction> offered() const { return m_offered; }
    [[nodiscard]] QWidget* button(AIResultAction action) const;
    // The content menu's choice for "追加" or "替换".
    void choose(AIResultAction action, bool includeReasoning);

private:
    void trigger(AIResultAction action, QWidget* anchor);

    AIAssistantViewActions m_viewActions;
    ThinkingSplit m_texts;
    std::vector<AIResultAction> m_offered;
    bool m_arrows = false;
    QWidget* m_row;
    // The buttons now shown, in order; the row's children may still hold the previous ones until they are deleted.
    std::vector<AIResultButton*> m_buttons;
};

} // namespace ltt::editor::ai
