#pragma once

// The AI assistant block's input stage: the prompt row (the chosen writing scene as a chip, the
// prompt field with its hint and counter, the send button) and the scene menus of the block's
// scenario.

#include "editor/ai/ai_node_data.h"
#include "editor/ai/ai_operations.h"
#include "editor/ai/ui/ai_assistant_views.h"

#include <QHash>

#include <functional>
#include <vector>

class QLabel;

namespace ltt {
class KitTextField;
}

namespace ltt::editor::ai {

struct AISceneGroup {
    QString title;
    std::vector<AIOperationType> items;
    bool expanded = true;
};
// The scene menus of a scenario, in their order.
[[nodiscard]] const std::vector<AISceneGroup>& sceneGroups(AINodeScenario scenario);
// The prompt's hint for the node: "AI帮我写什么" while a writing scene is chosen, else the
// scenario's.
[[nodiscard]] QString promptHint(const AIAssistantNodeData& data);

struct AIInputPanelActions {
    // A tap on a scene item; `item` is the item on screen (the submenus open beside it).
    std::function<void(AIOperationType operation, QWidget* item)> choose;
    std::function<void(const QString& text)> submit;
    // Backspace or Delete in the empty prompt.
    std::function<void()> reset;
    // The prompt took the focus, or the row was tapped: the editor gives up its selection.
    std::function<void()> promptFocused;
};

class AISceneGroupView;

class AIAssistantInputPanel : public AIAssistantBody {
    Q_OBJECT
public:
    AIAssistantInputPanel(AIInputPanelActions actions, QWidget* parent = nullptr);

    [[nodiscard]] int bodyHeight(int width) const override;
    void refresh(const AIAssistantNodeData& data, bool announced) override;

    [[nodiscard]] KitTextField* promptField() const { return m_prompt; }
    [[nodiscard]] QString hintText() const;
    [[nodiscard]] QString counterText() const;
    [[nodiscard]] QString chipText() const;
    [[nodiscard]] QWidget* sendButton() const { return m_send; }
    // The item of an operation on screen, none when the scenario does not list it.
    [[nodiscard]] QWidget* itemFor(AIOperationType operation) const { return m_items.value(operation); }
    [[nodiscard]] std::vector<AISceneGroupView*> groups() const { return m_groups; }
    // The height of the prompt row's band, which the block tints with a faint gradient.
    [[nodiscard]] int promptBandHeight() const;
    void clearPrompt();
    void focusPrompt();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildGroups(AINodeScenario scenario);

    AIInputPanelActions m_actions;
    AIAssistantNodeData m_data;
    bool m_groupsBuilt = false;
    QWidget* m_promptRow = nullptr;
    QLabel* m_chip = nullptr;
    KitTextField* m_prompt = nullptr;
    QLabel* m_counter = nullptr;
    QWidget* m_send = nullptr;
    QWidget* m_groupsBox = nullptr;
    std::vector<AISceneGroupView*> m_groups;
    QHash<AIOperationType, QWidget*> m_items;
};

// One collapsible scene menu.
class AISceneGroupView : public QWidget {
    Q_OBJECT
public:
    AISceneGroupView(const AISceneGroup& group, QWidget* parent = nullptr);
    [[nodiscard]] QString title() const { return m_title; }
    [[nodiscard]] bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    [[nodiscard]] QWidget* header() const { return m_header; }
    void addItem(QWidget* item);

Q_SIGNALS:
    void toggled();

private:
    QString m_title;
    bool m_expanded;
    QWidget* m_header;
    QWidget* m_items;
};

} // namespace ltt::editor::ai
