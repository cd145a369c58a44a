/*
 * Shows an assistant node as a box holding one of four bodies: waiting, input, running or result.
 * The node's attributes are the shared state: user actions write them in a transaction through
 * update(), and refresh() reads them back to pick the body, so an action does not swap bodies
 * itself. A run needs its attributes written first and runNode() called second.
 * AIAssistantBlockView hosts the widget, passes node changes to refresh() and takes its height
 * from the widget, which reports changes back through a callback.
 */
#include "editor/ai/ui/ai_assistant_block.h"

#include "core/user_bloc.h"
#include "editor/ai/ai_node_data.h"
#include "editor/ai/ai_service.h"
#include "editor/ai/ai_task_poller.h"
#include "editor/ai/workflow_events.h"
#include "editor/ai/ui/ai_assistant_views.h"
#include "editor/ai/ui/ai_block_palette.h"
#include "editor/ai/ui/ai_input_panel.h"
#include "editor/ai/ui/ai_option_submenu.h"
#include "editor/ai_entries.h"
#include "editor/core/block_types.h"
#include "editor/core/document.h"
#include "editor/core/editor_state.h"
#include "editor/editor_extensions.h"
#include "editor/toolbar_controls.h"
#include "editor/view/editor_widget.h"
#include "kit/buttons.h"
#include "kit/toasts.h"
#include "shell/provided_holders.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

#include <stdexcept>

namespace ltt::editor::ai {

namespace {

// The box shown while the block has no service yet.
class WaitingBody : public AIAssistantBody {
public:
    explicit WaitingBody(QWidget* parent) : AIAssistantBody(parent)
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new Spinner(20, 2, AIBlockPalette::current().accent, this), 0, Qt::AlignCenter);
    }
    // The same height blockHeight() assumes when there is no body, so the block does not jump when
    // the spinner appears.
    [[nodiscard]] int bodyHeight(int) const override { return AIBlockMetrics::kSpinnerBoxHeight; }
    void refresh(const AIAssistantNodeData&, bool) override {}
};

QString exceptionText(const std::exception& error)
{
    return QString::fromUtf8(error.what());
}

} // namespace

// The attachment must exist before the first refresh(), which asks it for a service. If the node
// is already gone, that refresh returns early and the block has no body, a case blockHeight()
// allows for.
AIAssistantBlock::AIAssistantBlock(EditorWidget* editor, NodeId node, QWidget* parent)
    : QWidget(parent), m_editor(editor), m_node(node)
{
    setObjectName(QStringLiteral("aiAssistantBlock"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, AIBlockMetrics::kBodyPadding, 0, AIBlockMetrics::kBodyPadding);
    layout->setSpacing(0);
    QPointer<UserBloc> points;
    if (auto holder = findHolder<UserBloc>(editor))
        points = holder.get();
    m_attachment = new AIServiceAttachment(node, [] { return true; }, points, this);
    // The service's announcements take the same road as node changes; only the flag handed to the
    // body differs.
    connect(m_attachment, &AIServiceAttachment::rebuildRequested, this, [this] { refresh(true); });
    refresh(false);
}

AIAssistantBlock::~AIAssistantBlock() = default;

// Looks the node up by id on each call instead of keeping a pointer, because edits can remove it.
// Null when the editor or the node has gone, so callers test the result.
const Node* AIAssistantBlock::node() const
{
    return m_editor ? m_editor->state().document().nodeById(m_node) : nullptr;
}

EditorState* AIAssistantBlock::state() const
{
    return m_editor ? &m_editor->state() : nullptr;
}

// Attaches lazily and tells whether a service is there. A block that found none tries again at
// each refresh and at each operation, option or prompt, and so can leave the waiting body later.
bool AIAssistantBlock::attachService()
{
    if (!m_attachment->service())
        if (const Node* target = node())
            m_attachment->attachAIService(*target);
    return m_attachment->service() != nullptr;
}

// m_kind tells the real type of m_body, which is what makes the static_cast valid here and in the
// next two accessors. showBody() is the one place that sets the two, and must keep them matched.
AIAssistantInputPanel* AIAssistantBlock::inputPanel() const
{
    return m_kind == BodyKind::input ? static_cast<AIAssistantInputPanel*>(m_body) : nullptr;
}

AIAssistantRunningView* AIAssistantBlock::runningView() const
{
    return m_kind == BodyKind::running ? static_cast<AIAssistantRunningView*>(m_body) : nullptr;
}

AIAssistantResultView* AIAssistantBlock::resultView() const
{
    return m_kind == BodyKind::result ? static_cast<AIAssistantResultView*>(m_body) : nullptr;
}

// m_submenu is a QPointer, so a submenu that has been destroyed reads as null here.
AIOptionSubmenu* AIAssistantBlock::lastSubmenu() const
{
    return qobject_cast<AIOptionSubmenu*>(m_submenu.data());
}

// The padding counts twice, above and below: with a padding of 8, a body of 100 gives 116.
int AIAssistantBlock::blockHeight(int width) const
{
    const int body = m_body ? m_body->bodyHeight(width) : AIBlockMetrics::kSpinnerBoxHeight;
    return body + 2 * AIBlockMetrics::kBodyPadding;
}

// Brings the body in line with the node. A body whose kind still fits is kept and only refreshed,
// so the widget and its state survive unrelated node changes. With the node gone, the current body
// stays as it is.
void AIAssistantBlock::refresh(bool announced)
{
    const Node* target = node();
    if (!target)
        return;
    const AIAssistantNodeData data = AIAssistantNodeData::read(target->attributes());
    BodyKind kind = BodyKind::waiting;
    // Without a service the block waits, whatever the node says. With one, isProcessing outranks
    // isCompleted: a node with both set shows the running view, and one with neither shows the
    // input panel.
    if (attachService())
        kind = data.isProcessing ? BodyKind::running : data.isCompleted ? BodyKind::result : BodyKind::input;
    // The test for a missing body is needed on the first call: m_kind starts as waiting, so a
    // first waiting body would otherwise look as if it were already shown.
    if (kind != m_kind || !m_body)
        showBody(kind, data);
    m_body->refresh(data, announced);
}

// The widget can outlive its view, and the height callback captures that view. Clearing the
// callback first means that a height timer already queued finds nothing to call.
void AIAssistantBlock::release()
{
    m_heightChanged = nullptr;
    disconnect(m_attachment, nullptr, this, nullptr);
    if (AIAssistantRunningView* running = runningView())
        running->poller()->cancelPollTimer();
    if (AIOptionSubmenu* submenu = lastSubmenu())
        submenu->close();
}

void AIAssistantBlock::showBody(BodyKind kind, const AIAssistantNodeData& data)
{
    Q_UNUSED(data);
    // Deletion is deferred because the old body's own handler may still be on the stack, as when a
    // submitted prompt leads to the running view. Hiding it at once keeps it out of the layout
    // until then.
    if (m_body) {
        m_body->hide();
        m_body->deleteLater();
    }
    // From here until the switch assigns m_body, the kind already names the new body while the
    // pointer still holds the old one; the typed accessors must not be used in between.
    m_kind = kind;
    QPointer<AIAssistantBlock> self(this);
    switch (kind) {
    case BodyKind::waiting: m_body = new WaitingBody(this); break;
    case BodyKind::input: {
        AIInputPanelActions actions;
        // Translation and style switching need a second choice from a submenu before they can run;
        // the other operations go straight to chooseOperation().
        actions.choose = [this](AIOperationType operation, QWidget* item) {
            if (operation == AIOperationType::translate)
                openLanguageMenu(operation, item);
            else if (operation == AIOperationType::switchStyle)
                openStyleMenu(operation, item);
            else
                chooseOperation(operation);
        };
        actions.submit = [this](const QString& text) { submitPrompt(text); };
        actions.reset = [this] { resetChosenScene(); };
        actions.promptFocused = [this, self] {
            clearEditorSelection();
            // Again after the frame: the press that focused the field may still move the caret.
            QTimer::singleShot(0, this, [self] {
                if (self)
                    self->clearEditorSelection();
            });
        };
        m_body = new AIAssistantInputPanel(std::move(actions), this);
        break;
    }
    case BodyKind::running:
        // refresh() picks this kind only once a service is attached, so the view is given a real
        // one. The stop callback asks for the service again when it fires and does nothing if the
        // block or the service has gone.
        m_body = new AIAssistantRunningView(state(), m_node, m_attachment->service(), [this, self] {
            if (self && m_attachment->service())
                (void)m_attachment->service()->stopAIGeneration(state(), m_node, this);
        }, this);
        break;
    case BodyKind::result: {
        AIAssistantViewActions actions;
        actions.retry = [this] {
            if (m_attachment->service())
                (void)m_attachment->service()->retryAIRun(state(), m_node);
        };
        actions.copy = [this](const QString& text) { copyAIResult(text); };
        actions.discard = [this] { deleteBlock(); };
        actions.apply = [this](const QString& mode, const QString& text) {
            if (m_attachment->service())
                (void)m_attachment->service()->applyAIResult(state(), m_node, mode, text, this);
        };
        m_body = new AIAssistantResultView(std::move(actions), this);
        break;
    }
    }
    connect(m_body, &AIAssistantBody::heightChanged, this, &AIAssistantBlock::bodyHeightChanged);
    layout()->addWidget(m_body);
    // A child added to a parent that is already on screen stays hidden until it is shown
    // explicitly.
    m_body->show();
    // Swapping bodies changes the height without the new body having to signal it.
    bodyHeightChanged();
}

void AIAssistantBlock::bodyHeightChanged()
{
    // Bodies change while the editor lays the document out (a node changed): the editor hears
    // of the new height once that is over.
    if (m_heightPending)
        return;
    // The flag merges requests: of three changes in one event-loop turn, the first queues the
    // timer and the other two return above, so the callback runs once.
    m_heightPending = true;
    QPointer<AIAssistantBlock> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        // Cleared before the callback, so that a height change raised during it queues a new turn
        // instead of being swallowed.
        self->m_heightPending = false;
        if (self->m_heightChanged)
            self->m_heightChanged();
    });
}

// Writes the attributes as one transaction and throws when the block is gone or the edit is
// refused. The callers rely on the throw: it skips the runNode() that follows, so no run starts
// from attributes that were not written.
void AIAssistantBlock::update(const Json& attributes)
{
    EditorState* editorState = state();
    const Node* target = node();
    if (!editorState || !target)
        throw std::runtime_error("the block is gone");
    Transaction transaction = editorState->transaction();
    transaction.updateNode(*target, attributes);
    const ApplyResult result = editorState->apply(std::move(transaction));
    if (!result.isApplied())
        throw std::runtime_error(result.error().toStdString());
}

// Call this only after update() has succeeded: the service gets just the state and the node id,
// not the operation or the text.
void AIAssistantBlock::runNode()
{
    if (auto service = m_attachment->service())
        (void)service->runAIOperation(state(), m_node);
}

void AIAssistantBlock::clearEditorSelection()
{
    if (EditorState* editorState = state(); editorState && editorState->selection())
        editorState->updateSelection(std::nullopt);
}

// Either starts a run at once or only marks the node with the operation and waits for a prompt.
// The scenario decides which, together with whether the operation is an immediate one.
void AIAssistantBlock::chooseOperation(AIOperationType operation)
{
    try {
        if (!attachService()) {
            aiConsole(QStringLiteral("无法获取AIService实例"));
            return;
        }
        const Node* target = node();
        if (!target)
            return;
        const AIAssistantNodeData data = AIAssistantNodeData::read(target->attributes());
        if (AIAssistantInputPanel* panel = inputPanel())
            panel->clearPrompt();
        const AIOperationInfo& info = aiOperation(operation);
        // An operation needs text to work on: a document without text, or a selection scenario
        // whose stored selection is missing or empty, ends here with the node unchanged.
        if (data.nodeScenario == AINodeScenario::documentWithoutSelection &&
            editorDocumentText(state()->document()).isEmpty())
            return;
        if (data.nodeScenario == AINodeScenario::selectedText && (!data.selectedText || data.selectedText->isEmpty()))
            return;
        // In an empty document even an immediate operation falls through to the prompt below, as
        // there is no text to run it on.
        if (data.nodeScenario != AINodeScenario::emptyDocument && isImmediateOperation(operation)) {
            // The old result is cleared in the same transaction that sets isProcessing, so the
            // running view does not start with text from an earlier run.
            update(Json {{"title", toStd(info.label)}, {"resultText", ""}, {"thinkingText", nullptr},
                         {"isCompleted", false}, {"operationType", toStd(info.name)}, {"isProcessing", true}});
            runNode();
            return;
        }
        // isProcessing is not set here, so no run starts; the run comes with submitPrompt().
        update(Json {{"title", toStd(info.label)}, {"operationType", toStd(info.name)}, {"promptPrefix", toStd(info.label)}});
        // The panel is asked for again because the update may have led to another body.
        if (AIAssistantInputPanel* panel = inputPanel())
            panel->focusPrompt();
    } catch (const std::exception& error) {
        aiConsole(QStringLiteral("处理AI操作失败: ") + exceptionText(error));
    }
}

void AIAssistantBlock::openLanguageMenu(AIOperationType operation, QWidget* item)
{
    openOptionMenu(operation, item, languageOptions(), "languageType");
}

void AIAssistantBlock::openStyleMenu(AIOperationType operation, QWidget* item)
{
    openOptionMenu(operation, item, styleOptions(), "styleType");
}

// `key` is kept as a bare pointer in the callback, which can fire long after this returns. Pass a
// string literal or something that lives as long.
void AIAssistantBlock::openOptionMenu(AIOperationType operation, QWidget* item, const std::vector<AIOption>& options,
                                      const char* key)
{
    QPointer<AIAssistantBlock> self(this);
    // A null label is ignored, whereas an empty but non-null one would be applied. The guard on
    // the block is needed because the callback may come after the block has been deleted.
    m_submenu = AIOptionSubmenu::open(this, [self, operation, key](const QString& label) {
        if (self && !label.isNull())
            self->applyOptionChoice(operation, key, label);
    }, options, item);
}

// Takes the choice without a menu. The key has to match the one openLanguageMenu() passes, or the
// two roads would write different attributes.
void AIAssistantBlock::applyLanguageChoice(AIOperationType operation, const QString& label)
{
    applyOptionChoice(operation, "languageType", label);
}

void AIAssistantBlock::applyStyleChoice(AIOperationType operation, const QString& label)
{
    applyOptionChoice(operation, "styleType", label);
}

// Stores the chosen option and starts the run. Both happen under one try, so a refused edit is
// logged and nothing runs.
void AIAssistantBlock::applyOptionChoice(AIOperationType operation, const char* key, const QString& label)
{
    try {
        const Node* target = node();
        if (!target)
            return;
        const AIAssistantNodeData data = AIAssistantNodeData::read(target->attributes());
        if (!attachService()) {
            aiConsole(QStringLiteral("无法获取AIService实例"));
            return;
        }
        // Unlike chooseOperation(), there is no fallback to the prompt: an empty document, or a
        // selectedText scenario with "" stored, drops the choice silently.
        const bool allowed =
            (data.nodeScenario == AINodeScenario::documentWithoutSelection &&
             !editorDocumentText(state()->document()).isEmpty()) ||
            (data.nodeScenario == AINodeScenario::selectedText && data.selectedText && !data.selectedText->isEmpty());
        if (!allowed)
            return;
        const AIOperationInfo& info = aiOperation(operation);
        Json attributes {{"title", toStd(info.label)}, {"resultText", ""}, {"thinkingText", nullptr},
                         {"isCompleted", false}, {"operationType", toStd(info.name)}, {"isProcessing", true}};
        // Added to the same update as isProcessing, so the option is already on the node when the
        // run starts. A translation, for instance, carries its label under "languageType".
        attributes[key] = toStd(label);
        update(attributes);
        runNode();
    } catch (const std::exception& error) {
        aiConsole(QStringLiteral("处理AI操作失败: ") + exceptionText(error));
    }
}

void AIAssistantBlock::submitPrompt(const QString& text)
{
    if (text.isEmpty())
        return;
    try {
        if (!attachService()) {
            aiConsole(QStringLiteral("无法获取AIService实例"));
            return;
        }
        // Writes neither title nor operationType; those are set when an operation is picked in
        // chooseOperation().
        update(Json {{"inputText", toStd(text)}, {"resultText", ""}, {"thinkingText", nullptr},
                     {"isCompleted", false}, {"isProcessing", true}});
        runNode();
    } catch (const std::exception& error) {
        aiConsole(QStringLiteral("处理AI提示提交失败: ") + exceptionText(error));
    }
}

// Takes back what chooseOperation() writes when it waits for a prompt: the same three attributes,
// with the title returned to the general rewrite label. No run is started or stopped.
void AIAssistantBlock::resetChosenScene()
{
    try {
        update(Json {{"title", toStd(kAIRewriteLabel)}, {"operationType", nullptr}, {"promptPrefix", nullptr}});
    } catch (const std::exception& error) {
        aiConsole(QStringLiteral("处理AI操作失败: ") + exceptionText(error));
    }
}

void AIAssistantBlock::copyAIResult(const QString& text)
{
    if (text.isEmpty())
        return;
    // The text may carry the model's thinking; only the visible part goes to the clipboard.
    QGuiApplication::clipboard()->setText(splitThinkingText(text).visible);
    showInfoToast(this, QStringLiteral("已复制到剪贴板"));
}

void AIAssistantBlock::deleteBlock()
{
    EditorState* editorState = state();
    const Node* target = node();
    if (!editorState || !target)
        return;
    // The service drops the node before the node leaves the document. Nothing of this widget is
    // used after the edit, since removing the node can make the editor let go of the block.
    if (auto service = m_attachment->service())
        service->forgetNode(m_node);
    Transaction transaction = editorState->transaction();
    transaction.deleteNode(*target);
    (void)editorState->apply(std::move(transaction));
}

void AIAssistantBlock::paintEvent(QPaintEvent*)
{
    const AIBlockPalette palette = AIBlockPalette::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Leaves the vertical padding outside the box; the half pixels centre the 1 px border on whole
    // pixels. A 200 x 116 widget with a padding of 8 gets a box from (0.5, 8.5) to (199.5, 107.5).
    const QRectF box = QRectF(rect()).adjusted(0.5, AIBlockMetrics::kBodyPadding + 0.5, -0.5,
                                               -AIBlockMetrics::kBodyPadding - 0.5);
    QPainterPath path;
    path.addRoundedRect(box, AIBlockMetrics::kRadius, AIBlockMetrics::kRadius);
    painter.fillPath(path, palette.background);
    // Only the input panel has a band. The panel's geometry is in this widget's coordinates, so
    // its top plus the band height is directly the y where the gradient ends.
    if (const AIAssistantInputPanel* panel = inputPanel()) {
        // The prompt's band, clipped to the box's rounded corners.
        const qreal band = panel->geometry().top() + panel->promptBandHeight();
        QLinearGradient faint(0, box.top(), 0, band);
        faint.setColorAt(0, palette.gradientTop);
        faint.setColorAt(1, palette.gradientBottom);
        QPainterPath top;
        top.addRect(QRectF(box.left(), box.top(), box.width(), band - box.top()));
        painter.fillPath(path.intersected(top), faint);
    }
    // The border comes last, or the band's fill would cover its inner half.
    painter.setPen(QPen(palette.divider, 1));
    painter.drawPath(path);
}

void AIAssistantBlock::mousePressEvent(QMouseEvent* event)
{
    // A press that no control took selects the block.
    if (EditorState* editorState = state(); editorState && node())
        editorState->updateSelection(Selection::collapsed(node()->path(), 0));
    // An ignored press would travel on to the parent widget, where the editor could handle it a
    // second time.
    event->accept();
}

// --- view ------------------------------------------------------------------------------------

AIAssistantBlockView::~AIAssistantBlockView()
{
    // The hosted widget may be deleted later than this view, so its callback into the view has to
    // be cut now.
    if (AIAssistantBlock* hosted = block())
        hosted->release();
}

AIAssistantBlock* AIAssistantBlockView::block() const
{
    return qobject_cast<AIAssistantBlock*>(hostedWidget());
}

QWidget* AIAssistantBlockView::createHostedWidget(QWidget* parent)
{
    EditorWidget* editor = context().editor();
    if (!editor)
        return nullptr;
    auto* hosted = new AIAssistantBlock(editor, nodeId(), parent);
    // Captures the view as a bare pointer; the release() in the view's destructor is what keeps it
    // from being called afterwards.
    hosted->setHeightChanged([this] { requestUpdate(); });
    return hosted;
}

// Closes the loop for edits: attributes written by the widget's update() come back here and choose
// the body.
void AIAssistantBlockView::nodeChanged()
{
    BoxBlockView::nodeChanged();
    if (AIAssistantBlock* hosted = block())
        hosted->refresh(false);
}

void AIAssistantBlockView::layout(qreal width)
{
    // The height is the hosted block's: it is made before the first layout.
    if (!hostedWidget())
        if (EditorWidget* editor = context().editor())
            ensureHostedWidget(editor->viewport());
    BoxBlockView::layout(width);
}

// Before the widget exists, this gives the height of a block showing the spinner, the same value
// blockHeight() gives without a body. The width is cut to whole pixels: 640.7 is measured as 640.
qreal AIAssistantBlockView::boxHeight(qreal width) const
{
    const AIAssistantBlock* hosted = block();
    return hosted ? hosted->blockHeight(int(width)) : AIBlockMetrics::kSpinnerBoxHeight + 2 * AIBlockMetrics::kBodyPadding;
}

// --- toolbar entries and installation ------------------------------------------------------------

void insertAIAssistantFromToolbar(EditorWidget& editor)
{
    try {
        // A false result is turned into an exception so that both kinds of failure end in the one
        // toast below.
        if (!insertAIAssistantBlock(editor.state()))
            throw std::runtime_error("the block could not be inserted");
    } catch (const std::exception&) {
        showInfoToast(&editor, QStringLiteral("处理失败，请重试"));
    }
}

void insertAIImageGeneratorFromToolbar(EditorWidget& editor)
{
    try {
        if (!insertAIImageBlock(editor.state()))
            throw std::runtime_error("the block could not be inserted");
    } catch (const std::exception& error) {
        aiConsole(QStringLiteral("error: ") + exceptionText(error));
        showInfoToast(&editor, QStringLiteral("处理失败，请重试"));
    }
}

// The block is registered for article pages alone. It gets no outer margin, because the widget
// draws its own padding, and no caret, because it is selected only as a whole.
void installAIAssistantBlock()
{
    auto builder = std::make_shared<ViewBlockBuilder<AIAssistantBlockView>>();
    builder->configuration.padding = [](const Node&) { return QMarginsF(); };
    builder->configuration.selection.caret = false;
    registerOwnBlockBuilder(blocks::kAiAssistant, builder, {EditorPageKind::article});
    aiToolbarActions().rewrite = insertAIAssistantFromToolbar;
    aiToolbarActions().image = insertAIImageGeneratorFromToolbar;
}

} // namespace ltt::editor::ai

#include "moc_ai_assistant_block.cpp"
