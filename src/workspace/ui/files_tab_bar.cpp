/*
 * Draws the category tabs by hand and turns presses into index changes. The current index switches
 * at once, while the indicator is a separate fractional position that an animation moves after it.
 * Painting, hit testing and the size hint all take their geometry from tabRect(), so they agree on
 * where a tab lies. A press and a call from outside both end in setCurrentIndex(), which announces
 * the change through indexChanging.
 */
#include "workspace/ui/files_tab_bar.h"

#include "kit/kit_widget.h"
#include "kit/theme.h"
#include "workspace/user_resource_state.h"
#include "workspace/ui/files_page_metrics.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace ltt::workspace {

using M = FilesPageMetrics;

FilesTabBar::FilesTabBar(QWidget* parent)
    : QWidget(parent), m_labels {QStringLiteral("全部"), QStringLiteral("文档"), QStringLiteral("图片")}
{
    // Without tracking, move events come only while a button is held, and hovering would go
    // unnoticed.
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(M::kTabAnimationMs);
    m_animation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_indicator = value.toDouble();
        update();
    });
    onThemeChanged(this, [this] { update(); });
}

QString FilesTabBar::categoryOf(int index)
{
    // Inverse of indexOf() for the three tabs; any other index falls back to the "all" category.
    switch (index) {
    case 1: return resource_category::kDocument;
    case 2: return resource_category::kImage;
    default: return resource_category::kAll;
    }
}

int FilesTabBar::indexOf(const QString& category)
{
    if (category == resource_category::kDocument)
        return 1;
    if (category == resource_category::kImage)
        return 2;
    return 0;
}

QRect FilesTabBar::tabRect(int index) const
{
    // Measured at weight 500 for every tab, although painting uses 600 or 400, so no tab changes
    // width when the current one changes.
    const QFontMetrics metrics(uiFont(M::kTabFontSize, 500));
    int x = 0;
    for (int i = 0; i < count(); ++i) {
        const int w = metrics.horizontalAdvance(m_labels[i]) + 2 * M::kTabHorizontalPadding;
        if (i == index)
            return QRect(x, 0, w, height());
        x += w;
    }
    return {};
}

QSize FilesTabBar::sizeHint() const
{
    const QRect last = tabRect(count() - 1);
    // QRect::right() is x + width - 1, hence the added 1.
    return {last.right() + 1, M::kHeaderHeight};
}

void FilesTabBar::setCurrentIndex(int index, bool animated)
{
    // Out-of-range requests land on the nearest tab: -1 becomes 0 and 7 becomes 2.
    index = std::clamp(index, 0, count() - 1);
    if (index == m_index)
        return;
    const int from = m_index;
    m_index = index;
    m_animation->stop();
    if (animated && isVisible()) {
        // Starts from where the indicator stands, not from the old tab, so a change in the middle
        // of a slide goes on without a jump. A hidden bar skips the slide.
        m_animation->setStartValue(m_indicator);
        m_animation->setEndValue(double(index));
        m_animation->start();
    } else {
        m_indicator = index;
    }
    Q_UNUSED(from);
    update();
    // Sent last, so a receiver already reads the new currentIndex(), and setting the same index
    // again from there ends at the check above.
    Q_EMIT indexChanging(index);
}

int FilesTabBar::tabAt(const QPoint& point) const
{
    for (int i = 0; i < count(); ++i) {
        if (tabRect(i).contains(point))
            return i;
    }
    return -1;
}

void FilesTabBar::mousePressEvent(QMouseEvent* event)
{
    const int tab = tabAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && tab >= 0)
        setCurrentIndex(tab);
}

void FilesTabBar::mouseMoveEvent(QMouseEvent* event)
{
    const int tab = tabAt(event->position().toPoint());
    // Repaints only when the pointer crosses into another tab or off the tabs (-1), not on every
    // move.
    if (tab != m_hovered) {
        m_hovered = tab;
        update();
    }
}

void FilesTabBar::leaveEvent(QEvent*)
{
    m_hovered = -1;
    update();
}

QRectF FilesTabBar::indicatorRect() const
{
    // Blends the two tabs around the position: at 0.25 the edges lie a quarter of the way from tab
    // 0 to tab 1. At rest on the last tab, high is capped to that tab and t is 0.
    const int low = int(std::floor(m_indicator));
    const int high = std::min(count() - 1, low + 1);
    const double t = m_indicator - low;
    const QRectF a = tabRect(low);
    const QRectF b = tabRect(high);
    // 14 - 2 = 12 px, so the bar reaches 2 px past the measured text on each side.
    const double inset = M::kTabHorizontalPadding - 2;
    const double left = a.left() + (b.left() - a.left()) * t + inset;
    const double right = a.right() + (b.right() - a.right()) * t - inset;
    return QRectF(left, height() - M::kTabIndicatorHeight - 1, right - left, M::kTabIndicatorHeight);
}

void FilesTabBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppColors& colors = appColors();
    for (int i = 0; i < count(); ++i) {
        const bool current = i == m_index;
        painter.setFont(uiFont(M::kTabFontSize, current ? 600 : 400));
        painter.setPen(current ? colors.primary : (i == m_hovered ? colors.text : colors.secondaryText));
        painter.drawText(tabRect(i), Qt::AlignCenter, m_labels[i]);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.primary);
    painter.drawRoundedRect(indicatorRect(), 1, 1);
}

} // namespace ltt::workspace

#include "moc_files_tab_bar.cpp"
