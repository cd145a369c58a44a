#include "studio/members/ui/member_view_parts.h"

#include "shell/kit/app_text.h"

#include <QWidget>

namespace ltt::studio {

AppText* memberText(const QString& value, double size, int weight, QColor colour, int lines, Qt::Alignment align)
{
    AppTextOptions options;
    options.fontSize = size;
    options.fontWeight = weight;
    options.color = colour;
    options.maxLines = lines;
    options.textAlign = align;
    options.overflow = TextOverflow::ellipsis;
    return new AppText(value, options);
}

void retireMemberView(QWidget* widget)
{
    if (!widget)
        return;
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

} // namespace ltt::studio
