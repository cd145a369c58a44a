/*
 * Draws the filter column beside the task board: status, studio, model and further filter rows, a
 * search box and a create button. The sidebar holds no filter values of its own; it shows those in
 * m_inputs, and a tap calls a callback there, so a choice appears once new inputs arrive through
 * setInputs(). sectionLooks() says how each row should look, rebuild() makes the rows from it, and
 * setInputs() restyles them in place while rowsKey() is unchanged. Studios come from the cubit in
 * a coroutine that rebuilds the rows before and after its wait. Small plain widgets such as the
 * title tile, the arrow and the search box are painted from eventFilter().
 */
#include "studio/tasks/board/task_filter_sidebar.h"

#include "core/logging.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/scroll_frame.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "models/errors.h"
#include "studio/studios/ai_studio_cubit.h"
#include "studio/tasks/board/task_board_palette.h"

#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextLayout>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <exception>

namespace ltt::studio::tasks {

namespace {

const QColor kSidebarGrey = rgbColour(0x8E8E93);
const QColor kSidebarPurple = rgbColour(0x8B5CF6);

// At most two lines, the second cut with an ellipsis.
QStringList twoLines(const QString& text, const QFont& font, double width)
{
    // The layout finds where the first line breaks; the second is cut from the remaining text by
    // the font metrics. If the first line takes characters 0 to 11, consumed is 12 and the second
    // line is text.mid(12), elided to the width.
    QTextLayout layout(text, font);
    layout.beginLayout();
    QStringList lines;
    int consumed = 0;
    while (lines.size() < 2) {
        // On the second pass just the validity of the line matters: an invalid one means that the
        // whole text fitted on the first.
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The line holds no text until it has a width, so textStart() and textLength() are read
        // after this.
        line.setLineWidth(width);
        if (lines.size() == 1) {
            lines << QFontMetricsF(font).elidedText(text.mid(consumed), Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength());
        consumed = line.textStart() + line.textLength();
    }
    layout.endLayout();
    return lines;
}

QColor valueColour(quint32 rgb)
{
    return rgbColour(rgb);
}

} // namespace

// Steps by window width, each bound belonging to the wider step: 899 gives 180, 900 and 1439 give
// 200, and 1440 gives 240.
int taskFilterSidebarWidth(int windowWidth)
{
    if (windowWidth < 900)
        return 180;
    if (windowWidth < 1440)
        return 200;
    return 240;
}

// The spinner is a child widget made here and nowhere else, so setLook() can't add or remove one.
// A row that starts or stops spinning has to be built anew, which is why the loading flag is part
// of TaskFilterSidebar::rowsKey().
TaskFilterRow::TaskFilterRow(Look look, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), m_look(std::move(look)), m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("filterRow"));
    setFixedHeight(TaskFilterSidebarMetrics::kRowHeight);
    setCursor(Qt::PointingHandCursor);
    if (m_look.spinner) {
        auto* spinner = new Spinner(12, 1.5, m_look.colour, this);
        spinner->setObjectName(QStringLiteral("rowSpinner"));
        // A provisional place; paintEvent() moves it to the right edge once the row has its width.
        spinner->setGeometry(0, 0, 12, 12);
    }
}

void TaskFilterRow::setLook(Look look)
{
    // setInputs() hands a look to every row on each list state, so equal looks return here and
    // cost no repaint.
    if (look == m_look)
        return;
    m_look = std::move(look);
    update();
}

void TaskFilterRow::tap()
{
    // The row that stands for a running studio load is built without a callback, and a tap on it
    // does nothing.
    if (m_onTap)
        m_onTap();
}

void TaskFilterRow::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    update();
}

void TaskFilterRow::leaveEvent(QEvent*)
{
    m_hovered = false;
    update();
}

void TaskFilterRow::mouseReleaseEvent(QMouseEvent* event)
{
    // The tap counts on release and inside the row, so pressing and then dragging off the row
    // calls it off.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        tap();
}

void TaskFilterRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Applies to all that this painter draws, so a dimmed row fades its icon and label alike. The
    // spinner is a widget of its own and isn't affected.
    p.setOpacity(m_look.opacity);
    const StudioPalette& palette = studioPalette();
    // Half a pixel in on each side puts the one-pixel outline on whole pixels and keeps it from
    // being clipped at the edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_look.selected) {
        p.setPen(QPen(withAlpha(m_look.colour, 0.5), 1));
        p.setBrush(withAlpha(m_look.colour, 0.10));
    } else {
        p.setPen(Qt::NoPen);
        // A row below full opacity gets no hover fill, which keeps the inert \"清除所有筛选\" from
        // looking as if it could be tapped.
        p.setBrush(m_hovered && m_look.opacity == 1 ? withAlpha(palette.outlineGrey, 0.10) : QColor(Qt::transparent));
    }
    p.drawRoundedRect(box, 8, 8);

    // x moves right and `right` moves left as parts are placed; the label gets what is left
    // between them. With an icon the label starts at 10 + 14 + 8 = 32, with a dot at 10 + 8 + 8 =
    // 26, and with neither at 10.
    double x = 10;
    const double mid = height() / 2.0;
    // An icon takes the place of the dot and is tinted with the dot's colour if there is one,
    // otherwise with the row's colour.
    if (!m_look.icon.isEmpty()) {
        const int size = 14;
        p.drawPixmap(QPointF(x, mid - size / 2.0),
                     renderSvgIcon(m_look.icon, QSize(size, size), m_look.dot.value_or(m_look.colour),
                                   IconBlendMode::srcIn, devicePixelRatioF()));
        x += size + 8;
    } else if (m_look.dot) {
        p.setPen(Qt::NoPen);
        p.setBrush(*m_look.dot);
        p.drawEllipse(QPointF(x + 4, mid), 4, 4);
        x += 8 + 8;
    }

    double right = width() - 10;
    QWidget* spinner = findChild<QWidget*>(QStringLiteral("rowSpinner"));
    // A spinner takes the place of the count; a row with both shows just the spinner.
    if (spinner) {
        spinner->move(int(right - 12), int(mid - 6));
        right -= 12 + 6;
    } else if (m_look.count) {
        const QFont countFont = uiFont(11, 500);
        const QString text = QString::number(*m_look.count);
        // At least 20 wide, so a single digit still sits in a full pill. In a row 170 wide,
        // `right` is 160; a pill of 20 starts at 140 and leaves the label ending at 134, after the
        // gap of 6.
        const double w = std::max(20.0, QFontMetricsF(countFont).horizontalAdvance(text) + 10);
        const QRectF pill(right - w, mid - 9, w, 18);
        p.setPen(Qt::NoPen);
        p.setBrush(m_look.selected ? withAlpha(m_look.colour, 0.18) : withAlpha(palette.outlineGrey, 0.12));
        p.drawRoundedRect(pill, 9, 9);
        p.setFont(countFont);
        p.setPen(m_look.selected ? m_look.colour : palette.secondaryText);
        p.drawText(pill, Qt::AlignCenter, text);
        right -= w + 6;
    }

    const QFont font = uiFont(12, m_look.selected ? 700 : 400);
    p.setFont(font);
    p.setPen(m_look.selected ? m_look.colour : m_look.labelColour.value_or(palette.text));
    double room = right - x;
    // Keeps space for the 12 px trailing icon, the 4 px gap before it and 2 px after it, so that a
    // long label is cut before it reaches the icon.
    if (!m_look.trailingIcon.isEmpty())
        room -= 18;
    const QFontMetricsF metrics(font);
    double labelWidth = 0;
    // A label that fits on one line takes the plain branch even if two lines are allowed.
    if (m_look.twoLines && metrics.horizontalAdvance(m_look.label) > room) {
        const QStringList lines = twoLines(m_look.label, font, room);
        const double lineHeight = metrics.height();
        double y = mid - lineHeight * lines.size() / 2.0;
        for (const QString& line : lines) {
            p.drawText(QRectF(x, y, room, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, line);
            // The widest line counts, because the trailing icon is placed after it.
            labelWidth = std::max(labelWidth, metrics.horizontalAdvance(line));
            y += lineHeight;
        }
    } else {
        const QString shown = metrics.elidedText(m_look.label, Qt::ElideRight, room);
        p.drawText(QRectF(x, 0, room, height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
        labelWidth = metrics.horizontalAdvance(shown);
    }
    if (!m_look.trailingIcon.isEmpty()) {
        const int size = 12;
        // Follows the drawn text rather than the right edge, so it stays next to a short label.
        p.drawPixmap(QPointF(x + labelWidth + 4, mid - size / 2.0),
                     renderSvgIcon(m_look.trailingIcon, QSize(size, size), kSidebarPurple, IconBlendMode::srcIn,
                                   devicePixelRatioF()));
    }
}

// Builds what outlives a rebuild: the title, the scroll area, the search box, the create button
// and the three animations. The rows come from rebuild(), which needs m_scroll and m_expand to
// exist already.
TaskFilterSidebar::TaskFilterSidebar(TaskFilterSidebarInputs inputs, QWidget* parent)
    : QWidget(parent), m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("taskFilterSidebar"));
    // Not in a layout of the sidebar: placeColumn() sets its geometry by hand, so the slide can
    // push it out to the left.
    m_column = new QWidget(this);
    auto* column = new QVBoxLayout(m_column);
    const int pad = TaskFilterSidebarMetrics::kPadding;
    column->setContentsMargins(0, pad, 0, pad);
    column->setSpacing(10);

    // Title row: the blue tile and "全局任务".
    auto* title = new QWidget(m_column);
    auto* titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(pad, 0, pad, 0);
    titleRow->setSpacing(8);
    auto* tile = new QWidget(title);
    tile->setObjectName(QStringLiteral("titleTile"));
    tile->setFixedSize(28, 28);
    // The tile is a plain QWidget with no paint code; eventFilter() draws it. The search box and
    // the arrow work the same way.
    tile->installEventFilter(this);
    titleRow->addWidget(tile);
    AppText::Options heading;
    heading.fontSize = 15;
    heading.fontWeight = 700;
    heading.color = studioPalette().text;
    auto* titleText = new AppText(QStringLiteral("全局任务"), heading, title);
    titleText->setObjectName(QStringLiteral("sidebarTitle"));
    titleRow->addWidget(titleText, 1);
    column->addWidget(title);

    m_scroll = makeTransparentScrollArea(m_column);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The kit's slim bar over the right edge stands in for the view's own.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    applyListScrollBehaviour(m_scroll);
    column->addWidget(m_scroll, 1);
    m_scrollbar = new SlimScrollbar(m_scroll->verticalScrollBar(), 4, Qt::Vertical, std::nullopt, m_column);
    // The slim bar isn't in the layout either, so eventFilter() places it again whenever the
    // scroll area moves or changes size.
    m_scroll->installEventFilter(this);

    // The search box and the create button stay across rebuilds: the field keeps its editing.
    auto* bottom = new QWidget(m_column);
    auto* bottomColumn = new QVBoxLayout(bottom);
    bottomColumn->setContentsMargins(pad, 0, pad, 0);
    bottomColumn->setSpacing(10);
    m_searchBox = new QWidget(bottom);
    m_searchBox->setObjectName(QStringLiteral("searchBox"));
    m_searchBox->setFixedHeight(TaskFilterSidebarMetrics::kSearchHeight);
    m_searchBox->installEventFilter(this);
    auto* searchRow = new QHBoxLayout(m_searchBox);
    searchRow->setContentsMargins(10, 0, 6, 0);
    searchRow->setSpacing(6);
    m_searchIcon = new SvgIcon(QStringLiteral("assets/icons/24x/search.svg"), 14, kSidebarGrey, IconBlendMode::srcIn, m_searchBox);
    searchRow->addWidget(m_searchIcon);
    m_search = new QLineEdit(m_searchBox);
    m_search->setObjectName(QStringLiteral("taskSearchField"));
    m_search->setPlaceholderText(QStringLiteral("搜索任务..."));
    m_search->setFrame(false);
    m_search->setFont(uiFont(12));
    // Set before textChanged is connected, because updateSearchLook() uses m_searchClear, which
    // doesn't exist yet. The constructor calls it once at the end instead.
    m_search->setText(m_inputs.searchText);
    m_search->installEventFilter(this);
    searchRow->addWidget(m_search, 1);
    AppIconButton::Options clearLook;
    clearLook.iconSize = 12;
    clearLook.iconColor = kSidebarGrey;
    m_searchClear = new AppIconButton(20, QStringLiteral("assets/icons/16x/close.svg"), [this] { clearSearch(); },
                                      clearLook, m_searchBox);
    m_searchClear->setObjectName(QStringLiteral("searchClear"));
    searchRow->addWidget(m_searchClear);
    // Typing changes just the look of the box. The search itself goes out on Enter, or from
    // clearSearch().
    connect(m_search, &QLineEdit::textChanged, this, [this] { updateSearchLook(); });
    connect(m_search, &QLineEdit::returnPressed, this, [this] {
        if (m_inputs.onSearch)
            m_inputs.onSearch(m_search->text());
    });
    bottomColumn->addWidget(m_searchBox);
    AppButton::Options createLook;
    createLook.text = QStringLiteral("创建任务");
    createLook.height = 38;
    createLook.backgroundColor = accentBlue();
    createLook.textColor = QColor(Qt::white);
    createLook.icon = new SvgIcon(QStringLiteral("assets/icons/16x/add.svg"), 14, QColor(Qt::white), IconBlendMode::srcIn);
    createLook.mainAxisMin = false;
    m_create = new AppButton(ButtonSize::medium, ButtonType::primary, createLook, bottom);
    m_create->setObjectName(QStringLiteral("createTask"));
    // The callback is looked up in m_inputs at the time of the tap, so buttons and rows built
    // earlier use the callbacks of the latest setInputs().
    m_create->setOnTap([this] {
        if (m_inputs.onCreateTask)
            m_inputs.onCreateTask();
    });
    bottomColumn->addWidget(m_create);
    column->addWidget(bottom);

    // Plays once, started at the end of the constructor, and carries the column in from the left
    // as its value goes from 0 to 1.
    m_slide = new QVariantAnimation(this);
    m_slide->setDuration(TaskFilterSidebarMetrics::kSlideMs);
    m_slide->setStartValue(0.0);
    m_slide->setEndValue(1.0);
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this] { placeColumn(); });
    // The opened share of the \"更多筛选\" section, from 0 to 1. The arrow has its own animation in
    // degrees, since its duration is set separately; toggleMoreFilters() runs the two together.
    m_expand = new QVariantAnimation(this);
    m_expand->setDuration(TaskFilterSidebarMetrics::kExpandMs);
    m_expand->setStartValue(0.0);
    m_expand->setEndValue(1.0);
    m_expand->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_expand, &QVariantAnimation::valueChanged, this, [this] { placeMoreSection(); });
    m_arrow = new QVariantAnimation(this);
    m_arrow->setDuration(TaskFilterSidebarMetrics::kArrowMs);
    m_arrow->setStartValue(0.0);
    m_arrow->setEndValue(180.0);
    connect(m_arrow, &QVariantAnimation::valueChanged, this, [this] {
        // rebuild() clears m_moreArrow for a while and then replaces it, so the pointer is tested
        // on each tick.
        if (m_moreArrow)
            m_moreArrow->update();
    });

    // Rows and section headers take their colours when they are made or restyled, so a new palette
    // needs a rebuild and not just a repaint.
    onStudioPaletteChanged(this, [this] {
        rebuild();
        updateSearchLook();
        update();
    });
    rebuild();
    updateSearchLook();
    // The load below comes last because it starts running at once and calls rebuild() before its
    // first wait, so all the widgets have to be in place.
    m_slide->start();
    (void)loadStudiosForTaskFilter();
}

// The animations are children, deleted in the base destructor after this class's own fields have
// gone. They are stopped here, while what their handlers read still exists.
TaskFilterSidebar::~TaskFilterSidebar()
{
    m_slide->stop();
    m_expand->stop();
    m_arrow->stop();
}

void TaskFilterSidebar::setInputs(TaskFilterSidebarInputs inputs)
{
    // Both comparisons need the old inputs, so they are made before the move replaces them.
    const bool newSearch = inputs.searchText != m_inputs.searchText;
    const bool newCubit = inputs.studioCubit != m_inputs.studioCubit;
    m_inputs = std::move(inputs);
    // The field is overwritten just when the incoming search text differs from the previous one,
    // so a list state arriving while the user types leaves the unsent text alone. setText()
    // doesn't emit returnPressed, so no search is sent back.
    if (newSearch)
        m_search->setText(m_inputs.searchText);
    // Every list state comes here: the rows are restyled in place unless the studios changed,
    // so a row under the pointer keeps its hover and the column keeps its scroll.
    if (m_filters && rowsKey() == m_builtRowsKey) {
        for (const auto& [section, shown] : m_rows) {
            // Looks and rows are paired by index, which works because rebuild() adds the rows in
            // the order sectionLooks() lists them.
            const std::vector<TaskFilterRow::Look> looks = sectionLooks(section);
            for (std::size_t i = 0; i < shown.size() && i < looks.size(); ++i)
                shown[i]->setLook(looks[i]);
        }
        static_cast<TaskFilterRow*>(m_clearAll)->setLook(clearAllLook());
        // The cursor isn't part of the look, so it is set separately.
        m_clearAll->setCursor(clearAllActive() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    } else {
        rebuild();
    }
    // Comes after the move, as runStudioLoad() takes the cubit from m_inputs.
    if (newCubit)
        (void)loadStudiosForTaskFilter();
}

QCoro::Task<> TaskFilterSidebar::loadStudiosForTaskFilter()
{
    // Both loads share this flag, so a second one asked for while the first is running is dropped,
    // not queued.
    if (m_loadingStudios)
        co_return;
    QCoro::Task<> run = runStudioLoad([](StudioListCubit& list) { return list.load(true); },
                                      QStringLiteral("加载工作室数据失败: "));
    co_await std::move(run);
}

QCoro::Task<> TaskFilterSidebar::loadMoreStudiosForTaskFilter()
{
    // The \"加载更多工作室\" row stays tappable while it spins; this check makes such a tap do nothing.
    if (m_loadingStudios || !m_moreStudios)
        co_return;
    QCoro::Task<> run = runStudioLoad([](StudioListCubit& list) { return list.loadMore(); },
                                      QStringLiteral("加载更多工作室数据失败: "));
    co_await std::move(run);
}

// The shared course of both loads: raise the flag and rebuild, await the load, take over the
// cubit's list, lower the flag and rebuild. The parameters are taken by value so that they live in
// the coroutine's frame across the wait; references could outlive what they refer to.
QCoro::Task<> TaskFilterSidebar::runStudioLoad(std::function<QCoro::Task<>(StudioListCubit&)> load, QString failureLine)
{
    // The sidebar can be destroyed during the wait, so after it no member is touched until this
    // pointer has been tested.
    const QPointer<TaskFilterSidebar> self(this);
    // Held for the whole run: setInputs() may put another cubit into m_inputs during the wait, and
    // the result has to be read from the one that was loaded. If that cubit is deleted meanwhile,
    // the pointer turns null and the old studios stay.
    const QPointer<AIStudioCubit> cubit = m_inputs.studioCubit;
    m_loadingStudios = true;
    // Shows the wait: a loading row if there are no studios yet, otherwise a spinner on the row
    // for more, if that row is there.
    rebuild();
    try {
        if (cubit) {
            QCoro::Task<> running = load(cubit->listCubit());
            co_await std::move(running);
        }
    } catch (const std::exception& error) {
        // Logged before the test of `self`, so a failure is reported even if the sidebar has gone.
        // The studios loaded earlier stay on show.
        writeConsoleLine(failureLine + exceptionText(error));
        if (!self)
            co_return;
        m_loadingStudios = false;
        rebuild();
        co_return;
    }
    if (!self)
        co_return;
    if (cubit) {
        // Replaces the list as a whole, after a first load and after loading more alike; nothing
        // is appended here.
        m_studios = cubit->listCubit().state().items;
        m_moreStudios = cubit->listCubit().state().hasMore;
    }
    // Lowered before the rebuild, which reads it to choose between the loading row and the
    // studios.
    m_loadingStudios = false;
    rebuild();
}

// Flips the flag and runs both animations towards the new state. A tap in mid-run turns them round
// where they are instead of jumping to an end.
void TaskFilterSidebar::toggleMoreFilters()
{
    m_moreFiltersExpanded = !m_moreFiltersExpanded;
    const QAbstractAnimation::Direction direction =
        m_moreFiltersExpanded ? QAbstractAnimation::Forward : QAbstractAnimation::Backward;
    for (QVariantAnimation* animation : {m_expand, m_arrow}) {
        // Read before stop(), which would end the Running state. An opening caught at 80 ms runs
        // back from 80 to 0; from rest, opening starts at 0 and closing at the full duration.
        const int at = animation->state() == QAbstractAnimation::Running ? animation->currentTime()
                       : m_moreFiltersExpanded                            ? 0
                                                                          : animation->duration();
        animation->stop();
        animation->setDirection(direction);
        animation->start();
        // Has to follow start(), which puts the time back to the beginning of the chosen
        // direction.
        animation->setCurrentTime(at);
    }
}

// The animated value counts while the animation runs; at rest the flag decides. A rebuild
// therefore finds the right state even if the animation has never run.
double TaskFilterSidebar::moreFiltersOpening() const
{
    if (m_expand->state() == QAbstractAnimation::Running)
        return m_expand->currentValue().toDouble();
    return m_moreFiltersExpanded ? 1.0 : 0.0;
}

// Gives a copy of the list, empty for an unknown section. The row pointers in it last until the
// next rebuild().
std::vector<TaskFilterRow*> TaskFilterSidebar::rows(const QString& section) const
{
    const auto it = m_rows.find(section);
    return it == m_rows.end() ? std::vector<TaskFilterRow*> {} : it->second;
}

// The first match wins, so of two studios with the same name the earlier one is found.
TaskFilterRow* TaskFilterSidebar::row(const QString& section, const QString& label) const
{
    for (TaskFilterRow* r : rows(section)) {
        if (r->label() == label)
            return r;
    }
    return nullptr;
}

bool TaskFilterSidebar::clearAllActive() const
{
    return m_inputs.values.anySet();
}

QWidget* TaskFilterSidebar::sectionHeader(const QString& icon, const QString& title, QWidget* parent)
{
    auto* header = new QWidget(parent);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(2, 0, 2, 2);
    row->setSpacing(6);
    row->addWidget(new SvgIcon(icon, 13, studioPalette().secondaryText, IconBlendMode::srcIn, header));
    AppText::Options look;
    look.fontSize = 12;
    look.fontWeight = 600;
    look.color = studioPalette().secondaryText;
    row->addWidget(new AppText(title, look, header), 1);
    return header;
}

// The order of calls sets a row's index in m_rows, and setInputs() relies on that index to find
// its look.
TaskFilterRow* TaskFilterSidebar::addRow(QVBoxLayout* layout, const QString& section, TaskFilterRow::Look look,
                                         std::function<void()> onTap, QWidget* parent)
{
    auto* row = new TaskFilterRow(std::move(look), std::move(onTap), parent);
    layout->addWidget(row);
    m_rows[section].push_back(row);
    return row;
}

// Replaces the whole content of the scroll area. It first drops the pointers into the old widget,
// then builds the new one, and finally restores the scroll position and notes the key the rows
// were built for.
void TaskFilterSidebar::rebuild()
{
    const int scrolled = m_scroll->verticalScrollBar()->value();
    const QPointer<TaskFilterSidebar> self(this);
    m_rows.clear();
    m_moreHeader = nullptr;
    m_moreArrow = nullptr;
    m_moreSection = nullptr;
    // takeWidget() gives up the scroll area's ownership, so the old widget has to be handed on.
    // The first call has none to take.
    if (m_filters)
        retireWidget(m_scroll->takeWidget());
    m_filters = new QWidget;
    m_filters->setObjectName(QStringLiteral("sidebarFilters"));
    m_filters->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(m_filters);
    const int pad = TaskFilterSidebarMetrics::kPadding;
    column->setContentsMargins(pad, 4, pad, 8);
    column->setSpacing(2);
    // "清除所有筛选": blue while a filter is set, else at half opacity and inert.
    auto* clear = new TaskFilterRow(clearAllLook(), [this] {
        // Tested at the time of the tap, since setInputs() can switch this row between active and
        // inert without building it again.
        if (clearAllActive() && m_inputs.onClearAll)
            m_inputs.onClearAll();
    }, m_filters);
    clear->setObjectName(QStringLiteral("clearAllFilters"));
    clear->setCursor(clearAllActive() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    m_clearAll = clear;
    column->addWidget(clear);
    column->addSpacing(TaskFilterSidebarMetrics::kSectionGap);

    // "任务状态"
    column->addWidget(sectionHeader(QStringLiteral("assets/icons/tasks/status_in_progress.svg"), QStringLiteral("任务状态"), m_filters));
    const auto pickStatus = [this](std::optional<GlobalTaskStatus> status) {
        return [this, status] {
            if (m_inputs.onStatusChanged)
                m_inputs.onStatusChanged(status);
        };
    };
    // One look is used up per row and the iterator isn't checked against the end, so the calls
    // below must match sectionLooks() in number and order: first the \"all\" row, then the
    // statuses as enumValues() gives them.
    std::vector<TaskFilterRow::Look> looks = sectionLooks(QStringLiteral("status"));
    auto look = looks.begin();
    addRow(column, QStringLiteral("status"), *look++, pickStatus(std::nullopt), m_filters);
    for (GlobalTaskStatus status : enumValues<GlobalTaskStatus>())
        addRow(column, QStringLiteral("status"), *look++, pickStatus(status), m_filters);
    column->addSpacing(TaskFilterSidebarMetrics::kSectionGap);

    // "工作室"
    column->addWidget(sectionHeader(QStringLiteral("assets/icons/tasks/studio.svg"), QStringLiteral("工作室"), m_filters));
    const auto pickStudio = [this](std::optional<QString> id) {
        return [this, id] {
            if (m_inputs.onStudioChanged)
                m_inputs.onStudioChanged(id);
        };
    };
    looks = sectionLooks(QStringLiteral("studio"));
    look = looks.begin();
    addRow(column, QStringLiteral("studio"), *look++, pickStudio(std::nullopt), m_filters);
    // The same test as in sectionLooks(). With two studios and more to load, both sides come to 1
    // + 2 + 1 = 4 rows; change one side and the other has to follow.
    if (m_loadingStudios && m_studios.empty()) {
        addRow(column, QStringLiteral("studio"), *look++, {}, m_filters);
    } else {
        for (const Studio& studio : m_studios)
            addRow(column, QStringLiteral("studio"), *look++, pickStudio(studio.id), m_filters);
        if (m_moreStudios)
            addRow(column, QStringLiteral("studio"), *look++, [this] { (void)loadMoreStudiosForTaskFilter(); }, m_filters);
    }
    column->addSpacing(TaskFilterSidebarMetrics::kSectionGap);

    // "模型类型"
    column->addWidget(sectionHeader(QStringLiteral("assets/icons/tasks/advanced_model.svg"), QStringLiteral("模型类型"), m_filters));
    const auto pickModel = [this](std::optional<bool> model) {
        return [this, model] {
            if (m_inputs.onModelChanged)
                m_inputs.onModelChanged(model);
        };
    };
    looks = sectionLooks(QStringLiteral("model"));
    look = looks.begin();
    // Unset, false, true: the order of the looks for all, standard and advanced models.
    for (const std::optional<bool> model : {std::optional<bool>(), std::optional<bool>(false), std::optional<bool>(true)})
        addRow(column, QStringLiteral("model"), *look++, pickModel(model), m_filters);
    column->addSpacing(TaskFilterSidebarMetrics::kSectionGap);

    // "更多筛选": a header that opens the type, priority and complexity rows (none of them "all").
    auto* header = new QWidget(m_filters);
    header->setObjectName(QStringLiteral("moreFiltersHeader"));
    header->setCursor(Qt::PointingHandCursor);
    header->setFixedHeight(28);
    // The header is a plain widget; eventFilter() turns a mouse release on it into
    // toggleMoreFilters().
    header->installEventFilter(this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(2, 0, 4, 0);
    headerRow->setSpacing(6);
    AppText::Options headerLook;
    headerLook.fontSize = 12;
    headerLook.fontWeight = 600;
    headerLook.color = studioPalette().secondaryText;
    headerRow->addWidget(new AppText(QStringLiteral("更多筛选"), headerLook, header), 1);
    m_moreArrow = new QWidget(header);
    m_moreArrow->setObjectName(QStringLiteral("moreFiltersArrow"));
    m_moreArrow->setFixedSize(14, 14);
    m_moreArrow->installEventFilter(this);
    headerRow->addWidget(m_moreArrow);
    m_moreHeader = header;
    column->addWidget(header);

    // Built even while closed, with its rows in m_rows, so they are restyled like the others and
    // are ready when the section opens.
    m_moreSection = new QWidget(m_filters);
    m_moreSection->setObjectName(QStringLiteral("moreFiltersSection"));
    auto* more = new QVBoxLayout(m_moreSection);
    more->setContentsMargins(0, 6, 0, 0);
    more->setSpacing(2);
    more->addWidget(sectionHeader(QStringLiteral("assets/icons/tasks/type_other.svg"), QStringLiteral("任务类型"), m_moreSection));
    looks = sectionLooks(QStringLiteral("type"));
    look = looks.begin();
    for (TaskType type : enumValues<TaskType>()) {
        addRow(more, QStringLiteral("type"), *look++,
               [this, type] {
                   if (m_inputs.onTypeChanged)
                       m_inputs.onTypeChanged(type);
               },
               m_moreSection);
    }
    more->addSpacing(10);
    more->addWidget(sectionHeader(QStringLiteral("assets/icons/tasks/priority.svg"), QStringLiteral("优先级"), m_moreSection));
    looks = sectionLooks(QStringLiteral("priority"));
    look = looks.begin();
    for (TaskPriority priority : enumValues<TaskPriority>()) {
        addRow(more, QStringLiteral("priority"), *look++,
               [this, priority] {
                   if (m_inputs.onPriorityChanged)
                       m_inputs.onPriorityChanged(priority);
               },
               m_moreSection);
    }
    more->addSpacing(10);
    more->addWidget(sectionHeader(QStringLiteral("assets/icons/tasks/complexity.svg"), QStringLiteral("复杂度"), m_moreSection));
    looks = sectionLooks(QStringLiteral("complexity"));
    look = looks.begin();
    for (TaskComplexity complexity : enumValues<TaskComplexity>()) {
        addRow(more, QStringLiteral("complexity"), *look++,
               [this, complexity] {
                   if (m_inputs.onComplexityChanged)
                       m_inputs.onComplexityChanged(complexity);
               },
               m_moreSection);
    }
    column->addWidget(m_moreSection);
    // Takes up the spare height, so a short list stays at the top instead of spreading out.
    column->addStretch(1);
    // Called once the section has its rows, as it measures their layout, and before the column is
    // shown, so a closed section doesn't flash open.
    placeMoreSection();

    m_scroll->setWidget(m_filters);
    m_filters->setStyleSheet(QStringLiteral("#sidebarFilters { background: transparent; }"));
    // The new content has to be in place first, because setValue() clamps to the bar's range. If
    // the column has become shorter, the old position ends up at its bottom.
    m_scroll->verticalScrollBar()->setValue(scrolled);
    m_builtRowsKey = rowsKey();
}

// The label colour is set along with the main colour because the row is never marked selected, and
// an unselected row draws its label in labelColour or else in the palette's text colour.
TaskFilterRow::Look TaskFilterSidebar::clearAllLook() const
{
    const bool active = clearAllActive();
    TaskFilterRow::Look look;
    look.label = QStringLiteral("清除所有筛选");
    look.colour = active ? accentBlue() : studioPalette().secondaryText;
    look.labelColour = look.colour;
    look.icon = QStringLiteral("assets/icons/16x/close.svg");
    look.opacity = active ? 1.0 : 0.5;
    return look;
}

// Describes the rows of one section from the inputs and the studios, without touching widgets; an
// unknown name gives an empty list. The braces fill a look in this order: label, colour, dot,
// icon, trailing icon, count, selected, spinner, two lines.
std::vector<TaskFilterRow::Look> TaskFilterSidebar::sectionLooks(const QString& section) const
{
    const QColor blue = accentBlue();
    const TaskFilterValues& v = m_inputs.values;
    std::vector<TaskFilterRow::Look> looks;
    if (section == u"status") {
        // Adds up every entry of the map, whatever its key: counts of 3 and 5 put 8 on the \"all\"
        // row.
        qint64 sum = 0;
        for (const auto& [key, count] : m_inputs.statusCounts)
            sum += count;
        looks.push_back({QStringLiteral("全部状态"), blue, blue, {}, {}, sum, !v.status, false, false});
        for (GlobalTaskStatus status : enumValues<GlobalTaskStatus>()) {
            const TaskEnumInfo& info = enumInfo(status);
            const auto it = m_inputs.statusCounts.find(toWire(status));
            // A status without an entry still shows a pill, with 0 in it.
            const qint64 count = it == m_inputs.statusCounts.end() ? 0 : it->second;
            // Blue marks the selection, while the dot keeps the status's own colour.
            looks.push_back({info.label, blue, valueColour(info.colour), {}, {}, count, v.status == status, false, false});
        }
    } else if (section == u"studio") {
        looks.push_back({QStringLiteral("全部工作室"), blue, blue, {}, {}, {}, !v.studioId, false, false});
        // Stands in for the list just while there is nothing to show; a reload with studios
        // already present keeps them visible.
        if (m_loadingStudios && m_studios.empty()) {
            looks.push_back({QStringLiteral("加载工作室中..."), kSidebarGrey, {}, {}, {}, {}, false, true, false});
        } else {
            for (const Studio& studio : m_studios)
                looks.push_back({studio.name, blue, blue, {}, {}, {}, v.studioId == studio.id, false, true});
            if (m_moreStudios) {
                TaskFilterRow::Look more {QStringLiteral("加载更多工作室"), blue, {}, {}, {}, {}, false, m_loadingStudios, false};
                // The chevron gives way to the spinner while loading, so the row doesn't show
                // both.
                if (!m_loadingStudios)
                    more.icon = QStringLiteral("assets/icons/kit/chevron_down.svg");
                looks.push_back(more);
            }
        }
    } else if (section == u"model") {
        looks.push_back({QStringLiteral("全部模型"), blue, blue, {}, {}, {}, !v.model, false, false});
        // Compares the optional with a bool: an unset model equals neither false nor true, so
        // exactly one of the three rows is selected.
        looks.push_back({QStringLiteral("标准模型"), kSidebarGrey, kSidebarGrey, {}, {}, {}, v.model == false, false, false});
        looks.push_back({QStringLiteral("高级模型"), kSidebarPurple, kSidebarPurple, {},
                         QStringLiteral("assets/icons/tasks/advanced_model.svg"), {}, v.model == true, false, false});
    } else if (section == u"type") {
        for (TaskType type : enumValues<TaskType>()) {
            const TaskEnumInfo& info = enumInfo(type);
            const QColor colour = valueColour(info.colour);
            looks.push_back({info.label, colour, colour, info.icon, {}, {}, v.type == type, false, false});
        }
    } else if (section == u"priority") {
        for (TaskPriority priority : enumValues<TaskPriority>()) {
            const TaskEnumInfo& info = enumInfo(priority);
            const QColor colour = valueColour(info.colour);
            looks.push_back({info.label, colour, colour, {}, {}, {}, v.priority == priority, false, false});
        }
    } else if (section == u"complexity") {
        for (TaskComplexity complexity : enumValues<TaskComplexity>()) {
            const TaskEnumInfo& info = enumInfo(complexity);
            const QColor colour = valueColour(info.colour);
            looks.push_back({info.label, colour, colour, {}, {}, {}, v.complexity == complexity, false, false});
        }
    }
    return looks;
}

// Lists what decides which rows exist: the two flags, then the id and name of each studio. Not
// loading, with more to come and one studio \"7\" named \"A\", it is 0, 1, 7, A. Counts and
// selection are left out on purpose, as setLook() can apply them to existing rows.
QStringList TaskFilterSidebar::rowsKey() const
{
    QStringList key {QString::number(int(m_loadingStudios)), QString::number(int(m_moreStudios))};
    for (const Studio& studio : m_studios)
        key << studio.id << studio.name;
    return key;
}

void TaskFilterSidebar::placeMoreSection()
{
    if (!m_moreSection)
        return;
    const double t = moreFiltersOpening();
    // The height the rows ask for, taken afresh on each call. With 300 asked for and t at 0.5, the
    // section is held to 150.
    const int full = m_moreSection->layout()->sizeHint().height();
    m_moreSection->setMaximumHeight(int(full * t));
    // Hidden at 0 and not just flattened, so that it takes no part in the column's layout.
    m_moreSection->setVisible(t > 0);
    if (m_moreArrow)
        m_moreArrow->update();
}

void TaskFilterSidebar::placeColumn()
{
    // When the slide isn't running the column sits at its final place. In a sidebar 200 wide, t at
    // 0.25 puts it at x = -150.
    const double t = m_slide->state() == QAbstractAnimation::Running ? m_slide->currentValue().toDouble() : 1.0;
    m_column->setGeometry(int(-(1.0 - t) * width()), 0, width(), height());
}

void TaskFilterSidebar::resizeEvent(QResizeEvent*)
{
    // No layout manages the column, so it would keep its old size without this.
    placeColumn();
}

void TaskFilterSidebar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const StudioPalette& palette = studioPalette();
    p.setPen(QPen(withAlpha(palette.outlineGrey, 0.2), 1));
    p.drawLine(QPointF(width() - 0.5, 0), QPointF(width() - 0.5, height()));
}

void TaskFilterSidebar::updateSearchLook()
{
    const bool filled = !m_search->text().isEmpty();
    m_searchClear->setVisible(filled);
    static_cast<SvgIcon*>(m_searchIcon)->setColor(filled ? accentBlue() : kSidebarGrey);
    const StudioPalette& palette = studioPalette();
    QPalette look = m_search->palette();
    look.setColor(QPalette::Text, palette.text);
    look.setColor(QPalette::PlaceholderText, palette.secondaryText);
    // Lets the fill that eventFilter() paints on the search box show through the field.
    look.setColor(QPalette::Base, Qt::transparent);
    m_search->setPalette(look);
    m_searchBox->update();
}

// clear() emits textChanged, which updates the icon and hides the button, but not returnPressed,
// so the empty search is sent by hand. Dropping the focus then removes the ring around the box.
void TaskFilterSidebar::clearSearch()
{
    m_search->clear();
    if (m_inputs.onSearch)
        m_inputs.onSearch(QString());
    m_search->clearFocus();
}

bool TaskFilterSidebar::eventFilter(QObject* watched, QEvent* event)
{
    // Doesn't return: the scroll area still has to handle its own resize or move.
    if (watched == m_scroll && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        const QRect area = m_scroll->geometry();
        // A bar 4 wide with 2 px free beside it: for an area 200 wide at x = 0, right() is 199 and
        // the bar covers 194 to 197. Both widgets are children of m_column, so the coordinates
        // agree.
        m_scrollbar->setGeometry(area.right() - 5, area.top(), 4, area.height());
        m_scrollbar->raise();
    }
    if (watched == m_search && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // Just noted for the painting of the box; the event goes on to the field, which needs it
        // for its cursor.
        m_searchFocused = event->type() == QEvent::FocusIn;
        m_searchBox->update();
    } else if (watched == m_moreHeader && event->type() == QEvent::MouseButtonRelease) {
        toggleMoreFilters();
        return true;
    } else if (event->type() == QEvent::Paint) {
        // The scroll area and the search field are watched too, and their paint events match none
        // of the cases below. The painter's scope ends before the base call, so it is no longer
        // active when such a widget paints itself.
        auto* widget = static_cast<QWidget*>(watched);
        QPainter p(widget);
        p.setRenderHint(QPainter::Antialiasing);
        const StudioPalette& palette = studioPalette();
        if (widget == m_searchBox) {
            // Leaves room for half of the 3 px focus ring, which would otherwise be cut off at the
            // widget's edge.
            const QRectF box = QRectF(widget->rect()).adjusted(1.5, 1.5, -1.5, -1.5);
            if (m_searchFocused) {
                p.setPen(QPen(withAlpha(accentBlue(), 0.18), 3));
                p.drawRoundedRect(box, 10, 10);
            }
            p.setPen(QPen(m_searchFocused ? accentBlue() : withAlpha(palette.outlineGrey, 0.3), 1));
            p.setBrush(palette.sectionFill);
            p.drawRoundedRect(box, 10, 10);
            return true;
        }
        if (widget == m_moreArrow) {
            // The same rule as in moreFiltersOpening(): the animated angle during a run, otherwise
            // the one that fits the flag.
            const double angle = m_arrow->state() == QAbstractAnimation::Running ? m_arrow->currentValue().toDouble()
                                 : m_moreFiltersExpanded                        ? 180.0
                                                                                : 0.0;
            // Moves the origin to the middle, so the arrow turns about its own centre; the 14 px
            // icon is then drawn from -7.
            p.translate(widget->width() / 2.0, widget->height() / 2.0);
            p.rotate(angle);
            p.drawPixmap(QPointF(-7, -7), renderSvgIcon(QStringLiteral("assets/icons/kit/chevron_down.svg"), QSize(14, 14),
                                                        palette.secondaryText, IconBlendMode::srcIn,
                                                        widget->devicePixelRatioF()));
            return true;
        }
        // Found by its object name, since the tile isn't kept in a field.
        if (widget->objectName() == QLatin1String("titleTile")) {
            p.setPen(Qt::NoPen);
            p.setBrush(accentBlue());
            p.drawRoundedRect(QRectF(widget->rect()), 7, 7);
            p.drawPixmap(QPointF(7, 7), renderSvgIcon(QStringLiteral("assets/icons/tasks/details.svg"), QSize(14, 14),
                                                      QColor(Qt::white), IconBlendMode::srcIn,
                                                      widget->devicePixelRatioF()));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace ltt::studio::tasks

#include "moc_task_filter_sidebar.cpp"
