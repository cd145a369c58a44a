#include "studio/tasks/board/task_card_content.h"

#include "kit/app_text.h"
#include "kit/kit_widget.h"
#include "kit/svg_icon.h"
#include "studio/tasks/board/task_board_palette.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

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

} // namespace

const TaskCardStyle& TaskCardStyle::of(TaskCardSize size)
{
    static const TaskCardStyle small {TaskCardSize::small, 10, 8, 8, 13, 11, 1.1, false, false, 2, 24};
    static const TaskCardStyle medium {TaskCardSize::medium, 10, 12, 12, 14, 12, 1.3, true, true, 2, 28};
    static const TaskCardStyle large {TaskCardSize::large, 16, 16, 20, 16, 13, 1.3, true, true, 3, 32};
    switch (size) {
    case TaskCardSize::small: return small;
    case TaskCardSize::medium: return medium;
    case TaskCardSize::large: return large;
    }
    return small;
}

TaskBadge::TaskBadge(QString text, QColor colour, bool compact, QWidget* parent)
    : QWidget(parent), m_text(std::move(text)), m_colour(colour), m_compact(compact)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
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

QFont TaskBadge::font() const
{
    return uiFont(m_compact ? 10 : 11, 500);
}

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
    const double natural = 2 * kBadgeHorizontalPadding + leadingWidth() + metrics.horizontalAdvance(m_text) + 1;
    const double width = std::min(natural, m_compact ? kCompactBadgeMaxWidth : kBadgeMaxWidth);
    return {int(std::ceil(width)), int(std::ceil(metrics.height())) + 4};
}

void TaskBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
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
    const double room = box.right() - kBadgeHorizontalPadding - x + 1;
    const QString shown = QFontMetricsF(f).elidedText(m_text, Qt::ElideRight, room);
    painter.drawText(QRectF(x, box.top(), room, box.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
}

TaskStatusBadge::TaskStatusBadge(GlobalTaskStatus status, bool compact, QWidget* parent)
    : TaskBadge(enumInfo(status).label, rgbColour(enumInfo(status).colour), compact, parent)
{
    setDot(true);
}

TaskProgressBadge::TaskProgressBadge(double progress, bool compact, QWidget* parent)
    : TaskBadge(progressBadgeText(progress), taskProgressColor(progress), compact, parent)
{
}

TaskOutputCountBadge::TaskOutputCountBadge(qsizetype count, bool compact, QWidget* parent)
    : TaskBadge(QString::number(count), kGreen, compact, parent)
{
    setIcon(QStringLiteral("assets/icons/tasks/output_count.svg"));
    setToolTip(QStringLiteral("产出数量"));
}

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

TaskCardTrailing::TaskCardTrailing(const GlobalTask& task, const TaskCardStyle& style, TaskResultsCallback onResults,
                                   QWidget* parent)
    : KitButtonBase(parent), m_priority(task.priority), m_size(style.trailingSize), m_opensResults(bool(onResults))
{
    setFixedSize(m_size, m_size);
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
    const double textOpacity = selected ? 1.0 : (palette.dark ? 0.95 : 0.9);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(6);
    row->addWidget(new SvgIcon(QStringLiteral("assets/icons/tasks/studio.svg"), fontSize, palette.accentBlue,
                               IconBlendMode::srcIn, this));
    AppTextOptions options;
    options.overflow = TextOverflow::ellipsis;
    options.fontSize = fontSize;
    options.fontWeight = selected ? 600 : 500;
    options.color = withAlpha(palette.accentBlue, textOpacity);
    m_label = new AppText(studioCreditText(studioName), options, this);
    row->addWidget(m_label, 1);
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
    : QWidget(parent)
{
    const StudioPalette& palette = studioPalette();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(style.gap / 2);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    AppTextOptions titleOptions;
    titleOptions.overflow = TextOverflow::ellipsis;
    titleOptions.fontSize = style.titleSize;
    titleOptions.fontWeight = 600;
    titleOptions.maxLines = style.titleSize >= 14 ? 2 : 1;
    titleOptions.color = palette.text;
    auto* title = new AppText(task.title, titleOptions, this);
    title->setObjectName(QStringLiteral("taskTitle"));
    column->addWidget(title);
    if (style.showsBadges) {
        const bool compact = style.titleSize < 14;
        column->addSpacing(style.gap / 4);
        auto* badges = new QHBoxLayout;
        badges->setContentsMargins(0, 0, 0, 0);
        badges->setSpacing(style.gap / 2);
        badges->addWidget(new TaskStatusBadge(task.status, compact, this));
        if (task.progressPercentage() > 0)
            badges->addWidget(new TaskProgressBadge(task.progressPercentage(), compact, this));
        if (task.hasResults() && style.titleSize >= 13)
            badges->addWidget(new TaskOutputCountBadge(task.outputCount(), compact, this));
        if (task.isPrimaryModel.value_or(false) && style.titleSize >= 13)
            badges->addWidget(new TaskModelBadge(true, compact, this));
        badges->addStretch(1);
        column->addLayout(badges);
    }
    row->addLayout(column, 1);
    if (task.hasResults())
        row->addWidget(new TaskCardTrailing(task, style, std::move(onResults), this), 0, Qt::AlignTop);
}

TaskCardBody::TaskCardBody(const GlobalTask& task, const TaskCardStyle& style, bool selected, int windowWidth,
                           TaskResultsCallback onResults, QWidget* parent)
    : QWidget(parent)
{
    const StudioPalette& palette = studioPalette();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new TaskCardHeader(task, style, std::move(onResults), this));
    if (!style.showsDescription || task.description.isEmpty())
        return;
    column->addSpacing(style.gap);
    AppTextOptions options;
    options.overflow = TextOverflow::ellipsis;
    options.fontSize = style.bodySize;
    options.maxLines = style.bodySize >= 13 ? 3 : 2;
    options.color = palette.secondaryText;
    auto* description = new AppText(task.description, options, this);
    description->setObjectName(QStringLiteral("taskDescription"));
    column->addWidget(description);
    const auto studio = executingStudioSummary(task);
    if (style.showsBadges && windowWidth >= kCreditMinWindowWidth && studio) {
        column->addSpacing(style.gap * 3 / 4);
        column->addWidget(new TaskStudioCredit(studio->name, selected, style.bodySize, this));
    }
}

TaskCardActions::TaskCardActions(const GlobalTask& task, const TaskCardStyle& style, bool small,
                                 TaskActionCallback onAction, TaskResultsCallback onResults, QWidget* parent)
    : QWidget(parent)
{
    std::vector<TaskAction> actions = availableTaskActions(task.status);
    if (int(actions.size()) > style.maxActions)
        actions.resize(std::size_t(style.maxActions));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch(1);
    if (!small && actions.empty()) {
        m_empty = true;
        return;
    }
    if (small && task.hasResults() && onResults)
        row->addWidget(m_results = new TaskResultsButton(task, std::move(onResults), this));
    for (TaskAction action : actions) {
        if (row->count() > 1)
            row->addSpacing(4);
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
