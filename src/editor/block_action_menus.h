#pragma once

// The block hover actions and their menus: the add button, the option button with its action
// list (delete, duplicate, the colour and alignment sub-menus) and the table row and column
// option button. The document changes behind them are in block_option_actions.h.

#include "editor/block_option_actions.h"
#include "editor/editor_extensions.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

namespace ltt {
class DecoratedPopover;
class RichText;
class PopoverController;
}

namespace ltt::editor {

class EditorWidget;

struct BlockActionMetrics {
    static constexpr int kButton = 18;
    static constexpr int kGap = 4;
    static constexpr int kSubIcon = 12;
    static constexpr int kMenuMinWidth = 120;
    static constexpr int kMenuMaxWidth = 460;
    static constexpr int kMenuMaxHeight = 300;
};

// An 18 × 18 icon in the theme's icon colour with a rich tooltip; a tap runs the action.
class BlockActionButton : public QWidget {
    Q_OBJECT
public:
    BlockActionButton(const QString& icon, const RichText& tooltip, std::function<void()> onTap, QWidget* parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override;

protected:
    // Presses stay here: the editor under the bar would move its caret.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> m_onTap;
};

// One entry of an action list.
struct ActionListEntry {
    enum class Kind { plain, subMenu, divider };
    Kind kind = Kind::plain;
    QString icon;
    QString label;
    bool smallIcon = false;  // drawn at 12 × 12 with 2 px around it
    std::function<void(PopoverController* list)> onTap;
    // The sub-menu's content, given the list's and the sub-menu's controllers.
    std::function<QWidget*(PopoverController* outer, PopoverController* inner)> subMenu;
};

// The rows of an action list, as wide as the widest.
[[nodiscard]] QWidget* buildActionListPopup(const std::vector<ActionListEntry>& entries, PopoverController* list);

// The sub-menus; an empty box without a selected block.
[[nodiscard]] QWidget* blockColorMenu(EditorWidget& editor, PopoverController* outer, PopoverController* inner);
[[nodiscard]] QWidget* alignOptionMenu(EditorWidget& editor, PopoverController* outer, PopoverController* inner);
[[nodiscard]] QWidget* tableColorMenu(EditorWidget& editor, NodeId table, TableDirection direction, int index,
                                      PopoverController* outer, PopoverController* inner);

// The add button and the option button beside a hovered block.
class BlockActionBar : public QWidget {
    Q_OBJECT
public:
    BlockActionBar(const BlockActionListRequest& request, QWidget* parent = nullptr);
    [[nodiscard]] BlockActionButton* addButton() const { return m_add; }
    [[nodiscard]] BlockActionButton* optionButton() const { return m_option; }
    [[nodiscard]] DecoratedPopover* menu() const { return m_menu; }
    [[nodiscard]] PopoverController* menuController() const { return m_controller; }

private:
    void openMenu();
    [[nodiscard]] std::vector<ActionListEntry> entries() const;

    QPointer<EditorWidget> m_editor;
    NodeId m_node = 0;
    BlockActionState* m_state;
    std::vector<OptionAction> m_actions;
    std::function<void()> m_openSlashMenu;
    BlockActionButton* m_add;
    BlockActionButton* m_option;
    PopoverController* m_controller;
    DecoratedPopover* m_menu;
};

// The option button of a table row or column and its menu.
class TableOptionButton : public QWidget {
    Q_OBJECT
public:
    TableOptionButton(const TableHandleContext& context, QWidget* parent = nullptr);
    [[nodiscard]] DecoratedPopover* menu() const { return m_menu; }
    [[nodiscard]] PopoverController* menuController() const { return m_controller; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPointer<EditorWidget> m_editor;
    NodeId m_table = 0;
    int m_index;
    TableDirection m_direction;
    PopoverController* m_controller;
    DecoratedPopover* m_menu;
};

// Puts the action list and the table option button in the editor pages' slots.
void installBlockActionMenus();

} // namespace ltt::editor
