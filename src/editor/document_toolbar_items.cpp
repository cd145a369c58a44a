/*
 * Assembles the article's floating toolbar in display order and later adjusts its text-direction
 * items. The first function builds a fresh list; the second edits a list the caller keeps.
 */
#include "editor/document_toolbar_items.h"

#include "editor/editor_extensions.h"

#include <algorithm>

namespace ltt::editor {

ToolbarItems documentFloatingToolbarItems()
{
    ToolbarItems items;
    // Assigned before anything is appended, so these items lead the list; an empty slot leaves it
    // starting with the headings.
    if (const auto& ai = editorExtensions().aiToolbarItems)
        items = ai();
    for (const ToolbarItemPtr& heading : toolbar_items::headingItems()) {
        heading->setTest(selectionInSingleTextBlock);
        items.push_back(heading);
    }
    for (const ToolbarItemPtr& format : toolbar_items::formatItems()) {
        if (format->id() == QLatin1String("editor.code"))
            continue;
        format->setTest(selectionTouchesTextBlock);
        items.push_back(format);
    }
    items.push_back(toolbar_items::bulletedList());
    items.push_back(toolbar_items::numberedList());
    items.push_back(toolbar_items::textColor());
    items.push_back(toolbar_items::highlightColor());
    items.push_back(toolbar_items::link());
    items.push_back(toolbar_items::quote());
    return items;
}

void setTextDirectionToolbarItems(ToolbarItems& items, bool rightToLeft)
{
    const ToolbarItems directions = toolbar_items::textDirectionItems();
    std::erase_if(items, [&](const ToolbarItemPtr& item) {
        // Matches by id, so the items are recognised even if they are different objects.
        return std::any_of(directions.begin(), directions.end(),
                           [&](const ToolbarItemPtr& d) { return d->id() == item->id(); });
    });
    // The removal above runs for both directions, so switching back to left-to-right leaves none
    // of them.
    if (rightToLeft)
        items.insert(items.end(), directions.begin(), directions.end());
}

} // namespace ltt::editor
