#pragma once

#include "editor/core/node.h"
#include "editor/core/selection.h"
#include "editor/view/shortcuts.h"

#include <QColor>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace ltt::editor {

class EditorWidget;
class SlashMenu;

// The fifteen colours of the slash menu and of the editor's small menus.
struct SlashMenuStyle {
    QColor backgroundColor;
    QColor itemTextColor;
    QColor itemIconColor;
    QColor selectedTextColor;
    QColor selectedIconColor;
    QColor selectedBackgroundColor;
    QColor unselectedLabelColor;
    QColor dividerColor;
    QColor linkBorderColor;
    QColor invalidLinkColor;
    QColor buttonColor;
    QColor buttonTextColor;
    QColor buttonIconColor;
    QColor buttonBorderColor;
    QColor tabIndicatorColor;

    [[nodiscard]] static SlashMenuStyle light();
    [[nodiscard]] static SlashMenuStyle dark();
};

// One entry of the slash menu. The name is computed each time the menu shows (it follows the
// language); keywords are single texts the typed filter is matched against.
class SlashMenuItem {
public:
    using Name = std::function<QString()>;
    using IconBuilder = std::function<void(QPainter& painter, const QRectF& rect, bool selected, const SlashMenuStyle& style)>;
    using Action = std::function<void(EditorWidget& editor, SlashMenu& menu)>;

    SlashMenuItem(Name name, QStringList keywords, IconBuilder icon, Action action);

    [[nodiscard]] QString name() const { return m_name ? m_name() : QString(); }
    [[nodiscard]] const QStringList& keywords() const { return m_keywords; }
    [[nodiscard]] bool matches(const QString& filter) const;
    void paintIcon(QPainter& painter, const QRectF& rect, bool selected, const SlashMenuStyle& style) const;
    void run(EditorWidget& editor, SlashMenu& menu) const;

private:
    Name m_name;
    QStringList m_keywords;
    IconBuilder m_icon;
    Action m_action;
};
using SlashMenuItemPtr = std::shared_ptr<const SlashMenuItem>;
using SlashMenuItems = std::vector<SlashMenuItemPtr>;

// The component's items, in this order: text, heading 1–3, image, bulleted list, numbered list,
// checkbox, quote, divider, table. The objects are shared: an application copies the list,
// replaces an item found by name and removes another.
[[nodiscard]] const SlashMenuItems& standardSlashMenuItems();
// An icon of the component's icon set, drawn in the menu's (selected) icon colour.
[[nodiscard]] SlashMenuItem::IconBuilder builtInSlashIcon(const QString& iconName);

// The action of an item that inserts one block: only with a caret in a block that holds text,
// the new node takes the caret block's place when `replace` says so, else goes after it; the
// selection stays what it was.
[[nodiscard]] SlashMenuItem::Action insertOneBlockAction(
    std::function<NodePtr(EditorWidget& editor)> build,
    std::function<bool(EditorWidget& editor, const Node& caretBlock)> replace);

// The character shortcut that opens the menu on "/" with these items, inserting the "/" first
// when asked (the menu then filters with what follows it).
[[nodiscard]] CharacterShortcut slashCommand(SlashMenuItems items, SlashMenuStyle style, bool insertSlash = true);
// The component's own slash command (standard items, light style); one shared object, so a
// list can find and remove it.
[[nodiscard]] const CharacterShortcut& standardSlashCommand();

enum class SlashMenuAlignment { topLeft, bottomLeft };

// The list under the caret while a slash command is being typed. The keyboard stays with the
// editor: typed characters go into the document and filter the list; the arrows, Enter, Tab and
// Escape come here first.
class SlashMenu : public QWidget {
    Q_OBJECT

public:
    // `start` is where the "/" stands (withSlash) or where the filter begins.
    SlashMenu(EditorWidget& editor, SlashMenuItems items, SlashMenuStyle style, Position start, bool withSlash);
    ~SlashMenu() override;

    [[nodiscard]] EditorWidget& editor() const { return m_editor; }
    [[nodiscard]] const Position& start() const { return m_start; }
    [[nodiscard]] QString filter() const { return m_filter; }
    [[nodiscard]] const SlashMenuItems& visibleItems() const { return m_visible; }
    [[nodiscard]] int selectedIndex() const { return m_selected; }
    [[nodiscard]] const SlashMenuStyle& menuStyle() const { return m_style; }

    // Where the menu stands, in the editor's coordinates, and which way it opened.
    [[nodiscard]] qreal menuLeft() const { return pos().x(); }
    [[nodiscard]] qreal verticalOffset() const { return m_verticalOffset; }
    [[nodiscard]] SlashMenuAlignment alignment() const { return m_alignment; }

    // Reads the filter from the document again; false when the caret has left it (the menu
    // should close).
    bool refresh();
    bool handleKey(QKeyEvent* event);
    void select(int index);
    // Removes the "/" and the filter, closes the menu and runs the item.
    void activate(int index);
    void reposition();
    void dismiss();

Q_SIGNALS:
    void dismissed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void applyFilter(const QString& filter);
    [[nodiscard]] int itemAt(const QPoint& point) const;
    void ensureSelectedVisible();

    EditorWidget& m_editor;
    SlashMenuItems m_items;
    SlashMenuItems m_visible;
    SlashMenuStyle m_style;
    Position m_start;
    QString m_filter;
    int m_selected = 0;
    int m_scroll = 0;
    int m_missedCharacters = 0;
    qreal m_verticalOffset = 0;
    SlashMenuAlignment m_alignment = SlashMenuAlignment::topLeft;
    bool m_dismissed = false;
    bool m_withSlash = false;  // opened by typing "/": deleting it closes the menu
};

} // namespace ltt::editor
