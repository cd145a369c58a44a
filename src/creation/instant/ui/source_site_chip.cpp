/*
 * Paints a rounded chip with the host label of a link and opens that link on a tap. A hover change
 * animates m_hoverAmount, each step asks for a repaint, and the paint blends the two fills by that
 * amount. The label is worked out from the current url whenever it is measured or drawn.
 */
#include "creation/instant/ui/source_site_chip.h"

#include "creation/instant/media_formats.h"
#include "creation/instant/ui/media_links.h"
#include "kit/kit_widget.h"
#include "kit/theme.h"

#include <QPainter>
#include <QVariantAnimation>

namespace ltt::creation {

namespace {

using ChipMetrics = SourceSiteChipMetrics;

// On the black backdrop of the dialogs, in both themes.
const QColor kChipFill(0x3A, 0x3A, 0x3C);
const QColor kChipHoverFill(0x55, 0x55, 0x58);

} // namespace

SourceSiteChip::SourceSiteChip(QString url, QWidget* parent) : PressableWidget(parent), m_url(std::move(url))
{
    setClickCursor(this);
    setFixedHeight(ChipMetrics::kHeight);
    m_hover = new QVariantAnimation(this);
    m_hover->setDuration(ChipMetrics::kAnimationMs);
    connect(m_hover, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_hoverAmount = v.toDouble();
        update();
    });
}

void SourceSiteChip::setUrl(const QString& url)
{
    m_url = url;
    updateGeometry();
    update();
}

QString SourceSiteChip::label() const
{
    return hostLabelOf(m_url);
}

QColor SourceSiteChip::fill() const
{
    return lerpColor(kChipFill, kChipHoverFill, m_hoverAmount);
}

QSize SourceSiteChip::sizeHint() const
{
    const QFontMetrics metrics(uiFont(ChipMetrics::kFontSize));
    return {2 * ChipMetrics::kGap + 8 + metrics.horizontalAdvance(label()), ChipMetrics::kHeight};
}

void SourceSiteChip::onTap()
{
    (void)openSourceLink(m_url);
}

void SourceSiteChip::hoverChanged()
{
    // Starting from the current amount avoids a jump when the pointer turns back midway: leaving
    // at 0.4 fades from 0.4 to 0.
    m_hover->stop();
    m_hover->setStartValue(m_hoverAmount);
    m_hover->setEndValue(isHovered() ? 1.0 : 0.0);
    m_hover->start();
}

void SourceSiteChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill());
    // Half the height caps the radius: at 36 px it is min(24, 18) = 18, so the ends are half
    // circles.
    p.drawRoundedRect(QRectF(rect()), std::min(ChipMetrics::kRadius, height() / 2.0), std::min(ChipMetrics::kRadius, height() / 2.0));
    p.setPen(Qt::white);
    p.setFont(uiFont(ChipMetrics::kFontSize));
    // The text box and the elision width are both the chip's width less 20 px, so a shortened
    // label still fits the box.
    p.drawText(rect().adjusted(ChipMetrics::kGap + 4, 0, -ChipMetrics::kGap, 0), Qt::AlignVCenter | Qt::AlignLeft,
               p.fontMetrics().elidedText(label(), Qt::ElideRight, width() - 2 * ChipMetrics::kGap - 4));
}

} // namespace ltt::creation

#include "moc_source_site_chip.cpp"
