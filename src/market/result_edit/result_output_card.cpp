/*
 * Holds one of two views in place: a LongTextOutput with its hint pill, or a ResultEditDialog.
 * showsDialog() decides from the m_editing flag and from a re-edit stored in the creation, and
 * rebuild() brings the children into line with that. startEditing() and the dialog's close
 * callback queue rebuild() instead of calling it, because it deletes widgets whose handlers may
 * still be running. Hovering runs an animation to and fro, and paintEvent() takes the strength of
 * the glow from its current value, m_pulse.
 */
#include "market/result_edit/result_output_card.h"

#include "kit/kit_widget.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "market/result_edit/result_edit_dialog.h"
#include "market/result_edit/result_view_metrics.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace ltt::market {

namespace {

using M = ResultViewMetrics;

const QString kHintIcon = QStringLiteral("assets/icons/16x/edit.svg");

// The orange pill in the top right corner; a click on it edits as a double click does.
class EditHint : public QWidget {
public:
    EditHint(std::function<void()> onTap, QWidget* parent) : QWidget(parent), m_onTap(std::move(onTap))
    {
        setObjectName(QStringLiteral("resultEditHint"));
        setClickCursor(this);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(10, 4, 12, 4);
        row->setSpacing(4);
        auto* icon = new SvgIcon(kHintIcon, 12, QColor(Qt::white), IconBlendMode::srcIn, this);
        icon->setFixedSize(12, 12);
        row->addWidget(icon);
        auto* text = new QLabel(QString::fromUtf8("双击编辑"), this);
        text->setFont(uiFont(13, 600));
        QPalette palette = text->palette();
        palette.setColor(QPalette::WindowText, Qt::white);
        text->setPalette(palette);
        row->addWidget(text);
        // The pill is not in the card's layout, so it has to give itself a size.
        adjustSize();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(M::glow());
        // A radius of half the height makes both ends full half circles, whatever the font's
        // height.
        painter.drawRoundedRect(rect(), height() / 2.0, height() / 2.0);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Acts on release and only inside the pill, so a press can still be called off by dragging
        // away.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

} // namespace

ResultOutputCard::ResultOutputCard(ResultInputs inputs, ResultViewServices services, QWidget* parent)
    : QWidget(parent), m_inputs(std::move(inputs)), m_services(std::move(services)),
      m_pulseAnimation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("resultOutputCard"));
    setMouseTracking(true);
    m_pulseAnimation->setDuration(M::kPulseMs);
    m_pulseAnimation->setStartValue(M::kPulseLow);
    m_pulseAnimation->setEndValue(M::kPulseHigh);
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    m_pulseAnimation->setEasingCurve(curve);
    connect(m_pulseAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_pulse = value.toDouble();
        update();
    });
    // Forth and back: each run turns the way round.
    connect(m_pulseAnimation, &QVariantAnimation::finished, this, [this] {
        // The pointer may have left as a run ended; without this check the animation would go on
        // unseen.
        if (!m_hovered)
            return;
        m_pulseAnimation->setDirection(m_pulseAnimation->direction() == QAbstractAnimation::Forward
                                           ? QAbstractAnimation::Backward
                                           : QAbstractAnimation::Forward);
        m_pulseAnimation->start();
    });
    m_column = new QVBoxLayout(this);
    // Leaves the edge of the card free, so the frame drawn in paintEvent() is not hidden by the
    // child.
    m_column->setContentsMargins(2, 2, 2, 2);
    m_column->setSpacing(0);
    rebuild();
}

// Either reason is enough. Clearing m_editing alone does not bring the output back while the
// creation still holds a re-edit.
bool ResultOutputCard::showsDialog() const
{
    const bool reEdited =
        m_inputs.creation && m_inputs.creation->reEditorText && !m_inputs.creation->reEditorText->isEmpty();
    return m_editing || reEdited;
}

// Can be called at any time: if the right view is already there, it is kept. An open dialog is
// just handed the new creation, so unsaved edits survive a refresh.
void ResultOutputCard::rebuild()
{
    const bool dialog = showsDialog();
    if (dialog && m_dialog) {
        m_dialog->setCreation(m_inputs.creation);
        return;
    }
    if (!dialog && m_output)
        return;
    // One of the two views is normally null here, and deleting null does nothing. The pointers are
    // cleared because the checks above read them on the next call.
    delete m_output;
    m_output = nullptr;
    delete m_dialog;
    m_dialog = nullptr;
    delete m_hint;
    m_hint = nullptr;
    if (dialog) {
        // Stops the pulse, which the dialog view does not use. enterEvent() does not start it
        // again while the dialog shows.
        setHovered(false);
        QPointer<ResultOutputCard> self(this);
        m_dialog = new ResultEditDialog(m_inputs, m_services, [self] {
            if (!self)
                return;
            // After a restore the old creation may still hold its re-edit, so the queued rebuild()
            // keeps the dialog; the change of view then comes with setCreation().
            self->m_editing = false;
            // Deleting the dialog from inside its own handler would pull the ground from under it.
            QMetaObject::invokeMethod(self, [self] {
                if (self)
                    self->rebuild();
            }, Qt::QueuedConnection);
        }, this);
        m_column->addWidget(m_dialog);
        m_dialog->show();
    } else {
        m_output = new LongTextOutput(m_inputs, m_services, 0, this);
        connect(m_output, &LongTextOutput::heightReported, this, &ResultOutputCard::onOutputHeightChanged);
        m_column->addWidget(m_output);
        m_output->show();
        m_hint = new EditHint([this] { startEditing(); }, this);
        // The output can be made while the pointer is already over the card, so the hint starts
        // from the present hover state.
        m_hint->setVisible(m_hovered);
        placeHint();
    }
    update();
}

void ResultOutputCard::setCreation(std::optional<creation::QdwIMAiRagCreation> creation)
{
    m_inputs.creation = std::move(creation);
    rebuild();
}

void ResultOutputCard::startEditing()
{
    if (m_editing)
        return;
    // Set at once although the view changes later: a second double click in between does nothing,
    // and paintEvent() already leaves out the card's frame.
    m_editing = true;
    // The click may come from the hint, which rebuild() deletes; queuing lets its mouse handler
    // finish first.
    QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
}

void ResultOutputCard::onOutputHeightChanged(int height)
{
    // m_editing is already true in the gap before the queued rebuild(), so a late report from the
    // outgoing output is dropped too.
    if (m_editing || height == m_contentHeight)
        return;
    m_contentHeight = height;
    updateGeometry();
}

void ResultOutputCard::setHovered(bool hovered)
{
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    if (m_hint)
        m_hint->setVisible(hovered);
    if (hovered) {
        // The last run may have been going backward; a new hover starts from the low end again.
        m_pulseAnimation->setDirection(QAbstractAnimation::Forward);
        m_pulseAnimation->start();
    } else {
        // stop() does not emit finished(), so the handler that reverses the direction is not set
        // off.
        m_pulseAnimation->stop();
        m_pulse = M::kPulseLow;
    }
    update();
}

void ResultOutputCard::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    if (!showsDialog())
        setHovered(true);
}

void ResultOutputCard::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    // Needs no check of the view, as setHovered() returns early when nothing changes.
    setHovered(false);
}

void ResultOutputCard::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!showsDialog() && event->button() == Qt::LeftButton) {
        startEditing();
        return;
    }
    // Double clicks that do not start editing get the default treatment.
    QWidget::mouseDoubleClickEvent(event);
}

void ResultOutputCard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeHint();
}

void ResultOutputCard::placeHint()
{
    if (!m_hint)
        return;
    m_hint->adjustSize();
    // Keeps 12 pixels from the right edge: a card 600 wide with a hint of 100 puts it at x = 488.
    // It has to be placed again after each resize.
    m_hint->move(width() - m_hint->width() - 12, 10);
    m_hint->raise();
}

void ResultOutputCard::paintEvent(QPaintEvent*)
{
    // The dialog paints its own background and border.
    if (showsDialog())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (!m_hovered) {
        painter.setPen(QPen(withAlpha(appColors().divider, 0.3), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box, M::kCardRadius, M::kCardRadius);
        return;
    }
    const double p = m_pulse;
    // Four strokes on the same outline, widest and faintest first. At p = 1, ring 4 is 8 wide with
    // alpha 0.0375 and ring 1 is 2 wide with 0.15, so the overlap is strongest at the line and
    // fades away from it.
    for (int ring = 4; ring >= 1; --ring) {
        painter.setPen(QPen(withAlpha(M::glow(), 0.15 * p / ring), ring * 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box, M::kCardRadius, M::kCardRadius);
    }
    // The tint lies in two opposite corners and vanishes in the middle, where the text is. It
    // follows the pulse as the rings do.
    QLinearGradient wash(box.topLeft(), box.bottomRight());
    wash.setColorAt(0, withAlpha(M::glow(), 0.05 * p));
    wash.setColorAt(0.5, Qt::transparent);
    wash.setColorAt(1, withAlpha(M::glow(), 0.05 * p));
    painter.setPen(QPen(withAlpha(M::glow(), 0.8 * p), 1.5));
    painter.setBrush(wash);
    painter.drawRoundedRect(box, M::kCardRadius, M::kCardRadius);
}

} // namespace ltt::market

#include "moc_result_output_card.cpp"
