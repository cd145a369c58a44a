/*
 * Draws one day and turns mouse input on it into callbacks. Data enters through setInputs(), which
 * stores it, rebuilds the chips when the tasks or the theme changed, and repaints; placeChildren()
 * then fits the chip list between the day number and the dot row. Mouse events on the cell and its
 * chips go to a TapGesture each, which decides with two timers which handler to call, while the
 * dot row reports its tap at once. Hover takes a round trip: the cell only reports it, and shows
 * it when it comes back in the inputs.
 */
#include "tasks/planned/calendar_day_cell.h"

#include "kit/theme.h"
#include "tasks/planned/calendar_layout.h"
#include "tasks/planned/planned_task_display.h"

#include <QApplication>
#include <QEasingCurve>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace ltt::tasks::planned {

namespace {

const QColor kAmber(0xFF, 0xC1, 0x07);
const QColor kWeekendLight(0xF4, 0x43, 0x36);
const QColor kWeekendDark(0xE5, 0x73, 0x73);

QColor plainDayText(bool dark)
{
    // fromRgba() keeps the alpha, here 0xDD or about 87 % black; the QColor constructor that takes
    // a QRgb would drop it and give solid black.
    return dark ? QColor(Qt::white) : QColor::fromRgba(0xDD000000);
}

} // namespace

// --- TapGesture --------------------------------------------------------------------------------

TapGesture::TapGesture(QObject* parent) : QObject(parent)
{
    // Started on release and stopped by doubleClick(). The interval is the platform's own
    // double-click time, so when the timer fires, no second click can still turn this one into a
    // double tap.
    m_tapDelay.setSingleShot(true);
    m_tapDelay.setInterval(QApplication::doubleClickInterval());
    connect(&m_tapDelay, &QTimer::timeout, this, [this] {
        if (onTap)
            onTap();
    });
    m_longPress.setSingleShot(true);
    m_longPress.setInterval(CalendarMetrics::kLongPressMs);
    connect(&m_longPress, &QTimer::timeout, this, [this] {
        // Set before the handler runs, so that the release which ends this press is not counted as
        // a tap as well.
        m_longFired = true;
        if (onLongPress)
            onLongPress();
    });
}

void TapGesture::press()
{
    m_swallowRelease = false;
    m_pressed = true;
    m_longFired = false;
    // Without a handler the timer never starts, m_longFired stays false, and a press held for any
    // time still ends as a tap. The day cell relies on this, as it sets no long-press handler of
    // its own.
    if (onLongPress)
        m_longPress.start();
}

void TapGesture::release()
{
    m_longPress.stop();
    const bool wasPressed = m_pressed;
    m_pressed = false;
    // For a double click Qt sends press, release, double click, release. The first release started
    // the tap timer, doubleClick() stopped it, and this branch keeps the last release from
    // starting it again.
    if (m_swallowRelease) {
        m_swallowRelease = false;
        return;
    }
    if (wasPressed && !m_longFired)
        m_tapDelay.start();
}

void TapGesture::doubleClick()
{
    // Must come before the handler, or the tap from the first release could still fire after the
    // double tap.
    m_tapDelay.stop();
    m_longPress.stop();
    // The second press of a double click ends in a release that is no tap of its own.
    m_pressed = true;
    m_swallowRelease = true;
    if (onDoubleTap)
        onDoubleTap();
}

void TapGesture::cancel()
{
    // Drops a waiting tap and a running long press. With m_pressed cleared, a release that arrives
    // later does nothing.
    m_tapDelay.stop();
    m_longPress.stop();
    m_pressed = false;
}

// --- CalendarTaskChip --------------------------------------------------------------------------

CalendarTaskChip::CalendarTaskChip(PlannedTask task, bool dark, QWidget* parent)
    : QWidget(parent), m_task(std::move(task)), m_dark(dark), m_gesture(new TapGesture(this))
{
    setObjectName(QStringLiteral("calendarTaskChip"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(20);
    setToolTip(m_task.title);
}

QSize CalendarTaskChip::sizeHint() const
{
    return {80, 20};
}

int CalendarTaskChip::titleSize() const
{
    // The 12 is the inset of 6 on both sides, so a chip 71 wide has 59 for content and gets size
    // 10, while one 72 wide has 60 and gets 11.
    return width() - 12 < 60 ? 10 : 11;
}

void CalendarTaskChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = taskStatusColor(m_task.status);
    // The 0.25 is half the pen width and keeps the outline inside the widget. A chip of 80 by 20
    // gets a box of 79.5 by 17.5.
    const QRectF box = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -2.25); // 2 below each chip
    p.setPen(QPen(withAlpha(c, 0.3), 0.5));
    p.setBrush(withAlpha(c, 0.1));
    p.drawRoundedRect(box, 4, 4);
    const bool small = titleSize() == 10;
    const double dotX = box.left() + 6;
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QRectF(dotX, box.center().y() - 2.5, 5, 5));
    // In a chip 80 wide the dot starts at 6.25 and the text at 6.25 + 5 + 4 = 15.25, which leaves
    // 58.5 for the title up to the right inset.
    const double textX = dotX + 5 + (small ? 2 : 4);
    p.setFont(uiFont(titleSize(), 400));
    p.setPen(m_dark ? withAlpha(c, 0.9) : c);
    const QRectF textRect(textX, box.top(), box.right() - 6 - textX, box.height());
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
               p.fontMetrics().elidedText(m_task.title, Qt::ElideRight, int(textRect.width())));
}

void CalendarTaskChip::mousePressEvent(QMouseEvent* event)
{
    // Not calling the base class leaves the event accepted, so a press on a chip does not reach
    // the cell and start its gesture too.
    if (event->button() == Qt::LeftButton)
        m_gesture->press();
}

void CalendarTaskChip::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_gesture->release();
}

void CalendarTaskChip::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends this in place of the second press, so press() is not called for it and
    // doubleClick() sets the pressed state itself.
    if (event->button() == Qt::LeftButton)
        m_gesture->doubleClick();
}

// --- CalendarMarkerRow -------------------------------------------------------------------------

CalendarMarkerRow::CalendarMarkerRow(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("calendarMarkerRow"));
    setCursor(Qt::PointingHandCursor);
}

void CalendarMarkerRow::setTasks(std::vector<PlannedTask> tasks, int maxDots)
{
    m_tasks = std::move(tasks);
    // At least one dot, so a day with tasks shows a dot even in a very narrow cell.
    m_maxDots = std::max(1, maxDots);
    updateGeometry();
    update();
}

int CalendarMarkerRow::shownDots() const
{
    return std::min(int(m_tasks.size()), m_maxDots);
}

QString CalendarMarkerRow::badgeText() const
{
    // With 7 tasks and room for 4 dots this gives "+3"; zero or less means that each task has its
    // dot, and there is no badge.
    const int rest = int(m_tasks.size()) - m_maxDots;
    return rest > 0 ? QStringLiteral("+%1").arg(rest) : QString();
}

std::vector<CalendarMarkerRow::Item> CalendarMarkerRow::layoutItems(int width) const
{
    // Painting, badgeRect() and heightForWidth() all take their positions from here, so the height
    // asked for matches what is drawn. An item without a colour is the badge. At width 30 with 3
    // dots and a badge, 26 is usable: the dots take 22, the badge would need at least 36, so it
    // moves to a second line.
    std::vector<Item> items;
    if (m_tasks.empty())
        return items;
    std::vector<std::pair<QSizeF, std::optional<QColor>>> sizes;
    for (int i = 0; i < shownDots(); ++i)
        sizes.push_back({QSizeF(6, 6), taskStatusColor(m_tasks[std::size_t(i)].status)});
    const QString badge = badgeText();
    if (!badge.isEmpty()) {
        const QFontMetricsF metrics(uiFont(8, 700));
        const double w = m_maxDots < 2 ? 12 : std::max(12.0, metrics.horizontalAdvance(badge) + 6);
        sizes.push_back({QSizeF(w, 12), std::nullopt});
    }
    // Centred lines, 2 apart, inside an inset of 2.
    const double avail = std::max(1, width - 4);
    std::vector<std::vector<std::size_t>> lines(1);
    double lineWidth = 0;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const double w = sizes[i].first.width();
        // A line breaks only when it already holds something, so an item wider than the row still
        // gets placed and no line is left empty.
        if (!lines.back().empty() && lineWidth + 2 + w > avail) {
            lines.emplace_back();
            lineWidth = 0;
        }
        // The gap depends on whether the line is still empty, so this has to run before the item
        // is added.
        lineWidth += (lines.back().empty() ? 0 : 2) + w;
        lines.back().push_back(i);
    }
    double y = 2;
    for (const auto& line : lines) {
        double total = 0;
        double lineHeight = 0;
        for (std::size_t i : line) {
            total += sizes[i].first.width() + (total > 0 ? 2 : 0);
            lineHeight = std::max(lineHeight, sizes[i].first.height());
        }
        double x = 2 + (avail - total) / 2;
        for (std::size_t i : line) {
            const QSizeF s = sizes[i].first;
            // Centres lower items on the line: a dot of 6 beside a badge of 12 sits 3 lower than
            // the badge's top.
            items.push_back({QRectF(x, y + (lineHeight - s.height()) / 2, s.width(), s.height()), !sizes[i].second,
                             sizes[i].second.value_or(QColor())});
            x += s.width() + 2;
        }
        y += lineHeight + 2;
    }
    return items;
}

QRectF CalendarMarkerRow::badgeRect() const
{
    for (const Item& item : layoutItems(width())) {
        if (item.badge)
            return item.rect;
    }
    return {};
}

int CalendarMarkerRow::heightForWidth(int width) const
{
    double bottom = 0;
    for (const Item& item : layoutItems(width))
        bottom = std::max(bottom, item.rect.bottom());
    // Rounded up to whole pixels, with the inset of 2 added below. In the example above the dots
    // end at 8, the badge spans 10 to 22, and the height is 24.
    return m_tasks.empty() ? 0 : int(std::ceil(bottom + 2));
}

void CalendarMarkerRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor primary = appColors().primary;
    for (const Item& item : layoutItems(width())) {
        // Reset for each item, because drawing a badge leaves a coloured pen behind that would
        // outline the next shape.
        p.setPen(Qt::NoPen);
        if (!item.badge) {
            p.setBrush(item.color);
            p.drawEllipse(item.rect);
            continue;
        }
        p.setBrush(withAlpha(primary, 0.1));
        p.drawRoundedRect(item.rect, 4, 4);
        p.setPen(primary);
        p.setFont(uiFont(8, 700));
        p.drawText(item.rect, Qt::AlignCenter, badgeText());
    }
}

void CalendarMarkerRow::mousePressEvent(QMouseEvent* event)
{
    // QWidget ignores a press by default, which would pass it on to the cell and count as a tap on
    // the day.
    event->accept();
}

void CalendarMarkerRow::mouseReleaseEvent(QMouseEvent* event)
{
    // Letting go outside the row calls the tap off. The handler gets all the tasks, including
    // those that have no dot.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap)
        onTap(m_tasks, this);
}

// --- CalendarDayCell ---------------------------------------------------------------------------

CalendarDayCell::CalendarDayCell(const DayCellCallbacks& callbacks, QWidget* parent)
    : QWidget(parent), m_callbacks(callbacks), m_gesture(new TapGesture(this))
{
    setObjectName(QStringLiteral("calendarDayCell"));
    setAttribute(Qt::WA_Hover);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("background: transparent;"));
    scroll->viewport()->setAutoFillBackground(false);
    m_listHost = scroll;
    m_list = new QWidget;
    m_list->setAutoFillBackground(false);
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(0);
    // Takes up the free space below, so that the chips stay at the top; it has to remain the last
    // item in the layout.
    m_listLayout->addStretch(1);
    scroll->setWidget(m_list);
    // setWidget() switches the automatic background fill on, so it must be switched off again
    // afterwards or the list would cover the cell's background.
    m_list->setAutoFillBackground(false);
    // An empty day lets taps through to the cell.
    scroll->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    m_markers = new CalendarMarkerRow(this);
    // The callbacks are held by reference, so the object given to the constructor must outlive the
    // cell. Each handler is tested when it is needed, so one that is set later takes effect.
    m_markers->onTap = [this](const std::vector<PlannedTask>& tasks, QWidget* row) {
        if (m_callbacks.onMarkersTap)
            m_callbacks.onMarkersTap(tasks, row);
    };
    m_hint = new QVariantAnimation(this);
    m_hint->setDuration(CalendarMetrics::kHintMs);
    m_hint->setStartValue(0.0);
    m_hint->setEndValue(1.0);
    m_hint->setEasingCurve(QEasingCurve(QEasingCurve::OutQuart));
    connect(m_hint, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));

    // The day is selected before the tap is reported. The date is read when the tap timer fires,
    // not at the press, so inputs that change in between change the reported day.
    m_gesture->onTap = [this] {
        if (m_callbacks.onDateSelected)
            m_callbacks.onDateSelected(m_inputs.date);
        if (m_callbacks.onDayTap)
            m_callbacks.onDayTap(m_inputs.date, this);
    };
    m_gesture->onDoubleTap = [this] {
        if (m_callbacks.onDateSelected)
            m_callbacks.onDateSelected(m_inputs.date);
        if (m_callbacks.onDayDoubleTap)
            m_callbacks.onDayDoubleTap(m_inputs.date);
    };
}

void CalendarDayCell::setInputs(DayCellInputs inputs)
{
    // Compared before the new inputs replace the old ones. The theme counts because a chip takes
    // it at construction. Chips are kept otherwise, since deleting one also destroys its gesture
    // and any tap still waiting in it.
    const bool tasksChanged = inputs.tasks != m_inputs.tasks || inputs.isDark != m_inputs.isDark || m_chips.empty() != inputs.tasks.empty();
    const bool hoverStarts = inputs.isHovered && !m_inputs.isHovered;
    m_inputs = std::move(inputs);
    if (hoverStarts) {
        // start() does nothing on a running animation, so without the stop a quick second hover
        // would not begin again from zero.
        m_hint->stop();
        m_hint->start();
    }
    if (tasksChanged)
        rebuildChips();
    update();
}

void CalendarDayCell::rebuildChips()
{
    // Deleting a chip also takes it out of the layout, so only the stretch is left when the new
    // ones are added.
    for (CalendarTaskChip* chip : m_chips)
        delete chip;
    m_chips.clear();
    for (const PlannedTask& task : m_inputs.tasks) {
        auto* chip = new CalendarTaskChip(task, m_inputs.isDark, m_list);
        // Capturing the chip is sound because its gesture is its child and goes with it. The
        // handler gets the cell, not the chip, as the anchor.
        chip->gesture()->onTap = [this, chip] {
            if (m_callbacks.onTaskTap)
                m_callbacks.onTaskTap(chip->task(), this);
        };
        chip->gesture()->onLongPress = [this, chip] {
            if (m_callbacks.onTaskLongPress)
                m_callbacks.onTaskLongPress(chip->task());
        };
        // The cell takes double taps anywhere, chips included.
        chip->gesture()->onDoubleTap = [this] { m_gesture->onDoubleTap(); };
        // Inserts before the stretch, which keeps the chips in the order of the tasks.
        m_listLayout->insertWidget(m_listLayout->count() - 1, chip);
        m_chips.push_back(chip);
    }
    m_listHost->setAttribute(Qt::WA_TransparentForMouseEvents, m_chips.empty());
    m_markers->setVisible(!m_chips.empty());
    placeChildren();
}

void CalendarDayCell::placeChildren()
{
    // The day number takes 20 below the inset, so the list starts 2 below it, at 28.
    const int top = kInset + 22;
    const int w = width() - 2 * kInset;
    int markerHeight = 0;
    if (!m_inputs.tasks.empty()) {
        // The tasks and the dot limit must be set first, because the height depends on both. In a
        // cell of 120 by 100 with 3 tasks the dots fit on one line, the row is 10 high and starts
        // at 84.
        m_markers->setTasks(m_inputs.tasks, markerMaxDots(contentWidth()));
        markerHeight = m_markers->heightForWidth(w);
        m_markers->setGeometry(kInset, height() - kInset - markerHeight, w, markerHeight);
    }
    // In that cell the list gets 100 - 28 - 6 - 10 - 2 = 54 and ends at 82, which is 2 above the
    // dots. A cell too low for a list gets height 0, not a negative one.
    m_listHost->setGeometry(kInset, top, w, std::max(0, height() - top - kInset - markerHeight - (markerHeight ? 2 : 0)));
}

void CalendarDayCell::resizeEvent(QResizeEvent*)
{
    placeChildren();
}

QString CalendarDayCell::hoverHintText() const
{
    if (!m_inputs.isHovered)
        return {};
    switch (hoverHintFor(contentWidth())) {
    case HoverHint::none: return {};
    case HoverHint::icon: return QStringLiteral("+");
    case HoverHint::iconAndLabel:
        return QStringLiteral("+ ") + (m_inputs.tasks.empty() ? QStringLiteral("添加任务") : QStringLiteral("双击添加"));
    }
    return {};
}

void CalendarDayCell::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = m_inputs.isDark;
    const QColor primary = appColors().primary;
    QColor background;
    QColor border;
    double borderWidth = 1.5;
    // Selection wins over today for the background and border; today's number still gets its
    // filled box further down.
    if (m_inputs.isSelected) {
        background = withAlpha(primary, dark ? 0.15 : 0.05);
        border = withAlpha(primary, 0.5);
    } else if (m_inputs.isToday) {
        background = withAlpha(kAmber, dark ? 0.15 : 0.05);
        border = withAlpha(kAmber, 0.5);
    } else {
        background = dark ? withAlpha(QColor(0x21, 0x21, 0x21), 0.3) : withAlpha(Qt::white, 0.7);
        border = dark ? withAlpha(Qt::white, 0.1) : withAlpha(Qt::black, 0.05);
        borderWidth = 1;
    }
    // Comes after the choice above so that hover replaces only the border and leaves the
    // background as it was.
    if (m_inputs.isHovered) {
        border = primary;
        borderWidth = 1.5;
    }
    const QRectF box = QRectF(rect()).adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2, -borderWidth / 2);
    p.setPen(QPen(border, borderWidth));
    p.setBrush(background);
    p.drawRoundedRect(box, CalendarMetrics::kCellRadius, CalendarMetrics::kCellRadius);

    const bool bold = m_inputs.isSelected || m_inputs.isToday;
    // The font has to be set before the number is measured, as bold digits can be wider.
    p.setFont(uiFont(14, bold ? 700 : 500));
    const QString number = QString::number(m_inputs.date.day());
    const QRectF numberRect(kInset, kInset, p.fontMetrics().horizontalAdvance(number) + 10, 20);
    if (m_inputs.isToday) {
        p.setPen(Qt::NoPen);
        p.setBrush(dark ? kAmber : primary);
        p.drawRoundedRect(numberRect, 4, 4);
        p.setPen(Qt::white);
    } else if (m_inputs.isWeekend) {
        p.setPen(dark ? kWeekendDark : kWeekendLight);
    } else {
        p.setPen(plainDayText(dark));
    }
    p.drawText(numberRect, Qt::AlignCenter, number);

    const QString hint = hoverHintText();
    if (!hint.isEmpty()) {
        // The animated value counts only while the animation runs; at other times the hint is
        // drawn at full size and opacity.
        const double value = m_hint->state() == QAbstractAnimation::Running ? m_hint->currentValue().toDouble() : 1.0;
        p.save();
        p.setOpacity(value);
        p.setFont(uiFont(12, 500));
        const QSizeF size(p.fontMetrics().horizontalAdvance(hint) + 16, 24);
        const QPointF centre = QRectF(rect()).center();
        // Moving the origin to the centre makes the badge grow from its middle. At a value of 0.5
        // it is half opaque and drawn at 0.95 of its size. The cell paints it, so chips and dots,
        // being child widgets, appear on top.
        p.translate(centre);
        p.scale(0.9 + 0.1 * value, 0.9 + 0.1 * value);
        const QRectF badge(-size.width() / 2, -size.height() / 2, size.width(), size.height());
        p.setPen(QPen(dark ? withAlpha(Qt::white, 0.15) : withAlpha(Qt::black, 0.08), 0.5));
        p.setBrush(dark ? QColor(0x30, 0x30, 0x32, 242) : QColor(255, 255, 255, 242));
        p.drawRoundedRect(badge, 6, 6);
        p.setPen(primary);
        p.drawText(badge, Qt::AlignCenter, hint);
        p.restore();
    }
}

void CalendarDayCell::enterEvent(QEnterEvent*)
{
    // The cell does not mark itself as hovered; the hint shows once setInputs() brings isHovered
    // back.
    if (m_callbacks.onHover)
        m_callbacks.onHover(m_inputs.date, true);
}

void CalendarDayCell::leaveEvent(QEvent*)
{
    if (m_callbacks.onHover)
        m_callbacks.onHover(m_inputs.date, false);
}

void CalendarDayCell::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_gesture->press();
}

void CalendarDayCell::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_gesture->release();
}

void CalendarDayCell::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_gesture->doubleClick();
}

} // namespace ltt::tasks::planned

#include "moc_calendar_day_cell.cpp"
