/*
 * Sets up an editor page for video descriptions: the constructor starts the page with the video
 * block builders and shortcuts, then empties the character shortcuts and toolbar items, while
 * applyAppearance styles the same editor widget.
 */
#include "editor/video_content_editor.h"

#include "editor/block_builder_map.h"
#include "editor/editor_registrations.h"
#include "editor/editor_shortcuts.h"
#include "editor/view/editor_widget.h"

namespace ltt::editor {

VideoContentEditor::VideoContentEditor(EditorState& state, EditorPageOptions options, QWidget* parent)
    : EditorPage(state, std::move(options), parent)
{
    setObjectName(QStringLiteral("videoContentEditor"));
    installEditorTranslations();
    BlockMapInputs inputs;
    // The font size is read at each call, not captured here, so a caller gets the current one.
    inputs.baseFontSize = [this] { return documentAppearance().fontSize; };
    start(buildVideoBlockBuilderMap(inputs), videoCommandShortcuts());
    editor()->setCharacterShortcuts({});
    editor()->setFloatingToolbarItems({});
}

void VideoContentEditor::applyAppearance(const EditorStyleBuilder& styles)
{
    editor()->setEditorStyle(styles.buildVideoEditorStyle());
    editor()->setLayoutDirection(Qt::LeftToRight);
    editor()->setFloatingToolbarStyle(styles.buildVideoToolbarStyle());
}

} // namespace ltt::editor

#include "moc_video_content_editor.cpp"
