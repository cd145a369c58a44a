/*
 * Measures and paints a pill-shaped chip from one set of pixel sizes and one label font. Setters
 * that can change the width or height call updateGeometry() so the layout asks sizeHint() again,
 * while those that only change colours or the action just repaint. paintEvent() works from left to
 * right, moving x past the icon and the label to reach the badge.
 */
#include "kit/app_chip.h"

#include "kit/kit_widget.h"
#include "kit/theme.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace ltt {

namespace {

// Shared by sizeHint() and paintEvent(): a part drawn with other sizes than those measured would
// overlap its neighbour or leave the pill.
struct ChipMetrics {
    static constexpr int kHeight = 30;
    static constexpr int kSmallHeight = 26;
    static constexpr int kPadding = 12;
    static constexpr int kIcon = 14;
    static constexpr int kGap = 6;
    static constexpr int kBadgePadding = 6;
    static constexpr int kBadgeHeight = 16;
};

} // namespace

AppChip::AppChip(QString label, std::function<void()> onTap, QWidget* parent)
    : PressableWidget(parent), m_label(std::move(label)), m_onTap(std::move(onTap))
{
    // Layouts keep the chip at its sizeHint() instead of stretching the pill.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setClickCursor(this, bool(m_onTap));
    // Colours are read from the theme at each paint, so a repaint is enough.
    onThemeChanged(this, [this] { update(); });
}

void AppChip::setLabel(const QString& label)
{
    m_label = label;
    updateGeometry();
    update();
}

void AppChip::setSelected(bool selected)
{
    m_selected = selected;
    // Selected text is bold and so usually wider; the layout has to measure again.
    updateGeometry();
    update();
}

void AppChip::setIcon(std::optional<IconAsset> icon)
{
    m_icon = std::move(icon);
    updateGeometry();
    update();
}

void AppChip::setBadge(std::optional<QString> badge)
{
    m_badge = std::move(badge);
    updateGeometry();
    update();
}

void AppChip::setOnTap(std::function<void()> onTap)
{
    m_onTap = std::move(onTap);
    setClickCursor(this, bool(m_onTap));
    update();
}

void AppChip::setAccent(std::optional<QColor> accent)
{
    m_accent = accent;
    update();
}

void AppChip::setSmall(bool small)
{
    m_small = small;
    updateGeometry();
    update();
}

QFont AppChip::labelFont() const
{
    QFont font = this->font();
    font.setPixelSize(m_small ? 12 : 13);
    font.setWeight(m_selected ? QFont::Bold : QFont::Normal);
    return font;
}

QColor AppChip::accent() const
{
    return m_accent.value_or(appColors().primary);
}

QSize AppChip::sizeHint() const
{
    using M = ChipMetrics;
    // A label 40 pixels wide with an icon and no badge gives 24 + 40 + 14 + 6 = 84 pixels.
    int width = 2 * M::kPadding + QFontMetrics(labelFont()).horizontalAdvance(m_label);
    if (m_icon)
        width += M::kIcon + M::kGap;
    if (m_badge) {
        QFont small = font();
        small.setPixelSize(10);
        width += M::kGap + 2 * M::kBadgePadding + QFontMetrics(small).horizontalAdvance(*m_badge);
    }
    return {width, m_small ? M::kSmallHeight : M::kHeight};
}

void AppChip::onTap()
{
    // Calling an empty std::function throws, so an inert chip must stop here.
    if (m_onTap)
        m_onTap();
}

void AppChip::paintEvent(QPaintEvent*)
{
    using M = ChipMetrics;
    const AppColors& colors = appColors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isInert())
        painter.setOpacity(0.5);
    const QColor tone = m_selected ? accent() : colors.secondaryText;
    // Half a pixel inside the widget, the one-pixel border falls on whole pixels and is not cut at
    // the edge. A chip 30 high gets a box of 29 and a radius of 14.5, which makes the ends half
    // circles.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = box.height() / 2;
    QColor fill = m_selected ? withAlpha(accent(), 0.12) : colors.card;
    // An inert chip does not answer the pointer, as a tap would do nothing.
    if (isHovered() && !isInert())
        fill = m_selected ? withAlpha(accent(), 0.18) : colors.hover;
    painter.setPen(QPen(m_selected ? accent() : colors.border, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, radius, radius);

    double x = M::kPadding;
    if (m_icon) {
        const QPixmap icon = renderSvgIcon(*m_icon, {M::kIcon, M::kIcon}, tone, IconBlendMode::srcIn, devicePixelRatioF());
        painter.drawPixmap(QPointF(x, (height() - M::kIcon) / 2.0), icon);
        x += M::kIcon + M::kGap;
    }
    painter.setFont(labelFont());
    painter.setPen(m_selected ? accent() : colors.text);
    const int labelWidth = QFontMetrics(labelFont()).horizontalAdvance(m_label);
    // The extra pixel leaves room for rounding in the measured width; x moves on by the measured
    // width alone.
    painter.drawText(QRectF(x, 0, labelWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, m_label);
    x += labelWidth;
    if (m_badge) {
        QFont small = font();
        small.setPixelSize(10);
        small.setBold(true);
        const double badgeWidth = 2 * M::kBadgePadding + QFontMetrics(small).horizontalAdvance(*m_badge);
        // Centred vertically: (30 - 16) / 2 = 7 pixels from the top, or 5 in a small chip.
        const QRectF pill(x + M::kGap, (height() - M::kBadgeHeight) / 2.0, badgeWidth, M::kBadgeHeight);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_selected ? accent() : colors.hint);
        painter.drawRoundedRect(pill, M::kBadgeHeight / 2.0, M::kBadgeHeight / 2.0);
        painter.setFont(small);
        painter.setPen(Qt::white);
        painter.drawText(pill, Qt::AlignCenter, *m_badge);
    }
}

} // namespace ltt

#include "moc_app_chip.cpp"
