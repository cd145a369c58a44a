/*
 * Builds the block builder registries of the article editor and the video content editor. Both
 * work on copies of the standard builders wherever a builder can be copied, then lay the
 * registered own types over them. The article map begins as the full standard registry and ends
 * with a pass that adds hover actions; the video map begins empty, so it holds just the types put
 * into it. Placeholders, heading sizes and the action list are callbacks that run when a block
 * asks for them, so they follow later changes, while the table menu and the own builders are read
 * once, while the map is built.
 */
#include "editor/block_builder_map.h"

#include "core/translator.h"
#include "editor/core/block_types.h"
#include "editor/core/node.h"
#include "editor/editor_style_builder.h"
#include "editor/own_blocks.h"
#include "editor/view/editor_widget.h"
#include "editor/view/standard_blocks.h"
#include "editor/view/table_block.h"

#include <QVBoxLayout>

namespace ltt::editor {

namespace {

// A type listed here gets the colour entry in optionActionsFor. A type left out keeps just delete
// and duplicate, unless it is the image.
const QStringList kActionTextTypes = {blocks::kParagraph, blocks::kHeading,  blocks::kBulletedList, blocks::kNumberedList,
                                      blocks::kQuote,     blocks::kTodoList, blocks::kCallout,      blocks::kOutline};

QMarginsF blockInsets()
{
    return QMarginsF(0, EditorPageMetrics::kBlockInset, 0, EditorPageMetrics::kBlockInset);
}

// The key is copied into the closure and translated on each call, so a placeholder follows the
// language in force when it is asked for.
std::function<QString(const Node&)> translatedPlaceholder(const char* key)
{
    return [k = QString::fromLatin1(key)](const Node&) { return translate(k); };
}

// The level is read as a double and cut to an int, so 2 and 2.0 both give 2. A missing or
// non-numeric level counts as 1; numbers are not clamped to a range.
int headingLevel(const Node& node)
{
    const Json& level = node.attribute(attrs::kLevel);
    return level.is_number() ? int(level.get<double>()) : 1;
}

// A separate builder to configure, so the component's shared objects stay as they are.
BlockBuilderPtr configurable(const BlockBuilderPtr& builder)
{
    // When copy() yields null the original is returned, and later settings then land on that
    // original. A null builder gives null, which putOwnEntries uses to skip unregistered types.
    BlockBuilderPtr copy = builder ? builder->copy() : nullptr;
    return copy ? copy : builder;
}

// The text blocks' configuration: 5 above and below, children indented 26 on the start side.
void configureTextBlock(BlockBuilder& builder, std::function<QString(const Node&)> placeholder)
{
    builder.configuration.padding = [](const Node&) { return blockInsets(); };
    builder.configuration.childIndent = 26;
    builder.configuration.placeholderText = std::move(placeholder);
}

void setTableMenus(BlockBuilderRegistry& map)
{
    // Without a registered table menu both builders keep the one they came with. This must run
    // after the table entries are in the map, because it writes to the builders it finds there.
    const TableMenuBuilder& menu = editorExtensions().tableMenu;
    if (!menu)
        return;
    // The cast skips a builder of another class registered under the table type, as only these two
    // classes are known to have a menuBuilder.
    if (auto table = std::dynamic_pointer_cast<TableBlockBuilder>(map.get(blocks::kTable)))
        table->menuBuilder = menu;
    if (auto cell = std::dynamic_pointer_cast<TableCellBlockBuilder>(map.get(blocks::kTableCell)))
        cell->menuBuilder = menu;
}

void putStandardEntries(BlockBuilderRegistry& map, const BlockMapInputs& inputs,
                        std::function<QString(const Node&)> paragraphHint)
{
    const BlockBuilderRegistry standard = BlockBuilderRegistry::standard();
    map.set(blocks::kPage, configurable(standard.get(blocks::kPage)));

    struct TextEntry {
        QString type;
        std::function<QString(const Node&)> placeholder;
    };
    const std::vector<TextEntry> texts = {
        {blocks::kParagraph, std::move(paragraphHint)},
        {blocks::kTodoList, translatedPlaceholder("blockPlaceholders.todoList")},
        {blocks::kBulletedList, translatedPlaceholder("blockPlaceholders.bulletList")},
        {blocks::kNumberedList, translatedPlaceholder("blockPlaceholders.numberList")},
        {blocks::kQuote, translatedPlaceholder("blockPlaceholders.quote")},
    };
    for (const TextEntry& entry : texts) {
        // Each type in the list must exist in the standard registry, since the result is
        // dereferenced at once.
        BlockBuilderPtr builder = configurable(standard.get(entry.type));
        configureTextBlock(*builder, entry.placeholder);
        map.set(entry.type, builder);
    }

    BlockBuilderPtr heading = configurable(standard.get(blocks::kHeading));
    configureTextBlock(*heading, [](const Node& node) {
        return translate(QStringLiteral("blockPlaceholders.heading"), {QString::number(headingLevel(node))});
    });
    // Replaces the even padding configureTextBlock has just set, so it has to come after that
    // call; the child indent of 26 stays.
    heading->configuration.padding = [](const Node&) {
        return QMarginsF(0, EditorPageMetrics::kHeadingTopInset, 0, EditorPageMetrics::kHeadingBottomInset);
    };
    // The size callback is kept rather than its value. Without a callback the heading sizes derive
    // from 16.
    heading->configuration.textStyle = [size = inputs.baseFontSize](const Node& node) {
        return standardHeadingStyle(headingLevel(node), size ? size() : 16);
    };
    map.set(blocks::kHeading, heading);

    map.set(blocks::kTable, configurable(standard.get(blocks::kTable)));
    map.set(blocks::kTableCell, configurable(standard.get(blocks::kTableCell)));
    setTableMenus(map);
}

void putOwnEntries(BlockBuilderRegistry& map, const QHash<QString, BlockBuilderPtr>& registered, const QStringList& types)
{
    for (const QString& type : types) {
        // An unregistered type is skipped: the article map then keeps whatever the standard
        // registry has for it, and the video map has no entry.
        BlockBuilderPtr builder = configurable(registered.value(type));
        if (!builder)
            continue;
        if (type == blocks::kImage || type == blocks::kCallout)
            builder->configuration.padding = [](const Node&) { return blockInsets(); };
        // The node test is set on the copy for this exact type, and set() replaces an entry
        // already there.
        builder->nodeTest = ownBlockNodeTest(type);
        map.set(type, builder);
    }
}

// Puts the block action list (when its part has landed) below the block's top inset.
BlockActionBuilder actionBuilderFor(std::function<void(EditorWidget&)> openSlashMenu)
{
    return [openSlashMenu](const BlockActionContext& context, BlockActionState& state, QWidget* parent) -> QWidget* {
        // The extension is looked up when a block's actions are built, not when the map is, so a
        // list registered later still appears. Null means the block gets no action widget.
        const BlockActionListBuilder& list = editorExtensions().blockActionList;
        if (!list || !context.node || !context.editor)
            return nullptr;
        const Node& node = *context.node;
        EditorWidget* editor = context.editor;
        BlockActionListRequest request;
        request.context = context;
        request.state = &state;
        request.actions = optionActionsFor(node.type());
        request.openSlashMenu = [editor, openSlashMenu] {
            if (openSlashMenu)
                openSlashMenu(*editor);
        };
        // The offset is the block's own top padding plus an extra that differs for headings. With
        // a padding of 5 and an extra of 2, the bar would start 7 below the block's top edge.
        const qreal top = editor->blockBuilders().builderFor(node).configuration.paddingFor(node).top()
            + (node.type() == blocks::kHeading ? EditorPageMetrics::kActionTopExtraHeading
                                               : EditorPageMetrics::kActionTopExtra);
        auto* wrapper = new QWidget(parent);
        wrapper->setObjectName(QStringLiteral("blockActions"));
        auto* layout = new QVBoxLayout(wrapper);
        layout->setContentsMargins(0, int(top), 0, 0);
        layout->setSpacing(0);
        QWidget* widget = list(request, wrapper);
        if (!widget) {
            // The wrapper already belongs to the parent, so it is deleted here; otherwise an empty
            // widget would stay behind.
            delete wrapper;
            return nullptr;
        }
        layout->addWidget(widget);
        // The stretch takes the spare height, which holds the actions at the top of a tall block.
        layout->addStretch();
        return wrapper;
    };
}

} // namespace

QString paragraphPlaceholder(const Node& node)
{
    const Node* parent = node.parent();
    if (parent && parent->type() == blocks::kTableCell)
        return {};
    // Having index 0 and no next sibling means the node is the sole child. Just the position is
    // judged here; the node's text is not looked at.
    if (node.index() != 0 || node.nextSibling())
        return {};
    return translate(QStringLiteral("editor.slashPlaceHolder"));
}

QString videoParagraphPlaceholder(const Node& node)
{
    if (node.index() != 0 || node.nextSibling())
        return {};
    return translate(QStringLiteral("creation.videoContentHintText"));
}

bool blockShowsActions(const Node& node)
{
    // Tests the direct parent alone; a node without a parent counts as outside a cell.
    const Node* parent = node.parent();
    return !(parent && parent->type() == blocks::kTableCell);
}

std::vector<OptionAction> optionActionsFor(const QString& type)
{
    std::vector<OptionAction> actions = {OptionAction::delete_, OptionAction::duplicate};
    if (kActionTextTypes.contains(type)) {
        // The divider is pushed together with the entry it separates, so the list cannot end in a
        // divider.
        actions.push_back(OptionAction::divider);
        actions.push_back(OptionAction::color);
    } else if (type == blocks::kImage) {
        actions.push_back(OptionAction::divider);
        actions.push_back(OptionAction::align);
    }
    return actions;
}

BlockBuilderRegistry buildBlockBuilderMap(const BlockMapInputs& inputs)
{
    BlockBuilderRegistry map = BlockBuilderRegistry::standard();
    putStandardEntries(map, inputs, paragraphPlaceholder);
    putOwnEntries(map, editorExtensions().articleBlocks,
                  {blocks::kImage, blocks::kCallout, blocks::kCode, blocks::kAiAssistant, blocks::kAiImageGenerator});
    // Types only the standard map has (the divider) get actions too: on a copy of their builder.
    const BlockActionBuilder actions = actionBuilderFor(inputs.openSlashMenu);
    for (const QString& type : map.types()) {
        if (type == blocks::kPage)
            continue;
        BlockBuilderPtr builder = map.get(type);
        // Pointer equality finds a builder still shared with the standard registry. It is copied
        // before the action fields are written, as the standard objects would otherwise gain hover
        // actions too.
        if (BlockBuilderRegistry::standard().get(type) == builder)
            builder = configurable(builder);
        builder->actionBuilder = actions;
        builder->showActions = blockShowsActions;
        map.set(type, builder);
    }
    return map;
}

BlockBuilderRegistry buildVideoBlockBuilderMap(const BlockMapInputs& inputs)
{
    // Starting empty is what leaves out standard types such as the divider. The openSlashMenu
    // input is not used here, because it serves just the action list.
    BlockBuilderRegistry map;
    putStandardEntries(map, inputs, videoParagraphPlaceholder);
    putOwnEntries(map, editorExtensions().videoBlocks, {blocks::kImage, blocks::kCallout, blocks::kCode});
    return map;
}

} // namespace ltt::editor
