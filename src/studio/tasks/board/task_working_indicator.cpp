/*
 * Draws a tinted rounded box with three dots and a label, centred as one row. An endless animation
 * started in the constructor runs from 0 to 1, and each new value schedules a repaint, where
 * paintEvent reads it back through cycle() to set the dots' opacity. sizeHint and paintEvent add
 * up the row width separately, so a change to the layout must be made in both.
 */
#include "studio/tasks/board/task_working_indicator.h"

#include "kit/theme.h"
#include "studio/tasks/board/task_board_palette.h"
#include "studio/tasks/board/task_board_values.h"

#include <QPainter>
#include <QVariantAnimation>

namespace ltt::studio::tasks {

namespace {

QFont indicatorFont()
{
    return uiFont(13, 500);
}

} // namespace

TaskWorkingIndicator::TaskWorkingIndicator(QWidget* parent) : QWidget(parent), m_cycle(new QVariantAnimation(this))
{
    m_cycle->setStartValue(0.0);
    m_cycle->setEndValue(1.0);
    m_cycle->setDuration(kCycleMs);
    m_cycle->setLoopCount(-1);
    connect(m_cycle, &QVariantAnimation::valueChanged, this, [this] { update(); });
    m_cycle->start();
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

double TaskWorkingIndicator::cycle() const
{
    return m_cycle->currentValue().toDouble();
}

QSize TaskWorkingIndicator::sizeHint() const
{
    const QFontMetricsF metrics(indicatorFont());
    // The extra 32 leaves 16 px on each side, since paintEvent centres the row.
    const double width = 3 * kDot + 2 * kDotGap + kTextGap + metrics.horizontalAdvance(text()) + 32;
    return {int(std::ceil(width)), int(std::ceil(metrics.height())) + 24};
}

void TaskWorkingIndicator::paintEvent(QPaintEvent*)
{
    const QColor accent = studioPalette().accentBlue;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards, the 1 px outline falls on whole pixels and stays inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(withAlpha(accent, 0.10), 1));
    painter.setBrush(withAlpha(accent, 0.05));
    painter.drawRoundedRect(box, kRadius, kRadius);

    const QFont font = indicatorFont();
    const double textWidth = QFontMetricsF(font).horizontalAdvance(text());
    const double rowWidth = 3 * kDot + 2 * kDotGap + kTextGap + textWidth;
    double x = box.center().x() - rowWidth / 2;
    const double t = cycle();
    painter.setPen(Qt::NoPen);
    for (int dot = 0; dot < 3; ++dot) {
        painter.setBrush(withAlpha(accent, workingDotOpacity(dot, t)));
        painter.drawEllipse(QRectF(x, box.center().y() - kDot / 2, kDot, kDot));
        // After the last dot the wider step applies, leaving x where the text starts.
        x += kDot + (dot < 2 ? kDotGap : kTextGap);
    }
    painter.setFont(font);
    painter.setPen(accent);
    // The 2 px of slack keep rounding from clipping the last glyph.
    painter.drawText(QRectF(x, box.top(), textWidth + 2, box.height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

} // namespace ltt::studio::tasks
#include "moc_task_working_indicator.cpp"
