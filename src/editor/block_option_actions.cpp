/*
 * Turns choices from the block and table menus into document edits, and supplies the icons, labels
 * and colours those menus show. An edit takes a transaction from the editor state, queues its
 * change there and hands the transaction back to apply, whose outcome becomes the bool result of
 * the delete, duplicate, align, colour and table functions. Block alignment and colour find their
 * target through the start of the current selection, so that selection has to be in place before
 * they run. The other edits are given their node or table by the caller.
 */
#include "editor/block_option_actions.h"

#include "core/translator.h"
#include "editor/core/block_types.h"
#include "editor/core/editor_state.h"
#include "editor/view/block_color.h"
#include "kit/theme.h"
#include "models/json.h"

namespace ltt::editor {

// The one word serves as the stored "align" value, as part of the icon file name and as the end of
// the translation key, so changing it here changes all three. For right these are "right",
// "align_right.svg" and "document.plugins.optionAction.right".
QString alignTypeName(OptionAlignType type)
{
    switch (type) {
    case OptionAlignType::left: return QStringLiteral("left");
    case OptionAlignType::right: return QStringLiteral("right");
    case OptionAlignType::center: break;
    }
    return QStringLiteral("center");
}

QString alignTypeIcon(OptionAlignType type)
{
    return QStringLiteral("assets/icons/16x/align_%1.svg").arg(alignTypeName(type));
}

QString alignTypeLabel(OptionAlignType type)
{
    return translate(QStringLiteral("document.plugins.optionAction.") + alignTypeName(type));
}

QString plainOptionIcon(OptionAction action)
{
    switch (action) {
    case OptionAction::delete_: return QStringLiteral("assets/icons/16x/delete.svg");
    case OptionAction::duplicate: return QStringLiteral("assets/icons/16x/copy.svg");
    case OptionAction::turnInto: return QStringLiteral("editor/turn_into");
    case OptionAction::moveUp: return QStringLiteral("editor/move_up");
    case OptionAction::moveDown: return QStringLiteral("editor/move_down");
    case OptionAction::color: return QStringLiteral("editor/color");
    case OptionAction::divider: return QStringLiteral("editor/divider");
    case OptionAction::align: return QStringLiteral("assets/icons/16x/align_center.svg");
    }
    return {};
}

QString tableOptionIcon(TableOptionAction action)
{
    switch (action) {
    case TableOptionAction::addAfter:
    case TableOptionAction::addBefore: return QStringLiteral("assets/icons/16x/add.svg");
    case TableOptionAction::delete_: return QStringLiteral("assets/icons/16x/delete.svg");
    case TableOptionAction::duplicate: return QStringLiteral("assets/icons/16x/copy.svg");
    case TableOptionAction::clear: return QStringLiteral("assets/icons/16x/close.svg");
    case TableOptionAction::bgColor: break;
    }
    return QStringLiteral("assets/icons/24x/color_format.svg");
}

Path addBlockFromButton(EditorState& state, const Node& node, bool altHeld)
{
    Transaction transaction = state.transaction();
    // Only a paragraph of length 0 is reused; a single space already makes it count as filled.
    const bool emptyParagraph = node.type() == blocks::kParagraph && node.hasText() && node.textLength() == 0;
    Path target = node.path();
    // For a block at path 2 the new paragraph goes in at 3. With Alt held it goes in at 2 and
    // pushes the block down to 3.
    if (!emptyParagraph) {
        if (!altHeld)
            target = target.next();
        transaction.insertNode(target, Node::create(blocks::kParagraph, Delta()));
    }
    // The caret travels with the transaction because a newly inserted target exists only once that
    // is applied. For a reused paragraph this is the transaction's whole content.
    transaction.setSelectionAfter(Selection::collapsed(target, 0));
    state.apply(std::move(transaction));
    return target;
}

bool deleteBlock(EditorState& state, const Node& node)
{
    Transaction transaction = state.transaction();
    transaction.deleteNode(node);
    return state.apply(std::move(transaction)).isApplied();
}

bool duplicateBlock(EditorState& state, const Node& node)
{
    Transaction transaction = state.transaction();
    transaction.insertNode(node.path().next(), node.clone(true));
    return state.apply(std::move(transaction)).isApplied();
}

void selectWholeBlock(EditorState& state, const Node& node)
{
    // A block at 1 with children 1.0 and 1.1, both without children, is selected from offset 0 of
    // 1 to the end of the text of 1.1. A null result makes the block its own end.
    const Node* last = node.deepestLastDescendant();
    if (!last)
        last = &node;
    // The type is set first, so the selection update already finds it in place.
    state.setSelectionType(SelectionType::wholeBlock);
    state.updateSelection(Selection {Position {node.path(), 0}, Position {last->path(), last->textLength()}});
}

void clearBlockMenuSelection(EditorState& state)
{
    state.setSelectionType(SelectionType::normal);
    state.updateSelection(std::nullopt);
}

const Node* nodeAtSelectionStart(const EditorState& state)
{
    if (!state.selection())
        return nullptr;
    // Normalizing puts the ends in document order, so a selection made upwards still gives its
    // topmost block. When several blocks are selected, only this first one is aligned or coloured.
    return state.document().nodeAtPath(state.selection()->normalized().start.path);
}

OptionAlignType selectedNodeAlign(const EditorState& state)
{
    const Node* node = nodeAtSelectionStart(state);
    const QString align = node ? node->stringAttribute(attrs::kAlign) : QString();
    if (align == QLatin1String("left"))
        return OptionAlignType::left;
    if (align == QLatin1String("right"))
        return OptionAlignType::right;
    return OptionAlignType::center;
}

bool applyBlockAlign(EditorState& state, OptionAlignType type)
{
    const Node* node = nodeAtSelectionStart(state);
    // A block without "align" reads as center, so choosing center for it writes nothing and
    // answers false.
    if (!node || type == selectedNodeAlign(state))
        return false;
    Transaction transaction = state.transaction();
    transaction.updateNode(*node, Json {{attrs::kAlign, alignTypeName(type).toStdString()}});
    return state.apply(std::move(transaction)).isApplied();
}

bool applyBlockColor(EditorState& state, const ColorOption& option)
{
    const Node* node = nodeAtSelectionStart(state);
    if (!node)
        return false;
    Transaction transaction = state.transaction();
    // The id is stored instead of the colour itself, and there is no comparison with the present
    // value: choosing the same option again applies another transaction.
    transaction.updateNode(*node, Json {{attrs::kBgColor, option.id.toStdString()}});
    return state.apply(std::move(transaction)).isApplied();
}

namespace {

// Puts the given default option at index 0 and the nine tints after it, ten in all. Colours and
// labels are looked up on each call, so a list kept by the caller does not follow a later theme or
// language change.
std::vector<ColorOption> withTints(ColorOption first)
{
    std::vector<ColorOption> options = {std::move(first)};
    const AppColors& colors = appColors();
    for (int i = 0; i < 9; ++i) {
        // The enum counts from 0 and the translation keys from 1: i = 0 pairs the first tint with
        // "editor.lightLightTint1", i = 8 the last with "editor.lightLightTint9".
        const auto tint = RovezTint(i);
        options.push_back({colors.tint(tint), translate(QStringLiteral("editor.lightLightTint%1").arg(i + 1)),
                           tintColorId(tint)});
    }
    return options;
}

} // namespace

std::vector<ColorOption> blockColorOptions(const Node& node)
{
    const QColor fill = node.type() == blocks::kCallout ? appColors().calloutBackground : QColor(Qt::transparent);
    return withTints({fill, translate(QStringLiteral("document.plugins.optionAction.defaultColor")),
                      QString::fromLatin1(kThemeDefaultColorId)});
}

std::vector<ColorOption> tableColorOptions()
{
    return withTints({appColors().tableCellDefault, translate(QStringLiteral("document.plugins.optionAction.defaultColor")),
                      QString::fromLatin1(kTableCellDefaultColorId)});
}

std::optional<QColor> storedColor(const QString& value)
{
    return parseColorText(value);
}

std::optional<QColor> tableLineColor(const Node& table, TableDirection direction, int index)
{
    // One cell stands for the whole line: column 2 is read at (0, 2), row 2 at (2, 0). An index
    // without a cell gives no colour.
    const Node* cell = direction == TableDirection::column ? tableCell(table, 0, index) : tableCell(table, index, 0);
    if (!cell)
        return std::nullopt;
    // Columns and rows keep their background under separate attributes, so one cell can carry
    // both.
    return storedColor(cell->stringAttribute(direction == TableDirection::column ? tableattrs::kColBackgroundColor
                                                                                : tableattrs::kRowBackgroundColor));
}

bool applyTableCellColor(EditorState& state, const Node& table, TableDirection direction, int index,
                         const ColorOption& option)
{
    const std::optional<QColor> current = tableLineColor(table, direction, index);
    // An option whose colour equals the readable stored one acts as a toggle and writes the empty
    // string. With no readable stored colour the option's id is written.
    const QString value = current && *current == option.color ? QString() : option.id;
    Transaction transaction = state.transaction();
    // When nothing could be queued, the transaction is dropped without being applied.
    if (!setTableLineBackground(transaction, table, direction, index, value))
        return false;
    return state.apply(std::move(transaction)).isApplied();
}

bool runTableAction(EditorState& state, const Node& table, TableDirection direction, int index,
                    TableOptionAction action)
{
    Transaction transaction = state.transaction();
    // Tells whether the chosen helper queued an edit. It stays false for bgColor, so the return
    // below skips apply and the document is untouched.
    bool added = false;
    switch (action) {
    case TableOptionAction::addAfter: added = addTableLine(transaction, table, direction, index + 1); break;
    case TableOptionAction::addBefore: added = addTableLine(transaction, table, direction, index); break;
    case TableOptionAction::delete_: added = deleteTableLine(transaction, table, direction, index); break;
    case TableOptionAction::duplicate: added = duplicateTableLine(transaction, table, direction, index); break;
    case TableOptionAction::clear: added = clearTableLine(transaction, table, direction, index); break;
    case TableOptionAction::bgColor: break;
    }
    return added && state.apply(std::move(transaction)).isApplied();
}

} // namespace ltt::editor
