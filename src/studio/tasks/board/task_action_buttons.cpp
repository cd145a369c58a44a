/*
 * Paints the two small controls of a task card and works out their looks. taskActionStyle turns an
 * action, the brightness and the hover state into label, icon, colours and font weight. The
 * labelled button stores none of this and asks again at each size hint and paint, so a theme or
 * hover change needs no more than a repaint. The results button takes one colour from its task's
 * priority when built and afterwards varies only the opacity. Presses go to the callback given to
 * the constructor.
 */
#include "studio/tasks/board/task_action_buttons.h"

#include "kit/kit_widget.h"
#include "kit/painting.h"
#include "kit/svg_icon.h"
#include "studio/tasks/board/task_board_palette.h"

#include <QPainter>
#include <QPainterPath>

namespace ltt::studio::tasks {

namespace {

// Start and resume share one icon file, so only label and background tell them apart.
QString actionIcon(TaskAction action)
{
    switch (action) {
    case TaskAction::start:
    case TaskAction::resume: return QStringLiteral("assets/icons/tasks/action_start.svg");
    case TaskAction::pause: return QStringLiteral("assets/icons/tasks/action_pause.svg");
    case TaskAction::cancel: return QStringLiteral("assets/icons/tasks/action_cancel.svg");
    case TaskAction::delete_: return QStringLiteral("assets/icons/tasks/action_delete.svg");
    }
    // Reached only by a value outside the listed actions. Without a default label, a compiler with
    // switch warnings on can point to an action added later.
    return {};
}

QFont actionFont(int weight)
{
    return uiFont(TaskActionButtonMetrics::kFontSize, weight);
}

} // namespace

// Only delete reads the hover state: in light mode its text goes from 0x3C3C43 to 0xFF3B30 under
// the pointer, while the background stays the same.
TaskActionStyle taskActionStyle(TaskAction action, Brightness brightness, bool hovered)
{
    const bool dark = brightness == Brightness::dark;
    // The light value comes first in each pair.
    const auto pick = [dark](quint32 light, quint32 darkValue) { return rgbColour(dark ? darkValue : light); };
    const QColor white = Qt::white;
    // Both colours start as invalid QColors, so each case has to set them. The weight of 400 stays
    // for pause, cancel and delete.
    TaskActionStyle style {taskActionLabel(action), actionIcon(action), {}, {}, 400};
    switch (action) {
    case TaskAction::start:
        style.background = pick(0x007AFF, 0x0A84FF);
        style.foreground = white;
        style.fontWeight = 500;
        break;
    case TaskAction::pause:
        style.background = pick(0xE5E5EA, 0x8E8E93);
        style.foreground = dark ? white : rgbColour(0x3C3C43);
        break;
    case TaskAction::resume:
        style.background = pick(0x34C759, 0x32D74B);
        style.foreground = white;
        style.fontWeight = 500;
        break;
    case TaskAction::cancel:
        style.background = pick(0xFFF5E6, 0x3A3A3C);
        style.foreground = pick(0xFF9500, 0xFF9F0A);
        break;
    case TaskAction::delete_:
        style.background = pick(0xE5E5EA, 0x8E8E93);
        style.foreground = hovered ? pick(0xFF3B30, 0xFF453A) : (dark ? white : rgbColour(0x3C3C43));
        break;
    }
    return style;
}

TaskActionButton::TaskActionButton(TaskAction action, std::function<void()> onPress, QWidget* parent)
    : KitButtonBase(parent), m_action(action)
{
    setOnTap(std::move(onPress));
    setClickCursor(this);
    // With WA_Hover, Qt repaints the widget when the pointer enters or leaves; the paint then
    // picks up the hovered style.
    setAttribute(Qt::WA_Hover);
    setFixedHeight(TaskActionButtonMetrics::kHeight);
    // The label is painted by hand, so the accessible name has to carry it to screen readers.
    setAccessibleName(taskActionLabel(action));
    // Colours are looked up while painting, so a repaint is enough to follow the theme.
    onThemeChanged(this, [this] { update(); });
}

TaskActionStyle TaskActionButton::currentStyle() const
{
    return taskActionStyle(m_action, applicationTheme().colorScheme.brightness, isHovered());
}

// Padding, icon and gap take 32 pixels and the label the rest, measured in the weight it is
// painted with. A label 20.3 wide gives 52.3, rounded up to 53 so that the text keeps its last
// fraction of a pixel.
QSize TaskActionButton::sizeHint() const
{
    const QFontMetricsF metrics(actionFont(currentStyle().fontWeight));
    const double width = 2 * TaskActionButtonMetrics::kHorizontalPadding + TaskActionButtonMetrics::kIconSize
        + TaskActionButtonMetrics::kGap + metrics.horizontalAdvance(taskActionLabel(m_action));
    return {int(std::ceil(width)), TaskActionButtonMetrics::kHeight};
}

void TaskActionButton::paintEvent(QPaintEvent*)
{
    const TaskActionStyle style = currentStyle();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset keeps the antialiased edge inside the widget; being equal on all sides, it leaves
    // the centre where it was.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    BoxDecoration decoration;
    decoration.fill = style.background;
    decoration.radius = TaskActionButtonMetrics::kRadius;
    decoration.shadow = withAlpha(style.background, 0.25);
    decoration.blur = 4;
    paintBoxDecoration(painter, box, decoration);

    const QFont font = actionFont(style.fontWeight);
    const double textWidth = QFontMetricsF(font).horizontalAdvance(style.label);
    const double contentWidth = TaskActionButtonMetrics::kIconSize + TaskActionButtonMetrics::kGap + textWidth;
    // Icon, gap and text are centred as one block. In a button 60 wide with text 20 wide, the
    // content is 36, so the icon starts at 12 and the text at 28.
    double x = box.center().x() - contentWidth / 2;
    const double iconSize = TaskActionButtonMetrics::kIconSize;
    const QPixmap icon = renderSvgIcon(style.icon, QSize(int(iconSize), int(iconSize)), style.foreground,
                                       IconBlendMode::srcIn, devicePixelRatioF());
    painter.drawPixmap(QPointF(x, box.center().y() - iconSize / 2), icon);
    x += iconSize + TaskActionButtonMetrics::kGap;
    painter.setFont(font);
    painter.setPen(style.foreground);
    // The spare pixel of width keeps rounding in the text measurement from clipping the last
    // character.
    painter.drawText(QRectF(x, box.top(), textWidth + 1, box.height()), Qt::AlignLeft | Qt::AlignVCenter, style.label);
    if (hasKeyboardFocus())
        paintFocusRing(painter, box, TaskActionButtonMetrics::kRadius);
}

// The colour is copied from the priority here and not read again, so a task whose priority changes
// needs a new button.
TaskResultsButton::TaskResultsButton(const GlobalTask& task, std::function<void()> onPress, QWidget* parent)
    : KitButtonBase(parent), m_colour(rgbColour(enumInfo(task.priority).colour))
{
    setOnTap(std::move(onPress));
    setClickCursor(this);
    setAttribute(Qt::WA_Hover);
    setFixedSize(sizeHint());
    setToolTip(QStringLiteral("查看任务产出"));
}

// The card reports its own hover here, as the button gets no hover event while the pointer is
// elsewhere on the card. An unchanged value causes no repaint.
void TaskResultsButton::setCardHovered(bool hovered)
{
    if (m_cardHovered == hovered)
        return;
    m_cardHovered = hovered;
    update();
}

QColor TaskResultsButton::fillColour() const
{
    return withAlpha(m_colour, looksHovered() ? 0.10 : 0.05);
}

QSize TaskResultsButton::sizeHint() const
{
    return {TaskActionButtonMetrics::kResultsSize, TaskActionButtonMetrics::kResultsSize};
}

void TaskResultsButton::paintEvent(QPaintEvent*)
{
    const bool hovered = looksHovered();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel of inset puts the one-pixel border on pixel centres, so it stays sharp and is
    // not cut at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(withAlpha(m_colour, hovered ? 0.30 : 0.10), 1));
    painter.setBrush(fillColour());
    painter.drawRoundedRect(box, TaskActionButtonMetrics::kResultsRadius, TaskActionButtonMetrics::kResultsRadius);
    const double size = TaskActionButtonMetrics::kResultsIconSize;
    const QPixmap icon = renderSvgIcon(QStringLiteral("assets/icons/tasks/results.svg"), QSize(int(size), int(size)),
                                       withAlpha(m_colour, hovered ? 1.0 : 0.7), IconBlendMode::srcIn,
                                       devicePixelRatioF());
    painter.drawPixmap(QPointF(box.center().x() - size / 2, box.center().y() - size / 2), icon);
}

} // namespace ltt::studio::tasks
#include "moc_task_action_buttons.cpp"
