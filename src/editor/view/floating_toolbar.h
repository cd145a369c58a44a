#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace ltt::editor {

class EditorWidget;
class ToolbarItem;

struct FloatingToolbarStyle {
    QColor backgroundColor;
    QColor activeColor;
    QColor iconColor;
    QColor borderColor;   // none when invalid
    qreal borderWidth = 0;
    qreal height = 32;
    qreal radius = 6;
    Qt::LayoutDirection direction = Qt::LeftToRight;

    [[nodiscard]] static FloatingToolbarStyle light();
    [[nodiscard]] static FloatingToolbarStyle dark();
};

// One entry of the floating toolbar. The test decides whether it shows for the current
// selection (a group whose items all fail leaves no separator behind); the builder makes its
// widget each time the toolbar is built. Definitions are shared objects, and their tests may be
// replaced for the whole run.
class ToolbarItem {
public:
    using Test = std::function<bool(EditorWidget& editor)>;
    using Builder = std::function<QWidget*(EditorWidget& editor, const FloatingToolbarStyle& style, QWidget* parent)>;

    ToolbarItem(QString id, int group, Test isShown, Builder builder);

    [[nodiscard]] const QString& id() const { return m_id; }
    [[nodiscard]] int group() const { return m_group; }
    [[nodiscard]] bool isShown(EditorWidget& editor) const { return !m_test || m_test(editor); }
    void setTest(Test test) { m_test = std::move(test); }
    [[nodiscard]] QWidget* build(EditorWidget& editor, const FloatingToolbarStyle& style, QWidget* parent) const;

private:
    QString m_id;
    int m_group;
    Test m_test;
    Builder m_builder;
};
using ToolbarItemPtr = std::shared_ptr<ToolbarItem>;
using ToolbarItems = std::vector<ToolbarItemPtr>;

// The tests of the standard items (no selection fails them all):
// a single block of the text block types, with text;
[[nodiscard]] bool selectionInSingleTextBlock(EditorWidget& editor);
// every touched block has text and a text block type;
[[nodiscard]] bool selectionInTextBlocksOnly(EditorWidget& editor);
// at least one touched block has a text block type.
[[nodiscard]] bool selectionTouchesTextBlock(EditorWidget& editor);

// The standard item definitions, one shared object each.
namespace toolbar_items {
[[nodiscard]] ToolbarItemPtr heading(int level);  // "editor.h1" … "editor.h3"
[[nodiscard]] ToolbarItemPtr underline();
[[nodiscard]] ToolbarItemPtr bold();
[[nodiscard]] ToolbarItemPtr italic();
[[nodiscard]] ToolbarItemPtr strikethrough();
[[nodiscard]] ToolbarItemPtr code();
[[nodiscard]] ToolbarItemPtr bulletedList();
[[nodiscard]] ToolbarItemPtr numberedList();
[[nodiscard]] ToolbarItemPtr quote();
[[nodiscard]] ToolbarItemPtr textColor();
[[nodiscard]] ToolbarItemPtr highlightColor();
[[nodiscard]] ToolbarItemPtr link();
[[nodiscard]] ToolbarItemPtr textDirectionAuto();
[[nodiscard]] ToolbarItemPtr textDirectionLtr();
[[nodiscard]] ToolbarItemPtr textDirectionRtl();
// h1–h3; underline, bold, italic, strikethrough, code; the three text directions.
[[nodiscard]] ToolbarItems headingItems();
[[nodiscard]] ToolbarItems formatItems();
[[nodiscard]] ToolbarItems textDirectionItems();
// Headings, formats, lists and quote, colours and link.
[[nodiscard]] ToolbarItems standardItems();
} // namespace toolbar_items

// A button of the toolbar: an icon, active when `isActive` says so, running `action` on click.
[[nodiscard]] QWidget* makeToolbarButton(EditorWidget& editor, const FloatingToolbarStyle& style, QWidget* parent,
                                         const QString& iconName, const QString& tooltip,
                                         std::function<bool(EditorWidget&)> isActive,
                                         std::function<void(EditorWidget&)> action);

// The bar over a selection. It is a child of the editor's viewport; the editor builds it when a
// selection settles and keeps it at the selection while scrolling.
class FloatingToolbar : public QWidget {
    Q_OBJECT

public:
    FloatingToolbar(EditorWidget& editor, QWidget* parent);

    void setItems(ToolbarItems items) { m_items = std::move(items); }
    [[nodiscard]] const ToolbarItems& items() const { return m_items; }
    void setToolbarStyle(const FloatingToolbarStyle& style);
    [[nodiscard]] const FloatingToolbarStyle& toolbarStyle() const { return m_style; }

    // The ids of the items shown now, in order.
    [[nodiscard]] QStringList shownItemIds() const { return m_shownIds; }
    // Builds the bar for the current selection; false when nothing is to be shown.
    bool rebuild();
    // Places the bar clear of the selection and the line above it, else clear of the selection,
    // else clear of the caret's line. `lineAbove` is null when the selection starts on the
    // document's first line, `caretLine` when the caret has no line on screen.
    void placeAt(const QRectF& selectionRect, const QRectF& lineAbove = {}, const QRectF& caretLine = {});

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    EditorWidget& m_editor;
    ToolbarItems m_items;
    FloatingToolbarStyle m_style;
    QStringList m_shownIds;
};

} // namespace ltt::editor
