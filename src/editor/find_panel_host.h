#pragma once

// The find-and-replace panel's place: one panel at a time in the window's overlay, 52 logical
// pixels below the top and 40 from the right edge, on a surface with corners of radius 4.

#include <QPointer>
#include <QWidget>

namespace ltt::editor {

class EditorWidget;

struct FindPanelMetrics {
    static constexpr int kTop = 52;
    static constexpr int kRight = 40;
    static constexpr qreal kRadius = 4;
    // Until the find panel's content has a size of its own.
    static constexpr int kEmptyWidth = 360;
    static constexpr int kEmptyHeight = 40;
};

class FindPanelSurface : public QWidget {
    Q_OBJECT
public:
    explicit FindPanelSurface(EditorWidget& editor, QWidget* parent = nullptr);
    void place();

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Closes an open panel first; shows none when the editor has no selection on screen. Ctrl+F and
// Ctrl+H show the same panel in the same initial state.
void showFindPanel(EditorWidget& editor);
void closeFindPanel();
[[nodiscard]] FindPanelSurface* openFindPanel();

} // namespace ltt::editor
