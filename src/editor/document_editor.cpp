/*
 * Configures the article page. The constructor gathers the slash items and block builders and
 * hands the builders to start(), while applyAppearance() pushes styles, shortcuts, direction and
 * toolbar into the editor widget. Filled extension slots take precedence over the standard lists.
 */
#include "editor/document_editor.h"

#include "editor/block_builder_map.h"
#include "editor/document_toolbar_items.h"
#include "editor/editor_extensions.h"
#include "editor/editor_registrations.h"
#include "editor/editor_shortcuts.h"
#include "editor/view/editor_widget.h"
#include "editor/view/standard_shortcuts.h"

#include <algorithm>

namespace ltt::editor {

namespace {

// A filled slot supplies the whole list. Otherwise the standard slash command is found by
// comparison and overwritten in its place, so the order of the list holds; when it is not found,
// the list is returned as it is.
CharacterShortcutList articleCharacterShortcuts(const SlashMenuItems& items, const SlashMenuStyle& style)
{
    if (const auto& own = editorExtensions().characterShortcuts)
        return own(items, style);
    CharacterShortcutList list = standardCharacterShortcuts();
    const auto slash = std::find(list.begin(), list.end(), standardSlashCommand());
    if (slash != list.end())
        *slash = slashCommand(items, style, true);
    return list;
}

} // namespace

DocumentEditor::DocumentEditor(EditorState& state, EditorPageOptions options, QWidget* parent)
    : EditorPage(state, std::move(options), parent), m_toolbarItems(documentFloatingToolbarItems())
{
    setObjectName(QStringLiteral("documentEditor"));
    installArticleEditorRegistrations();
    const auto& slash = editorExtensions().slashMenuItems;
    m_slashItems = slash ? slash() : standardSlashMenuItems();
    BlockMapInputs inputs;
    // Both callbacks read the font size, slash items and styles when called, not copies taken
    // here.
    inputs.baseFontSize = [this] { return documentAppearance().fontSize; };
    inputs.openSlashMenu = [this](EditorWidget& editor) {
        editor.openSlashMenu(m_slashItems, styleBuilder().buildSlashMenuStyle(), false);
    };
    start(buildBlockBuilderMap(inputs), articleCommandShortcuts());
}

void DocumentEditor::applyAppearance(const EditorStyleBuilder& styles)
{
    const bool rtl = isRightToLeftLayout();
    // Must run before setFloatingToolbarItems() below, which hands over the edited list.
    setTextDirectionToolbarItems(m_toolbarItems, rtl);
    editor()->setEditorStyle(styles.buildEditorStyle());
    editor()->setCharacterShortcuts(articleCharacterShortcuts(m_slashItems, styles.buildSlashMenuStyle()));
    editor()->setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    editor()->setFloatingToolbarItems(m_toolbarItems);
    editor()->setFloatingToolbarStyle(styles.buildToolbarStyle());
}

} // namespace ltt::editor

#include "moc_document_editor.cpp"
