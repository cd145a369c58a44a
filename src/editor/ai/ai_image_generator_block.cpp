/*
 * Keeps the image block's hosted widget in step with its document node. A node change reaches the
 * view, which queues syncWithNode on the widget; that compares the card kind and key with those
 * last built and calls buildCard if they differ. Height news goes the other way: a card's
 * contentChanged becomes heightChanged, a queued handler asks the view to update, and boxHeight
 * measures the card. Widget and cards share one service, and a spinner stands in for the card
 * while there is none.
 */
#include "editor/ai/ai_image_generator_block.h"

#include "editor/ai/ai_image_cards.h"
#include "editor/ai/ai_image_generation.h"
#include "editor/ai/ai_image_generator_dialog.h"
#include "editor/ai/ai_image_service.h"
#include "editor/core/document.h"
#include "editor/core/editor_state.h"
#include "editor/editor_extensions.h"
#include "editor/view/block_view.h"
#include "editor/view/document_layout.h"
#include "editor/view/editor_widget.h"
#include "kit/buttons.h"

#include <QMouseEvent>
#include <QVBoxLayout>

namespace ltt::editor::ai {

namespace {

// Looks the node up by id on each use, so no Node pointer is held across document changes. Callers
// have to test for null, which they get when the state is gone.
const Node* blockNode(const QPointer<EditorState>& state, NodeId node)
{
    return state ? state->document().nodeById(node) : nullptr;
}

// Heights the block takes before its widget has measured itself.
qreal estimatedCardHeight(AIImageCardKind kind)
{
    switch (kind) {
    case AIImageCardKind::input: return 420;
    case AIImageCardKind::generating: return AIImageCardMetrics::kGeneratingMinHeight;
    case AIImageCardKind::result: return 460;
    }
    return 120;
}

} // namespace

// A completed node without an image URL falls back to the form, as idle and error do, so the
// result card is chosen only when there is a picture to show.
AIImageCardKind aiImageCardKind(const Json& attributes)
{
    switch (parseAIImageStatus(jsonMember(attributes, "status"))) {
    case AIImageStatus::generating: return AIImageCardKind::generating;
    case AIImageStatus::completed:
        return resultImageUrl(attributes) ? AIImageCardKind::result : AIImageCardKind::input;
    case AIImageStatus::idle:
    case AIImageStatus::error: break;
    }
    return AIImageCardKind::input;
}

AIImageGeneratorBlock::AIImageGeneratorBlock(QPointer<EditorState> state, NodeId node, QWidget* parent)
    : QWidget(parent), m_state(std::move(state)), m_node(node)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    if (const Node* target = blockNode(m_state, m_node))
        m_service = AIImageServiceRegistry::instance().ensureImageService(*target);
    buildCard();
}

AIImageGeneratorBlock::~AIImageGeneratorBlock() = default;

bool AIImageGeneratorBlock::syncWithNode()
{
    if (!m_service)
        if (const Node* target = blockNode(m_state, m_node))
            m_service = AIImageServiceRegistry::instance().ensureImageService(*target);
    const Node* target = blockNode(m_state, m_node);
    if (!target)
        return false;
    const AIImageCardKind kind = aiImageCardKind(target->attributes());
    // The key matters for the form alone: an idle form whose node turns to error gets a new key
    // and is rebuilt with the message. It must be composed exactly as buildCard composes
    // m_cardKey, or each sync would replace the form while the user types.
    const QString key = kind == AIImageCardKind::input
                            ? aiImageStatusName(parseAIImageStatus(target->attribute("status"))) + QLatin1Char('|') +
                                  jsonString(target->attributes(), "errorMessage")
                            : QString();
    if (m_card && kind == m_kind && key == m_cardKey)
        return false;
    buildCard();
    return true;
}

void AIImageGeneratorBlock::buildCard()
{
    // The old card leaves the layout and is hidden at once, so it takes no room beside the new one
    // until deleteLater destroys it.
    if (m_card) {
        layout()->removeWidget(m_card);
        m_card->hide();
        // A card may be the one whose button started this change.
        m_card->deleteLater();
    }
    const Node* target = blockNode(m_state, m_node);
    const Json& attributes = target ? target->attributes() : nullJson();
    m_kind = aiImageCardKind(attributes);
    const AIImageStatus status = parseAIImageStatus(jsonMember(attributes, "status"));
    m_cardKey = m_kind == AIImageCardKind::input
                    ? aiImageStatusName(status) + QLatin1Char('|') + jsonString(attributes, "errorMessage")
                    : QString();
    QWidget* card = nullptr;
    if (!m_service) {
        auto* empty = new QWidget(this);
        empty->setFixedHeight(100);
        auto* centre = new QVBoxLayout(empty);
        centre->addWidget(new Spinner(20, 2, std::nullopt, empty), 0, Qt::AlignCenter);
        card = empty;
    } else if (m_kind == AIImageCardKind::generating) {
        card = new AIImageGeneratingCard(m_state, m_node, m_service, this);
    } else if (m_kind == AIImageCardKind::result) {
        auto* result = new AIImageResultCard(m_state, m_node, m_service, this);
        connect(result, &AIImageResultCard::contentChanged, this, &AIImageGeneratorBlock::heightChanged);
        card = result;
    } else {
        std::optional<QString> message = jsonOptString(attributes, "errorMessage");
        auto* form = new AIImageGeneratorDialog(m_state, m_node, m_service, status == AIImageStatus::error,
                                                std::move(message), this);
        connect(form, &AIImageGeneratorDialog::contentChanged, this, &AIImageGeneratorBlock::heightChanged);
        card = form;
    }
    m_card = card;
    layout()->addWidget(card);
    card->show();
    Q_EMIT heightChanged();
}

int AIImageGeneratorBlock::heightForWidth(int width) const
{
    if (!m_card)
        return 0;
    // A card without height-for-width is measured by its size hint, with its minimum height as the
    // floor: the spinner's card is fixed at 100, so it takes 100 even if its hint is smaller.
    const int own = m_card->hasHeightForWidth() ? m_card->heightForWidth(width) : m_card->sizeHint().height();
    return std::max(own, m_card->minimumHeight());
}

void AIImageGeneratorBlock::mousePressEvent(QMouseEvent* event)
{
    if (const Node* target = blockNode(m_state, m_node)) {
        // Puts a collapsed selection at offset 0 of the node. QWidget's handler then ignores the
        // press, so it goes on to the parent widget.
        const Position start {target->path(), 0};
        m_state->updateSelection(Selection {start, start});
    }
    QWidget::mousePressEvent(event);
}

AIImageGeneratorBlockView::~AIImageGeneratorBlockView()
{
    // This releases the registry's entry; a widget that outlives the view still holds its own
    // shared pointer to the service.
    AIImageServiceRegistry::instance().releaseImageService(AIImageServiceRegistry::nodeIdText(nodeId()));
}

void AIImageGeneratorBlockView::nodeChanged()
{
    BoxBlockView::nodeChanged();
    // The editor is amid its own update of the views: the card is swapped once it is done.
    if (m_block)
        QMetaObject::invokeMethod(m_block.data(), &AIImageGeneratorBlock::syncWithNode, Qt::QueuedConnection);
}

QWidget* AIImageGeneratorBlockView::createHostedWidget(QWidget* parent)
{
    auto* block = new AIImageGeneratorBlock(context().state(), nodeId(), parent);
    m_block = block;
    // The widget may outlive this view (it is deleted later): the view is found again by its
    // node, and only while the view found hosts this very widget.
    const QPointer<EditorWidget> editor = context().editor();
    const NodeId id = nodeId();
    // The constructor has already built a card and emitted heightChanged by now, so this handler
    // hears later changes only. With the block as context, a queued call is dropped once the block
    // is destroyed.
    QObject::connect(block, &AIImageGeneratorBlock::heightChanged, block, [block, editor, id] {
        if (!editor)
            return;
        BlockView* view = editor->documentLayout().existingView(id);
        if (view && view->hostedWidget() == block)
            view->requestUpdate();
    }, Qt::QueuedConnection);
    return block;
}

QRectF AIImageGeneratorBlockView::hostedWidgetRect() const
{
    return contentRect().adjusted(0, kVerticalPadding, 0, -kVerticalPadding);
}

// Has to match hostedWidgetRect, which takes the same padding off top and bottom. Before the
// widget exists an estimate serves: a form gives 420 + 2 * 8 = 436.
qreal AIImageGeneratorBlockView::boxHeight(qreal width) const
{
    if (m_block)
        return m_block->heightForWidth(int(width)) + 2 * kVerticalPadding;
    return estimatedCardHeight(aiImageCardKind(node().attributes())) + 2 * kVerticalPadding;
}

void AIImageGeneratorBlockView::paintBox(QPainter&, const QRectF&, const PaintContext&) {}

void installAIImageGenerator()
{
    auto builder = std::make_shared<ViewBlockBuilder<AIImageGeneratorBlockView>>();
    builder->configuration.selection.caret = false;
    registerOwnBlockBuilder(kAIImageNodeType, builder, {EditorPageKind::article});
}

} // namespace ltt::editor::ai

#include "moc_ai_image_generator_block.cpp"
