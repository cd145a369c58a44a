/*
 * Paints a tab in two steps: the box and logo clipped to a rounded rectangle, then, for the
 * selected tab, a bar at the bottom of the widget. A tap only runs the callback; the selection
 * changes when the owner calls setSelected.
 */
#include "publish/controls/platform_tab_icon.h"

#include "kit/theme.h"

#include <QPainter>
#include <QPainterPath>

namespace ltt::publish {

PlatformTabIcon::PlatformTabIcon(QPixmap content, bool selected, std::function<void()> onTap, QWidget* parent)
    : PressableWidget(parent), m_content(std::move(content)), m_selected(selected), m_onTap(std::move(onTap))
{
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

void PlatformTabIcon::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

QSize PlatformTabIcon::sizeHint() const
{
    using M = PlatformTabIconMetrics;
    // 58 + 5 = 63 high, so the widget reaches below the painted box and leaves room for the bar.
    return {M::kWidth, M::kHeight + M::kBelow};
}

void PlatformTabIcon::paintEvent(QPaintEvent*)
{
    using M = PlatformTabIconMetrics;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box(0, 0, M::kWidth, M::kHeight);
    QPainterPath clip;
    clip.addRoundedRect(box, M::kRadius, M::kRadius);
    p.save();
    p.setClipPath(clip);
    p.fillRect(box, isHovered() || m_selected ? appColors().hover : appColors().card);
    p.setPen(QPen(appColors().border, 1));
    p.setBrush(Qt::NoBrush);
    // Moved in by half the pen's width so that the whole 1 px line lies inside the clip.
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), M::kRadius, M::kRadius);
    if (!m_content.isNull()) {
        // A 96 x 96 pixmap with a device pixel ratio of 2 counts as 48 x 48 here.
        const QSizeF natural = QSizeF(m_content.size()) / m_content.devicePixelRatio();
        // Logos are only ever shrunk: 96 x 48 becomes 48 x 24, while 20 x 20 stays.
        const QSizeF shown = natural.width() > box.width() || natural.height() > box.height()
            ? natural.scaled(box.size(), Qt::KeepAspectRatio)
            : natural;
        const QRectF target(box.center().x() - shown.width() / 2, box.center().y() - shown.height() / 2, shown.width(),
                            shown.height());
        p.drawPixmap(target, m_content, QRectF(m_content.rect()));
    }
    p.restore();
    if (m_selected) {
        p.setPen(Qt::NoPen);
        p.setBrush(applicationTheme().primaryColor);
        // Spans y 59 to 63, under the box that ends at 58, so it has to follow the restore that
        // lifts the clip.
        p.drawRoundedRect(QRectF(M::kBarInset, height() - M::kBarHeight, width() - 2 * M::kBarInset, M::kBarHeight),
                          M::kBarRadius, M::kBarRadius);
    }
}

void PlatformTabIcon::onTap()
{
    if (m_onTap)
        m_onTap();
}

} // namespace ltt::publish

#include "moc_platform_tab_icon.cpp"
