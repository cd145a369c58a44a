#pragma once

// What the detail page's views share in their own building: texts in their fixed styles, an icon
// in a tinted square, a card, and the switch of the capability rows.

#include "kit/buttons.h"
#include "kit/toggle_switch.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>

namespace ltt {
class AppText;
}

namespace ltt::studio {

struct DetailMetrics {
    static constexpr int kSidebarWidth = 200;
    static constexpr int kHeaderHeight = 88;
    static constexpr int kCardRadius = 16;
    static constexpr int kCardPadding = 20;
    static constexpr int kDialogWidth = 520;
    static constexpr int kDialogMaxHeight = 600;
    static constexpr int kMembersMin = 1;
    static constexpr int kMembersMax = 50;
};

QColor detailFaded(QColor colour, double alpha);

// The accents of the studio views (panel tints, chips, danger rows).
QColor detailGreen();
QColor detailCyan();
QColor detailViolet();
QColor detailAmber();
QColor detailRed();

AppText* detailText(const QString& value, double size, int weight, QColor colour, int lines = 1,
                    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);
// The icon tinted in `colour` on a `box` square of that colour at `alpha`.
QWidget* detailIconBox(const QString& icon, int box, int iconSize, QColor colour, double alpha = 0.12);
// A rounded card of the studio colours; its children go into the returned widget's layout.
QWidget* detailCard(QWidget* parent = nullptr);
QWidget* detailDivider();
// The studio dialogs' surface: a rounded panel in the card colour.
class DetailDialogSurface : public QWidget {
    Q_OBJECT
public:
    explicit DetailDialogSurface(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

// The capability rows' switch: 40 × 22 in the studio colours, without sliding; a tap asks for the
// other value and does not move by itself: the owner shows the new value once it holds.
[[nodiscard]] SwitchOptions studioSwitchOptions();

} // namespace ltt::studio
