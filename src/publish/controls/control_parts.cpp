#include "publish/controls/control_parts.h"

#include "publish/controls/control_metrics.h"
#include "shell/kit/app_text.h"

namespace ltt::publish {

AppText* makeFieldCaption(const QString& text, int width, QWidget* parent)
{
    AppText::Options options;
    options.fontSize = ControlMetrics::kCaptionFontSize;
    options.overflow = TextOverflow::ellipsis;
    auto* caption = new AppText(text, options, parent);
    caption->setFixedWidth(width);
    return caption;
}

std::vector<FloatingOptionRow> optionRows(const DropdownItems& items, const QString& typed, const DropdownItems& selection)
{
    std::vector<FloatingOptionRow> rows;
    rows.reserve(items.size());
    for (const DropdownItemModel& item : items) {
        FloatingOptionRow row;
        row.label = item.label;
        row.matches = !typed.isEmpty() && item.label.contains(typed, Qt::CaseInsensitive);
        row.selected = !selection.empty() && selection.front().id == item.id;
        rows.push_back(row);
    }
    return rows;
}

void dismissFloatingList(QPointer<FloatingOptionList>& list)
{
    if (FloatingOptionList* open = list.data()) {
        list = nullptr;
        open->hide();
        open->deleteLater();
    }
}

} // namespace ltt::publish
