/*
 * Builds the article toolbar as one list of controls and splits it between a main row and an
 * optional second row, according to the widget's width. State signals, theme changes, resizes and
 * the toggle lead to rebuild(), but state and theme changes first try refreshInPlace(), which only
 * recolours the existing buttons. The version, selection and overflow count of the last build are
 * kept so that repeated signals cost nothing. The export button is created once and survives each
 * rebuild; the other controls in the strips are made anew. A button press goes through
 * runToolbarAction(), which maps the item's id to an edit on the state or a menu of the editor.
 */
#include "editor/editor_toolbar.h"

#include "core/logging.h"
#include "editor/ai_entries.h"
#include "editor/core/block_types.h"
#include "editor/core/editor_state.h"
#include "editor/document_statistics.h"
#include "editor/editor_extensions.h"
#include "editor/toolbar_controls.h"
#include "editor/toolbar_overflow.h"
#include "editor/toolbar_rules.h"
#include "editor/view/block_editing.h"
#include "editor/view/editor_widget.h"
#include "kit/pressable_widget.h"
#include "kit/scroll_frame.h"
#include "kit/theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace ltt::editor {

namespace {

struct EditorToolbarMetrics {
    static constexpr int kSideSpace = 8;
    static constexpr int kRowHeight = 42;
    static constexpr int kStripPadding = 8;
    static constexpr int kToggleFont = 12;
    static constexpr int kTogglePadding = 6;
};

// "展开" / "收起" in the disabled colour.
class OverflowToggle : public PressableWidget {
public:
    // The width is measured with the same font that paintEvent() uses, plus 6 px on each side. The
    // size is fixed at construction, so a different text needs a new toggle.
    OverflowToggle(QString text, QColor color, std::function<void()> onTap, QWidget* parent)
        : PressableWidget(parent), m_text(std::move(text)), m_color(std::move(color)), m_onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
        const QFontMetrics metrics(uiFont(EditorToolbarMetrics::kToggleFont));
        setFixedSize(metrics.horizontalAdvance(m_text) + 2 * EditorToolbarMetrics::kTogglePadding, ToolbarControlMetrics::kButton);
    }
    QString text() const { return m_text; }
    // Skips the repaint when nothing changes, as refreshInPlace() calls this on each frame of a
    // theme animation.
    void setColor(QColor color)
    {
        if (color == m_color)
            return;
        m_color = std::move(color);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setFont(uiFont(EditorToolbarMetrics::kToggleFont));
        p.setPen(m_color);
        p.drawText(rect(), Qt::AlignCenter, m_text);
    }
    void onTap() override
    {
        // Through a copy: the tap rebuilds the row that holds the toggle.
        if (const auto tap = m_onTap)
            tap();
    }

private:
    QString m_text;
    QColor m_color;
    std::function<void()> m_onTap;
};

// Wraps a strip in a scroll area that takes ownership of it. The strip must already have its
// layout, because QScrollArea requires that before setWidget().
QScrollArea* makeStripArea(QWidget* strip, QWidget* parent)
{
    auto* area = makeTransparentScrollArea(parent);
    // The strip stretches to the viewport when there is room, and scrolls sideways once its
    // controls need more.
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A press on a button passes the focus up to the first ancestor that takes it: the row must
    // not, or every tap would take the caret out of the text.
    area->setFocusPolicy(Qt::NoFocus);
    area->setWidget(strip);
    // setWidget turns the fill on; the toolbar paints the one background.
    strip->setAutoFillBackground(false);
    return area;
}

// Empties a strip's layout and schedules its widgets for deletion, except the one to keep. The
// kept widget loses only its layout item and remains a child of the strip until it is placed
// again.
void clearStrip(QWidget* strip, const QWidget* keep)
{
    QLayout* layout = strip->layout();
    // takeAt() hands over the layout item, so the item is deleted here separately from its widget.
    // Stretches have no widget and lose only the item.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget(); widget && widget != keep) {
            // A tap that rebuilt the toolbar may still be running inside this widget.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

} // namespace

void installEditorToolbar()
{
    // Stores a function, not a finished list, so the items are made anew whenever the slot is
    // called.
    editorExtensions().aiToolbarItems = [] { return ToolbarItems {aiRewriteToolbarItem(), aiImageToolbarItem()}; };
}

EditorToolbarHooks& editorToolbarHooks()
{
    // One shared instance, created at the first call. The reference is mutable, so assigning to
    // insertImage through it installs the hook for all toolbars.
    static EditorToolbarHooks hooks;
    return hooks;
}

// Lays out the fixed frame once: the main row with the statistics badge at its right, and the
// second row below it, hidden. The controls themselves come from the rebuild() at the end, which
// needs both strips and the export button to exist.
EditorToolbar::EditorToolbar(EditorState& state, QString documentName, QWidget* parent)
    : QWidget(parent), m_state(&state), m_documentName(std::move(documentName))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(EditorToolbarMetrics::kSideSpace, 0, EditorToolbarMetrics::kSideSpace, 0);
    column->setSpacing(0);

    auto* row = new QWidget(this);
    row->setFixedHeight(EditorToolbarMetrics::kRowHeight);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(0);
    m_rowStrip = new QWidget;
    auto* strip = new QHBoxLayout(m_rowStrip);
    strip->setContentsMargins(EditorToolbarMetrics::kStripPadding, 0, EditorToolbarMetrics::kStripPadding, 0);
    strip->setSpacing(2 * ToolbarControlMetrics::kButtonSpace);
    m_rowArea = makeStripArea(m_rowStrip, row);
    m_stats = new DocumentStatsBadge(state, row);
    // The stretch of 1 gives the scroll area the remaining width, while the badge keeps the width
    // it asks for.
    rowLayout->addWidget(m_rowArea, 1);
    rowLayout->addWidget(m_stats, 0, Qt::AlignVCenter);
    column->addWidget(row);

    m_overflowStrip = new QWidget;
    auto* overflow = new QHBoxLayout(m_overflowStrip);
    overflow->setContentsMargins(EditorToolbarMetrics::kStripPadding, 0, EditorToolbarMetrics::kStripPadding, 0);
    overflow->setSpacing(2 * ToolbarControlMetrics::kButtonSpace);
    m_overflowArea = makeStripArea(m_overflowStrip, this);
    m_overflowArea->setFixedHeight(EditorToolbarMetrics::kRowHeight);
    m_overflowArea->hide();
    column->addWidget(m_overflowArea);

    // Made once and moved between the strips by later builds, so it has to exist before the first
    // rebuild().
    m_export = new ExportMenuButton(state, m_documentName, m_rowStrip);
    // A transaction and the selection change it brings come one after the other: one rebuild.
    connect(&state, &EditorState::selectionChanged, this, &EditorToolbar::rebuildForState);
    connect(&state, &EditorState::transactionApplied, this, &EditorToolbar::rebuildForState);
    // Every frame of a theme animation: the colours change, the controls stay.
    connect(&ThemeController::instance(), &ThemeController::changed, this, [this] {
        if (!refreshInPlace())
            rebuild();
    });
    rebuild();
}

EditorToolbar::~EditorToolbar() = default;

void EditorToolbar::setEditor(EditorWidget* editor)
{
    m_editor = editor;
}

// One row is 42 px high, and with the second row showing the hint is 84. rebuild() calls
// updateGeometry() because this answer changes with the row's visibility.
QSize EditorToolbar::sizeHint() const
{
    return {int(ToolbarOverflowMetrics::kFullWidth), EditorToolbarMetrics::kRowHeight + (m_overflowArea->isVisible() ? EditorToolbarMetrics::kRowHeight : 0)};
}

// Goes through a full rebuild, since the toggle's text and fixed width differ between the two
// states.
void EditorToolbar::setExpanded(bool expanded)
{
    if (m_expanded == expanded)
        return;
    m_expanded = expanded;
    rebuild();
}

QString EditorToolbar::toggleText() const
{
    return m_expanded ? QStringLiteral("收起") : QStringLiteral("展开");
}

std::vector<QWidget*> EditorToolbar::rowEntries() const
{
    return m_rowEntries;
}

QWidget* EditorToolbar::overflowRow() const
{
    return m_overflowArea;
}

std::vector<QWidget*> EditorToolbar::overflowEntries() const
{
    return m_overflowEntries;
}

// Works out how many trailing entries go to the second row. The total must match what rebuild()
// adds, entry for entry: a control added there has to be counted here, or the split uses a wrong
// total. A group of three items, for instance, counts as four with its divider.
int EditorToolbar::overflowCountForWidth() const
{
    // The two AI chips with their divider, each group with the divider before it, and the
    // export menu with its divider: every entry of the row, dividers included.
    int entries = 3;
    for (const ToolbarButtonGroup& group : toolbarButtonGroups())
        entries += int(group.items.size()) + 1;
    entries += 2;
    return toolbarOverflowCount(width(), toolbarBreakpoints(), entries);
}

void EditorToolbar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Most resize steps leave the count unchanged and keep the controls; only crossing a
    // breakpoint changes the split.
    if (overflowCountForWidth() != m_builtForCount)
        rebuild();
}

void EditorToolbar::paintEvent(QPaintEvent*)
{
    const ToolbarPalette palette = ToolbarPalette::current();
    QPainter p(this);
    p.fillRect(rect(), palette.background);
    if (m_overflowArea->isVisible()) {
        QPen pen(palette.overflowBorder, 0.5);
        p.setPen(pen);
        // The line is drawn at the second row's top edge, on the toolbar itself, and needs the
        // strips to have no fill of their own to show.
        const qreal y = m_overflowArea->geometry().top();
        p.drawLine(QPointF(m_overflowArea->geometry().left(), y), QPointF(m_overflowArea->geometry().right(), y));
    }
}

// When a transaction and a selection change arrive together, the first signal updates the stored
// version and selection, so the second finds both equal and returns.
void EditorToolbar::rebuildForState()
{
    if (m_state && (m_state->document().version() != m_builtVersion || m_state->selection() != m_builtSelection)
        && !refreshInPlace())
        rebuild();
}

// Works in two passes: the first computes all item states and may give up, the second applies
// them. A false result therefore leaves the controls untouched for the rebuild that follows.
bool EditorToolbar::refreshInPlace()
{
    if (!m_state || m_buttons.empty())
        return false;
    const Document& document = m_state->document();
    const std::optional<Selection>& selection = m_state->selection();
    std::vector<ToolbarItemState> states;
    states.reserve(m_buttons.size());
    for (const auto& [item, button] : m_buttons) {
        states.push_back(computeToolbarItemState(item, document, selection));
        // A button's enabled state is not changed in place, so a mismatch asks for a rebuild. A
        // null pointer means the button has been deleted, which asks for the same.
        if (!button || states.back().isEnabled != button->isTapEnabled())
            return false;
    }
    const ToolbarPalette palette = ToolbarPalette::current();
    for (size_t i = 0; i < m_buttons.size(); ++i)
        m_buttons[i].second->setLook(states[i].isActive, palette.disabled);
    // Dividers that the split dropped were deleted, which leaves null pointers in this list.
    for (const QPointer<ToolbarDivider>& divider : m_dividers)
        if (divider)
            divider->setColor(palette.divider);
    // m_toggle is either null or an OverflowToggle, which makes the static cast valid; a null
    // pointer stays null through it.
    if (auto* toggle = static_cast<OverflowToggle*>(m_toggle))
        toggle->setColor(palette.disabled);
    // Recorded here as well as in rebuild(), or the next signal for the same state would repeat
    // the work.
    m_builtVersion = document.version();
    m_builtSelection = selection;
    update();
    return true;
}

// Clears both strips, creates the controls in one flat list, then distributes them by index. The
// new entries have no parent until they are placed, and the clean-up after the split relies on
// that.
void EditorToolbar::rebuild()
{
    if (!m_state)
        return;
    m_builtVersion = m_state->document().version();
    m_builtSelection = m_state->selection();
    const ToolbarPalette palette = ToolbarPalette::current();
    const Document& document = m_state->document();
    const std::optional<Selection>& selection = m_state->selection();
    // Both strips are cleared with the export button kept, since the last split may have left it
    // in either one.
    clearStrip(m_rowStrip, m_export);
    clearStrip(m_overflowStrip, m_export);

    // Parallel lists: dividers[i] tells whether entries[i] is a divider. The split returns indices
    // into them, so the two must grow together through add().
    std::vector<QWidget*> entries;
    std::vector<bool> dividers;
    const auto add = [&](QWidget* widget, bool divider) {
        entries.push_back(widget);
        dividers.push_back(divider);
    };
    m_buttons.clear();
    m_dividers.clear();
    const auto addDivider = [&] {
        auto* divider = new ToolbarDivider(palette.divider);
        m_dividers.emplace_back(divider);
        add(divider, true);
    };
    // The callbacks hold guarded pointers, so a press after the state is gone does nothing.
    QPointer<EditorState> state = m_state;
    add(new ToolbarAIChip(kAIRewriteLabel, kAIRewriteIcon, [state] {
        if (state)
            insertAIAssistantBlock(*state);
    }), false);
    addDivider();
    add(new ToolbarAIChip(kAIImageLabel, kAIImageIcon, [state] {
        if (state)
            insertAIImageBlock(*state);
    }), false);
    for (const ToolbarButtonGroup& group : toolbarButtonGroups()) {
        addDivider();
        for (const ToolbarButtonItem& item : group.items) {
            const ToolbarItemState itemState = computeToolbarItemState(item, document, selection);
            // The item is captured by value, and the toolbar through a guarded pointer, because a
            // cleared button lives on until its deferred deletion.
            QPointer<EditorToolbar> self(this);
            auto* button = new ToolbarIconButton({item.glyph, item.editorIconName}, itemState.isActive,
                                                 itemState.isEnabled, palette.disabled, [self, item] {
                                                     if (self)
                                                         self->runToolbarAction(item);
                                                 }, item.label);
            button->setObjectName(item.id);
            m_buttons.emplace_back(item, button);
            add(button, false);
        }
    }
    addDivider();
    add(m_export, false);

    const int moved = overflowCountForWidth();
    // Remembered for resizeEvent(), which compares against it to decide on the next rebuild.
    m_builtForCount = moved;
    const ToolbarRowSplit split = splitToolbarRow(dividers, moved);
    m_rowEntries.clear();
    m_overflowEntries.clear();
    auto* rowLayout = static_cast<QHBoxLayout*>(m_rowStrip->layout());
    auto* overflowLayout = static_cast<QHBoxLayout*>(m_overflowStrip->layout());
    for (int index : split.row) {
        entries[size_t(index)]->setParent(m_rowStrip);
        rowLayout->addWidget(entries[size_t(index)]);
        m_rowEntries.push_back(entries[size_t(index)]);
    }
    for (int index : split.overflow) {
        entries[size_t(index)]->setParent(m_overflowStrip);
        overflowLayout->addWidget(entries[size_t(index)]);
        m_overflowEntries.push_back(entries[size_t(index)]);
    }
    // Entries the second row dropped (repeated, leading or trailing dividers).
    for (size_t i = 0; i < entries.size(); ++i)
        if (!entries[i]->parent())
            delete entries[i];
    // Counts the moved controls without dividers: two buttons with a divider between them give 2.
    m_overflowControls = 0;
    for (int index : split.overflow)
        if (!dividers[size_t(index)])
            ++m_overflowControls;
    // The old toggle was scheduled for deletion with the row's widgets, so the pointer must be
    // reset even when no new toggle follows.
    m_toggle = nullptr;
    if (!split.overflow.empty()) {
        auto* divider = new ToolbarDivider(palette.divider, m_rowStrip);
        m_dividers.emplace_back(divider);
        rowLayout->addWidget(divider);
        m_rowEntries.push_back(divider);
        QPointer<EditorToolbar> self(this);
        m_toggle = new OverflowToggle(toggleText(), palette.disabled, [self] {
            if (self)
                self->setExpanded(!self->isExpanded());
        }, m_rowStrip);
        rowLayout->addWidget(m_toggle);
        m_rowEntries.push_back(m_toggle);
    }
    // The trailing stretch takes up spare width and keeps the controls packed at the start.
    rowLayout->addStretch(1);
    overflowLayout->addStretch(1);
    // Widgets created without a parent, or moved to another one, are hidden until shown
    // explicitly.
    for (QWidget* entry : m_rowEntries)
        entry->show();
    for (QWidget* entry : m_overflowEntries)
        entry->show();
    // m_expanded keeps its value while nothing overflows. Widening the window hides an open second
    // row, and narrowing it again brings the row back open.
    m_overflowArea->setVisible(m_expanded && !split.overflow.empty());
    updateGeometry();
    update();
}

// Dispatches on the item's id, while the item's key carries the argument: the level for headings,
// the attribute, alignment or block type for others. An id that matches no branch does nothing.
void EditorToolbar::runToolbarAction(const ToolbarButtonItem& item)
{
    if (!m_state)
        return;
    EditorState& state = *m_state;
    const QString& id = item.id;
    if (id.startsWith(u"heading")) {
        toggleHeading(state, item.key.toInt());
    } else if (id == u"underline" || id == u"bold" || id == u"italic" || id == u"strikethrough") {
        editing::toggleAttribute(state, item.key);
    } else if (id.startsWith(u"align_")) {
        toggleBlockAlign(state, item.key);
    } else if (id == u"bulleted_list" || id == u"numbered_list") {
        toggleBlockType(state, item.key);
    } else if (id == u"quote") {
        toggleBlockType(state, blocks::kQuote);
    } else if (id == u"code_block") {
        toggleBlockType(state, blocks::kCode);
    } else if (id == u"text_color" || id == u"highlight_color") {
        // The menus belong to the editor widget, so without an editor or a selection the press has
        // no effect. The link item follows the same rule.
        if (m_editor && state.selection())
            m_editor->showColorMenu(id == u"text_color" ? ColorMenuMode::text : ColorMenuMode::background);
    } else if (id == u"link") {
        if (m_editor && state.selection())
            m_editor->showLinkMenu();
    } else if (id == u"image") {
        // The hook receives the editor pointer as it is, which is null if setEditor() was never
        // called or the editor has been destroyed.
        if (const auto& insertImage = editorToolbarHooks().insertImage)
            insertImage(state, m_editor);
        else
            logWarn(QStringLiteral("[EditorToolbar] no image insertion is installed"));
    } else if (id == u"divider") {
        insertDivider(state);
    } else if (id == u"table") {
        insertTable(state);
    }
}

} // namespace ltt::editor

#include "moc_editor_toolbar.cpp"
