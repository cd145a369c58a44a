#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <vector>

namespace ltt::editor {

class EditorWidget;
enum class ColorMenuMode;

// One of the eight named colours of the colour menu.
struct NamedColor {
    QString name;  // "Gray", "Brown", … the part after "editor.fontColor" / "editor.backgroundColor"
    QColor color;  // opaque
};
[[nodiscard]] const std::vector<NamedColor>& namedColors();
// The stored value of a named colour: "0x" + alpha ("ff" for text, "4c" for backgrounds) + rgb.
[[nodiscard]] QString namedColorValue(const NamedColor& color, ColorMenuMode mode);

// The colour menu for the selected text: a title, the reset entry and the eight colours, the
// current colour ticked. Choosing writes "font_color" or "bg_color" on the selection; reset
// removes the attribute.
class ColorMenu : public QWidget {
    Q_OBJECT

public:
    ColorMenu(EditorWidget& editor, ColorMenuMode mode, QWidget* parent);

    // The current colour value of the selection (every run carries it), or empty.
    [[nodiscard]] QString currentValue() const { return m_current; }
    // Applies entry `index` (-1 resets) and closes the menu.
    void choose(int index);
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    [[nodiscard]] int entryAt(const QPoint& point) const;  // -2 none, -1 reset, else the colour

    EditorWidget& m_editor;
    ColorMenuMode m_mode;
    QString m_current;
    int m_hovered = -2;
};

} // namespace ltt::editor
