/*
 * Builds the points and history sections of the task preview and the small styled widgets they
 * share with the preview panel. Each section is filled once, in its constructor, from values
 * worked out of the task, so a changed task or palette calls for a new section. Rows come from the
 * local helpers, are put in a column and wrapped by section::box, which takes the column over as
 * its child. Tiles, chips, boxes, dots and dividers are all the same painted TaskTintedBox with
 * different radii and colours.
 */
#include "studio/tasks/board/task_points_history.h"

#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/painting.h"
#include "kit/svg_icon.h"
#include "studio/tasks/board/task_board_palette.h"
#include "studio/tasks/board/task_working_indicator.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace ltt::studio::tasks {

namespace {

const QColor kPointsGreen(0x10, 0xB9, 0x81);
const QColor kPointsBlue(0x3B, 0x82, 0xF6);

// Label at the left, value at the right.
QWidget* figureRow(const QString& label, const QString& value, QColor valueColour, QWidget* parent)
{
    const StudioPalette& palette = studioPalette();
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(section::text(label, 12, 400, palette.secondaryText, row), 1);
    auto* shown = section::text(value, 12, 600, valueColour, row);
    shown->setObjectName(QStringLiteral("figureValue"));
    layout->addWidget(shown);
    return row;
}

// `trailing` may be null; if given, adding it to the layout makes it a child of the row, whatever
// parent it was made with.
QWidget* boxTitle(const QString& title, QWidget* trailing, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(section::text(title, 13, 600, studioPalette().text, row), 1);
    if (trailing)
        layout->addWidget(trailing);
    return row;
}

// `average` arrives as finished text while `count` and `total` are numbers, so any rounding of the
// average is settled before this point. `content` sits under `parent` only for a moment: box()
// moves it into its frame.
QWidget* pointsSummary(const TaskPointsFigures& figures, QWidget* parent)
{
    const StudioPalette& palette = studioPalette();
    auto* content = new QWidget(parent);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(boxTitle(QStringLiteral("总消耗统计"), nullptr, content));
    column->addWidget(figureRow(QStringLiteral("产出数量"), QString::number(figures.count) + QStringLiteral(" 个"),
                                palette.text, content));
    column->addWidget(figureRow(QStringLiteral("总积分消耗"), QString::number(figures.total) + QStringLiteral(" 积分"),
                                kPointsGreen, content));
    column->addWidget(figureRow(QStringLiteral("平均消耗"), figures.average + QStringLiteral(" 积分/内容"),
                                palette.text, content));
    return section::box(content, parent);
}

// One line per entry of `byType`, in the order given. `share` is text without the percent sign:
// 120 points with a share of "60" read "120积分 (60%)".
QWidget* pointsByType(const TaskPointsFigures& figures, QWidget* parent)
{
    auto* content = new QWidget(parent);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(boxTitle(QStringLiteral("按类型统计"), nullptr, content));
    for (const TaskPointsByType& row : figures.byType) {
        auto* line = figureRow(row.label,
                               QString::number(row.points) + QStringLiteral("积分 (") + row.share + QStringLiteral("%)"),
                               kPointsBlue, content);
        line->setObjectName(QStringLiteral("typeRow"));
        column->addWidget(line);
    }
    return section::box(content, parent);
}

QWidget* outputRow(const KnowledgeArtifact& artifact, QWidget* parent)
{
    const StudioPalette& palette = studioPalette();
    const TaskEnumInfo& type = enumInfo(artifact.type);
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("outputRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* dot = new TaskTintedBox(rgbColour(type.colour), Qt::transparent, 4, row);
    // A radius of 4 is half the side of an 8 by 8 box, which makes it a circle.
    dot->setFixedSize(8, 8);
    layout->addWidget(dot, 0, Qt::AlignVCenter);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget(section::text(artifact.name, 12, 500, palette.text, row));
    names->addWidget(section::text(type.label, 11, 400, palette.secondaryText, row));
    layout->addLayout(names, 1);
    layout->addWidget(section::chip(QString::number(artifact.finalDeductionPower), kPointsGreen, row));
    return row;
}

// `task.knowledgeCore` must hold a value here; the constructor below calls this only when the
// figures count at least one output. An empty `onResults` means no link, and the title gets a null
// trailing widget.
QWidget* outputDetails(const GlobalTask& task, std::function<void()> onResults, QWidget* parent)
{
    auto* content = new QWidget(parent);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    QWidget* details = nullptr;
    if (onResults) {
        details = section::linkButton(QStringLiteral("详情"), std::move(onResults), content);
        details->setObjectName(QStringLiteral("outputDetails"));
    }
    column->addWidget(boxTitle(QStringLiteral("产出详情"), details, content));
    for (const KnowledgeArtifact& artifact : task.knowledgeCore->artifacts)
        column->addWidget(outputRow(artifact, content));
    if (isRunning(task.status)) {
        // The gap above the indicator comes to 8 in all: the layout's own spacing gives 8 and this
        // adds 8 - 8 = 0. With a spacing of 6 it would add 2.
        column->addSpacing(8 - column->spacing());
        column->addWidget(new TaskWorkingIndicator(content));
    }
    return section::box(content, parent);
}

// The entry's one colour runs through the row: tile fill at 10 %, tile border at 20 %, icon and
// time chip. The relative time is worked out when the row is made and does not advance by itself.
QWidget* historyRow(const TaskHistoryEntry& entry, QWidget* parent)
{
    const StudioPalette& palette = studioPalette();
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("historyRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(10);
    auto* tile = new TaskTintedBox(withAlpha(entry.colour, 0.1), withAlpha(entry.colour, 0.2), 14, row);
    tile->setFixedSize(28, 28);
    auto* tileLayout = new QHBoxLayout(tile);
    tileLayout->setContentsMargins(0, 0, 0, 0);
    tileLayout->addWidget(new SvgIcon(entry.icon, 14, entry.colour, IconBlendMode::srcIn, tile), 0, Qt::AlignCenter);
    layout->addWidget(tile);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = section::text(entry.title, 12, 600, palette.text, row);
    title->setObjectName(QStringLiteral("historyTitle"));
    texts->addWidget(title);
    texts->addWidget(section::text(formatRelativeTime(entry.time), 11, 400, palette.secondaryText, row));
    layout->addLayout(texts, 1);
    layout->addWidget(section::chip(formatHistoryTime(entry.time), entry.colour, row, 10));
    return row;
}

} // namespace

TaskTintedBox::TaskTintedBox(QColor fill, QColor border, double radius, QWidget* parent)
    : QWidget(parent), m_fill(fill), m_border(border), m_radius(radius)
{
}

void TaskTintedBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A 1-pixel line is centred on the edge it follows, so a visible border is moved in by half a
    // pixel to keep it whole inside the widget. Without a border the fill needs the full
    // rectangle: a divider 1 pixel high, inset by 0.5 at top and bottom, would have no height
    // left.
    const double inset = m_border.alpha() == 0 ? 0 : 0.5;
    // A radius above half the shorter side is cut to that half: 12 on a box 16 high becomes 8.
    const double radius = std::min({m_radius, width() / 2.0, height() / 2.0});
    drawRoundedBox(painter, QRectF(rect()).adjusted(inset, inset, -inset, -inset), radius, m_fill, m_border, 1);
}

namespace section {

AppText* text(const QString& text, double size, int weight, QColor colour, QWidget* parent, int maxLines)
{
    AppTextOptions options;
    options.overflow = TextOverflow::ellipsis;
    options.fontSize = size;
    options.fontWeight = weight;
    options.color = colour;
    options.maxLines = maxLines;
    return new AppText(text, options, parent);
}

// Takes `content` over: it becomes a child of the frame and is deleted with it, whatever its
// parent was. Callers can therefore make `content` under the widget at hand and must place only
// the returned frame in their layout.
QWidget* box(QWidget* content, QWidget* parent, std::optional<QColor> fill, int padding)
{
    const StudioPalette& palette = studioPalette();
    auto* frame = new TaskTintedBox(fill.value_or(palette.sectionFill), withAlpha(palette.outlineGrey, 0.12), 12, parent);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(padding, padding, padding, padding);
    content->setParent(frame);
    layout->addWidget(content);
    return frame;
}

// `trailing` may be null and, like the content of box(), passes to the row. The title takes the
// stretch, which holds `trailing` at the right end.
QWidget* titleRow(const QString& icon, QColor colour, const QString& title, double fontSize, QWidget* trailing,
                  QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* tile = new TaskTintedBox(withAlpha(colour, 0.12), Qt::transparent, 8, row);
    tile->setFixedSize(28, 28);
    auto* tileLayout = new QHBoxLayout(tile);
    tileLayout->setContentsMargins(0, 0, 0, 0);
    tileLayout->addWidget(new SvgIcon(icon, 16, colour, IconBlendMode::srcIn, tile), 0, Qt::AlignCenter);
    layout->addWidget(tile);
    auto* text = section::text(title, fontSize, 600, studioPalette().text, row);
    text->setObjectName(QStringLiteral("sectionTitle"));
    layout->addWidget(text, 1);
    if (trailing) {
        trailing->setParent(row);
        layout->addWidget(trailing);
    }
    return row;
}

QWidget* chip(const QString& text, QColor colour, QWidget* parent, double fontSize, const QString& icon)
{
    auto* frame = new TaskTintedBox(withAlpha(colour, 0.1), withAlpha(colour, 0.2), 6, parent);
    // Fixed in both directions, so a row's spare width or height does not stretch the chip beyond
    // its text.
    frame->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(frame);
    layout->setContentsMargins(8, 3, 8, 3);
    layout->setSpacing(4);
    // The icon is one unit larger than the text, so 12 beside the default 11; an empty path leaves
    // out both the icon and its gap.
    if (!icon.isEmpty())
        layout->addWidget(new SvgIcon(icon, fontSize + 1, colour, IconBlendMode::srcIn, frame));
    auto* label = section::text(text, fontSize, 500, colour, frame);
    label->setObjectName(QStringLiteral("chipText"));
    layout->addWidget(label);
    return frame;
}

QWidget* linkButton(const QString& text, std::function<void()> onTap, QWidget* parent)
{
    FlatTextButtonOptions options;
    options.textColor = studioPalette().accentBlue;
    options.fontSize = 12;
    options.padding = QMargins(6, 2, 6, 2);
    return new FlatTextButton(text, std::move(onTap), options, parent);
}

QWidget* notice(const QString& text, QWidget* parent, const QString& icon)
{
    const StudioPalette& palette = studioPalette();
    auto* frame = new TaskTintedBox(palette.mutedFill, Qt::transparent, 10, parent);
    frame->setObjectName(QStringLiteral("notice"));
    auto* layout = new QHBoxLayout(frame);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(8);
    // Equal stretches at both ends keep the icon and text centred as one group.
    layout->addStretch(1);
    if (!icon.isEmpty())
        layout->addWidget(new SvgIcon(icon, 16, palette.secondaryText, IconBlendMode::srcIn, frame));
    auto* label = section::text(text, 13, 400, palette.secondaryText, frame);
    label->setObjectName(QStringLiteral("noticeText"));
    layout->addWidget(label);
    layout->addStretch(1);
    return frame;
}

} // namespace section

TaskPointsSection::TaskPointsSection(const GlobalTask& task, std::function<void()> onResults, QWidget* parent)
    : QWidget(parent)
{
    // Computed once and shared by the chip and both statistics boxes, so their numbers agree with
    // each other.
    const TaskPointsFigures figures = taskPointsFigures(task);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    QWidget* total = section::chip(QString::number(figures.total) + QStringLiteral(" 积分"), kPointsGreen, this, 12);
    total->setObjectName(QStringLiteral("pointsTotal"));
    column->addWidget(section::titleRow(QStringLiteral("assets/icons/tasks/points.svg"), kPointsGreen,
                                        QStringLiteral("积分消耗统计"), 15, total, this));
    // With no outputs the title and its chip stay, a notice takes the place of the three boxes and
    // `onResults` goes unused. The return also keeps outputDetails from being reached without
    // outputs.
    if (figures.count == 0) {
        column->addWidget(section::notice(QStringLiteral("暂无任务产出"), this, QStringLiteral("assets/icons/tasks/no_outputs.svg")));
        return;
    }
    column->addWidget(pointsSummary(figures, this));
    column->addWidget(pointsByType(figures, this));
    column->addWidget(outputDetails(task, std::move(onResults), this));
}

TaskHistorySection::TaskHistorySection(const GlobalTask& task, QWidget* parent) : QWidget(parent)
{
    const StudioPalette& palette = studioPalette();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(section::titleRow(QStringLiteral("assets/icons/tasks/history.svg"), palette.accentBlue,
                                        QStringLiteral("任务历史"), 14, nullptr, this));
    auto* entries = new QWidget(this);
    auto* list = new QVBoxLayout(entries);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    const std::vector<TaskHistoryEntry> rows = taskHistoryEntries(task);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        list->addWidget(historyRow(rows[i], entries));
        // Dividers go between rows only: three rows get two, one row gets none.
        if (i + 1 < rows.size()) {
            auto* rule = new TaskTintedBox(palette.divider, Qt::transparent, 0, entries);
            rule->setFixedHeight(1);
            list->addWidget(rule);
        }
    }
    // Padding 8 instead of the default 12, because the rows bring margins of 8 above and below:
    // the first row's content starts 16 below the box's edge.
    column->addWidget(section::box(entries, this, std::nullopt, 8));
}

} // namespace ltt::studio::tasks
#include "moc_task_points_history.cpp"
