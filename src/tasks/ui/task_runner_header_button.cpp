/*
 * Paints the runner's state into the header bar and opens the bubble under it. Two sources drive
 * it: the controller's changed signal, handled in onControllerChanged(), and a one-second ticker
 * that recomputes the countdown while a next run time exists. The m_last fields hold the state
 * last taken over, and a change against them decides whether to resize, redraw or fade between the
 * idle and the running look. The bubble lives in the window's overlay, not inside the button, and
 * is replaced by a new one whenever its content is refreshed. The persona of the next task is
 * looked up separately and adds its name to the bubble's title.
 */
#include "tasks/ui/task_runner_header_button.h"

#include "core/logging.h"
#include "kit/app_text.h"
#include "kit/kit_widget.h"
#include "kit/overlay.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "kit/wrap_layout.h"
#include "tasks/runner_clock.h"
#include "tasks/task_runner_controller.h"
#include "tasks/task_runner_service.h"
#include "tasks/ui/run_view_parts.h"
#include "virtual_humans/ai_virtual_human_bloc.h"

#include <QCoreApplication>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace ltt::tasks {

namespace {

const QString kCalendarIcon = QStringLiteral("assets/icons/24x/calendar.svg");
const QColor kBadgeRed(0xE5, 0x39, 0x35);
const QColor kIdleBubble(0x33, 0x33, 0x33);
constexpr int kHeight = 28;

QString stepKey(TaskExecutionStep step)
{
    return enumName(step);
}

// The bubble's widget: a wrapped title and, if there are countdown boxes, a wrapping row of tiles,
// each holding a number and its unit. The tiles are plain widgets without a look of their own;
// paintEvent() draws the rounded background and the tile shapes together.
class Bubble : public QWidget {
public:
    Bubble(QColor color, const QString& text, const std::vector<runner::CountdownBox>& boxes) : m_color(color)
    {
        setObjectName(QStringLiteral("taskRunnerBubble"));
        // Mouse events pass through to what lies below, so the bubble cannot take the pointer from
        // the widgets it covers.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setMaximumWidth(TaskRunnerHeaderButton::kBubbleMaxWidth);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(12, 8, 12, 8);
        column->setSpacing(6);
        column->addWidget(new AppText(text, textStyle(TextOverflow::visible, 13, 500, Qt::AlignLeft | Qt::AlignTop, 0, QColor(Qt::white)), this));
        if (!boxes.empty()) {
            auto* holder = new QWidget(this);
            auto* wrap = new WrapLayout(8, 8, holder);
            wrap->setContentsMargins(0, 0, 0, 0);
            for (const runner::CountdownBox& box : boxes) {
                auto* tile = new QWidget(holder);
                auto* row = new QHBoxLayout(tile);
                row->setContentsMargins(6, 2, 6, 2);
                row->setSpacing(2);
                row->addWidget(new AppText(box.number, textStyle(TextOverflow::clip, 15, 700, Qt::AlignCenter, 1, QColor(Qt::white)), tile));
                row->addWidget(new AppText(box.unit, textStyle(TextOverflow::clip, 11, 400, Qt::AlignCenter, 1, withAlpha(Qt::white, 0.8)), tile));
                tile->setAutoFillBackground(false);
                // Marks the widget for paintEvent(), which searches all descendants and would
                // otherwise also draw a shape behind the holder and every text.
                tile->setProperty("tile", true);
                wrap->addWidget(tile);
            }
            column->addWidget(holder);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(withAlpha(Qt::white, 0.2), 1));
        painter.setBrush(withAlpha(m_color, isDarkTheme() ? 0.9 : 0.95));
        // The half-pixel inset keeps the one-pixel outline wholly inside the widget; on the bare
        // rect half of it would be clipped.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(Qt::white, 0.15));
        // The search is recursive and a tile's geometry is relative to its holder, so the holder's
        // position is added: a tile at (44, 0) in a holder at (12, 40) is painted at (56, 40).
        for (QWidget* tile : findChildren<QWidget*>()) {
            if (tile->property("tile").toBool())
                painter.drawRoundedRect(QRectF(tile->geometry().translated(tile->parentWidget()->pos())), 4, 4);
        }
    }

private:
    QColor m_color;
};

} // namespace

// Takes over the controller's present state before connecting to it, so the first notification is
// compared with what is already on show. The share starts at its final value, 0 or 1, and a button
// created during a run appears in the running look without a fade.
TaskRunnerHeaderButton::TaskRunnerHeaderButton(QWidget* parent)
    : PressableWidget(parent), m_controller(sharedTaskRunnerController()), m_look(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("TaskRunnerHeaderButton"));
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(kHeight);
    const TaskRunnerState& state = m_controller->state();
    m_lastIsRunning = state.isRunning;
    m_lastRunStatus = state.runStatus;
    m_lastPendingCount = m_controller->pendingTaskCount();
    m_lastNextRunTime = state.nextRunTime;
    m_runningShare = m_lastIsRunning ? 1 : 0;

    m_look->setDuration(kLookSwitchMs);
    QEasingCurve easeOut(QEasingCurve::BezierSpline);
    // Two control points and the end point of the curve; a spline easing curve has to end at (1,
    // 1).
    easeOut.addCubicBezierSegment(QPointF(0.215, 0.61), QPointF(0.355, 1.0), QPointF(1, 1));
    m_look->setEasingCurve(easeOut);
    connect(m_look, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_runningShare = value.toDouble();
        update();
    });

    // Timer and current time both come from the service's clock, so ticks and countdown follow the
    // same time. The callback stops its own timer once the next run time is gone.
    m_ticker = m_controller->service().clock()->makeTimer(true, [this] {
        if (!m_controller->state().nextRunTime) {
            m_ticker->stop();
            clearCountdown();
            return;
        }
        update_();
    });
    // Needs the timer created just above, because its first act is to stop it.
    startTicker();
    lookUpNextVirtualHuman();
    connect(m_controller.get(), &TaskRunnerController::changed, this, &TaskRunnerHeaderButton::onControllerChanged);
    onThemeChanged(this, [this] { update(); });
}

// The ticker's callback holds a bare `this`, so it is stopped first. The bubble belongs to the
// overlay and would stay on screen if it were not taken down here.
TaskRunnerHeaderButton::~TaskRunnerHeaderButton()
{
    m_ticker->stop();
    removeBubble();
}

// --- countdown -----------------------------------------------------------------------------

void TaskRunnerHeaderButton::clearCountdown()
{
    // An empty countdown stays as it is, so repeated calls cause no repaint and do not raise the
    // redraw count.
    if (m_countdown == runner::HeaderCountdown {})
        return;
    m_countdown = {};
    redraw();
}

// Restarts the countdown for the controller's present next run time. The text is computed at once,
// since the first tick comes a full second later.
void TaskRunnerHeaderButton::startTicker()
{
    m_ticker->stop();
    if (!m_controller->state().nextRunTime) {
        clearCountdown();
        return;
    }
    update_();
    m_ticker->start(kTickMs);
}

void TaskRunnerHeaderButton::update_()
{
    const std::optional<QDateTime>& next = m_controller->state().nextRunTime;
    if (!next) {
        clearCountdown();
        return;
    }
    const QDateTime now = m_controller->service().clock()->now();
    // The milliseconds are scaled to microseconds: a run 90 seconds away gives 90,000 and is
    // passed as 90,000,000.
    const runner::HeaderCountdown countdown = runner::nextTaskCountdown(now.msecsTo(*next) * 1000);
    // A tick that changes neither text nor sentence ends here, except at zero seconds, where the
    // update goes through even with equal texts.
    if (countdown.text == m_countdown.text && countdown.sentence == m_countdown.sentence && countdown.seconds != 0)
        return;
    // A new size is requested when the number of characters changes; a tick that merely swaps
    // digits costs a repaint and no new layout of the header.
    const bool sizeChanged = countdown.text.size() != m_countdown.text.size();
    m_countdown = countdown;
    if (sizeChanged)
        updateGeometry();
    redraw();
    refreshOpenBubble();
}

// Counts the repaints caused by changed content. Hover, press, fade and theme changes call
// update() directly and are not counted.
void TaskRunnerHeaderButton::redraw()
{
    ++m_redraws;
    update();
}

// --- controller ----------------------------------------------------------------------------

void TaskRunnerHeaderButton::onControllerChanged()
{
    // A disposed controller may still notify; its state is not read any more.
    if (m_controller->isDisposed())
        return;
    const TaskRunnerState& state = m_controller->state();
    const int pending = m_controller->pendingTaskCount();
    // The ticker is restarted when the run time differs from the one it was started for, or when a
    // time exists but no text does. A time that has been cleared also differs, and startTicker()
    // then empties the countdown.
    if ((state.nextRunTime && m_countdown.text.isEmpty()) || state.nextRunTime != m_lastNextRunTime) {
        m_lastNextRunTime = state.nextRunTime;
        startTicker();
    }
    if (state.isRunning != m_lastIsRunning || state.runStatus != m_lastRunStatus || pending != m_lastPendingCount) {
        if (state.isRunning != m_lastIsRunning) {
            m_look->stop();
            // Begins at the share now on show, so a fade that is interrupted turns round without a
            // jump: a run that ends at 0.4 fades from 0.4 to 0.
            m_look->setStartValue(m_runningShare);
            m_look->setEndValue(state.isRunning ? 1.0 : 0.0);
            m_look->start();
        }
        m_lastIsRunning = state.isRunning;
        m_lastRunStatus = state.runStatus;
        m_lastPendingCount = pending;
        updateGeometry();
        redraw();
    }
    // Stands outside the comparison above, because the next task can be another one while running
    // flag, status and count stay the same.
    lookUpNextVirtualHuman();
    refreshOpenBubble();
}

// Replaces an open bubble with one of the present content; with none open it does nothing, so
// ticks and notifications cannot open one by themselves.
void TaskRunnerHeaderButton::refreshOpenBubble()
{
    // An open bubble follows the countdown and the runner instead of keeping what it first said.
    if (m_bubble && isHovered())
        openBubble();
}

// Resolves the persona of the next scheduled task through a short-lived holder that is asked once
// and then closed. The result waits in m_nextHuman until openBubble() puts its name in the title.
void TaskRunnerHeaderButton::lookUpNextVirtualHuman()
{
    // One look-up at a time; a task that becomes the next one meanwhile is considered at a later
    // notification.
    if (m_isLoadingVirtualHuman)
        return;
    const std::optional<PlannedTask> next = m_controller->nextScheduledTask();
    if (!next || !next->virtualHumanId) {
        m_nextHuman.reset();
        return;
    }
    const QString id = *next->virtualHumanId;
    // One look-up per persona id: one the list does not hold stays unresolved until the next
    // task names another.
    if ((m_nextHuman && m_nextHuman->id == id) || m_lookedUpVirtualHumanId == id)
        return;
    m_lookedUpVirtualHumanId = id;
    m_isLoadingVirtualHuman = true;
    QPointer<TaskRunnerHeaderButton> self(this);
    auto bloc = std::make_shared<virtual_humans::AIVirtualHumanBloc>();
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = bloc->subscribe(this, [self, bloc, connection, id](const virtual_humans::AIVirtualHumanState& state) {
        // Loading states are no answer yet. The emptied connection marks that the answer was
        // taken, so a state that still arrives afterwards is ignored.
        if (!*connection || state.isLoading)
            return;
        QObject::disconnect(*connection);
        *connection = {};
        virtual_humans::VirtualHuman found;
        for (const auto& human : state.virtualHumans) {
            if (human && human->id == id) {
                found = *human;
                break;
            }
        }
        if (self) {
            // Lowered whether or not the id was found, since no further look-up starts while it is
            // set.
            self->m_isLoadingVirtualHuman = false;
            if (!found.id.isEmpty())
                self->m_nextHuman = found;
        }
        bloc->close();
        // Released after its emission has ended.
        QTimer::singleShot(0, qApp, [bloc] {});
    });
    // Sent after subscribing, so the states it causes find the listener in place.
    bloc->add(virtual_humans::ai_virtual_human_event::Init {});
}

// --- looks ---------------------------------------------------------------------------------

QString TaskRunnerHeaderButton::badgeText() const
{
    return runner::pendingBadgeText(m_lastPendingCount);
}

runner::RunChip TaskRunnerHeaderButton::runChip() const
{
    return runner::runChip(m_lastRunStatus, m_controller->state().currentTask.has_value());
}

QString TaskRunnerHeaderButton::iconKey() const
{
    return m_lastIsRunning ? QStringLiteral("icon_") + stepKey(m_lastRunStatus) : QStringLiteral("icon_default");
}

QString TaskRunnerHeaderButton::labelKey() const
{
    return m_lastIsRunning ? QStringLiteral("status_") + stepKey(m_lastRunStatus) : QString();
}

// Adds up the widths that paintEvent() uses, so the two must change together. Idle without a
// countdown gives 8 + 20 + 8 = 36; a countdown text 40 wide adds 40 + 12 + 6 and makes it 94.
QSize TaskRunnerHeaderButton::sizeHint() const
{
    const QFontMetrics metrics(uiFont(12, 600));
    if (m_lastIsRunning)
        return {8 + 16 + 4 + metrics.horizontalAdvance(runChip().label) + 10, kHeight};
    int width = 8 + 20 + 8;
    if (!m_countdown.text.isEmpty())
        width += metrics.horizontalAdvance(m_countdown.text) + 12 + 6;
    return {width, kHeight};
}

// Draws both looks, weighted by m_runningShare. At 0.3 the idle look is painted at opacity 0.7 and
// the running chip over it at 0.3; at 0 or 1 one of them is skipped.
void TaskRunnerHeaderButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double dpr = devicePixelRatioF();
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor primary = isDarkTheme() ? QColor(Qt::white) : appColors().primary;

    if (m_runningShare < 1) {
        painter.setOpacity(1 - m_runningShare);
        if (isPressed() || isHovered()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(withAlpha(primary, isPressed() ? 0.18 : 0.08));
            painter.drawRoundedRect(box, 8, 8);
        }
        int x = 8;
        painter.setFont(uiFont(12, 600));
        if (!m_countdown.text.isEmpty()) {
            const int w = painter.fontMetrics().horizontalAdvance(m_countdown.text) + 12;
            const QRectF chip(x, (height() - 20) / 2.0, w, 20);
            painter.setPen(Qt::NoPen);
            painter.setBrush(withAlpha(appColors().primary, 0.12));
            painter.drawRoundedRect(chip, 10, 10);
            painter.setPen(appColors().primary);
            painter.drawText(chip, Qt::AlignCenter, m_countdown.text);
            x += w + 6;
        }
        const QRect icon(x, (height() - 20) / 2, 20, 20);
        painter.drawPixmap(icon, renderSvgIcon(kCalendarIcon, icon.size(), appColors().text, IconBlendMode::srcIn, dpr));
        const QString badge = badgeText();
        if (!badge.isEmpty()) {
            painter.setFont(uiFont(9, 700));
            // At least as wide as it is high, so a single digit sits in a circle; a text 12 wide
            // gives a pill of 18.
            const int w = std::max(14, painter.fontMetrics().horizontalAdvance(badge) + 6);
            // Overlaps the icon's upper right corner. Without a countdown the icon ends at 27, so
            // a badge 14 wide runs from 22 to 36, and its top lies at 0, the button's upper edge.
            const QRectF dot(icon.right() - w / 2.0 + 2, icon.top() - 4, w, 14);
            painter.setPen(Qt::NoPen);
            painter.setBrush(kBadgeRed);
            painter.drawRoundedRect(dot, 7, 7);
            painter.setPen(Qt::white);
            painter.drawText(dot, Qt::AlignCenter, badge);
        }
    }
    if (m_runningShare > 0) {
        painter.setOpacity(m_runningShare);
        const runner::RunChip chip = runChip();
        // A phase without a colour of its own takes the theme's primary colour.
        QColor fill = chip.color.value_or(appColors().primary);
        if (isHovered() || isPressed())
            fill = fill.lighter(isPressed() ? 120 : 110);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(box, height() / 2.0, height() / 2.0);
        const QRect icon(8, (height() - 16) / 2, 16, 16);
        painter.drawPixmap(icon, renderSvgIcon(chip.icon, icon.size(), Qt::white, IconBlendMode::srcIn, dpr));
        painter.setPen(Qt::white);
        painter.setFont(uiFont(12, 600));
        // QRect::right() is the last pixel inside the rectangle, so adding 5 leaves the gap of 4
        // that sizeHint() counts.
        painter.drawText(QRect(icon.right() + 5, 0, width() - icon.right() - 5, height()), Qt::AlignLeft | Qt::AlignVCenter, chip.label);
    }
}

// --- pointer -------------------------------------------------------------------------------

void TaskRunnerHeaderButton::hoverChanged()
{
    if (isHovered()) {
        if (m_lastPendingCount > 0 || m_lastIsRunning || m_controller->state().nextRunTime)
            openBubble();
    } else {
        removeBubble();
    }
    update();
}

void TaskRunnerHeaderButton::mousePressEvent(QMouseEvent* event)
{
    PressableWidget::mousePressEvent(event);
    update();
}

void TaskRunnerHeaderButton::mouseReleaseEvent(QMouseEvent* event)
{
    PressableWidget::mouseReleaseEvent(event);
    update();
}

void TaskRunnerHeaderButton::onTap()
{
    m_controller->togglePanel();
}

// Builds the bubble from the present state, replacing one that is open. A visible runner message
// takes the place of the usual title and of the countdown boxes.
void TaskRunnerHeaderButton::openBubble()
{
    removeBubble();
    const TaskRunnerState& state = m_controller->state();
    const auto& message = m_controller->runnerMessage();
    const bool showsMessage = m_controller->isRunnerMessageVisible() && message.has_value();
    const runner::RunChip chip = runChip();
    // An error message wins with red, then comes the neutral colour while nothing runs, then the
    // colour of the run's phase.
    if (showsMessage && runner::isRunnerErrorMessage(*message))
        m_bubbleColor = kBadgeRed;
    else if (!state.isRunning)
        m_bubbleColor = kIdleBubble;
    else
        m_bubbleColor = chip.color.value_or(appColors().primary);

    m_bubbleBoxes.clear();
    if (showsMessage) {
        m_bubbleText = *message;
    } else {
        runner::BubbleInputs inputs;
        inputs.isRunning = state.isRunning;
        inputs.isLoading = state.isLoading;
        inputs.pendingCount = m_controller->pendingTaskCount();
        inputs.hasNextRunTime = state.nextRunTime.has_value();
        inputs.currentTask = state.currentTask;
        inputs.runStatus = state.runStatus;
        inputs.nextVirtualHumanName = m_nextHuman ? m_nextHuman->name : QString();
        m_bubbleText = runner::bubbleTitle(inputs);
        if (!m_countdown.sentence.isEmpty() && !state.isRunning)
            m_bubbleBoxes = runner::bubbleCountdownBoxes(m_countdown);
    }

    // Colour, text and boxes are already stored here, so their getters answer even where the
    // window has no overlay to show them in.
    Overlay* overlay = Overlay::of(this);
    if (!overlay)
        return;
    auto* bubble = new Bubble(m_bubbleColor, m_bubbleText, m_bubbleBoxes);
    overlay->insert(bubble);
    const QPoint centre = mapTo(window(), QPoint(width() / 2, height()));
    // The height follows from the width the bubble gets: a title that wraps there needs its lines.
    const int bubbleWidth = std::min(kBubbleMaxWidth, bubble->sizeHint().width());
    const int bubbleHeight = bubble->layout()->hasHeightForWidth() ? bubble->layout()->totalHeightForWidth(bubbleWidth)
                                                                   : bubble->sizeHint().height();
    // Placed from the middle of the button's lower edge: with that point at (500, 40) the bubble
    // starts at x = 400 and y = 46.
    bubble->setGeometry(centre.x() - kBubbleLeftOfCentre, centre.y() + kBubbleGap, bubbleWidth, bubbleHeight);
    m_bubble = bubble;
}

// The member is cleared before the overlay is called, so a nested call finds nothing to remove.
// Hiding takes the bubble off the screen at once, while the deletion waits for the event loop.
void TaskRunnerHeaderButton::removeBubble()
{
    if (!m_bubble)
        return;
    QWidget* bubble = m_bubble;
    m_bubble = nullptr;
    if (Overlay* overlay = Overlay::of(bubble))
        overlay->remove(bubble);
    bubble->hide();
    bubble->deleteLater();
}

} // namespace ltt::tasks

#include "moc_task_runner_header_button.cpp"
