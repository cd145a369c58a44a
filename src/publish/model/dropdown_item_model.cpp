/*
 * Filters options by label for the selection controls; kept items stay in their order, and the
 * list passed in is not changed.
 */
#include "publish/model/dropdown_item_model.h"

namespace ltt::publish {

DropdownItems filterDropdownItems(const DropdownItems& items, const QString& text)
{
    if (text.isEmpty())
        return items;
    DropdownItems kept;
    for (const DropdownItemModel& item : items) {
        if (item.label.contains(text, Qt::CaseInsensitive))
            kept.push_back(item);
    }
    return kept;
}

} // namespace ltt::publish
