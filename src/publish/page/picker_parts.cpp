/*
 * Makes plain building blocks for pickers, with no margins or background of their own, and finds
 * descendants again by their object names.
 */
#include "publish/page/picker_parts.h"

#include "kit/scroll_frame.h"

#include <QHBoxLayout>
#include <QScrollArea>

namespace ltt::publish {

QScrollArea* seeThroughScroll(QWidget* content, bool vertical, QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    applyListScrollBehaviour(scroll);
    // Sideways lists scroll under the wheel; a bar would cover their items.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (!vertical)
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Both the viewport and the content have to stop filling, or one of them would hide what lies
    // behind.
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(content);
    content->setAutoFillBackground(false); // after setWidget, which turns it on
    return scroll;
}

// Searches the whole subtree, not just direct children; a null root gives an empty list. The
// prefix "card_" matches "card_1" but not "my_card_1".
QList<QWidget*> childrenNamed(const QWidget* root, const QString& prefix)
{
    QList<QWidget*> out;
    if (!root)
        return out;
    for (QWidget* child : root->findChildren<QWidget*>()) {
        if (child->objectName().startsWith(prefix))
            out.append(child);
    }
    return out;
}

// `layout` is written without a check, so it must not be null. The row owns the layout handed
// back.
QWidget* namedRow(const QString& name, int spacing, QWidget* parent, QHBoxLayout** layout)
{
    auto* row = new QWidget(parent);
    row->setObjectName(name);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(spacing);
    *layout = line;
    return row;
}

} // namespace ltt::publish
