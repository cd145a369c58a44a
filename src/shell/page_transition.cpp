#include "shell/page_transition.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

namespace ltt {

namespace {

// Fades the page in at its first show, and out when it is taken off screen. The opacity effect
// is removed when the fade-in ends: an effect left in place would render the page (and every
// repaint) through an offscreen pixmap.
class PageFade : public QObject {
public:
    PageFade(QWidget* page, TransitionTiming timing) : QObject(page), m_page(page), m_timing(timing)
    {
        page->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_page)
            return false;
        if (event->type() == QEvent::Show && !m_started) {
            m_started = true;
            if (m_timing.enterMs > 0)
                fadeIn();
        } else if (event->type() == QEvent::Hide && m_page->isHidden() && m_timing.exitMs > 0) {
            // Hidden on its own (the router replaces it), not with its window.
            fadeOut();
        }
        return false;
    }

private:
    void fadeIn()
    {
        auto* effect = new QGraphicsOpacityEffect(m_page);
        effect->setOpacity(0);
        m_page->setGraphicsEffect(effect);
        QPointer<QGraphicsOpacityEffect> guard(effect);
        animate(m_timing.enterMs, 0.0, 1.0, this, [guard](double v) {
            if (guard)
                guard->setOpacity(v);
        }, [this] {
            if (m_page)
                m_page->setGraphicsEffect(nullptr);
        });
    }

    // The page itself is deleted right after it is hidden, so a picture of it fades out over
    // the page that comes in.
    void fadeOut()
    {
        QWidget* outlet = m_page->parentWidget();
        if (!outlet || !outlet->isVisible() || m_page->size().isEmpty())
            return;
        const QPixmap picture = m_page->grab();
        auto* snapshot = new QLabel(outlet);
        snapshot->setAttribute(Qt::WA_TransparentForMouseEvents);
        snapshot->setPixmap(picture);
        snapshot->setGeometry(m_page->geometry());
        auto* effect = new QGraphicsOpacityEffect(snapshot);
        snapshot->setGraphicsEffect(effect);
        snapshot->show();
        snapshot->raise();
        QPointer<QGraphicsOpacityEffect> guard(effect);
        QPointer<QLabel> label(snapshot);
        animate(m_timing.exitMs, 1.0, 0.0, snapshot, [guard](double v) {
            if (guard)
                guard->setOpacity(v);
        }, [label] {
            if (label)
                label->deleteLater();
        });
    }

    static void animate(int ms, double from, double to, QObject* owner, std::function<void(double)> step,
                        std::function<void()> done)
    {
        auto* animation = new QVariantAnimation(owner);
        animation->setStartValue(from);
        animation->setEndValue(to);
        animation->setDuration(ms);
        animation->setEasingCurve(QEasingCurve::InOutCubic);
        QObject::connect(animation, &QVariantAnimation::valueChanged, owner,
                         [step](const QVariant& value) { step(value.toDouble()); });
        QObject::connect(animation, &QVariantAnimation::finished, owner, done);
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }

    QPointer<QWidget> m_page;
    TransitionTiming m_timing;
    bool m_started = false;
};

} // namespace

QWidget* withPageTransition(QWidget* page, PageTransition transition)
{
    const TransitionTiming timing = transitionTiming(transition);
    if (!page || (timing.enterMs == 0 && timing.exitMs == 0))
        return page;
    new PageFade(page, timing);
    return page;
}

double pageTransitionOpacity(const QWidget* page)
{
    if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(page ? page->graphicsEffect() : nullptr))
        return effect->opacity();
    return 1.0;
}

} // namespace ltt
