/*
 * Paints and measures the small widgets of the planned-task views and builds their text labels.
 * The avatar decides in its constructor between an animation child and a painted initial, and its
 * paint method follows that choice. The pill measures and paints with the same font, so its fixed
 * size fits its text. The height hold is an event filter owned by the view it watches.
 */
#include "tasks/planned/planned_views.h"

#include "kit/app_text.h"
#include "kit/lottie_view.h"
#include "kit/theme.h"

#include <QEvent>
#include <QPainter>
#include <QRegion>

namespace ltt::tasks::planned {

VirtualHumanAvatar::VirtualHumanAvatar(const virtual_humans::VirtualHuman& human, int size, QWidget* parent)
    : QWidget(parent), m_initial(initialOf(human.name)), m_animated(!human.animation.isEmpty())
{
    setObjectName(QStringLiteral("virtualHumanAvatar"));
    setFixedSize(size, size);
    if (m_animated) {
        auto* view = new LottieView(human.animation, this);
        view->setGeometry(rect());
        // The child draws over the circle painted by this widget, and a parent's painting does not
        // clip it, so it needs its own round mask.
        view->setMask(QRegion(rect(), QRegion::Ellipse));
        view->setPlaying(true);
    }
}

QString VirtualHumanAvatar::initialOf(const QString& name)
{
    return name.isEmpty() ? QStringLiteral("V") : name.left(1).toUpper();
}

void VirtualHumanAvatar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(appColors().primary, 0.15));
    p.drawEllipse(rect());
    if (m_animated)
        return;
    p.setPen(appColors().primary);
    p.setFont(uiFont(width() * 0.4, 600));
    p.drawText(rect(), Qt::AlignCenter, m_initial);
}

TintedPill::TintedPill(const QString& text, QColor color, int fontSize, QWidget* parent)
    : QWidget(parent), m_text(text), m_color(color), m_fontSize(fontSize)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize TintedPill::sizeHint() const
{
    const QFontMetrics metrics(uiFont(m_fontSize, 500));
    // Leaves 10 pixels on each side and 4 above and below: a text 30 wide and 14 high gives 50 by
    // 22.
    return {metrics.horizontalAdvance(m_text) + 20, metrics.height() + 8};
}

void TintedPill::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(withAlpha(m_color, 0.3), 1));
    p.setBrush(withAlpha(m_color, 0.1));
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    p.setPen(m_color);
    p.setFont(uiFont(m_fontSize, 500));
    p.drawText(rect(), Qt::AlignCenter, m_text);
}

namespace {

class HeightHold : public QObject {
public:
    // As a child of the view the filter is deleted with it and needs no other owner.
    explicit HeightHold(QWidget* view) : QObject(view) { view->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show) {
            auto* view = static_cast<QWidget*>(watched);
            // A view without height-for-width gives -1 and is left alone. The comparison ends the
            // cycle in which a new minimum causes a resize that comes back here.
            const int wanted = view->heightForWidth(view->width());
            if (wanted > 0 && view->minimumHeight() != wanted)
                view->setMinimumHeight(wanted);
        }
        return false;
    }
};

} // namespace

void holdHeightForWidth(QWidget* view)
{
    new HeightHold(view);
}

AppText* plannedText(const QString& value, double size, int weight, QWidget* parent, std::optional<QColor> color, int lines,
                     Qt::Alignment align)
{
    AppTextOptions options;
    options.fontSize = size;
    options.fontWeight = weight;
    options.color = color;
    options.maxLines = lines;
    options.textAlign = align;
    options.overflow = TextOverflow::ellipsis;
    return new AppText(value, options, parent);
}

} // namespace ltt::tasks::planned

#include "moc_planned_views.cpp"
