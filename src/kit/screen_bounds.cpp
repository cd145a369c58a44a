#include "kit/screen_bounds.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace ltt {

namespace {

// A dialog's content may grow after it was shown (the frames of a video arrive, a list fills):
// the window then grows from its top-left corner, past the screen's edge, so its size changes
// are watched as well as its showing.
class DialogScreenBounds : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if ((event->type() != QEvent::Show && event->type() != QEvent::Resize) || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (!widget->isWindow() || widget->windowType() != Qt::Dialog || m_placing)
            return false;
        place(widget);
        return false;
    }

private:
    void place(QWidget* dialog)
    {
        const QWidget* owner = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
        QScreen* screen = owner && owner->screen() ? owner->screen() : dialog->screen();
        if (!screen)
            return;
        const QRect frame = dialog->frameGeometry();
        const QRect inner = dialog->geometry();
        // The frame's margins are known once the window manager has framed the window; zero before.
        const QMargins margins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                               frame.bottom() - inner.bottom());
        const QSize minimum = dialog->minimumSize().expandedTo(dialog->minimumSizeHint()).grownBy(margins);
        const QRect target = placedInside(frame, screen->availableGeometry(), minimum.width(), minimum.height());
        if (target == frame)
            return;
        m_placing = true;
        if (target.size() != frame.size())
            dialog->resize(target.size().shrunkBy(margins));
        dialog->move(target.topLeft());
        m_placing = false;
    }

    bool m_placing = false;
};

} // namespace

QRect placedInside(const QRect& frame, const QRect& screen, int minimumWidth, int minimumHeight)
{
    QRect out = frame;
    out.setWidth(std::min(frame.width(), std::max(screen.width(), minimumWidth)));
    out.setHeight(std::min(frame.height(), std::max(screen.height(), minimumHeight)));
    const int x = std::max(screen.left(), std::min(out.left(), screen.right() + 1 - out.width()));
    const int y = std::max(screen.top(), std::min(out.top(), screen.bottom() + 1 - out.height()));
    out.moveTopLeft(QPoint(x, y));
    return out;
}

void keepDialogsOnScreen()
{
    static QPointer<DialogScreenBounds> filter;
    if (!filter && qApp) {
        filter = new DialogScreenBounds(qApp);
        qApp->installEventFilter(filter);
    }
}

} // namespace ltt
