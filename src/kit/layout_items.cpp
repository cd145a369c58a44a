/*
 * Empties layouts and retires single widgets, putting off the deletion of widgets until control is
 * back in the event loop.
 */
#include "kit/layout_items.h"

#include <QLayout>
#include <QWidget>

namespace ltt {

void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        } else if (QLayout* inner = item->layout()) {
            clearLayout(inner);
        }
        // The item of a nested layout is that layout itself, so this deletes it too, after its
        // contents have been taken out above.
        delete item;
    }
}

void retireWidget(QWidget* widget)
{
    if (!widget)
        return;
    widget->hide();
    if (QWidget* parent = widget->parentWidget(); parent && parent->layout())
        parent->layout()->removeWidget(widget);
    widget->setParent(nullptr);
    widget->deleteLater();
}

} // namespace ltt
