#pragma once

// A drag of a slider's handle with the mouse, as a user holds it: pressed on the handle at once,
// moved to other positions, let go at the end (or when the drag goes).

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

namespace ltt::test {

class SliderDrag {
public:
    explicit SliderDrag(QSlider* slider) : m_slider(slider)
    {
        m_at = handleCentre(slider->value());
        QTest::mousePress(slider, Qt::LeftButton, {}, m_at);
    }
    ~SliderDrag() { release(); }

    // Moves the pointer to where the handle stands at `position`.
    void moveTo(int position)
    {
        if (!m_slider)
            return;
        m_at = handleCentre(position);
        QMouseEvent move(QEvent::MouseMove, QPointF(m_at), QPointF(m_slider->mapToGlobal(m_at)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(m_slider, &move);
    }
    void release()
    {
        if (m_slider && m_slider->isSliderDown())
            QTest::mouseRelease(m_slider, Qt::LeftButton, {}, m_at);
        m_slider = nullptr;
    }

private:
    QPoint handleCentre(int position) const
    {
        QStyleOptionSlider option;
        option.initFrom(m_slider);
        option.orientation = m_slider->orientation();
        option.minimum = m_slider->minimum();
        option.maximum = m_slider->maximum();
        option.sliderPosition = position;
        option.sliderValue = position;
        option.singleStep = m_slider->singleStep();
        option.pageStep = m_slider->pageStep();
        option.subControls = QStyle::SC_All;
        return m_slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, m_slider).center();
    }

    QPointer<QSlider> m_slider;
    QPoint m_at;
};

} // namespace ltt::test
