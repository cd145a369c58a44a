#pragma once

// The video content editor: the smaller block editor for the description of a video view. No
// slash menu or character shortcuts, no hover actions, the component's standard commands, page
// insets of 4, always left-to-right, and a floating toolbar without items.

#include "editor/editor_page.h"

namespace ltt::editor {

class VideoContentEditor : public EditorPage {
    Q_OBJECT

public:
    // The state is the caller's and outlives the page.
    explicit VideoContentEditor(EditorState& state, EditorPageOptions options = {}, QWidget* parent = nullptr);

protected:
    void applyAppearance(const EditorStyleBuilder& styles) override;
};

} // namespace ltt::editor
