#pragma once

// What the member screens share in their own building: a text in one of their fixed styles and
// the retiring of a widget of an earlier state.

#include <QColor>
#include <QString>

class QWidget;

namespace ltt {
class AppText;
}

namespace ltt::studio {

// Elided after `lines` lines.
AppText* memberText(const QString& value, double size, int weight, QColor colour, int lines = 1,
                    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);

// Takes `widget` out of view at once and deletes it later: a tap inside it may be what asked for
// the new content.
void retireMemberView(QWidget* widget);

} // namespace ltt::studio
