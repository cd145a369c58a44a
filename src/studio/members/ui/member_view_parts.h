#pragma once

// What the member screens share in their own building: a text in one of their fixed styles, a
// tinted square, the rebuilt list and the retiring of a widget of an earlier state.

#include <QColor>
#include <QString>

class QScrollArea;
class QWidget;

namespace ltt {
class AppText;
}

namespace ltt::studio {

// Elided after `lines` lines.
AppText* memberText(const QString& value, double size, int weight, QColor colour, int lines = 1,
                    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);

// `inner` centred on a `box`-sized square of `colour` at 12 % with a quarter-box radius.
QWidget* tintedSquare(QWidget* inner, int box, const QColor& colour);

// `rows` in a frameless, vertically scrolling area styled by `styleSheet`, set back to `scrolledTo`
// once the event loop has laid the rows out: a list rebuilt on every state change would otherwise
// jump to its top.
QScrollArea* memberList(QWidget* rows, const QString& styleSheet, int scrolledTo);

} // namespace ltt::studio
