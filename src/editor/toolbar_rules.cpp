/*
 * Builds the table of toolbar buttons, derives a button's active and enabled flags from the
 * document and the selection, and carries out block changes as transactions. Both sides share
 * helpers that give the touched blocks and the block at the selection's normalized start. The
 * state rules only read, while an action gathers its edits in one transaction and reports whether
 * that was applied. An item's `id` picks its rule in computeToolbarItemState, and for many items
 * the `key` supplies the value compared there.
 */
#include "editor/toolbar_rules.h"

#include "editor/core/block_types.h"
#include "editor/core/document.h"
#include "editor/core/editor_state.h"
#include "editor/core/table_editing.h"

namespace ltt::editor {

namespace {

ToolbarButtonItem toolbarItem(QString id, QString glyph, QString editorIcon, QString key, QString label)
{
    return {std::move(id), std::move(glyph), std::move(editorIcon), std::move(key), std::move(label)};
}

QString stockGlyph(const char* name)
{
    return QStringLiteral("assets/icons/toolbar/%1.svg").arg(QLatin1String(name));
}

// Without a selection the list is empty. Loops over it then do nothing, but callers using all_of
// have to test for emptiness first, because all_of is true for an empty range.
std::vector<const Node*> toolbarTouchedBlocks(const Document& document, const std::optional<Selection>& selection)
{
    return selection ? document.nodesInSelection(*selection) : std::vector<const Node*>();
}

// Normalizing makes a selection dragged upwards give its topmost block instead of the one where
// the drag began. The result is null without a selection, so callers test it before use.
const Node* toolbarStartBlock(const Document& document, const std::optional<Selection>& selection)
{
    return selection ? document.nodeAtPath(selection->normalized().start.path) : nullptr;
}

bool isToolbarTextBlock(const Node* node)
{
    return node && node->hasText() && isToolbarTextType(node->type());
}

// The type check comes first so that get is only called on a boolean; a value such as the string
// "true" does not count.
bool runCarriesTrue(const TextRun& run, std::string_view key)
{
    const Json& value = run.attribute(key);
    return value.is_boolean() && value.get<bool>();
}

bool allTouchedAligned(const Document& document, const std::optional<Selection>& selection, const QString& align)
{
    const std::vector<const Node*> blocks = toolbarTouchedBlocks(document, selection);
    if (blocks.empty())
        return false;
    return std::all_of(blocks.begin(), blocks.end(),
                       [&](const Node* node) { return node->stringAttribute(attrs::kAlign) == align; });
}

} // namespace

// Items fill either the glyph or the editor icon and leave the other empty. The ids are matched
// literally in computeToolbarItemState, so a renamed one would fall through to its default of
// inactive and enabled.
std::vector<ToolbarButtonGroup> toolbarButtonGroups()
{
    std::vector<ToolbarButtonGroup> groups;
    ToolbarButtonGroup headings {QStringLiteral("headingButtons"), {}};
    // Level 2 gives the id "heading2", the icon "toolbar/h2" and the key "2", which the state rule
    // turns back into a number.
    for (int level = 1; level <= 3; ++level) {
        const QString n = QString::number(level);
        headings.items.push_back(toolbarItem(QStringLiteral("heading") + n, {}, QStringLiteral("toolbar/h") + n, n,
                                             QStringLiteral("H%1 标题").arg(n)));
    }
    groups.push_back(std::move(headings));
    groups.push_back({QStringLiteral("formatButtons"),
                      {toolbarItem("underline", stockGlyph("underline"), {}, "underline", QStringLiteral("下划线")),
                       toolbarItem("bold", stockGlyph("bold"), {}, "bold", QStringLiteral("粗体")),
                       toolbarItem("italic", stockGlyph("italic"), {}, "italic", QStringLiteral("斜体")),
                       toolbarItem("strikethrough", stockGlyph("strikethrough"), {}, "strikethrough",
                                   QStringLiteral("删除线"))}});
    // The key here is the value stored in a block's align attribute, while the id needs its
    // "align_" prefix to reach the right state rule.
    groups.push_back({QStringLiteral("alignButtons"),
                      {toolbarItem("align_left", "assets/icons/16x/align_left.svg", {}, "left", QStringLiteral("左对齐")),
                       toolbarItem("align_center", "assets/icons/16x/align_center.svg", {}, "center",
                                   QStringLiteral("居中对齐")),
                       toolbarItem("align_right", "assets/icons/16x/align_right.svg", {}, "right",
                                   QStringLiteral("右对齐"))}});
    // The two list keys are compared directly with a block's type, so they must stay equal to the
    // type names.
    groups.push_back({QStringLiteral("listButtons"),
                      {toolbarItem("bulleted_list", {}, "toolbar/bulleted_list", "bulleted_list",
                                   QStringLiteral("项目符号列表")),
                       toolbarItem("numbered_list", {}, "toolbar/numbered_list", "numbered_list",
                                   QStringLiteral("编号列表")),
                       toolbarItem("quote", {}, "toolbar/quote", "quote", QStringLiteral("引用"))}});
    groups.push_back({QStringLiteral("colorButtons"),
                      {toolbarItem("text_color", {}, "toolbar/text_color", "text_color", QStringLiteral("文本颜色")),
                       toolbarItem("highlight_color", {}, "toolbar/highlight_color", "highlight_color",
                                   QStringLiteral("高亮颜色"))}});
    groups.push_back({QStringLiteral("insertButtons"),
                      {toolbarItem("image", {}, "selection_menu/image", "image", QStringLiteral("插入图片")),
                       toolbarItem("link", {}, "toolbar/link", "link", QStringLiteral("插入链接")),
                       toolbarItem("code_block", stockGlyph("code_block"), {}, "code_block", QStringLiteral("代码块")),
                       toolbarItem("divider", stockGlyph("divider"), {}, "divider", QStringLiteral("分割线")),
                       toolbarItem("table", stockGlyph("table"), {}, "table", QStringLiteral("插入表格"))}});
    return groups;
}

bool isToolbarTextType(const QString& type)
{
    return type == blocks::kParagraph || type == blocks::kNumberedList || type == blocks::kBulletedList
        || type == blocks::kQuote || type == blocks::kTodoList || type == blocks::kHeading;
}

// One touched block of another type, or one without text, is enough to make this false for the
// whole selection.
bool isTextSelection(const Document& document, const std::optional<Selection>& selection)
{
    const std::vector<const Node*> blocks = toolbarTouchedBlocks(document, selection);
    return !blocks.empty() && std::all_of(blocks.begin(), blocks.end(), isToolbarTextBlock);
}

// The start can be read without normalizing, because both ends lie in the same block.
bool isSingleTextBlock(const Document& document, const std::optional<Selection>& selection)
{
    return selection && selection->isWithinOneBlock() && isToolbarTextBlock(document.nodeAtPath(selection->start.path));
}

bool isSingleTextBlockOutsideTable(const Document& document, const std::optional<Selection>& selection)
{
    if (!isSingleTextBlock(document, selection))
        return false;
    // Looking at the ancestors as well refuses text inside a table's cells, not just the table
    // node itself.
    for (const Node* node : toolbarTouchedBlocks(document, selection))
        if (node->type() == blocks::kTable || node->ancestorOfType(blocks::kTable))
            return false;
    return true;
}

bool allRunsInSelection(const Document& document, const std::optional<Selection>& selection,
                        const std::function<bool(const TextRun&)>& test)
{
    if (!selection || selection->isCollapsed())
        return false;
    const Selection s = selection->normalized();
    const std::vector<const Node*> blocks = toolbarTouchedBlocks(document, s);
    // Only the outer blocks are cut. A selection from offset 3 of one block to offset 5 two blocks
    // further on tests 3 to the end, the whole middle block, then 0 to 5. Within a single block
    // both offsets apply.
    const auto cutRuns = [&](const Node& node) {
        const Path path = node.path();
        const int from = path == s.start.path ? s.start.offset : 0;
        const int to = path == s.end.path ? s.end.offset : node.textLength();
        return node.delta()->runs(from, to);
    };
    const auto allPass = [&](const std::vector<TextRun>& runs) { return std::all_of(runs.begin(), runs.end(), test); };
    // A single block must yield at least one run, since all_of would pass an empty list.
    if (blocks.size() == 1) {
        if (!blocks.front()->hasText())
            return false;
        const std::vector<TextRun> runs = cutRuns(*blocks.front());
        return !runs.empty() && allPass(runs);
    }
    // An empty block has no run to test, so it is left out here instead of failing the whole
    // range.
    for (const Node* node : blocks) {
        if (!node->hasText() || node->plainText().isEmpty())
            continue;
        if (!allPass(cutRuns(*node)))
            return false;
    }
    return true;
}

// The two flags are judged separately: active may depend on the start block alone while enabled
// depends on all touched blocks, so a button can be active and disabled at once.
ToolbarItemState computeToolbarItemState(const ToolbarButtonItem& item, const Document& document,
                                         const std::optional<Selection>& selection)
{
    const QString& id = item.id;
    const Node* start = toolbarStartBlock(document, selection);
    const bool range = selection && !selection->isCollapsed();
    const auto runsCarry = [&](std::string_view key) {
        return allRunsInSelection(document, selection, [key](const TextRun& run) { return run.hasAttribute(key); });
    };
    // The start block's level alone decides: a level 2 heading matches the key "2" and leaves the
    // other two heading buttons inactive.
    if (id.startsWith(u"heading")) {
        const bool active = start && start->type() == blocks::kHeading
            && start->attribute(attrs::kLevel).is_number_integer()
            && start->attribute(attrs::kLevel).get<int>() == item.key.toInt();
        return {active, isSingleTextBlock(document, selection)};
    }
    // Formats need the value true on every selected run, so partly bold text leaves the bold
    // button inactive, as does a caret.
    if (id == u"underline" || id == u"bold" || id == u"italic" || id == u"strikethrough") {
        const std::string key = toStd(item.key);
        const bool active = range && allRunsInSelection(document, selection,
                                                        [&](const TextRun& run) { return runCarriesTrue(run, key); });
        return {active, isTextSelection(document, selection)};
    }
    if (id == u"code_block")
        return {false, isSingleTextBlockOutsideTable(document, selection)};
    if (id.startsWith(u"align_"))
        return {allTouchedAligned(document, selection, item.key), isTextSelection(document, selection)};
    // The start block decides whether the list button is active, so a range that begins in a
    // bulleted list and ends in a paragraph still shows it as active.
    if (id == u"bulleted_list" || id == u"numbered_list")
        return {start && start->type() == item.key, isTextSelection(document, selection)};
    if (id == u"quote")
        return {start && start->type() == blocks::kQuote, isSingleTextBlockOutsideTable(document, selection)};
    // For colours and links the attribute's presence is enough, whatever its value, so text in two
    // different font colours still counts as active.
    if (id == u"text_color")
        return {runsCarry(attrs::kFontColor), isTextSelection(document, selection)};
    if (id == u"highlight_color")
        return {runsCarry(attrs::kBgColorInline), isTextSelection(document, selection)};
    if (id == u"link")
        return {runsCarry(attrs::kHref), isSingleTextBlock(document, selection)};
    if (id == u"image" || id == u"table")
        return {false, isSingleTextBlockOutsideTable(document, selection)};
    // The "divider" item ends here, as does an id not matched above. The struct's defaults make it
    // inactive and enabled, even without a selection.
    return {};
}

bool toggleHeading(EditorState& state, int level)
{
    const Document& document = state.document();
    const Node* start = toolbarStartBlock(document, state.selection());
    if (!start)
        return false;
    // The integer check guards the conversion after it; a heading whose level is missing or of
    // another type counts as not being at this level.
    const bool isThisHeading = start->type() == blocks::kHeading && start->attribute(attrs::kLevel).is_number_integer()
        && start->attribute(attrs::kLevel).get<int>() == level;
    // The start block chooses the target for all touched blocks. With `level` 2, a level 2 heading
    // there turns them into paragraphs, while a level 3 heading or a paragraph turns them into
    // headings.
    const QString target = isThisHeading ? blocks::kParagraph : blocks::kHeading;
    const Json text = start->delta() ? start->delta()->toJson() : Delta().toJson();
    Transaction transaction = state.transaction();
    for (const Node* node : toolbarTouchedBlocks(document, state.selection()))
        transaction.formatNode(*node, target,
                               Json {{attrs::kLevel, level},
                                     {attrs::kBgColor, node->attribute(attrs::kBgColor)},
                                     {attrs::kTextDirection, node->attribute(attrs::kTextDirection)},
                                     {attrs::kDelta, text}});
    return state.apply(std::move(transaction)).isApplied();
}

bool toggleBlockAlign(EditorState& state, const QString& align)
{
    if (!state.selection())
        return false;
    const Document& document = state.document();
    // Alignment is cleared only when all touched blocks already have it. With one centred and one
    // right-aligned block, "center" first centres both; a second call finds them equal and writes
    // null.
    const Json value = allTouchedAligned(document, state.selection(), align) ? Json() : Json(toStd(align));
    Transaction transaction = state.transaction();
    for (const Node* node : toolbarTouchedBlocks(document, state.selection())) {
        // Works on a copy of the block's attributes, so the others are handed to formatNode
        // unchanged beside the new alignment.
        Json attributes = node->attributes();
        attributes[attrs::kAlign] = value;
        transaction.formatNode(*node, node->type(), attributes);
    }
    // Without touched blocks the transaction stays empty, and the answer is false with nothing
    // applied.
    return !transaction.isEmpty() && state.apply(std::move(transaction)).isApplied();
}

bool toggleBlockType(EditorState& state, const QString& type)
{
    Transaction transaction = state.transaction();
    // Each block decides for itself, unlike in toggleHeading: asking for a quote over a quote and
    // a paragraph swaps the two types.
    for (const Node* node : toolbarTouchedBlocks(state.document(), state.selection()))
        transaction.formatNode(*node, node->type() == type ? blocks::kParagraph : type, node->attributes());
    return !transaction.isEmpty() && state.apply(std::move(transaction)).isApplied();
}

bool insertDivider(EditorState& state)
{
    if (!state.selection())
        return false;
    Transaction transaction = state.transaction();
    // The divider becomes the next sibling of the first selected block, so a selection over
    // top-level blocks 2 to 4 puts it at 3. The selected text is not deleted.
    transaction.insertNode(state.selection()->normalized().start.path.next(), Node::create(blocks::kDivider));
    return state.apply(std::move(transaction)).isApplied();
}

bool insertTable(EditorState& state)
{
    const std::optional<Selection>& selection = state.selection();
    // Only a caret is accepted; a selected range returns false before anything is built.
    if (!selection || !selection->isCollapsed())
        return false;
    const Node* block = state.document().nodeAtPath(selection->start.path);
    // The root has to be refused because it has no sibling position where a table could go.
    if (!block || block == &state.document().root())
        return false;
    const Path path = block->path();
    // An empty text block is replaced, others are kept: a caret in block 3 puts the table at 3
    // when that block is empty, otherwise at 4.
    const bool replace = block->hasText() && block->plainText().isEmpty();
    const Path tablePath = replace ? path : path.next();
    Transaction transaction = state.transaction();
    // The deletion has to precede the insertion, as both use the same path and the table takes the
    // place the empty block leaves.
    if (replace)
        transaction.deleteNode(*block);
    transaction.insertNode(tablePath, makeTable(2, 2));
    // The caret path is built from the table's own path, so it fits both the replacing and the
    // inserting case. It points to offset 0 in the first child of the table's first child.
    transaction.setSelectionAfter(Selection::collapsed(tablePath.child(0).child(0), 0));
    return state.apply(std::move(transaction)).isApplied();
}

} // namespace ltt::editor
