/*
 * Keeps two sliders at one value: each one's valueChanged leads to follow(), which copies the
 * moved slider's value to the other.
 */
#include "tools/diff/ui/diff_scroll_link.h"

#include <QAbstractSlider>

#include <cstdlib>

namespace ltt::diff {

DiffScrollLink::DiffScrollLink(QAbstractSlider* first, QAbstractSlider* second, double pixelsPerStep, QObject* parent)
    : QObject(parent)
    , m_first(first)
    , m_second(second)
    , m_pixelsPerStep(pixelsPerStep)
{
    m_firstListener = connect(first, &QAbstractSlider::valueChanged, this, [this] {
        if (m_first && m_second)
            follow(m_first, m_second);
    });
    m_secondListener = connect(second, &QAbstractSlider::valueChanged, this, [this] {
        if (m_first && m_second)
            follow(m_second, m_first);
    });
}

DiffScrollLink::~DiffScrollLink()
{
    disconnect(m_firstListener);
    disconnect(m_secondListener);
}

void DiffScrollLink::follow(QAbstractSlider* moved, QAbstractSlider* other)
{
    // At 16 px per step a difference of one step is 16 px and jumps; at 1 px per step it is
    // exactly 1.0 and is left alone. setValue emits valueChanged before it returns, so the flag
    // covers the whole echo.
    if (m_jumping || std::abs(moved->value() - other->value()) * m_pixelsPerStep <= 1.0)
        return;
    m_jumping = true;
    other->setValue(moved->value());
    m_jumping = false;
}

} // namespace ltt::diff

#include "moc_diff_scroll_link.cpp"
