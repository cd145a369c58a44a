#pragma once

#include "editor/view/table_block.h"

#include <QWidget>

namespace ltt::editor {

// The component's own row or column handle, used when the table's builder has no menu builder:
// a small grip that opens the row or column menu (insert before and after, duplicate, clear,
// delete).
class TableHandleButton : public QWidget {
    Q_OBJECT

public:
    TableHandleButton(TableHandleContext context, QWidget* parent);
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] const TableHandleContext& handleContext() const { return m_context; }

    // Runs one of the menu's operations on the table: "addBefore", "addAfter", "duplicate",
    // "clear", "delete".
    bool runOperation(const QString& operation);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    TableHandleContext m_context;
    bool m_hovered = false;
};

} // namespace ltt::editor
