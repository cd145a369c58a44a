/*
 * Paints a platform's logo and name in a box of fixed size, animates them under the pointer and
 * hands a tap to a callback. One number from 0 to 1 carries the hover state: the animation writes
 * it and asks for a repaint, and the paint pass derives both the zoom and the name's opacity from
 * it. Font and colours are looked up on each paint, so a theme change needs no more than a
 * repaint.
 */
#include "platforms/ui/platform_bind_tile.h"

#include "kit/kit_widget.h"
#include "kit/theme.h"
#include "platforms/ui/platform_logo.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace ltt::platforms {

namespace {

using BindM = PlatformBindTileMetrics;

QFont labelFont()
{
    return appColors().body.withSize(BindM::kLabelSize).font();
}

} // namespace

PlatformBindTile::PlatformBindTile(QString key, QString label, std::function<void()> onTap, QWidget* parent)
    : PressableWidget(parent), m_key(std::move(key)), m_label(std::move(label)), m_onTap(std::move(onTap)),
      m_hover(new QVariantAnimation(this))
{
    setFixedSize(BindM::kWidth, BindM::kHeight);
    setClickCursor(this);
    setAccessibleName(m_label);
    m_hover->setDuration(BindM::kHoverMs);
    connect(m_hover, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toDouble();
        update();
    });
    onThemeChanged(this, [this] { update(); });
}

QString PlatformBindTile::image() const
{
    return platformLogoPath(m_key);
}

double PlatformBindTile::contentScale() const
{
    // With a full scale of 1.05, a progress of 0.5 gives 1.025.
    return 1.0 + (BindM::kHoverScale - 1.0) * m_progress;
}

QSize PlatformBindTile::sizeHint() const
{
    return QSize(BindM::kWidth, BindM::kHeight);
}

void PlatformBindTile::hoverChanged()
{
    m_hover->stop();
    // Starting from the progress reached so far keeps the tile from jumping when the pointer
    // leaves or returns midway.
    m_hover->setStartValue(m_progress);
    m_hover->setEndValue(isHovered() ? 1.0 : 0.0);
    m_hover->start();
}

void PlatformBindTile::onTap()
{
    if (m_onTap)
        m_onTap();
}

void PlatformBindTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF inner = QRectF(rect()).adjusted(BindM::kBorder, BindM::kBorder, -BindM::kBorder, -BindM::kBorder);
    // Set before the scaling below, so the clip stays at the unscaled inset and grown content is
    // cut there.
    p.setClipRect(inner);

    const QFont font = labelFont();
    const QFontMetrics metrics(font);
    const bool withLabel = !m_label.isEmpty();
    const double columnHeight = BindM::kImageSize + (withLabel ? BindM::kLabelGap + metrics.height() : 0);

    const double scale = contentScale();
    const QPointF centre = inner.center();
    // Scales about the centre; without the two shifts the content would grow away from the top
    // left corner.
    p.translate(centre);
    p.scale(scale, scale);
    p.translate(-centre);

    const double top = centre.y() - columnHeight / 2.0;
    const QRectF imageBox(centre.x() - BindM::kImageSize / 2.0, top, BindM::kImageSize, BindM::kImageSize);
    QPainterPath rounded;
    rounded.addRoundedRect(imageBox, BindM::kImageRadius, BindM::kImageRadius);
    p.save();
    p.setClipPath(rounded, Qt::IntersectClip);
    // The zoom goes into the pixel ratio too: at ratio 2 and scale 1.05 the 28 px logo is made 59
    // pixels wide, so the painter need not enlarge a smaller picture.
    p.drawPixmap(imageBox.topLeft(), platformLogo(m_key, BindM::kImageSize, devicePixelRatioF() * scale));
    p.restore();

    if (!withLabel)
        return;
    p.setFont(font);
    p.setPen(appColors().body.color);
    p.setOpacity(1.0 - m_progress);
    // One line, cut at the tile's edge without an ellipsis: a name that fits is centred, a longer
    // one starts at the left edge and runs out at the right.
    const double textWidth = metrics.horizontalAdvance(m_label);
    // The inset box is 68 wide with its centre at 35: a name of 40 starts at 15, one of 80 at 1.
    const double left = textWidth <= inner.width() ? centre.x() - textWidth / 2.0 : inner.left();
    const QRectF labelBox(left, imageBox.bottom() + BindM::kLabelGap, std::max(textWidth, inner.width()), metrics.height());
    p.drawText(labelBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_label);
}

} // namespace ltt::platforms

#include "moc_platform_bind_tile.cpp"
