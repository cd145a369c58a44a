/*
 * Builds widgets that only take up room or paint simple decoration. The helper functions return
 * plain QWidgets sized by fixed dimensions or by layout margins, while the classes paint
 * themselves from stored colours. In AnimatedBackground, setColor picks the two ends of a fade,
 * the animation updates the current colour, and each step requests a repaint.
 */
#include "kit/decorations.h"

#include "kit/theme.h"

#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace ltt {

QWidget* Space(double width, double height, QWidget* parent)
{
    auto* box = new QWidget(parent);
    box->setFixedSize(qRound(width), qRound(height));
    // Clicks on the gap go to the widget beneath it.
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    return box;
}

QWidget* HSpace(double width, QWidget* parent) { return Space(width, 0, parent); }
QWidget* VSpace(double height, QWidget* parent) { return Space(0, height, parent); }

QWidget* RowGap(double height, QWidget* parent)
{
    auto* box = new QWidget(parent);
    // The width stays free, so a layout can stretch the box.
    box->setFixedHeight(qRound(height));
    return box;
}

QMargins paddingOf(std::optional<double> horizontal, std::optional<double> vertical, std::optional<double> all)
{
    // A side's own value wins over `all`, even when it is 0: horizontal 4 with all 10 gives
    // margins 4, 10, 4, 10.
    const int h = qRound(horizontal.value_or(all.value_or(0)));
    const int v = qRound(vertical.value_or(all.value_or(0)));
    return QMargins(h, v, h, v);
}

QWidget* padded(QWidget* child, std::optional<double> horizontal, std::optional<double> vertical,
                std::optional<double> all)
{
    // Read the child's parent first, because addWidget moves the child into the box; `child` must
    // not be null.
    auto* box = new QWidget(child->parentWidget());
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(paddingOf(horizontal, vertical, all));
    layout->setSpacing(0);
    layout->addWidget(child);
    return box;
}

DashedLine::DashedLine(std::optional<QColor> color, double thickness, double dashWidth, double, QWidget* parent)
    : QWidget(parent), m_color(color), m_thickness(thickness), m_dashWidth(dashWidth)
{
    // Keeps a thickness that rounds to 0 from collapsing the widget.
    setFixedHeight(qMax(1, qRound(thickness)));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void DashedLine::paintEvent(QPaintEvent*)
{
    const int count = dashCount(width());
    if (count == 0)
        return;
    QPainter p(this);
    const QColor color = m_color.value_or(applicationTheme().dividerColor);
    // Equal space between the dashes over the full width: first at 0, last flush right.
    const double space = count > 1 ? (width() - count * m_dashWidth) / (count - 1) : 0;
    // At width 100 with 5 px dashes, 12 dashes get gaps of 40 / 11, so the last runs from 95 to
    // 100.
    for (int i = 0; i < count; ++i)
        p.fillRect(QRectF(i * (m_dashWidth + space), 0, m_dashWidth, m_thickness), color);
}

InvisibleRule::InvisibleRule(QWidget* parent) : QWidget(parent)
{
    setFixedSize(360, 1);
}

AnimatedBackground::AnimatedBackground(QColor color, QWidget* child, QWidget* parent)
    : QWidget(parent), m_current(color), m_target(color), m_animation(new QVariantAnimation(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child)
        layout->addWidget(child);
    m_animation->setDuration(kDurationMs);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_current = lerpColor(m_from, m_target, v.toDouble());
        update();
    });
}

void AnimatedBackground::setColor(QColor color)
{
    // Compared with the target, not the shown colour, so repeating a request mid-fade doesn't
    // restart it.
    if (color == m_target)
        return;
    // Starting from the shown colour avoids a jump when a fade is interrupted.
    m_from = m_current;
    m_target = color;
    // start() does nothing on a running animation, so stop it first to begin again from 0.
    m_animation->stop();
    m_animation->start();
}

void AnimatedBackground::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), m_current);
}

} // namespace ltt

#include "moc_decorations.cpp"
