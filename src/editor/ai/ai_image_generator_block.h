#pragma once

// The "ai_image_generator" block: a box block whose hosted widget shows one of three cards by
// the node's status (the form, the generating card, the result card) and swaps them as the
// node changes. The block takes its service from the image registry when it comes into view
// and releases its node's key when it goes.

#include "editor/core/node.h"
#include "editor/view/standard_blocks.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace ltt::editor {
class EditorState;
}

namespace ltt::editor::ai {

class AIImageService;

// Which card a node's attributes ask for.
enum class AIImageCardKind { input, generating, result };
[[nodiscard]] AIImageCardKind aiImageCardKind(const Json& attributes);

// The widget the block hosts: the current card, rebuilt only when the card kind (or, for the
// form, its error) changes, so typing the prompt keeps the form.
class AIImageGeneratorBlock : public QWidget {
    Q_OBJECT
public:
    AIImageGeneratorBlock(QPointer<EditorState> state, NodeId node, QWidget* parent = nullptr);
    ~AIImageGeneratorBlock() override;

    // Re-reads the node; answers whether the card changed.
    bool syncWithNode();
    [[nodiscard]] QWidget* card() const { return m_card; }
    [[nodiscard]] AIImageCardKind cardKind() const { return m_kind; }
    [[nodiscard]] const std::shared_ptr<AIImageService>& service() const { return m_service; }

    int heightForWidth(int width) const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }

Q_SIGNALS:
    // The block's height may have changed.
    void heightChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void buildCard();

    QPointer<EditorState> m_state;
    NodeId m_node;
    std::shared_ptr<AIImageService> m_service;
    QPointer<QWidget> m_card;
    AIImageCardKind m_kind = AIImageCardKind::input;
    QString m_cardKey;
};

class AIImageGeneratorBlockView : public BoxBlockView {
public:
    static constexpr qreal kVerticalPadding = 8;

    using BoxBlockView::BoxBlockView;
    ~AIImageGeneratorBlockView() override;

    [[nodiscard]] bool showsChildren() const override { return false; }
    [[nodiscard]] std::optional<QRectF> caretRect(int offset) const override { return boxCaretRect(); }
    void nodeChanged() override;
    QWidget* createHostedWidget(QWidget* parent) override;
    [[nodiscard]] QRectF hostedWidgetRect() const override;
    [[nodiscard]] AIImageGeneratorBlock* block() const { return m_block; }

protected:
    [[nodiscard]] qreal boxHeight(qreal width) const override;
    void paintBox(QPainter& painter, const QRectF& box, const PaintContext& context) override;

private:
    QPointer<AIImageGeneratorBlock> m_block;
};

// Puts the block's builder on the article page. Once per process, before the first editor.
void installAIImageGenerator();

} // namespace ltt::editor::ai
