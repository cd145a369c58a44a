#pragma once

// Two scroll bars that follow each other: when one moves and the other stands more than 1 px
// away, the other jumps to the same value, without animation.

#include <QMetaObject>
#include <QObject>
#include <QPointer>

class QAbstractSlider;

namespace ltt::diff {

class DiffScrollLink : public QObject {
    Q_OBJECT
public:
    // `pixelsPerStep`: how far one step of the bars scrolls (a layout line for a text pane, 1 for
    // bars that count pixels), so that the 1 px tolerance holds in pixels.
    DiffScrollLink(QAbstractSlider* first, QAbstractSlider* second, double pixelsPerStep, QObject* parent = nullptr);
    // Removes both listeners.
    ~DiffScrollLink() override;

private:
    void follow(QAbstractSlider* moved, QAbstractSlider* other);

    QPointer<QAbstractSlider> m_first;
    QPointer<QAbstractSlider> m_second;
    double m_pixelsPerStep;
    // A jump of ours does not echo back: a bar with a shorter range would otherwise clamp the jump
    // and pull the moved bar back to its own end.
    bool m_jumping = false;
    QMetaObject::Connection m_firstListener;
    QMetaObject::Connection m_secondListener;
};

} // namespace ltt::diff
