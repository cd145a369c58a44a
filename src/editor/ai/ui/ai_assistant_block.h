#pragma once

// The AI assistant block ("ai_assistant") in the article editor: a box block whose controls are
// the widget the editor hosts over it. The widget shows the input panel, the running view or the
// result view by the node's isProcessing and isCompleted, turns what the user does into
// attributes of the node and starts, stops, retries and takes runs through the node's service.

#include "editor/ai/ai_operations.h"
#include "editor/core/node.h"
#include "editor/view/standard_blocks.h"
#include "models/json.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

namespace ltt::editor {
class EditorState;
class EditorWidget;
}

namespace ltt::editor::ai {

class AIAssistantBody;
class AIAssistantInputPanel;
class AIAssistantResultView;
class AIAssistantRunningView;
class AIOptionSubmenu;
class AIServiceAttachment;
struct AIAssistantNodeData;
struct AIOption;

class AIAssistantBlock : public QWidget {
    Q_OBJECT
public:
    AIAssistantBlock(EditorWidget* editor, NodeId node, QWidget* parent = nullptr);
    ~AIAssistantBlock() override;

    [[nodiscard]] NodeId nodeId() const { return m_node; }
    // The block's whole height at a width, its 8 px above and below included.
    [[nodiscard]] int blockHeight(int width) const;
    // Called (once per event-loop turn) when the body wants another height.
    void setHeightChanged(std::function<void()> callback) { m_heightChanged = std::move(callback); }
    // Reads the node again; `announced` for the service's announcements.
    void refresh(bool announced = false);
    // The editor let go of the block (its node went, or it scrolled far away): timers stop now,
    // not when the widget is finally deleted.
    void release();

    void chooseOperation(AIOperationType operation);
    void openLanguageMenu(AIOperationType operation, QWidget* item);
    void openStyleMenu(AIOperationType operation, QWidget* item);
    void applyLanguageChoice(AIOperationType operation, const QString& label);
    void applyStyleChoice(AIOperationType operation, const QString& label);
    void submitPrompt(const QString& text);
    void resetChosenScene();
    void copyAIResult(const QString& text);
    void deleteBlock();

    [[nodiscard]] AIAssistantBody* body() const { return m_body; }
    [[nodiscard]] AIAssistantInputPanel* inputPanel() const;
    [[nodiscard]] AIAssistantRunningView* runningView() const;
    [[nodiscard]] AIAssistantResultView* resultView() const;
    [[nodiscard]] AIOptionSubmenu* lastSubmenu() const;
    [[nodiscard]] AIServiceAttachment* attachment() const { return m_attachment; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    enum class BodyKind { waiting, input, running, result };
    [[nodiscard]] const Node* node() const;
    [[nodiscard]] EditorState* state() const;
    bool attachService();
    void showBody(BodyKind kind, const AIAssistantNodeData& data);
    void update(const Json& attributes);
    void runNode();
    void openOptionMenu(AIOperationType operation, QWidget* item, const std::vector<AIOption>& options, const char* key);
    void applyOptionChoice(AIOperationType operation, const char* key, const QString& label);
    void clearEditorSelection();
    void bodyHeightChanged();

    QPointer<EditorWidget> m_editor;
    NodeId m_node;
    AIServiceAttachment* m_attachment;
    AIAssistantBody* m_body = nullptr;
    BodyKind m_kind = BodyKind::waiting;
    QPointer<QObject> m_submenu; // the submenu opened last
    std::function<void()> m_heightChanged;
    bool m_heightPending = false;
};

// The block's view in the editor: selected only as a whole, its box the hosted block.
class AIAssistantBlockView : public BoxBlockView {
public:
    using BoxBlockView::BoxBlockView;
    ~AIAssistantBlockView() override;

    [[nodiscard]] std::optional<QRectF> caretRect(int) const override { return boxCaretRect(); }
    QWidget* createHostedWidget(QWidget* parent) override;
    void nodeChanged() override;
    [[nodiscard]] AIAssistantBlock* block() const;

protected:
    void layout(qreal width) override;
    [[nodiscard]] qreal boxHeight(qreal width) const override;
    void paintBox(QPainter&, const QRectF&, const PaintContext&) override {}
};

// The floating toolbar's two AI items: the block made from the selection is inserted beside it;
// a failure leaves the document as it was and says "处理失败，请重试".
void insertAIAssistantFromToolbar(EditorWidget& editor);
void insertAIImageGeneratorFromToolbar(EditorWidget& editor);

// Registers the block's builder on the article editor and the floating toolbar's AI actions.
void installAIAssistantBlock();

} // namespace ltt::editor::ai
