/*
 * Builds the inside of a task card from painted badges, text lines and buttons, and keeps it
 * current while the task changes. TaskCardBody passes each new task down to its header, then sets
 * or rebuilds the description and the studio credit below. Widgets that still fit take new values
 * and the others are retired, so a member pointer also records whether its widget is shown.
 * TaskCardStyle decides which parts exist and how large they are. TaskCardActions stands apart: it
 * reads the status once, in its constructor, and has no way to follow a later one.
 */
#include "studio/tasks/board/task_card_content.h"

#include "kit/app_text.h"
#include "kit/kit_widget.h"
#include "kit/layout_items.h"
#include "kit/svg_icon.h"
#include "studio/tasks/board/task_board_palette.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <utility>

namespace ltt::studio::tasks {

namespace {

constexpr double kBadgeMaxWidth = 100;
constexpr double kCompactBadgeMaxWidth = 80;
constexpr int kBadgeHorizontalPadding = 6;
constexpr int kBadgeLeadingGap = 4;
constexpr double kBadgeDot = 6;
constexpr double kBadgeIcon = 11;
const QColor kPurple(0xA9, 0x7D, 0xF4);
const QColor kGreen(0x10, 0xB9, 0x81);

QColor priorityColour(TaskPriority priority)
{
    return rgbColour(enumInfo(priority).colour);
}

// An unselected name is slightly faded, less so on the dark palette (0.95 against 0.9). The
// constructor and setSelected both ask here, so a credit that changes state looks the same as one
// built in that state.
double creditTextOpacity(bool selected, bool dark)
{
    return selected ? 1.0 : (dark ? 0.95 : 0.9);
}

} // namespace

const TaskCardStyle& TaskCardStyle::of(TaskCardSize size)
{
    // The values are positional, in the order of the struct's fields, so a field added or moved
    // there must be matched in all three rows. Medium, for example, reads radius 10, gap 12,
    // padding 12, title 14, body 12. The objects are static because callers get a reference.
    static const TaskCardStyle small {TaskCardSize::small, 10, 8, 8, 13, 11, 1.1, false, false, 2, 24};
    static const TaskCardStyle medium {TaskCardSize::medium, 10, 12, 12, 14, 12, 1.3, true, true, 2, 28};
    static const TaskCardStyle large {TaskCardSize::large, 16, 16, 20, 16, 13, 1.3, true, true, 3, 32};
    switch (size) {
    case TaskCardSize::small: return small;
    case TaskCardSize::medium: return medium;
    case TaskCardSize::large: return large;
    }
    // Reached only by a value outside the enumerators; the switch has no default, so a compiler
    // can warn when a new size is not handled.
    return small;
}

TaskBadge::TaskBadge(QString text, QColor colour, bool compact, QWidget* parent)
    : QWidget(parent), m_text(std::move(text)), m_colour(colour), m_compact(compact)
{
    // Fixed in both directions: the layout gives the badge exactly its sizeHint, and spare width
    // goes to the stretch in the row.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TaskBadge::setContent(QString text, QColor colour)
{
    // An unchanged badge costs neither a layout pass nor a repaint. The colour is compared too,
    // because progress can cross a colour limit while its rounded text stays the same: 69.6 and 70
    // both read 70%, but only the second has left orange.
    if (text == m_text && colour == m_colour)
        return;
    m_text = std::move(text);
    m_colour = colour;
    // The width follows the text, so the layout has to ask for the size again; update() alone
    // would paint the new text into the old box.
    updateGeometry();
    update();
}

void TaskBadge::setDot(bool dot)
{
    m_dot = dot;
    updateGeometry();
}

void TaskBadge::setIcon(const QString& icon)
{
    m_icon = icon;
    updateGeometry();
}

// Hides QWidget::font() inside this class. Measuring in sizeHint and drawing in paintEvent must
// both use it, or the text would be cut or leave a gap.
QFont TaskBadge::font() const
{
    return uiFont(m_compact ? 10 : 11, 500);
}

// The space before the text: 6 + 4 = 10 with a dot, 11 + 4 = 15 with an icon, otherwise 0. The dot
// wins when both are set, in the same order as in paintEvent.
double TaskBadge::leadingWidth() const
{
    if (m_dot)
        return kBadgeDot + kBadgeLeadingGap;
    if (!m_icon.isEmpty())
        return kBadgeIcon + kBadgeLeadingGap;
    return 0;
}

QSize TaskBadge::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // Text 40 wide behind a dot gives 12 + 10 + 40 + 1 = 63. Text 90 wide gives 113 and is held to
    // 100, or to 80 when compact; paintEvent then shortens it.
    const double natural = 2 * kBadgeHorizontalPadding + leadingWidth() + metrics.horizontalAdvance(m_text) + 1;
    const double width = std::min(natural, m_compact ? kCompactBadgeMaxWidth : kBadgeMaxWidth);
    return {int(std::ceil(width)), int(std::ceil(metrics.height())) + 4};
}

void TaskBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half the 0.5 pen, so that the outline is not clipped at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    painter.setPen(QPen(withAlpha(m_colour, 0.2), 0.5));
    painter.setBrush(withAlpha(m_colour, 0.1));
    painter.drawRoundedRect(box, 4, 4);
    double x = box.left() + kBadgeHorizontalPadding;
    if (m_dot) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_colour);
        painter.drawEllipse(QRectF(x, box.center().y() - kBadgeDot / 2, kBadgeDot, kBadgeDot));
    } else if (!m_icon.isEmpty()) {
        const QPixmap icon = renderSvgIcon(m_icon, QSize(int(kBadgeIcon), int(kBadgeIcon)), m_colour,
                                           IconBlendMode::srcIn, devicePixelRatioF());
        painter.drawPixmap(QPointF(x, box.center().y() - kBadgeIcon / 2), icon);
    }
    x += leadingWidth();
    const QFont f = font();
    painter.setFont(f);
    painter.setPen(m_colour);
    // Below the width cap this leaves slightly more than the text needs, so nothing is elided by
    // rounding: at width 63 with a dot, x is 16.25 and the room is 62.75 - 6 - 16.25 + 1 = 41.5
    // for text 40 wide.
    const double room = box.right() - kBadgeHorizontalPadding - x + 1;
    const QString shown = QFontMetricsF(f).elidedText(m_text, Qt::ElideRight, room);
    painter.drawText(QRectF(x, box.top(), room, box.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
}

TaskStatusBadge::TaskStatusBadge(GlobalTaskStatus status, bool compact, QWidget* parent)
    : TaskBadge(enumInfo(status).label, rgbColour(enumInfo(status).colour), compact, parent)
{
    setDot(true);
}

void TaskStatusBadge::setStatus(GlobalTaskStatus status)
{
    setContent(enumInfo(status).label, rgbColour(enumInfo(status).colour));
}

TaskProgressBadge::TaskProgressBadge(double progress, bool compact, QWidget* parent)
    : TaskBadge(progressBadgeText(progress), taskProgressColor(progress), compact, parent)
{
}

void TaskProgressBadge::setProgress(double progress)
{
    setContent(progressBadgeText(progress), taskProgressColor(progress));
}

TaskOutputCountBadge::TaskOutputCountBadge(qsizetype count, bool compact, QWidget* parent)
    : TaskBadge(QString::number(count), kGreen, compact, parent)
{
    setIcon(QStringLiteral("assets/icons/tasks/output_count.svg"));
    setToolTip(QStringLiteral("产出数量"));
}

void TaskOutputCountBadge::setCount(qsizetype count)
{
    setContent(QString::number(count), kGreen);
}

// There is no setter, as the header keeps this badge only while the task uses the primary model
// and retires it otherwise.
TaskModelBadge::TaskModelBadge(bool primary, bool compact, QWidget* parent)
    : TaskBadge(QStringLiteral("高级"), kPurple, compact, parent)
{
    setIcon(QStringLiteral("assets/icons/tasks/advanced_model.svg"));
    setToolTip(primary ? QStringLiteral("高级模型") : QStringLiteral("标准模型"));
}

QString priorityGlyph(TaskPriority priority)
{
    switch (priority) {
    case TaskPriority::urgent: return QStringLiteral("!!");
    case TaskPriority::high: return QStringLiteral("↑");
    case TaskPriority::medium: return QStringLiteral("→");
    case TaskPriority::low: return QStringLiteral("↓");
    }
    return {};
}

// Whether a callback was given is stored in the initialiser list, before the body moves the
// callback away. Without one the square takes neither taps nor focus and only shows the priority.
TaskCardTrailing::TaskCardTrailing(const GlobalTask& task, const TaskCardStyle& style, TaskResultsCallback onResults,
                                   QWidget* parent)
    : KitButtonBase(parent), m_priority(task.priority), m_size(style.trailingSize), m_opensResults(bool(onResults))
{
    setFixedSize(m_size, m_size);
    // Makes Qt repaint when the pointer enters or leaves, which the stronger hover fill in
    // paintEvent depends on.
    setAttribute(Qt::WA_Hover);
    if (m_opensResults) {
        setOnTap(std::move(onResults));
        setClickCursor(this);
        setToolTip(QStringLiteral("查看任务产出"));
    } else {
        setFocusPolicy(Qt::NoFocus);
    }
}

QString TaskCardTrailing::glyph() const
{
    return m_opensResults ? QString() : priorityGlyph(m_priority);
}

QSize TaskCardTrailing::sizeHint() const
{
    return {m_size, m_size};
}

void TaskCardTrailing::paintEvent(QPaintEvent*)
{
    const QColor colour = priorityColour(m_priority);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Corner, icon and glyph all scale with the side: a square of 24 has radius 6, an icon of 14
    // (14.4 cut down) and a glyph of size 12.
    const double radius = m_size / 4.0;
    if (m_opensResults) {
        painter.setPen(QPen(withAlpha(colour, 0.3), 1));
        painter.setBrush(withAlpha(colour, isHovered() ? 0.2 : 0.1));
        painter.drawRoundedRect(box, radius, radius);
        const int icon = int(m_size * 0.6);
        painter.drawPixmap(QPointF(box.center().x() - icon / 2.0, box.center().y() - icon / 2.0),
                           renderSvgIcon(QStringLiteral("assets/icons/tasks/results.svg"), QSize(icon, icon), colour,
                                         IconBlendMode::srcIn, devicePixelRatioF()));
        return;
    }
    painter.setPen(QPen(withAlpha(colour, 0.1), 1));
    painter.setBrush(withAlpha(colour, 0.05));
    painter.drawRoundedRect(box, radius, radius);
    painter.setFont(uiFont(m_size / 2.0, 600));
    painter.setPen(withAlpha(colour, 0.6));
    painter.drawText(box, Qt::AlignCenter, glyph());
}

TaskStudioCredit::TaskStudioCredit(const QString& studioName, bool selected, double fontSize, QWidget* parent)
    : QWidget(parent), m_selected(selected)
{
    const StudioPalette& palette = studioPalette();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(6);
    row->addWidget(new SvgIcon(QStringLiteral("assets/icons/tasks/studio.svg"), fontSize, palette.accentBlue,
                               IconBlendMode::srcIn, this));
    AppTextOptions options;
    options.overflow = TextOverflow::ellipsis;
    options.fontSize = fontSize;
    options.fontWeight = selected ? 600 : 500;
    options.color = withAlpha(palette.accentBlue, creditTextOpacity(selected, palette.dark));
    m_label = new AppText(studioCreditText(studioName), options, this);
    row->addWidget(m_label, 1);
}

// Weight and colour must stay the same as those the constructor picks. The label restyles itself
// through its setters; the frame is drawn from m_selected in paintEvent and needs the update().
void TaskStudioCredit::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    const StudioPalette& palette = studioPalette();
    m_label->setFontWeight(selected ? 600 : 500);
    m_label->setColor(withAlpha(palette.accentBlue, creditTextOpacity(selected, palette.dark)));
    update();
}

QString TaskStudioCredit::text() const
{
    return m_label->text();
}

void TaskStudioCredit::paintEvent(QPaintEvent*)
{
    const QColor accent = studioPalette().accentBlue;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(withAlpha(accent, m_selected ? 0.25 : 0.12), 1));
    painter.setBrush(withAlpha(accent, m_selected ? 0.15 : 0.10));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
}

TaskCardHeader::TaskCardHeader(const GlobalTask& task, const TaskCardStyle& style, TaskResultsCallback onResults,
                               QWidget* parent)
    : QWidget(parent), m_style(style), m_row(new QHBoxLayout(this))
{
    const StudioPalette& palette = studioPalette();
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(style.gap / 2);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    AppTextOptions titleOptions;
    titleOptions.overflow = TextOverflow::ellipsis;
    titleOptions.fontSize = style.titleSize;
    titleOptions.fontWeight = 600;
    // One line at the small style's 13, two lines at 14 and 16.
    titleOptions.maxLines = style.titleSize >= 14 ? 2 : 1;
    titleOptions.color = palette.text;
    m_title = new AppText(task.title, titleOptions, this);
    m_title->setObjectName(QStringLiteral("taskTitle"));
    column->addWidget(m_title);
    if (style.showsBadges) {
        column->addSpacing(style.gap / 4);
        m_badges = new QHBoxLayout;
        m_badges->setContentsMargins(0, 0, 0, 0);
        m_badges->setSpacing(style.gap / 2);
        m_status = new TaskStatusBadge(task.status, style.titleSize < 14, this);
        m_badges->addWidget(m_status);
        // The stretch stays last in the row and keeps the badges to the left; placeBadges inserts
        // the optional ones before it.
        m_badges->addStretch(1);
        column->addLayout(m_badges);
        placeBadges(task);
    }
    m_row->addLayout(column, 1);
    placeTrailing(task, std::move(onResults));
}

// m_badges is null for a style without badges, and then m_status is null as well, so both are
// touched only under this check.
void TaskCardHeader::setTask(const GlobalTask& task, TaskResultsCallback onResults)
{
    m_title->setText(task.title);
    if (m_badges) {
        m_status->setStatus(task.status);
        placeBadges(task);
    }
    placeTrailing(task, std::move(onResults));
}

namespace {
// Keeps, makes or removes one optional badge of the header's row at `index`, its place after the
// badges before it that are shown.
template <typename Badge, typename Make>
void keepCardBadge(Badge*& badge, bool wanted, QHBoxLayout* row, int index, Make make)
{
    if (!wanted) {
        // The member is cleared as the widget is handed over, so the checks in placeBadges see the
        // badge as gone and do not count it.
        retireWidget(std::exchange(badge, nullptr));
        return;
    }
    if (!badge) {
        badge = make();
        row->insertWidget(index, badge);
    }
}
} // namespace

// Places the optional badges in the fixed order progress, outputs, model, whichever of them
// already exist. With all three they sit at 1, 2 and 3; without progress the outputs take 1 and
// the model 2. If progress appears later it is inserted at 1 and pushes the others along.
void TaskCardHeader::placeBadges(const GlobalTask& task)
{
    const bool compact = m_style.titleSize < 14;
    const double progress = task.progressPercentage();
    // Place 0 belongs to the status badge, which is there whenever the row is.
    int index = 1;
    keepCardBadge(m_progress, progress > 0, m_badges, index,
                  [&] { return new TaskProgressBadge(progress, compact, this); });
    if (m_progress) {
        // Meant for a badge that was kept; for one just made the content is equal and setContent
        // returns at once.
        m_progress->setProgress(progress);
        ++index;
    }
    keepCardBadge(m_outputs, task.hasResults() && m_style.titleSize >= 13, m_badges, index,
                  [&] { return new TaskOutputCountBadge(task.outputCount(), compact, this); });
    if (m_outputs) {
        m_outputs->setCount(task.outputCount());
        ++index;
    }
    // An unset model flag counts as not primary and shows no badge.
    keepCardBadge(m_model, task.isPrimaryModel.value_or(false) && m_style.titleSize >= 13, m_badges, index,
                  [&] { return new TaskModelBadge(true, compact, this); });
}

// A square exists only for a task with results. It is kept while its priority and its having a
// callback stay the same; a kept square goes on running the callback it was made with, and the one
// passed here is dropped. Any other change makes a new square, since both values are fixed at
// construction.
void TaskCardHeader::placeTrailing(const GlobalTask& task, TaskResultsCallback onResults)
{
    const bool wanted = task.hasResults();
    if (m_trailing && wanted && m_trailing->priority() == task.priority
        && m_trailing->opensResults() == bool(onResults))
        return;
    retireWidget(std::exchange(m_trailing, nullptr));
    if (!wanted)
        return;
    m_trailing = new TaskCardTrailing(task, m_style, std::move(onResults), this);
    m_row->addWidget(m_trailing, 0, Qt::AlignTop);
}

TaskCardBody::TaskCardBody(const GlobalTask& task, const TaskCardStyle& style, bool selected, int windowWidth,
                           TaskResultsCallback onResults, QWidget* parent)
    : QWidget(parent), m_style(style), m_column(new QVBoxLayout(this)),
      m_header(new TaskCardHeader(task, style, std::move(onResults), this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_column->addWidget(m_header);
    placeDetails(task, selected, windowWidth);
}

void TaskCardBody::setTask(const GlobalTask& task, bool selected, int windowWidth, TaskResultsCallback onResults)
{
    m_header->setTask(task, std::move(onResults));
    placeDetails(task, selected, windowWidth);
}

// Works out what should be shown, then compares it with what is there. The credit needs a
// description, a style with badges, a window at least 900 wide and a known studio, so widening
// from 899 to 900 can bring it in and causes a rebuild.
void TaskCardBody::placeDetails(const GlobalTask& task, bool selected, int windowWidth)
{
    const bool describes = m_style.showsDescription && !task.description.isEmpty();
    std::optional<QString> credit;
    if (describes && m_style.showsBadges && windowWidth >= kCreditMinWindowWidth) {
        if (const auto studio = executingStudioSummary(task))
            credit = studio->name;
    }
    // Same set of widgets and same studio name: new text and selection are enough. On a new body
    // without a description both sides are empty, so it also returns here with nothing built.
    if (bool(m_description) == describes && credit == m_creditStudio) {
        if (m_description)
            m_description->setText(task.description);
        if (m_credit)
            m_credit->setSelected(selected);
        return;
    }
    // Item 0 is the header and stays. takeAt hands over the layout item but not its widget, so the
    // item is deleted here and the widget retired separately; for a spacing item widget() is null.
    // The widget is read before its item is deleted.
    while (m_column->count() > 1) {
        QLayoutItem* item = m_column->takeAt(1);
        QWidget* widget = item->widget();
        delete item;
        retireWidget(widget);
    }
    m_description = nullptr;
    m_credit = nullptr;
    // Remembered for the next comparison. Without a description the credit is always empty, so the
    // early return below leaves a consistent state.
    m_creditStudio = credit;
    if (!describes)
        return;
    const StudioPalette& palette = studioPalette();
    m_column->addSpacing(m_style.gap);
    AppTextOptions options;
    options.overflow = TextOverflow::ellipsis;
    options.fontSize = m_style.bodySize;
    options.maxLines = m_style.bodySize >= 13 ? 3 : 2;
    options.color = palette.secondaryText;
    m_description = new AppText(task.description, options, this);
    m_description->setObjectName(QStringLiteral("taskDescription"));
    m_column->addWidget(m_description);
    if (credit) {
        // Three quarters of the gap: 9 for a gap of 12, 15 for 20. Multiplying first keeps the
        // integer division from giving 0.
        m_column->addSpacing(m_style.gap * 3 / 4);
        m_credit = new TaskStudioCredit(*credit, selected, m_style.bodySize, this);
        m_column->addWidget(m_credit);
    }
}

TaskCardActions::TaskCardActions(const GlobalTask& task, const TaskCardStyle& style, bool small,
                                 TaskActionCallback onAction, TaskResultsCallback onResults, QWidget* parent)
    : QWidget(parent)
{
    std::vector<TaskAction> actions = availableTaskActions(task.status);
    // Cuts from the end, so the order of availableTaskActions decides which actions survive: with
    // a limit of 2, a third one is dropped.
    if (int(actions.size()) > style.maxActions)
        actions.resize(std::size_t(style.maxActions));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Pushes the buttons to the right and is always item 0, which the count check in the loop
    // relies on.
    row->addStretch(1);
    if (!small && actions.empty()) {
        m_empty = true;
        return;
    }
    if (small && task.hasResults() && onResults)
        row->addWidget(m_results = new TaskResultsButton(task, std::move(onResults), this));
    for (TaskAction action : actions) {
        // A count above 1 means a button is already there besides the stretch, so the gap of 4
        // falls between buttons and not before the first.
        if (row->count() > 1)
            row->addSpacing(4);
        // Each button holds its own copy of the callback, as the parameter ends with the
        // constructor. An empty callback leaves the button without effect.
        row->addWidget(new TaskActionButton(action, [onAction, action] { if (onAction) onAction(action); }, this));
    }
}

void TaskCardActions::setCardHovered(bool hovered)
{
    if (m_results)
        m_results->setCardHovered(hovered);
}

} // namespace ltt::studio::tasks
#include "moc_task_card_content.cpp"
