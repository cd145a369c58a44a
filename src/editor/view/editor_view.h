#pragma once

// The block editor's widget, over the model of editor/core.
//
// EditorWidget     The editor: a QAbstractScrollArea over an EditorState. It lays out and
//                  paints only the blocks near the screen (DocumentLayout keeps the others as
//                  estimated heights) and re-lays out the blocks a transaction names. Keyboard,
//                  input method (the pre-edit is drawn inside the text, never written), mouse,
//                  clipboard, slash menu, floating toolbar, colour and link menus.
// Blocks           A BlockBuilderRegistry maps a type to a BlockBuilder; a builder's node test
//                  decides whether it draws a node (else the fallback view does). Views are
//                  BlockViews: TextBlockView for a block with one editable text (marker column,
//                  decorations, SpanDecorator for highlighted spans), BoxBlockView for a block
//                  selected as a whole (offset 0), any BlockView may host a QWidget over its
//                  area. Every view answers the selectable interface in its own coordinates.
//                  BlockConfiguration holds padding, placeholder, text style and the selection
//                  container's kinds and colours; a builder's actionBuilder makes the hover
//                  actions (BlockActionState::keepShown holds them while a menu is open).
// Shortcuts        CharacterShortcut (a typed character; Enter arrives as "\n") and
//                  CommandShortcut (a key combination, stable key, replaceable command) lists,
//                  tried in order; standard_shortcuts.h has the component's own lists,
//                  key_names.h the "ctrl+shift+…" texts.
// Menus            SlashMenuItem lists (standardSlashMenuItems, insertOneBlockAction,
//                  slashCommand), ToolbarItem definitions (toolbar_items::…), the colour menu's
//                  named colours, the link menu, the context menu groups.
// Hooks            editor_hooks.h: translations ("editor." + name, with built-in English), the
//                  text block types, the carried-over inline attributes; block_color.h: the
//                  background-colour hook. All process-wide.
// Scrolling        EditorScrollController: jump to a block, keep a rectangle visible, over the
//                  editor's own scroll bar or a scroll area of the host's.

#include "editor/view/block_builder.h"
#include "editor/view/block_color.h"
#include "editor/view/block_view.h"
#include "editor/view/color_menu.h"
#include "editor/view/context_menu.h"
#include "editor/view/editor_clipboard.h"
#include "editor/view/editor_hooks.h"
#include "editor/view/editor_icons.h"
#include "editor/view/editor_scroll_controller.h"
#include "editor/view/editor_style.h"
#include "editor/view/editor_widget.h"
#include "editor/view/floating_toolbar.h"
#include "editor/view/key_names.h"
#include "editor/view/shortcuts.h"
#include "editor/view/slash_menu.h"
#include "editor/view/standard_blocks.h"
#include "editor/view/standard_shortcuts.h"
#include "editor/view/table_block.h"
#include "editor/view/text_area.h"
