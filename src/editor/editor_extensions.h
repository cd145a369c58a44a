#pragma once

// What the later parts of the application's editor plug into the two editor pages: the block
// action list and the table option button, the two AI items of the floating toolbar, the slash
// menu, the shortcut lists, the context menu and the builders of the own block types. Each slot
// is filled once per process by its part's install function; an empty slot leaves the pages with
// the component's own behaviour (or none), so the pages work before every part has landed.

#include "editor/view/block_builder.h"
#include "editor/view/context_menu.h"
#include "editor/view/editor_clipboard.h"
#include "editor/view/floating_toolbar.h"
#include "editor/view/shortcuts.h"
#include "editor/view/slash_menu.h"
#include "editor/view/table_block.h"
#include "models/enums.h"

#include <QHash>

#include <functional>
#include <vector>

class QWidget;

namespace ltt::editor {

// The entries of a block's option menu (the shared enumeration).
using OptionAction = ltt::OptionAction;

// What the block action list beside a hovered block is made for.
struct BlockActionListRequest {
    BlockActionContext context;
    BlockActionState* state = nullptr;
    std::vector<OptionAction> actions;
    // Opens the slash menu for the block (without typing a "/").
    std::function<void()> openSlashMenu;
};
using BlockActionListBuilder = std::function<QWidget*(const BlockActionListRequest& request, QWidget* parent)>;

// An emoji the picker hands over.
struct EmojiChoice {
    QString name;
    QString emoji;
    friend bool operator==(const EmojiChoice&, const EmojiChoice&) = default;
};
using EmojiPickerBuilder = std::function<QWidget*(std::function<void(const EmojiChoice& emoji)> onSelected,
                                                  std::function<void()> onExit, QWidget* parent)>;

// Which page a builder of an own block type serves.
enum class EditorPageKind { article, video };

struct EditorExtensions {
    // The hover action list; none shows no actions.
    BlockActionListBuilder blockActionList;
    // The option button of a table's rows and columns; none shows the component's plain handles.
    TableMenuBuilder tableMenu;
    // The "ai_assistant" and "ai_image_generator" items that lead the floating toolbar.
    std::function<ToolbarItems()> aiToolbarItems;
    // The article page's slash-menu list; the component's standard items when empty.
    std::function<SlashMenuItems()> slashMenuItems;
    // The article page's character shortcuts for its slash list and menu style; the component's
    // standard list with its slash command opening `items` when empty.
    std::function<CharacterShortcutList(const SlashMenuItems& items, const SlashMenuStyle& style)> characterShortcuts;
    // The article page's command shortcuts; the component's standard records when empty.
    std::function<CommandShortcutList()> commandShortcuts;
    // The code block's own command shortcuts, listed apart on the shortcut page.
    std::function<CommandShortcutList()> codeBlockCommandShortcuts;
    // The context menu of both pages; the component's standard one when empty.
    std::function<ContextMenuGroups()> contextMenu;
    // Builders of the own block types ("callout", "code", "image", "ai_assistant",
    // "ai_image_generator") per page. The map puts in the configuration, actions and node test.
    QHash<QString, BlockBuilderPtr> articleBlocks;
    QHash<QString, BlockBuilderPtr> videoBlocks;
    // The code block's character shortcuts, which lead the article page's list.
    std::function<CharacterShortcutList()> codeBlockCharacterShortcuts;
    // The content of the find-and-replace panel; `close` closes the panel. None leaves it empty.
    std::function<QWidget*(EditorWidget& editor, std::function<void()> close, QWidget* parent)> findPanel;
    // The clipboard rules of both pages' copy, cut and paste; the component's when empty.
    std::function<EditorClipboardHooks()> clipboardHooks;
    // Opens the source menu of the empty image block whose placeholder key is `key` (the image
    // block's part fills it; none leaves the empty block without its menu).
    std::function<void(EditorWidget& editor, const QString& key)> openImageSourceMenu;
    // The emoji picker the callout's icon opens; none shows a stand-in with a few emoji.
    EmojiPickerBuilder emojiPicker;
};

[[nodiscard]] EditorExtensions& editorExtensions();

// Puts an own block type's builder on the pages it serves. Each page configures a copy of it
// (BlockBuilder::copy), so one builder may serve both pages.
void registerOwnBlockBuilder(const QString& type, BlockBuilderPtr builder,
                             std::vector<EditorPageKind> pages = {EditorPageKind::article, EditorPageKind::video});

} // namespace ltt::editor
