#include "shell/page_transition.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

namespace ltt {

namespace {

// Starts the fade at the page's first show and removes the opacity effect at its end: an
// effect left in place would render the page (and every repaint) through an offscreen pixmap.
class FadeIn : public QObject {
public:
    FadeIn(QWidget* page, int durationMs) : QObject(page), m_page(page), m_durationMs(durationMs)
    {
        page->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_page && event->type() == QEvent::Show && !m_started) {
            m_started = true;
            start();
        }
        return false;
    }

private:
    void start()
    {
        auto* effect = new QGraphicsOpacityEffect(m_page);
        effect->setOpacity(0);
        m_page->setGraphicsEffect(effect);
        auto* animation = new QVariantAnimation(this);
        animation->setStartValue(0.0);
        animation->setEndValue(1.0);
        animation->setDuration(m_durationMs);
        animation->setEasingCurve(QEasingCurve::InOutCubic);
        QPointer<QGraphicsOpacityEffect> guard(effect);
        connect(animation, &QVariantAnimation::valueChanged, this, [guard](const QVariant& value) {
            if (guard)
                guard->setOpacity(value.toDouble());
        });
        connect(animation, &QVariantAnimation::finished, this, [this] {
            if (m_page)
                m_page->setGraphicsEffect(nullptr);
        });
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }

    QPointer<QWidget> m_page;
    int m_durationMs;
    bool m_started = false;
};

} // namespace

QWidget* withPageTransition(QWidget* page, PageTransition transition)
{
    if (!page)
        return page;
    const int enterMs = transitionTiming(transition).enterMs;
    if (enterMs > 0)
        new FadeIn(page, enterMs);
    return page;
}

double pageTransitionOpacity(const QWidget* page)
{
    if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(page ? page->graphicsEffect() : nullptr))
        return effect->opacity();
    return 1.0;
}

} // namespace ltt
