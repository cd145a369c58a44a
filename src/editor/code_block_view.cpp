/*
 * Shows a code block as a rounded panel with monospaced, coloured text and a language picker in a
 * strip above the text. Layout keeps the colours current: it compares a key made of language and
 * text with the last one highlighted, then clears the formats, takes cached ones or starts an
 * asynchronous request whose answer fills them in later. The formats live in a list shared with
 * the text decorator. The picker finds its node by id and writes the language through
 * setCodeLanguage; the next layout sees the changed key.
 */
#include "editor/code_block_view.h"

#include "editor/block_controls.h"
#include "editor/code_block.h"
#include "editor/code_highlighting.h"
#include "editor/core/block_types.h"
#include "editor/own_blocks.h"
#include "editor/view/editor_widget.h"
#include "kit/buttons.h"
#include "kit/popover.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace ltt::editor {

namespace {

// The null character separates the two parts, so that language and code cannot run together into
// the key of another pair. The control character stands for no language, which keeps automatic
// detection apart from any named one.
QString highlightKey(const std::optional<QString>& language, const QString& code)
{
    return language.value_or(QStringLiteral("\x01")) + QChar(0) + code;
}

// The view may be gone when the answer comes: only a view that still holds its token hears it.
QCoro::Task<void> fetchHighlight(std::weak_ptr<CodeBlock*> view, QString code, std::optional<QString> language,
                                 std::function<void(CodeBlock&, std::optional<QList<QTextLayout::FormatRange>>)> done)
{
    // The parameters are taken by value because they must live in the coroutine's frame: the
    // caller has returned by the time a suspended request resumes.
    auto highlighting = highlightCode(code, language);
    std::optional<QList<QTextLayout::FormatRange>> formats = co_await highlighting;
    if (const std::shared_ptr<CodeBlock*> alive = view.lock())
        done(**alive, std::move(formats));
}

} // namespace

// ---- the language picker ---------------------------------------------------------------------

CodeLanguagePicker::CodeLanguagePicker(EditorWidget* editor, NodeId node, QWidget* parent)
    : QWidget(parent), m_editor(editor), m_node(node)
{
    setObjectName(QStringLiteral("codeLanguagePicker"));
    auto* box = new QHBoxLayout(this);
    box->setContentsMargins(CodeBlockMetrics::kPickerGap, 0, CodeBlockMetrics::kPickerGap, 0);
    box->setSpacing(0);
    FlatTextButton::Options options;
    options.textColor = QColor(Qt::white);
    options.overflow = TextOverflow::ellipsis;
    options.padding = QMargins(12, 4, 12, 4);
    options.mainAxisAlignment = Qt::AlignLeft;
    options.hoverColor = QColor(255, 255, 255, 20);
    options.minimumSize = QSize(0, 0);
    options.maximumSize = QSize(CodeBlockMetrics::kPickerWidth, QWIDGETSIZE_MAX);
    m_anchor = new FlatTextButton(label(), {}, options, this);
    box->addWidget(m_anchor, 0, Qt::AlignLeft | Qt::AlignVCenter);
    box->addStretch();
    // Made before the popover, whose options carry it; choose() closes the list through the same
    // controller.
    m_controller = new PopoverController(this);
    AppPopover::Options popover;
    popover.controller = m_controller;
    popover.direction = PopoverDirection::rightWithTopAligned;
    popover.constraints = {0, 240, 0, 600};
    popover.clickHandler = PopoverClickHandler::listener;
    // The list comes from a callback, so it can show the language the node has when the list is
    // built.
    m_popover = new AppPopover(m_anchor, [this] { return buildList(); }, popover, m_anchor);
    // hostedWidgetRect reports this same size to the block, so the two must change together.
    setFixedSize(CodeBlockMetrics::kPickerWidth + 2 * CodeBlockMetrics::kPickerGap, CodeBlockMetrics::kPickerHeight);
}

QString CodeLanguagePicker::label() const
{
    // The node is looked up by id each time, since a kept pointer might not survive an edit. A
    // missing editor or node is labelled like a block without a language.
    const Node* node = m_editor ? m_editor->state().document().nodeById(m_node) : nullptr;
    const std::optional<QString> language = node ? codeBlockLanguage(*node) : std::nullopt;
    return (language ? capitalizeFirst(*language) : QStringLiteral("Auto")) + QLatin1Char(' ');
}

void CodeLanguagePicker::refresh()
{
    m_anchor->label()->setText(label());
}

QWidget* CodeLanguagePicker::buildList()
{
    const Node* node = m_editor ? m_editor->state().document().nodeById(m_node) : nullptr;
    const std::optional<QString> language = node ? codeBlockLanguage(*node) : std::nullopt;
    QStringList labels;
    for (const QString& entry : codeBlockLanguages())
        labels << capitalizeFirst(entry);
    // -1 stands for no selected entry; it results from a node without a language and also from a
    // stored one that the list lacks.
    const int selected = language ? int(codeBlockLanguages().indexOf(*language)) : -1;
    // The list's callback holds a guarded pointer, as the picker may be destroyed while the list
    // is still open.
    QPointer<CodeLanguagePicker> self(this);
    return new CodeLanguageList(labels, selected, [self](int index) {
        // The index is mapped back through the original names, because the capitalized labels are
        // not what a node stores.
        if (self)
            self->choose(codeBlockLanguages().value(index));
    });
}

void CodeLanguagePicker::choose(const QString& language)
{
    closePopoverOfController(m_controller);
    if (!m_editor)
        return;
    if (const Node* node = m_editor->state().document().nodeById(m_node))
        setCodeLanguage(m_editor->state(), *node, language);
    // Reads the label back from the document, so it shows what is stored there even if the change
    // was not applied.
    refresh();
}

// ---- the block -------------------------------------------------------------------------------

CodeBlock::CodeBlock(const Node& node, BlockContext& context, const BlockBuilder& builder)
    : TextBlockView(node, context, builder), m_formats(std::make_shared<QList<QTextLayout::FormatRange>>()),
      m_alive(std::make_shared<CodeBlock*>(this))
{
}

// Destroying m_alive with the view expires the weak tokens of requests under way, and their
// answers are then dropped.
CodeBlock::~CodeBlock() = default;

QMarginsF CodeBlock::textMargins() const
{
    // The top margin holds the picker's height and a gap above and below it, matching the place
    // hostedWidgetRect gives the picker, so the text starts beneath it.
    return {CodeBlockMetrics::kInsetLeft, qreal(CodeBlockMetrics::kPickerHeight + 2 * CodeBlockMetrics::kPickerGap),
            CodeBlockMetrics::kInsetRight, CodeBlockMetrics::kInsetBottom};
}

TextAreaOptions CodeBlock::textOptions() const
{
    TextAreaOptions options = TextBlockView::textOptions();
    EditorTextStyle code;
    // Families are tried in order, so characters the first font lacks, such as Chinese ones, can
    // come from the next.
    code.families = QStringList {QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Noto Sans Mono CJK SC"),
                                 QStringLiteral("monospace")};
    code.pixelSize = CodeBlockMetrics::kFontSize;
    code.color = QColor::fromRgba(CodeBlockMetrics::kText);
    options.blockStyle = options.blockStyle.mergedWith(code);
    options.placeholderStyle = options.placeholderStyle.mergedWith(code);
    options.alignment = Qt::AlignLeading;
    // Captures the shared list and not the view, so the decorator stays valid on its own. New
    // formats must therefore be written into the same list; pointing m_formats at another one
    // would leave the decorator with the old.
    options.decorator = [formats = m_formats](const Delta& text, QList<QTextLayout::FormatRange>& out) {
        // Formats of an earlier text stay until the new ones arrive; they are cut to the text.
        const int length = text.length();
        for (const QTextLayout::FormatRange& range : *formats) {
            if (range.start >= length)
                continue;
            // In a text of 10 characters a range starting at 8 with length 5 is cut to 2, while
            // one starting at 10 was skipped above.
            QTextLayout::FormatRange clipped = range;
            clipped.length = std::min(range.length, length - range.start);
            out.append(clipped);
        }
    };
    return options;
}

void CodeBlock::layout(qreal width)
{
    const std::optional<QString> language = codeBlockLanguage(node());
    const QString key = highlightKey(language, node().plainText());
    // An unchanged key means that only the width or the like differs, and the present formats are
    // kept.
    if (key != m_highlightedKey) {
        if (!isHighlightedLanguage(language)) {
            m_highlightedKey = key;
            // The options are invalidated only if there were colours to remove.
            if (!m_formats->isEmpty()) {
                m_formats->clear();
                invalidateTextOptions();
            }
        } else if (auto cached = cachedHighlight(node().plainText(), language)) {
            m_highlightedKey = key;
            *m_formats = *cached;
            invalidateTextOptions();
        } else {
            // The key is not recorded yet, so further layouts come back here until the answer
            // arrives; requestHighlight ignores them while a request is running.
            requestHighlight();
        }
    }
    // Runs after the highlighting step so that cached formats already count in this pass, and
    // before the direction is read from the laid out text.
    TextBlockView::layout(width);
    noteOwnBlockDirection(*this, m_text.direction(), m_lastDirection);
    // The language can also change without the picker, by undo for example, and its label catches
    // up here. There is no picker until createHostedWidget has run.
    if (m_picker)
        m_picker->refresh();
}

void CodeBlock::requestHighlight()
{
    if (m_requesting)
        return;
    // Set before the request starts: the coroutine runs at once up to its first suspension and may
    // finish within the call, and its answer clears the flag.
    m_requesting = true;
    const std::optional<QString> language = codeBlockLanguage(node());
    const QString code = node().plainText();
    const QString key = highlightKey(language, code);
    fetchHighlight(m_alive, code, language, [key](CodeBlock& self, std::optional<QList<QTextLayout::FormatRange>> formats) {
        self.m_requesting = false;
        // This is the key of the text that was sent, not of the text now in the node, so a later
        // edit shows up as a difference. It is recorded after a failure too, which stops each
        // layout from asking again for the same text.
        self.m_highlightedKey = key;
        // A failure leaves the text plain; an edit made meanwhile is asked for at the next layout.
        *self.m_formats = formats.value_or(QList<QTextLayout::FormatRange>());
        self.invalidateTextOptions();
    });
}

void CodeBlock::paintBackground(QPainter& painter, const PaintContext&)
{
    // Restored below so that antialiasing does not carry over to what is painted next.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath panel;
    panel.addRoundedRect(contentRect(), CodeBlockMetrics::kRadius, CodeBlockMetrics::kRadius);
    painter.fillPath(panel, QColor::fromRgba(CodeBlockMetrics::kPanel));
    painter.restore();
}

QWidget* CodeBlock::createHostedWidget(QWidget* parent)
{
    // The picker gets the node's id rather than the node, and its parent owns it; m_picker only
    // serves to refresh it from layout.
    auto* picker = new CodeLanguagePicker(context().editor(), nodeId(), parent);
    m_picker = picker;
    return picker;
}

QRectF CodeBlock::hostedWidgetRect() const
{
    const QRectF content = contentRect();
    // The side gaps lie within the picker as its own margins, so the rectangle starts at the
    // content's left edge and is two gaps wider than the button's limit.
    return {content.left(), content.top() + CodeBlockMetrics::kPickerGap,
            qreal(CodeBlockMetrics::kPickerWidth + 2 * CodeBlockMetrics::kPickerGap), qreal(CodeBlockMetrics::kPickerHeight)};
}

BlockBuilderPtr codeBlockBuilder()
{
    auto builder = std::make_shared<ViewBlockBuilder<CodeBlock>>();
    // Set on this builder's configuration, so it applies to the code blocks it builds.
    builder->configuration.selection.selectionColor = QColor::fromRgba(CodeBlockMetrics::kSelection);
    return builder;
}

} // namespace ltt::editor

#include "moc_code_block_view.cpp"
