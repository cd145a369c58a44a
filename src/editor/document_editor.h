#pragma once

// The article editor: the block editor configured as the application edits a workspace
// document's article (its block builders, slash menu, floating toolbar, shortcuts and styles).

#include "editor/editor_page.h"
#include "editor/view/floating_toolbar.h"
#include "editor/view/slash_menu.h"

namespace ltt::editor {

class DocumentEditor : public EditorPage {
    Q_OBJECT

public:
    // The state is the caller's and outlives the page.
    explicit DocumentEditor(EditorState& state, EditorPageOptions options = {}, QWidget* parent = nullptr);

    // The floating toolbar's items, kept by the page and edited in place at every rebuild.
    [[nodiscard]] const ToolbarItems& floatingToolbarItems() const { return m_toolbarItems; }
    [[nodiscard]] const SlashMenuItems& slashMenuItems() const { return m_slashItems; }

protected:
    void applyAppearance(const EditorStyleBuilder& styles) override;

private:
    ToolbarItems m_toolbarItems;
    SlashMenuItems m_slashItems;
};

} // namespace ltt::editor
