/*
 * Draws the planned calendar in two widgets that hold no calendar state of their own beyond what
 * they are given. The header turns its buttons into callbacks and waits for setFocusedDate() to
 * learn the result. The grid keeps 42 reusable cells: setInputs() stores the dates and tasks,
 * refreshCells() hands each cell its day, and layoutCells() gives it a place. Cell gestures travel
 * back through forwarders to the callbacks passed to the constructor, while hover and taps on the
 * status dots are dealt with in the grid. Both widgets fade when the focused month changes, and
 * drop the opacity effect once the fade has run.
 */
#include "tasks/planned/calendar_month.h"

#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/scroll_frame.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "tasks/planned/calendar_layout.h"
#include "tasks/planned/day_tasks_popup.h"
#include "tasks/planned/planned_task_display.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace ltt::tasks::planned {

using M = CalendarMetrics;

namespace {

// Zero-pads both numbers so the title keeps its length from month to month: 5 March 2025 gives
// "2025年03月".
QString monthTitle(const QDate& date)
{
    return QStringLiteral("%1年%2月").arg(date.year(), 4, 10, QLatin1Char('0')).arg(date.month(), 2, 10, QLatin1Char('0'));
}

// The year counts too: March 2024 and March 2025 are different months, so a jump of a whole year
// still runs the fade.
bool sameMonth(const QDate& a, const QDate& b)
{
    return a.year() == b.year() && a.month() == b.month();
}

} // namespace

// --- CalendarHeader ----------------------------------------------------------------------------

CalendarHeader::CalendarHeader(QDate focusedDate, QWidget* parent)
    : QWidget(parent), m_focused(focusedDate), m_displayed(focusedDate), m_transition(new QTimer(this))
{
    setObjectName(QStringLiteral("calendarHeader"));
    m_transition->setSingleShot(true);
    m_transition->setInterval(M::kMonthTransitionMs);
    // Reads m_focused when the timer fires, not when it was started, so several quick month steps
    // end on the last one. The handler uses m_title, which is created further down; that holds
    // because the timer is first started at the end of the constructor.
    connect(m_transition, &QTimer::timeout, this, [this] {
        m_displayed = m_focused;
        m_title->setText(monthTitle(m_displayed));
        m_animating = false;
    });
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);
    auto* first = new QHBoxLayout;
    first->setSpacing(4);
    AppIconButtonOptions nav;
    nav.iconSize = 20;
    // The local variable hides the method of the same name, so the lambda has to call it through
    // this.
    auto* previous = new AppIconButton(32, QStringLiteral("assets/icons/planned/previous.svg"), [this] { this->previous(); }, nav, this);
    previous->setObjectName(QStringLiteral("calendarPrevious"));
    AppTextOptions titleOptions;
    titleOptions.fontSize = 18;
    titleOptions.fontWeight = 600;
    m_title = new AppText(monthTitle(m_displayed), titleOptions, this);
    m_title->setObjectName(QStringLiteral("calendarTitle"));
    auto* nextButton = new AppIconButton(32, QStringLiteral("assets/icons/planned/next.svg"), [this] { next(); }, nav, this);
    nextButton->setObjectName(QStringLiteral("calendarNext"));
    first->addWidget(previous);
    first->addWidget(m_title);
    first->addWidget(nextButton);
    first->addStretch(1);
    const QColor primary = appColors().primary;
    FlatTextButtonOptions todayOptions;
    todayOptions.textColor = primary;
    todayOptions.fontSize = 13;
    todayOptions.hoverColor = withAlpha(primary, 0.08);
    auto* todayButton = new FlatTextButton(QStringLiteral("今天"), [this] { today(); }, todayOptions, this);
    todayButton->setObjectName(QStringLiteral("calendarToday"));
    // The colour is half transparent, so it is written as #AARRGGBB; the plain name() form would
    // drop the alpha.
    todayButton->setStyleSheet(QStringLiteral("border: 1px solid %1; border-radius: 6px;").arg(withAlpha(primary, 0.5).name(QColor::HexArgb)));
    first->addWidget(new SvgIcon(QStringLiteral("assets/icons/planned/today.svg"), 16, primary, IconBlendMode::srcIn, this));
    first->addWidget(todayButton);
    column->addLayout(first);
    auto* second = new QHBoxLayout;
    second->setSpacing(6);
    second->addWidget(new SvgIcon(QStringLiteral("assets/icons/planned/calendar.svg"), 14, appColors().secondaryText,
                                  IconBlendMode::srcIn, this));
    AppTextOptions todayText;
    todayText.fontSize = 12;
    todayText.color = appColors().secondaryText;
    m_today = new AppText(QStringLiteral("今天是 ") + formatDayWithWeekday(QDate::currentDate()), todayText, this);
    m_today->setObjectName(QStringLiteral("calendarTodayText"));
    second->addWidget(m_today);
    second->addStretch(1);
    column->addLayout(second);
    // The first title fades in as well. m_animating stays false for this run, so a month change
    // during it starts a new transition at once.
    runTransition();
}

// Takes the new date at once but starts a transition only for another month. While one is running,
// only m_focused changes and the running timer picks it up at its end, so quick clicks do not
// restart the fade.
void CalendarHeader::setFocusedDate(const QDate& date)
{
    const bool changed = !sameMonth(date, m_focused);
    m_focused = date;
    if (changed && !m_animating) {
        m_animating = true;
        runTransition();
    }
}

void CalendarHeader::runTransition()
{
    // The title keeps the month it shows until the row has faded in.
    auto* effect = new QGraphicsOpacityEffect(m_title);
    // Qt deletes the effect installed before. With it goes the connection that fed it opacity
    // values, so an older fade still running can no longer touch the title.
    m_title->setGraphicsEffect(effect);
    // The animation is the title's, not the effect's: dropping the effect at the end must not
    // delete the animation while it reports its end.
    auto* fade = new QVariantAnimation(m_title);
    fade->setDuration(M::kMonthTransitionMs);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setEasingCurve(QEasingCurve::InOutCubic);
    connect(fade, &QVariantAnimation::valueChanged, effect, [effect](const QVariant& v) { effect->setOpacity(v.toDouble()); });
    // The check covers a fade that ends after a newer one has replaced its effect: the QPointer is
    // then null, and the newer effect stays in place.
    connect(fade, &QVariantAnimation::finished, m_title, [this, effect = QPointer<QGraphicsOpacityEffect>(effect)] {
        if (effect && m_title->graphicsEffect() == effect)
            m_title->setGraphicsEffect(nullptr);
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    // Lasts as long as the fade; the text itself is changed in the timer's handler, not by the
    // animation.
    m_transition->start();
}

QString CalendarHeader::titleText() const
{
    return m_title->text();
}

QString CalendarHeader::todayText() const
{
    return m_today->text();
}

// Only reports the first day of the month before. The header's own date changes when the owner
// answers with setFocusedDate(), so without a callback the button does nothing.
void CalendarHeader::previous()
{
    if (onMonthChanged)
        onMonthChanged(previousMonthStart(m_focused));
}

void CalendarHeader::next()
{
    if (onMonthChanged)
        onMonthChanged(nextMonthStart(m_focused));
}

void CalendarHeader::today()
{
    if (onToday)
        onToday();
}

// Rounds the top two corners by 12 pixels with quadratic curves and leaves the bottom ones square,
// where the grid joins on. The rectangle is a QRectF because its right and bottom are the true
// edges; those of a QRect lie one pixel short. The divider takes the last pixel row.
void CalendarHeader::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const QRectF r = rect();
    path.moveTo(r.left(), r.bottom());
    path.lineTo(r.left(), r.top() + 12);
    path.quadTo(r.topLeft(), QPointF(r.left() + 12, r.top()));
    path.lineTo(r.right() - 12, r.top());
    path.quadTo(r.topRight(), QPointF(r.right(), r.top() + 12));
    path.lineTo(r.bottomRight());
    path.closeSubpath();
    p.fillPath(path, appColors().card);
    p.fillRect(QRectF(0, height() - 1, width(), 1), appColors().divider);
}

// --- CalendarMonthGrid -------------------------------------------------------------------------

namespace {

// Paints the seven weekday labels in equal slots, without the gaps the cells have. At equal widths
// label i sits (4i - 12) / 7 pixels off the centre of its column: 1.7 pixels right for Sunday,
// none for Wednesday, 1.7 left for Saturday. The class has no Q_OBJECT, so it is found by object
// name and then cast.
class WeekdayRow : public QWidget {
public:
    explicit WeekdayRow(QWidget* parent) : QWidget(parent) { setFixedHeight(24); }
    bool dark = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        static const QStringList labels {QStringLiteral("日"), QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"),
                                         QStringLiteral("四"), QStringLiteral("五"), QStringLiteral("六")};
        QPainter p(this);
        p.setFont(uiFont(14, 700));
        const double slot = double(width()) / 7;
        for (int i = 0; i < 7; ++i) {
            const bool weekend = i == 0 || i == 6;
            // fromRgba() keeps the alpha byte, which makes the light theme's weekday black
            // slightly transparent; the QColor constructor for a QRgb would ignore it.
            p.setPen(weekend ? (dark ? QColor(0xE5, 0x73, 0x73) : QColor(0xF4, 0x43, 0x36))
                             : (dark ? QColor(Qt::white) : QColor::fromRgba(0xDD000000)));
            p.drawText(QRectF(i * slot, 0, slot, height()), Qt::AlignCenter, labels[i]);
        }
    }
};

} // namespace

// Builds every cell once and keeps it for the life of the grid; later changes only refill, move,
// show or hide them. The callbacks for the cells are filled in before the cells are created from
// them.
CalendarMonthGrid::CalendarMonthGrid(MonthGridCallbacks callbacks, QWidget* parent)
    : QWidget(parent), m_callbacks(std::move(callbacks))
{
    setObjectName(QStringLiteral("calendarMonthGrid"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(M::kGridInset, M::kGridInset, M::kGridInset, M::kGridInset);
    column->setSpacing(8);
    auto* weekdays = new WeekdayRow(this);
    weekdays->setObjectName(QStringLiteral("calendarWeekdays"));
    column->addWidget(weekdays);
    m_scroll = makeTransparentScrollArea(this);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_body = new QWidget;
    m_body->setAutoFillBackground(false);
    m_scroll->setWidget(m_body);
    // QScrollArea::setWidget() turns the background fill on, so it has to be switched off again
    // after that call.
    m_body->setAutoFillBackground(false);
    column->addWidget(m_scroll, 1);

    // Each forwarder tests the outer callback when the gesture happens, so the owner may leave
    // some of them empty.
    m_cellCallbacks.onDateSelected = [this](const QDate& d) { if (m_callbacks.onDateSelected) m_callbacks.onDateSelected(d); };
    m_cellCallbacks.onDayTap = [this](const QDate& d, QWidget* cell) { if (m_callbacks.onDayTap) m_callbacks.onDayTap(d, cell); };
    m_cellCallbacks.onDayDoubleTap = [this](const QDate& d) { if (m_callbacks.onDayDoubleTap) m_callbacks.onDayDoubleTap(d); };
    m_cellCallbacks.onTaskTap = [this](const PlannedTask& t, QWidget* a) { if (m_callbacks.onTaskTap) m_callbacks.onTaskTap(t, a); };
    m_cellCallbacks.onTaskLongPress = [this](const PlannedTask& t) { if (m_callbacks.onTaskLongPress) m_callbacks.onTaskLongPress(t); };
    // A leave clears the hover only if it is for the day still marked. When the pointer moves from
    // the 4th to the 5th and the enter of the 5th comes first, the late leave of the 4th must not
    // wipe it.
    m_cellCallbacks.onHover = [this](const QDate& d, bool entered) {
        if (entered)
            m_hovered = d;
        else if (m_hovered == d)
            m_hovered.reset();
        refreshCells();
    };
    // The popup's date comes from the first task, so the list must belong to a single day; an
    // empty list opens nothing.
    m_cellCallbacks.onMarkersTap = [this](const std::vector<PlannedTask>& tasks, QWidget* row) {
        if (!tasks.empty())
            openDayTasksPopup(tasks.front().scheduledTime.date(), tasks, row);
    };
    for (int i = 0; i < M::kCells; ++i) {
        m_cells[std::size_t(i)] = new CalendarDayCell(m_cellCallbacks, m_body);
        m_cells[std::size_t(i)]->hide();
    }
}

void CalendarMonthGrid::setInputs(const QDate& focusedDate, const QDate& selectedDate,
                                  const std::map<QDate, std::vector<PlannedTask>>& tasksByDay, bool dark)
{
    // Has to be worked out before m_focused is overwritten. An invalid m_focused means the first
    // call, which counts as a new month and fades in.
    const bool newMonth = !m_focused.isValid() || !sameMonth(m_focused, focusedDate);
    m_focused = focusedDate;
    m_selected = selectedDate;
    m_tasksByDay = tasksByDay;
    m_dark = dark;
    // update() only schedules a repaint, so the row paints later with the dark flag set in the
    // next statement.
    findChild<QWidget*>(QStringLiteral("calendarWeekdays"))->update();
    static_cast<WeekdayRow*>(findChild<QWidget*>(QStringLiteral("calendarWeekdays")))->dark = dark;
    refreshCells();
    layoutCells();
    if (newMonth)
        fadeIn();
}

// A second call during a fade replaces the effect, and Qt deletes the old one; the old animation's
// end then finds a null pointer and leaves the new effect alone. Opacity starts at 0 before the
// effect is installed, so the new month does not flash up at full strength.
void CalendarMonthGrid::fadeIn()
{
    // The whole block fades in on a new month; the effect goes once the fade has run.
    auto* effect = new QGraphicsOpacityEffect(this);
    effect->setOpacity(0.0);
    setGraphicsEffect(effect);
    auto* fade = new QVariantAnimation(this);
    fade->setDuration(M::kMonthTransitionMs);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setEasingCurve(QEasingCurve::InOutCubic);
    connect(fade, &QVariantAnimation::valueChanged, effect, [effect](const QVariant& v) { effect->setOpacity(v.toDouble()); });
    connect(fade, &QVariantAnimation::finished, this, [this, effect = QPointer<QGraphicsOpacityEffect>(effect)] {
        if (effect && graphicsEffect() == effect)
            setGraphicsEffect(nullptr);
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

// Hidden placeholder cells keep the inputs of an earlier month, so they must be skipped or a stale
// date could match. isVisibleTo() asks only about the cell within the body, so the lookup also
// works while the window itself is not shown.
CalendarDayCell* CalendarMonthGrid::cellFor(const QDate& date) const
{
    for (CalendarDayCell* cell : m_cells) {
        if (cell->isVisibleTo(m_body) && cell->inputs().date == date)
            return cell;
    }
    return nullptr;
}

// Gives each cell its day, tasks and flags from the stored state. Cells outside the month are
// hidden and keep their old inputs. Tasks are looked up by full date, so a map that still holds
// another month leaves the cells empty instead of showing wrong tasks. A selected day in another
// month marks no cell.
void CalendarMonthGrid::refreshCells()
{
    const QDate today = QDate::currentDate();
    for (int i = 0; i < M::kCells; ++i) {
        CalendarDayCell* cell = m_cells[std::size_t(i)];
        const auto day = m_focused.isValid() ? dayForCell(m_focused, i) : std::nullopt;
        cell->setVisible(day.has_value());
        if (!day)
            continue;
        DayCellInputs inputs;
        inputs.date = *day;
        if (const auto it = m_tasksByDay.find(*day); it != m_tasksByDay.end())
            inputs.tasks = it->second;
        inputs.isToday = *day == today;
        inputs.isSelected = *day == m_selected;
        inputs.isHovered = m_hovered == *day;
        inputs.isWeekend = isWeekend(*day);
        inputs.isDark = m_dark;
        cell->setInputs(std::move(inputs));
    }
}

// Six columns of gap come off the width before it is divided by seven: a viewport of 724 gives
// (724 - 24) / 7 = 100 per cell. With a ratio of 0.7 a cell is 142.86 high, the second row starts
// at 146 and the body is 877 high. Positions are computed in doubles and cut to whole pixels last,
// so rounding does not add up across rows.
void CalendarMonthGrid::layoutCells()
{
    const int available = m_scroll->viewport()->width();
    const double cellWidth = (available - 6.0 * M::kCellSpacing) / 7;
    // The shape follows the width of the whole window, not of the grid.
    const double aspect = cellAspectRatio(window()->width());
    const double cellHeight = cellWidth / aspect;
    for (int i = 0; i < M::kCells; ++i) {
        const int row = i / 7;
        const int col = i % 7;
        m_cells[std::size_t(i)]->setGeometry(int(col * (cellWidth + M::kCellSpacing)), int(row * (cellHeight + M::kCellSpacing)),
                                             int(cellWidth), int(cellHeight));
    }
    // Six rows and five gaps are reserved for every month, so the scroll height does not jump
    // between short and long months.
    m_body->setFixedSize(available, int(6 * cellHeight + 5 * M::kCellSpacing));
}

// Lays out at once, then again from the event loop, when the viewport may have a newer width than
// it has during this event. With the grid as its context, the delayed call is dropped if the grid
// is destroyed first.
void CalendarMonthGrid::resizeEvent(QResizeEvent*)
{
    QTimer::singleShot(0, this, [this] { layoutCells(); });
    layoutCells();
}

// A hidden row has no usable position, so no popup opens for it. The anchor is in window
// coordinates, as showDayTasksPopup() expects.
void CalendarMonthGrid::openDayTasksPopup(const QDate& date, const std::vector<PlannedTask>& tasks, QWidget* row)
{
    if (!row || !row->isVisible())
        return;
    const QPoint topLeft = row->mapTo(row->window(), QPoint(0, 0));
    const QRectF anchor(topLeft, QSizeF(row->size()));
    auto* popup = new DayTasksPopup(date, tasks, m_dark);
    // The grid or the row may be destroyed while the popup is open. Without the grid the tap does
    // nothing; without the row the callback gets a null anchor, so its receiver must accept one.
    QPointer<QWidget> anchorRow = row;
    QPointer<CalendarMonthGrid> grid = this;
    popup->onTaskTap = [grid, anchorRow](const PlannedTask& task) {
        if (grid && grid->m_callbacks.onTaskTap)
            grid->m_callbacks.onTaskTap(task, anchorRow);
    };
    popup->onTaskLongPress = [grid](const PlannedTask& task) {
        if (grid && grid->m_callbacks.onTaskLongPress)
            grid->m_callbacks.onTaskLongPress(task);
    };
    showDayTasksPopup(popup, this, anchor, int(tasks.size()));
}

} // namespace ltt::tasks::planned

#include "moc_calendar_month.cpp"
