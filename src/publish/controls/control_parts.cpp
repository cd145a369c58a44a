#include "publish/controls/control_parts.h"

#include "kit/app_text.h"
#include "publish/controls/control_metrics.h"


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

QColor fieldErrorColor()
{
    return QColor::fromRgba(0xFFF44336);
}

AppText* makeFieldErrorLine(QWidget* parent)
{
    AppText::Options options;
    options.fontSize = ControlMetrics::kErrorFontSize;
    options.maxLines = 2;
    options.overflow = TextOverflow::ellipsis;
    options.color = fieldErrorColor();
    auto* line = new AppText(QString(), options, parent);
    line->setObjectName(QStringLiteral("fieldErrorLine"));
    line->hide();
    return line;
}

void setFieldErrorLine(AppText* line, const QString& text)
{
    line->setText(text);
    line->setVisible(!text.isEmpty());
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
