/*
 * Shows the tasks of one day as a scrolling list of chips under a fixed header, and places that
 * card in a modal panel. The constructor builds all content from the date and tasks it is given,
 * and nothing refreshes it later. The owner sets the two callbacks after construction and then
 * calls showDayTasksPopup(). A tap or long press on a chip goes through closeThen(), which closes
 * the panel before it runs the action.
 */
#include "tasks/planned/day_tasks_popup.h"

#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/modal_panel.h"
#include "kit/theme.h"
#include "tasks/planned/calendar_day_cell.h"
#include "tasks/planned/calendar_layout.h"
#include "tasks/planned/planned_task_display.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace ltt::tasks::planned {

// The parameter tasks is empty after the move, so the texts and the chips are built from the
// members.
DayTasksPopup::DayTasksPopup(QDate date, std::vector<PlannedTask> tasks, bool dark, QWidget* parent)
    : QWidget(parent), m_date(date), m_tasks(std::move(tasks)), m_dark(dark)
{
    setObjectName(QStringLiteral("dayTasksPopup"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("dayTasksHeader"));
    // paintEvent() tints a strip of the same 52 pixels and draws its line at 51; the three numbers
    // must change together.
    header->setFixedHeight(52);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(12, 6, 6, 6);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    AppTextOptions titleOptions;
    titleOptions.fontSize = 13;
    titleOptions.fontWeight = 600;
    titleOptions.overflow = TextOverflow::ellipsis;
    titles->addWidget(new AppText(headerText(), titleOptions, header));
    AppTextOptions countOptions;
    countOptions.fontSize = 11;
    countOptions.color = appColors().secondaryText;
    titles->addWidget(new AppText(countText(), countOptions, header));
    headerRow->addLayout(titles, 1);
    AppIconButtonOptions closeOptions;
    closeOptions.iconSize = 18;
    closeOptions.tooltip = QStringLiteral("关闭");
    auto* close = new AppIconButton(28, QStringLiteral("assets/icons/planned/close.svg"), [this] { closeModalPanel(this); },
                                    closeOptions, header);
    close->setObjectName(QStringLiteral("dayTasksClose"));
    headerRow->addWidget(close, 0, Qt::AlignTop);
    column->addWidget(header);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("background: transparent;"));
    auto* body = new QWidget;
    auto* list = new QVBoxLayout(body);
    list->setContentsMargins(8, 6, 8, 6);
    list->setSpacing(2);
    for (const PlannedTask& task : m_tasks) {
        auto* chip = new CalendarTaskChip(task, m_dark, body);
        chip->setFixedHeight(26);
        // Each chip holds its own copy of the task. The callback is read at the moment of the tap,
        // which is why it can be set after the popup has been built.
        chip->gesture()->onTap = [this, task] { closeThen(onTaskTap, task); };
        chip->gesture()->onLongPress = [this, task] { closeThen(onTaskLongPress, task); };
        list->addWidget(chip);
    }
    // Takes up the spare height, so a few chips stay together at the top.
    list->addStretch(1);
    scroll->setWidget(body);
    // Must follow setWidget(), which switches the fill on and would cover the card's painted
    // background.
    body->setAutoFillBackground(false);
    column->addWidget(scroll, 1);
}

QString DayTasksPopup::headerText() const
{
    return formatDayWithWeekday(m_date);
}

// Counts every task handed in, so three tasks read "3个任务".
QString DayTasksPopup::countText() const
{
    return QStringLiteral("%1个任务").arg(m_tasks.size());
}

// Closes first because the action may open a panel of its own, as a tap on a task does in the
// calendar. After the close no member may be used. The task reference points into the chip's
// lambda, which can go away with the popup.
void DayTasksPopup::closeThen(std::function<void(const PlannedTask&)> action, const PlannedTask& task)
{
    // The popup may be gone once closed: the action and its task are copies.
    const PlannedTask shown = task;
    closeModalPanel(this);
    if (action)
        action(shown);
}

// The order matters: the header strip is filled under the rounded clip so that it does not square
// off the top corners, and the clip is lifted before the border is drawn, which it would otherwise
// cut.
void DayTasksPopup::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 12, 12);
    p.fillPath(shape, m_dark ? QColor(0x2A, 0x2A, 0x2C) : QColor(Qt::white));
    p.setClipPath(shape);
    const QRectF header(0, 0, width(), 52);
    p.fillRect(header, m_dark ? withAlpha(Qt::black, 0.2) : withAlpha(appColors().primary, 0.05));
    p.fillRect(QRectF(0, 51, width(), 1), appColors().divider);
    p.setClipping(false);
    p.setPen(QPen(appColors().border, 1));
    p.setBrush(Qt::NoBrush);
    // The half-pixel inset puts the one-pixel pen on pixel centres and keeps the whole line inside
    // the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

ModalPanel* showDayTasksPopup(DayTasksPopup* popup, const QWidget* context, const QRectF& anchor, int taskCount)
{
    ModalPanelSettings settings;
    settings.barrierColor = Qt::transparent;
    settings.transitionMs = 250;
    // Works out the size again along with the place for the window size it is given, so both
    // follow the window. The content size passed in is ignored, since the geometry depends on the
    // task count and the anchor.
    settings.position = [anchor, taskCount, popup](QSize window, QSize) {
        const QRectF geometry = dayTasksPopupGeometry(QSizeF(window), taskCount, anchor);
        popup->setFixedSize(geometry.size().toSize());
        return geometry.topLeft().toPoint();
    };
    // The popup needs its size before the panel opens, so the same geometry is computed once from
    // the context's window.
    const QRectF first = dayTasksPopupGeometry(QSizeF(context->window()->size()), taskCount, anchor);
    popup->setFixedSize(first.size().toSize());
    return openModalPanel(popup, context, settings);
}

} // namespace ltt::tasks::planned

#include "moc_day_tasks_popup.cpp"
