#pragma once

// The article editor's slash menu: the two AI items first, the component's standard items with
// the application's image item and without the to-do item, then the code block and the emoji.

#include "editor/view/slash_menu.h"

#include <QWidget>

namespace ltt::editor {

// The 14 items, in menu order.
[[nodiscard]] SlashMenuItems slashMenuItems();

// The emoji item's panel (300 × 250 with 4 px padding on the kit's shadowed box) in a full-window
// overlay entry at the slash menu's place; a press outside it closes it. The editor keeps its
// focus while it is open; every choice is typed at the caret and the panel stays.
class SlashEmojiPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 300;
    static constexpr int kHeight = 250;
    static constexpr int kPadding = 4;

    // `anchor` is the slash menu's top-left (opened downwards) or bottom-left (upwards) in the
    // window's coordinates.
    SlashEmojiPanel(EditorWidget& editor, QPoint anchor, bool upwards, QWidget* window);
    ~SlashEmojiPanel() override;
    [[nodiscard]] QWidget* panel() const { return m_panel; }
    [[nodiscard]] QWidget* picker() const { return m_picker; }
    void dismiss();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    QPointer<EditorWidget> m_editor;
    QPoint m_anchor;
    bool m_upwards;
    QWidget* m_panel;
    QWidget* m_picker;
    bool m_dismissed = false;
};

// Puts the list in the article page's slash-menu slot.
void installSlashMenuItems();

} // namespace ltt::editor
