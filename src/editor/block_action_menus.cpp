/*
 * Builds the small buttons beside blocks and on table handles, and the popover menus they open. A
 * button shows a popover whose rows are made by a builder function from a list of ActionListEntry
 * values; a row either runs an action or opens a sub-menu through a second controller. Menus can
 * outlive what they were opened for, so the callbacks hold node ids and guarded pointers and look
 * the node up again when clicked. A pick closes the menus even if its target has gone.
 * installBlockActionMenus makes the buttons available to the editor.
 */
#include "editor/block_action_menus.h"

#include "core/translator.h"
#include "editor/core/editor_state.h"
#include "editor/view/editor_widget.h"
#include "editor/view/table_block.h"
#include "kit/hover_tooltip.h"
#include "kit/modal_panel.h"
#include "kit/popover.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace ltt::editor {
namespace {

// The holder has no parent yet; whoever places it takes ownership. A small icon gets a margin of 2
// on each side around kSubIcon, a normal one is 16 with no margin.
QWidget* menuIcon(const QString& icon, bool small)
{
    auto* holder = new QWidget;
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(small ? 2 : 0, small ? 2 : 0, small ? 2 : 0, small ? 2 : 0);
    layout->addWidget(new SvgIcon(icon, small ? BlockActionMetrics::kSubIcon : 16));
    return holder;
}

// Content for a sub-menu whose node or editor has gone: the popover's builder still gets a widget
// to show instead of a null pointer.
QWidget* emptyBox()
{
    auto* box = new QWidget;
    box->setFixedSize(0, 0);
    return box;
}

QWidget* menuDivider()
{
    auto* line = new QWidget;
    line->setFixedHeight(1);
    // A plain child widget does not paint its palette's window colour by itself, so without this
    // the line would be invisible.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, applicationTheme().dividerColor);
    line->setPalette(palette);
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    // With 4 above and 4 below the line of 1, a divider takes 9 pixels of the menu's height. The
    // colour was read from the theme just now and does not follow later theme changes.
    layout->setContentsMargins(0, 4, 0, 4);
    layout->addWidget(line);
    return holder;
}

// The inner one goes first: its controller is a child of a row inside the outer popup, so it has
// to be dealt with while that popup still exists.
void closeBoth(PopoverController* inner, PopoverController* outer)
{
    closePopoverOfController(inner);
    closePopoverOfController(outer);
}

// A row that opens its sub-menu to its right, aligned at its top, through its own controller.
class PopoverActionCell : public IconLabelMenuItem {
public:
    // The base class gets an empty tap callback, as a tap here opens the sub-menu and leaves the
    // outer list showing.
    PopoverActionCell(const ActionListEntry& entry, PopoverController* outer)
        : IconLabelMenuItem(menuIcon(entry.icon, true), entry.label, {})
    {
        auto* inner = new PopoverController(this);
        DecoratedPopover::Options options;
        options.controller = inner;
        options.direction = PopoverDirection::rightWithTopAligned;
        // No pointer action opens the popover by itself; the tapped signal connected below does,
        // through the controller.
        options.triggerActions = 0;
        options.asBarrier = true;
        options.clickHandler = PopoverClickHandler::listener;
        // The outer controller belongs to the button that opened the list, not to this row, so it
        // needs a guard. The inner one is a child of this row, like the popover, and can be
        // captured as it is.
        QPointer<PopoverController> outerGuard(outer);
        // Copied because the entry lives in a list that is gone once the popup has been built,
        // while the sub-menu is built only when the row is tapped.
        auto build = entry.subMenu;
        new DecoratedPopover(this, [build, outerGuard, inner] { return build(outerGuard, inner); }, options, this);
        connect(this, &IconLabelMenuItem::tapped, inner, &PopoverController::show);
    }
};

} // namespace

BlockActionButton::BlockActionButton(const QString& icon, const RichText& tooltip, std::function<void()> onTap,
                                     QWidget* parent)
    : QWidget(parent), m_onTap(std::move(onTap))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SvgIcon(icon, BlockActionMetrics::kButton, applicationTheme().iconColor, IconBlendMode::srcIn));
    setCursor(Qt::ArrowCursor);
    HoverTooltip::attach(this, tooltip);
}

QSize BlockActionButton::sizeHint() const
{
    return {BlockActionMetrics::kButton, BlockActionMetrics::kButton};
}

// Accepting the press keeps the event from passing on to the parent, so that the matching release
// is delivered here.
void BlockActionButton::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void BlockActionButton::mouseReleaseEvent(QMouseEvent* event)
{
    // The tap counts on release and only inside the button, so a user can still back out by
    // dragging off it before letting go.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
}

// Returns a column without a parent, to be owned by the popover that asked for it. Rows appear in
// the order of the entries.
QWidget* buildActionListPopup(const std::vector<ActionListEntry>& entries, PopoverController* list)
{
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Rows pass this guard on when clicked, so an action receives null if the controller has been
    // destroyed by then.
    QPointer<PopoverController> guard(list);
    for (const ActionListEntry& entry : entries) {
        switch (entry.kind) {
        case ActionListEntry::Kind::divider: layout->addWidget(menuDivider()); break;
        case ActionListEntry::Kind::subMenu: layout->addWidget(new PopoverActionCell(entry, list)); break;
        case ActionListEntry::Kind::plain: {
            // A copy, since the entries do not live as long as the row. Closing the list is left
            // to the action itself; a row without one does nothing when clicked.
            auto onTap = entry.onTap;
            layout->addWidget(new IconLabelMenuItem(menuIcon(entry.icon, entry.smallIcon), entry.label,
                                                    [onTap, guard] { if (onTap) onTap(guard); }));
            break;
        }
        }
    }
    return column;
}

QWidget* blockColorMenu(EditorWidget& editor, PopoverController* outer, PopoverController* inner)
{
    // The block is found through the selection and not by id. This works because
    // BlockActionBar::openMenu selects the whole block, and it means the selection must stay there
    // while the menu is open.
    const Node* node = nodeAtSelectionStart(editor.state());
    if (!node)
        return emptyBox();
    // With no stored colour the picker is given an invalid QColor in place of a current choice.
    const std::optional<QColor> current = storedColor(node->stringAttribute(attrs::kBgColor));
    QPointer<EditorWidget> guard(&editor);
    QPointer<PopoverController> outerGuard(outer), innerGuard(inner);
    return new ColorOptionPicker(blockColorOptions(*node), current.value_or(QColor()),
                                 [guard, outerGuard, innerGuard](const ColorOption& option, int) {
                                     // The colour goes to whatever is selected at the time of the
                                     // click. If the editor has gone, only the closing remains to
                                     // be done.
                                     if (guard)
                                         applyBlockColor(guard->state(), option);
                                     closeBoth(innerGuard, outerGuard);
                                 });
}

QWidget* alignOptionMenu(EditorWidget& editor, PopoverController* outer, PopoverController* inner)
{
    // The node serves only as a check that there is something to align; applyBlockAlign works from
    // the state.
    if (!nodeAtSelectionStart(editor.state()))
        return emptyBox();
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QPointer<EditorWidget> guard(&editor);
    QPointer<PopoverController> outerGuard(outer), innerGuard(inner);
    for (OptionAlignType type : {OptionAlignType::left, OptionAlignType::center, OptionAlignType::right}) {
        // Each row captures its own type by value, as the loop variable is gone by the time of a
        // click.
        auto* row = new IconLabelMenuItem(menuIcon(alignTypeIcon(type), false), alignTypeLabel(type),
                                          [guard, outerGuard, innerGuard, type] {
                                              if (guard)
                                                  applyBlockAlign(guard->state(), type);
                                              closeBoth(innerGuard, outerGuard);
                                          });
        // Names the row by its alignment, which lets it be found among its siblings independently
        // of the translated label.
        row->setObjectName(alignTypeName(type));
        layout->addWidget(row);
    }
    return column;
}

// Unlike the block menus this one is tied to a table id, a direction and an index, so moving the
// selection does not change its target. The index is the one from when the menu was opened and is
// not adjusted if rows or columns are added meanwhile.
QWidget* tableColorMenu(EditorWidget& editor, NodeId table, TableDirection direction, int index,
                        PopoverController* outer, PopoverController* inner)
{
    const Node* node = editor.state().document().nodeById(table);
    if (!node)
        return emptyBox();
    const std::optional<QColor> current = tableLineColor(*node, direction, index);
    QPointer<EditorWidget> guard(&editor);
    QPointer<PopoverController> outerGuard(outer), innerGuard(inner);
    return new ColorOptionPicker(tableColorOptions(), current.value_or(QColor()),
                                 [guard, outerGuard, innerGuard, table, direction, index](const ColorOption& option, int) {
                                     if (guard) {
                                         // Looked up afresh, because the node used to build the
                                         // picker may have been removed since. A missing table is
                                         // left alone and both menus still close.
                                         if (const Node* live = guard->state().document().nodeById(table))
                                             applyTableCellColor(guard->state(), *live, direction, index, option);
                                     }
                                     closeBoth(innerGuard, outerGuard);
                                 });
}

// The bar remembers its block by id, 0 when the request has none, and finds the node again for
// each action. It keeps no node pointer that an edit could leave dangling.
BlockActionBar::BlockActionBar(const BlockActionListRequest& request, QWidget* parent)
    : QWidget(parent),
      m_editor(request.context.editor),
      m_node(request.context.node ? request.context.node->id() : 0),
      m_state(request.state),
      m_actions(request.actions),
      m_openSlashMenu(request.openSlashMenu)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(BlockActionMetrics::kGap);
    // The stretch takes up the spare width and so pushes both buttons to the end of the row, next
    // to the block.
    row->addStretch();
    RichText addTooltip;
    addTooltip.text(translate(QStringLiteral("blockActions.addBelowTooltip")))
        .lineBreak()
        .text(translate(QStringLiteral("blockActions.addAboveCmd")) + QLatin1Char(' ')
              + translate(QStringLiteral("blockActions.addAboveTooltip")));
    m_add = new BlockActionButton(QStringLiteral("assets/icons/16x/add.svg"), addTooltip, [this] {
        if (!m_editor)
            return;
        const Node* node = m_editor->state().document().nodeById(m_node);
        if (!node)
            return;
        // Asks for the keys held down right now, where keyboardModifiers() would give the state as
        // of the last event received. Alt selects the "add above" variant named in the tooltip.
        const bool alt = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
        addBlockFromButton(m_editor->state(), *node, alt);
        // Put off until after the next frame, so the block just added has had a frame to appear
        // before the menu opens on it. The callback is copied because the bar may not exist by
        // then.
        if (auto open = m_openSlashMenu)
            m_editor->afterNextFrame(open);
    }, this);
    m_add->setObjectName(QStringLiteral("addBlockButton"));
    row->addWidget(m_add);
    RichText optionTooltip;
    optionTooltip.text(translate(QStringLiteral("document.plugins.optionAction.click"))
                       + translate(QStringLiteral("document.plugins.optionAction.toOpenMenu")));
    m_option = new BlockActionButton(QStringLiteral("assets/icons/16x/drag_element.svg"), optionTooltip,
                                     [this] { openMenu(); }, this);
    m_option->setObjectName(QStringLiteral("blockOptionButton"));
    row->addWidget(m_option);
    row->addSpacing(BlockActionMetrics::kGap);

    m_controller = new PopoverController(this);
    DecoratedPopover::Options options;
    options.controller = m_controller;
    // The menu opens only through openMenu, which also selects the block; a trigger of the
    // popover's own would skip that step.
    options.triggerActions = 0;
    // The menu opens away from the text: to the left normally, to the right when the layout is
    // mirrored. Without an editor the left side is used.
    options.direction = m_editor && m_editor->layoutDirection() == Qt::RightToLeft ? PopoverDirection::rightWithCenterAligned
                                                                                    : PopoverDirection::leftWithCenterAligned;
    options.constraints = {BlockActionMetrics::kMenuMinWidth, BlockActionMetrics::kMenuMaxWidth, 0,
                           BlockActionMetrics::kMenuMaxHeight};
    // Copied into locals so that the close callbacks need nothing from the bar, which can be
    // destroyed while its menu is closing. The block action state is a plain pointer, so it has to
    // last as long as the editor.
    QPointer<EditorWidget> editor = m_editor;
    BlockActionState* state = m_state;
    options.onClose = [editor, state] {
        if (!editor)
            return;
        // Cleaning up waits for a frame, and the editor is checked a second time because it can
        // disappear in between. The steps undo what opening did: the selection of the block, the
        // bar being kept shown and the raised focus hold.
        editor->afterNextFrame([editor, state] {
            if (!editor)
                return;
            clearBlockMenuSelection(editor->state());
            if (state)
                state->setKeepShown(false);
            editor->state().lowerKeepFocus();
        });
    };
    // Made as the button's child, the popover only watches it and leaves it in the row.
    m_menu = new DecoratedPopover(m_option, [this] { return buildActionListPopup(entries(), m_controller); }, options, m_option);
    // Each raise here is matched by the lowerKeepFocus in onClose; adding a path that does only
    // one of them would leave the editor's focus handling unbalanced.
    connect(m_menu, &Popover::opened, this, [this] {
        if (m_editor)
            m_editor->state().raiseKeepFocus();
        if (m_state)
            m_state->setKeepShown(true);
    });
}

void BlockActionBar::openMenu()
{
    if (!m_editor)
        return;
    showPopover(m_menu);
    // Needed by the colour and align sub-menus, which read the node at the start of the selection.
    // If the block has gone, the list still opens, but its plain actions will find no node and
    // merely close it.
    if (const Node* node = m_editor->state().document().nodeById(m_node))
        selectWholeBlock(m_editor->state(), *node);
}

// Called by the popover's builder, so labels and icons reflect the language and state at that
// time. The entries copy the guard and the id and never refer to this bar.
std::vector<ActionListEntry> BlockActionBar::entries() const
{
    std::vector<ActionListEntry> list;
    QPointer<EditorWidget> editor = m_editor;
    const NodeId id = m_node;
    for (OptionAction action : m_actions) {
        ActionListEntry entry;
        switch (action) {
        case OptionAction::divider: entry.kind = ActionListEntry::Kind::divider; break;
        case OptionAction::color:
            entry.kind = ActionListEntry::Kind::subMenu;
            entry.icon = QStringLiteral("assets/icons/24x/color_format.svg");
            entry.label = translate(QStringLiteral("document.plugins.optionAction.color"));
            entry.subMenu = [editor](PopoverController* outer, PopoverController* inner) {
                // The sub-menu is built later than its row, so the editor is tested again here.
                return editor ? blockColorMenu(*editor, outer, inner) : emptyBox();
            };
            break;
        case OptionAction::align:
            entry.kind = ActionListEntry::Kind::subMenu;
            // The row shows the current alignment of the selected node as its icon, or the centred
            // one when there is no editor to ask.
            entry.icon = editor ? alignTypeIcon(selectedNodeAlign(editor->state())) : alignTypeIcon(OptionAlignType::center);
            entry.label = translate(QStringLiteral("document.plugins.optionAction.align"));
            entry.subMenu = [editor](PopoverController* outer, PopoverController* inner) {
                return editor ? alignOptionMenu(*editor, outer, inner) : emptyBox();
            };
            break;
        // All other actions become plain rows, with entry.kind left at its default. Of these,
        // delete_ and duplicate change the document; another action just closes the list.
        default:
            entry.icon = plainOptionIcon(action);
            entry.label = translate(optionActionDescriptionKey(action));
            entry.onTap = [editor, id, action](PopoverController* list) {
                if (editor) {
                    // The id is resolved at click time, so a block deleted while the list was open
                    // is not touched.
                    if (const Node* node = editor->state().document().nodeById(id)) {
                        if (action == OptionAction::delete_)
                            deleteBlock(editor->state(), *node);
                        else if (action == OptionAction::duplicate)
                            duplicateBlock(editor->state(), *node);
                    }
                }
                // Outside the checks on purpose of order: the list closes last, after the edit,
                // and also when there was nothing to edit.
                closePopoverOfController(list);
            };
            break;
        }
        list.push_back(std::move(entry));
    }
    return list;
}

// As in BlockActionBar, the table is kept by id, with 0 for none. The index counts columns or rows
// depending on the direction.
TableOptionButton::TableOptionButton(const TableHandleContext& context, QWidget* parent)
    : QWidget(parent),
      m_editor(context.editor),
      m_table(context.table ? context.table->id() : 0),
      m_index(context.index),
      m_direction(context.direction)
{
    setCursor(Qt::ArrowCursor);
    m_controller = new PopoverController(this);
    DecoratedPopover::Options options;
    options.controller = m_controller;
    options.triggerActions = 0;
    // A column's menu drops below its handle and a row's opens to the right of it.
    options.direction = m_direction == TableDirection::column ? PopoverDirection::bottomWithCenterAligned
                                                               : PopoverDirection::rightWithTopAligned;
    options.constraints = {BlockActionMetrics::kMenuMinWidth, BlockActionMetrics::kMenuMaxWidth, 0,
                           BlockActionMetrics::kMenuMaxHeight};
    options.onClose = context.closed;
    m_menu = new DecoratedPopover(this, [this] {
        std::vector<ActionListEntry> entries;
        QPointer<EditorWidget> editor = m_editor;
        const NodeId table = m_table;
        const int index = m_index;
        const TableDirection direction = m_direction;
        // This list sets the order of the rows. Only bgColor opens a sub-menu; the other five run
        // at once and close the list.
        for (TableOptionAction action : {TableOptionAction::addAfter, TableOptionAction::addBefore, TableOptionAction::delete_,
                                         TableOptionAction::duplicate, TableOptionAction::clear, TableOptionAction::bgColor}) {
            ActionListEntry entry;
            entry.icon = tableOptionIcon(action);
            entry.label = translate(tableOptionActionDescriptionKey(action));
            if (action == TableOptionAction::bgColor) {
                entry.kind = ActionListEntry::Kind::subMenu;
                entry.subMenu = [editor, table, direction, index](PopoverController* outer, PopoverController* inner) {
                    return editor ? tableColorMenu(*editor, table, direction, index, outer, inner) : emptyBox();
                };
            } else {
                entry.onTap = [editor, table, direction, index, action](PopoverController* list) {
                    if (editor) {
                        // The action gets the live table node, or is skipped if the table has been
                        // removed. Direction and index are those copied when the list was built.
                        if (const Node* node = editor->state().document().nodeById(table))
                            runTableAction(editor->state(), *node, direction, index, action);
                    }
                    closePopoverOfController(list);
                };
            }
            entries.push_back(std::move(entry));
        }
        return buildActionListPopup(entries, m_controller);
    }, options, this);
    // Connected only when given, so the signal never calls an empty callback.
    if (context.opened)
        connect(m_menu, &Popover::opened, this, context.opened);
}

// The 4 extra pixels leave 2 on each side of the icon, which gives the frame drawn in paintEvent
// room around it.
QSize TableOptionButton::sizeHint() const
{
    return {BlockActionMetrics::kButton + 4, BlockActionMetrics::kButton + 4};
}

void TableOptionButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Pulled in by 1 on each side because a pen of width 1 is centred on the outline; half of it
    // would otherwise fall outside the widget and be cut off.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(QPen(applicationTheme().dividerColor, 1));
    painter.setBrush(applicationTheme().cardColor);
    painter.drawRoundedRect(box, 4, 4);
    const QPixmap icon = renderSvgIcon(QStringLiteral("assets/icons/16x/drag_element.svg"),
                                       QSize(BlockActionMetrics::kButton, BlockActionMetrics::kButton),
                                       applicationTheme().iconColor, IconBlendMode::srcIn);
    // The origin moves to the middle before the rotation, so the icon turns about its own centre.
    // In the other order it would swing around the widget's corner.
    painter.translate(box.center());
    if (m_direction == TableDirection::column)
        painter.rotate(90);
    // Half the icon's size to the left and above the origin, which centres it whether or not it
    // was rotated.
    painter.drawPixmap(QPointF(-BlockActionMetrics::kButton / 2.0, -BlockActionMetrics::kButton / 2.0), icon);
}

void TableOptionButton::mousePressEvent(QMouseEvent* event)
{
    // As with BlockActionButton, accepting the press is what brings the release to this widget.
    event->accept();
}

void TableOptionButton::mouseReleaseEvent(QMouseEvent* event)
{
    // The popover has no trigger actions of its own, so this release is what opens the menu; other
    // mouse buttons do nothing.
    if (event->button() == Qt::LeftButton)
        showPopover(m_menu);
}

// Call this before the editor asks for its block bars or table handles. The slots make a new
// widget per request and give it the parent passed in, which then owns it.
void installBlockActionMenus()
{
    EditorExtensions& slots = editorExtensions();
    slots.blockActionList = [](const BlockActionListRequest& request, QWidget* parent) -> QWidget* {
        return new BlockActionBar(request, parent);
    };
    slots.tableMenu = [](const TableHandleContext& context, QWidget* parent) -> QWidget* {
        return new TableOptionButton(context, parent);
    };
}

} // namespace ltt::editor

#include "moc_block_action_menus.cpp"
