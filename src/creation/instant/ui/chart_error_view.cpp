/*
 * Paints a fixed-size notice, a rounded card with a tinted icon and one line of text, and repaints
 * it when the theme changes.
 */
#include "creation/instant/ui/chart_error_view.h"

#include "kit/kit_widget.h"
#include "kit/theme.h"

#include <QPainter>

namespace ltt::creation {

namespace {
using ErrorMetrics = ChartErrorViewMetrics;
}

ChartErrorView::ChartErrorView(IconAsset icon, QString text, int width, int height, QWidget* parent)
    : QWidget(parent), m_icon(std::move(icon)), m_text(std::move(text)), m_box(width, height)
{
    setFixedSize(sizeHint());
    onThemeChanged(this, [this] { update(); });
}

// The margin is added on both sides, so a 300 x 50 box makes a widget of 316 x 66; the constructor
// fixes the widget at this size.
QSize ChartErrorView::sizeHint() const
{
    return m_box + QSize(2 * ErrorMetrics::kOuterMargin, 2 * ErrorMetrics::kOuterMargin);
}

void ChartErrorView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(ErrorMetrics::kOuterMargin, ErrorMetrics::kOuterMargin, m_box.width(), m_box.height());
    p.setPen(Qt::NoPen);
    p.setBrush(applicationTheme().cardColor);
    p.drawRoundedRect(box, ErrorMetrics::kRadius, ErrorMetrics::kRadius);
    const QColor grey = appColors().hint;
    const int iconX = int(box.left()) + ErrorMetrics::kLeadingGap;
    const int iconY = int(box.center().y()) - ErrorMetrics::kIconSize / 2;
    p.drawPixmap(iconX, iconY,
                 renderSvgIcon(m_icon, QSize(ErrorMetrics::kIconSize, ErrorMetrics::kIconSize), grey, IconBlendMode::srcIn,
                               devicePixelRatioF()));
    p.setFont(uiFont(ErrorMetrics::kFontSize));
    p.setPen(grey);
    const int textX = iconX + ErrorMetrics::kIconSize + ErrorMetrics::kIconGap;
    // For a box 300 wide the icon starts at 8 + 16 = 24 and the text at 24 + 20 + 8 = 52. The box
    // ends at 308, which leaves 308 - 52 - 8 = 248 for the text; a longer one is cut with an
    // ellipsis.
    const QRectF textRect(textX, box.top(), box.right() - textX - ErrorMetrics::kIconGap, box.height());
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
               p.fontMetrics().elidedText(m_text, Qt::ElideRight, int(textRect.width())));
}

} // namespace ltt::creation

#include "moc_chart_error_view.cpp"
