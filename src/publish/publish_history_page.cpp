/*
 * Shows past publish jobs as a paged table with filters, a date-range dialog and a side drawer for
 * one job. The controls write into m_query and then call search(), which returns to page 1, or
 * load() when the pager moves. load() awaits the answer, stores it in m_rows and lets redraw()
 * replace the row widgets. A row's buttons know their record by its index in m_rows, so records
 * and widgets must be replaced together. The dialog keeps its own two days until it is confirmed;
 * setRange() then copies them into the query.
 */
#include "publish/publish_history_page.h"

#include "core/logging.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/choice_controls.h"
#include "kit/hover_tooltip.h"
#include "kit/kit_widget.h"
#include "kit/modal_panel.h"
#include "kit/scroll_frame.h"
#include "kit/svg_icon.h"
#include "kit/table_row_frame.h"
#include "kit/text_fields.h"
#include "kit/theme.h"
#include "platforms/ui/platform_logo.h"
#include "publish/date_range_field.h"
#include "shell/navigation_history.h"
#include "shell/provided_holders.h"
#include "workspace/view_list_bloc.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace ltt::publish {

using HM = PublishHistoryPageMetrics;

namespace {

const QString kPublishingRoute = QStringLiteral("/creationII");
// The product's picture of an empty history does not ship; the kit's empty-state drawing stands in.
const IconAsset kEmptyHistoryImage = QStringLiteral("assets/images/empty_states/empty-states-4.svg");

// The order must match the cells that makeRow() adds, since nothing else ties a title to its
// column. The last title stands over the actions, and the page's constructor gives it their
// minimum width.
const QStringList& historyColumnTitles()
{
    static const QStringList titles {QStringLiteral("序号"), QStringLiteral("封面"), QStringLiteral("标题"),
                                     QStringLiteral("类型"), QStringLiteral("发布时间"), QStringLiteral("发布平台"),
                                     QStringLiteral("进度")};
    return titles;
}

AppTextOptions historyTextLook(double size, int weight = 400, Qt::Alignment align = Qt::AlignCenter, int lines = 1,
                               std::optional<QColor> color = std::nullopt)
{
    return AppTextOptions {.overflow = TextOverflow::ellipsis, .fontSize = size, .fontWeight = weight,
                           .textAlign = align, .maxLines = lines, .color = color};
}

QString dayText(const std::optional<QDate>& day, const char* placeholder)
{
    // The placeholders are non-ASCII literals passed as plain char pointers, so they have to be
    // decoded as UTF-8.
    return day ? day->toString(DateRangeField::kDateFormat) : QString::fromUtf8(placeholder);
}

// The logos of the platforms a job went to, wrapping onto a second line when the cell is narrow.
class LogoStrip : public QWidget {
public:
    LogoStrip(QStringList logos, QWidget* parent) : QWidget(parent), m_logos(std::move(logos))
    {
        // The strip gives no size hint of its own, so this keeps room for at least one logo in a
        // narrow cell.
        setMinimumWidth(HM::kLogoSize);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    const QStringList& logos() const { return m_logos; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const int step = HM::kLogoSize + HM::kLogoGap;
        // The last logo of a line needs no gap after it, hence the added gap. With logos of 20,
        // gaps of 5 and a width of 70, the step is 25 and (70 + 5) / 25 = 3 fit on a line; five
        // logos then take (5 + 3 - 1) / 3 = 2 lines. qMax() keeps the divisor at 1 or more in a
        // very narrow cell, and an empty list gives no lines.
        const int perLine = qMax(1, (width() + HM::kLogoGap) / step);
        const int lines = (int(m_logos.size()) + perLine - 1) / perLine;
        int top = (height() - (lines * step - HM::kLogoGap)) / 2;
        for (int line = 0; line < lines; ++line, top += step) {
            const int count = qMin(perLine, int(m_logos.size()) - line * perLine);
            int left = (width() - (count * step - HM::kLogoGap)) / 2;
            for (int i = 0; i < count; ++i, left += step) {
                const QString key = publishHistoryLogoKey(m_logos[line * perLine + i]);
                p.drawPixmap(left, top, platforms::platformLogo(key, HM::kLogoSize, devicePixelRatioF()));
            }
        }
    }

private:
    QStringList m_logos;
};

// A borderless text button of the table's actions, in the primary colour.
AppButton* actionButton(const QString& text, std::function<void()> onTap, QWidget* parent)
{
    AppButton::Options options;
    options.text = text;
    options.textColor = appColors().primary;
    auto* button = new AppButton(ButtonSize::small, ButtonType::none, options, parent);
    button->setOnTap(std::move(onTap));
    return button;
}

// The actions column is as wide as its two buttons: the other columns share what is left, so a
// narrow window never cuts "查看" and "重新编辑".
int historyActionsWidth()
{
    int width = 0;
    for (const QString& text : {QStringLiteral("查看"), QStringLiteral("重新编辑")}) {
        // Real buttons are built just to be measured, so the width follows their font and padding.
        // They have no parent, so the unique_ptr deletes each one after its measurement.
        const std::unique_ptr<AppButton> button(actionButton(text, {}, nullptr));
        width += button->sizeHint().width();
    }
    return width;
}

// Paints the picked range over the calendar's days: the two ends filled, the days between tinted.
class RangeCalendar : public QCalendarWidget {
public:
    explicit RangeCalendar(QWidget* parent) : QCalendarWidget(parent)
    {
        // Month and weekday names are Chinese whatever the system's locale is.
        setLocale(QLocale(QLocale::Chinese, QLocale::China));
        setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
        setGridVisible(false);
        restyle();
        onThemeChanged(this, [this] { restyle(); });
    }
    // The theme's surface, text and hint colours instead of the platform's calendar look.
    void restyle()
    {
        // Runs at construction and again on each theme change, because the style sheet, text
        // formats and arrow icons all contain fixed colours taken from the theme of the moment.
        const AppColors& c = appColors();
        // %1 is the surface, %2 the text and %3 the hint colour. The calendar's own selection is
        // made transparent, so that its highlight does not mix with the range drawn by
        // paintCell().
        setStyleSheet(QStringLiteral("QWidget#qt_calendar_navigationbar { background: %1; }"
                                     "QCalendarWidget QToolButton { color: %2; background: transparent; border: none;"
                                     " font-size: 15px; font-weight: 600; padding: 4px 8px; }"
                                     "QCalendarWidget QToolButton::menu-indicator { image: none; }"
                                     "QCalendarWidget QAbstractItemView { background: %1; color: %2; border: none;"
                                     " selection-background-color: transparent; selection-color: %2; outline: 0; }"
                                     "QCalendarWidget QAbstractItemView:disabled { color: %3; }"
                                     "QCalendarWidget QSpinBox { color: %2; background: %1; }")
                          .arg(c.surface.name(), c.text.name(), c.hint.name()));
        QTextCharFormat days;
        days.setForeground(c.text);
        // Qt draws weekends in red by default; they get the same colour as the other days.
        for (const Qt::DayOfWeek day : {Qt::Saturday, Qt::Sunday})
            setWeekdayTextFormat(day, days);
        QTextCharFormat header;
        header.setForeground(c.secondaryText);
        header.setBackground(c.surface);
        setHeaderTextFormat(header);
        const std::pair<const char*, const char*> arrows[] {{"qt_calendar_prevmonth", "assets/icons/kit/chevron_left.svg"},
                                                            {"qt_calendar_nextmonth", "assets/icons/kit/chevron_right.svg"}};
        // The buttons are found by the object names Qt gives them inside the calendar. If one is
        // not found, it is skipped and keeps its standard arrow.
        for (const auto& [name, icon] : arrows) {
            if (auto* button = findChild<QToolButton*>(QLatin1String(name)))
                button->setIcon(QIcon(renderSvgIcon(QString::fromLatin1(icon), QSize(16, 16), c.text, IconBlendMode::srcIn,
                                                    devicePixelRatioF())));
        }
        // Repaints the days, as paintCell() takes its fill from the theme too.
        updateCells();
    }
    void setRange(std::optional<QDate> start, std::optional<QDate> end)
    {
        m_start = start;
        m_end = end;
        updateCells();
    }

protected:
    // For a range from the 3rd to the 7th, the 3rd and 7th are filled and the 4th to 6th are
    // tinted. With a start and no end yet, just the start is filled. Days outside the range are
    // left to Qt's own drawing. The tint relies on the start not being after the end, an order
    // pick() keeps.
    void paintCell(QPainter* painter, const QRect& rect, QDate date) const override
    {
        const bool isEnd = (m_start && date == *m_start) || (m_end && date == *m_end);
        const bool inside = m_start && m_end && date > *m_start && date < *m_end;
        if (!isEnd && !inside) {
            QCalendarWidget::paintCell(painter, rect, date);
            return;
        }
        // The same painter goes on to draw other cells, so the pen set here must not leak into
        // them.
        painter->save();
        const AppColors& c = appColors();
        QColor fill = c.primary;
        if (inside)
            fill.setAlphaF(0.15);
        // The fill is inset at the top and bottom but not at the sides, so neighbouring days join
        // into one band per week.
        painter->fillRect(rect.adjusted(0, 2, 0, -2), fill);
        painter->setPen(isEnd ? QColor(Qt::white) : c.text);
        painter->drawText(rect, Qt::AlignCenter, QString::number(date.day()));
        painter->restore();
    }

private:
    std::optional<QDate> m_start;
    std::optional<QDate> m_end;
};

// The page behind the open drawer, dimmed; a tap on it closes the drawer.
class DrawerBarrier : public QWidget {
public:
    DrawerBarrier(std::function<void()> onTap, QWidget* parent) : QWidget(parent), m_onTap(std::move(onTap)) {}

protected:
    // An alpha of 102 out of 255 is a 40% black.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0, 0, 0, 102)); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The tap ends in closeDrawer(), which disposes of this widget too; it does so with
        // deleteLater(), so the widget still exists when the handler returns.
        if (event->button() == Qt::LeftButton && m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

} // namespace

DateRangeDialog::DateRangeDialog(std::optional<QDate> start, std::optional<QDate> end, OnConfirm onConfirm,
                                 std::function<void()> onCancel, QDate today, QWidget* parent)
    : QWidget(parent), m_start(start), m_end(end)
{
    setObjectName(QStringLiteral("DateRangeDialog"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(16);
    m_title = new AppText(QString(), historyTextLook(16, 600, Qt::AlignLeft | Qt::AlignVCenter), this);
    column->addWidget(m_title);

    auto* calendar = new RangeCalendar(this);
    m_calendar = calendar;
    calendar->setFixedSize(HM::kCalendarWidth, HM::kCalendarHeight);
    // Days after today cannot be chosen, as nothing has been published on them yet; pick() checks
    // the same limit.
    calendar->setMaximumDate(today);
    // Opens on the month of the day thirty days back, whatever range was passed in. On the 20th
    // that day falls in the previous month; on the 31st it is the 1st of the same month.
    const QDate shown = today.addDays(-30);
    calendar->setCurrentPage(shown.year(), shown.month());
    connect(calendar, &QCalendarWidget::clicked, this, [this](QDate day) { pick(day); });
    column->addWidget(calendar);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(12);
    actions->addStretch(1);
    m_cancel = new AppButton(ButtonSize::small, ButtonType::outline, QStringLiteral("取消"),
                             [onCancel = std::move(onCancel)] {
                                 if (onCancel)
                                     onCancel();
                             });
    // The two days are read when the button is tapped, so the callback gets the current choice.
    // Nothing requires a finished range: the end, or both days, may be empty.
    m_ok = new AppButton(ButtonSize::small, ButtonType::primary, QStringLiteral("确定"),
                         [this, onConfirm = std::move(onConfirm)] {
                             if (onConfirm)
                                 onConfirm(m_start, m_end);
                         });
    actions->addWidget(m_cancel);
    actions->addWidget(m_ok);
    column->addLayout(actions);
    onThemeChanged(this, [this] { update(); });
    // The title was created empty, and the calendar has not yet been told of the range passed in.
    refresh();
}

// A missing day shows its placeholder, so a dialog with no range reads "开始日期 ~ 结束日期".
QString DateRangeDialog::titleText() const
{
    return dayText(m_start, "开始日期") + QStringLiteral(" ~ ") + dayText(m_end, "结束日期");
}

// Clicking the 10th, the 4th and the 20th gives a start of the 10th, then the range 4th to 10th,
// then a new range starting on the 20th. The same day twice gives a one-day range. The start is
// never left after the end.
void DateRangeDialog::pick(QDate day)
{
    if (!day.isValid() || day > m_calendar->maximumDate())
        return;
    // A first click, or one after a finished range, starts a new range; the second ends it.
    if (!m_start || m_end) {
        m_start = day;
        m_end.reset();
    } else if (day < *m_start) {
        // The old start must move to the end before it is overwritten.
        m_end = m_start;
        m_start = day;
    } else {
        m_end = day;
    }
    logDebug(QStringLiteral("选择的日期范围: ") + titleText());
    refresh();
}

void DateRangeDialog::refresh()
{
    m_title->setText(titleText());
    // The cast holds because the constructor stores a RangeCalendar in m_calendar, and that type
    // is local to this source file.
    static_cast<RangeCalendar*>(m_calendar)->setRange(m_start, m_end);
}

void DateRangeDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(appColors().surface);
    p.drawRoundedRect(QRectF(rect()), 10, 10);
}

// The search bar, the table frame and the pager are built once; later answers change the rows, the
// pager's numbers and what is visible. The closing load() fetches the first page without waiting
// for a search.
PublishHistoryPage::PublishHistoryPage(PublishJobCover::Loader coverLoader, QWidget* parent)
    : QWidget(parent), m_coverLoader(std::move(coverLoader))
{
    setObjectName(QStringLiteral("PublishHistoryPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 24);
    column->setSpacing(16);

    auto* searchBar = new QHBoxLayout;
    searchBar->setSpacing(12);
    // A range changed in the field and one confirmed in the dialog both end in setRange().
    m_range = new DateRangeField(m_query.start, m_query.end, [this](auto start, auto end) { setRange(start, end); },
                                 [this] { openRangeDialog(); }, this);
    m_range->setFixedHeight(HM::kSearchHeight);

    KitTextField::Options keywordOptions;
    keywordOptions.decoration.hintText = QStringLiteral("请输入搜索的关键字");
    keywordOptions.decoration.borderRadius = 4;
    keywordOptions.decoration.contentPadding = QMargins(10, 0, 10, 0);
    keywordOptions.decoration.prefix = new SvgIcon(QStringLiteral("assets/icons/24x/search.svg"), 16);
    // The clear button is made before the text field because it is part of the field's options.
    // Its callback reads m_keyword at the time of the tap, when the field has long been assigned.
    m_keywordClear = new AppIconButton(20, QStringLiteral("assets/icons/kit/clear.svg"), [this] {
        m_keyword->setText({});
        search();
    }, {.iconSize = 16});
    keywordOptions.decoration.suffix = m_keywordClear;
    keywordOptions.onSubmit = [this] { search(); };
    m_keyword = new KitTextField(keywordOptions, this);
    m_keyword->setFixedHeight(HM::kSearchHeight);
    m_keywordClear->setVisible(false);
    // Typing just records the keyword and toggles the clear button. The search itself waits for
    // Enter, the clear button or the query button, so there is no request per keystroke.
    connect(m_keyword, &KitTextField::textChanged, this, [this](const QString& text) {
        m_query.keyword = text;
        logDebug(QStringLiteral("搜索关键字: ") + text);
        m_keywordClear->setVisible(!text.isEmpty());
    });

    // The "×" of a chosen type lifts the filter: no value is the empty text.
    m_type = new AppSelect({{QStringLiteral("article"), QStringLiteral("图文")}, {QStringLiteral("video"), QStringLiteral("视频")}},
                           std::optional<QString>(m_query.type),
                           [this](const std::optional<QString>& value) {
                               // Unlike a typed keyword, a chosen type is searched for at once.
                               logDebug(QStringLiteral("选择的类型: ") + value.value_or(QString()));
                               m_query.type = value.value_or(QString());
                               search();
                           },
                           AppSelectOptions {QStringLiteral("请选择类型"), ButtonSize::large, true}, this);
    m_type->setFixedHeight(HM::kSearchHeight);
    m_queryButton = new AppButton(ButtonSize::large, ButtonType::primary, QStringLiteral("查询"), [this] { search(); }, this);
    m_queryButton->setFixedSize(HM::kQueryWidth, HM::kSearchHeight);
    searchBar->addWidget(m_range, 1);
    searchBar->addWidget(m_keyword, 1);
    searchBar->addWidget(m_type, 1);
    searchBar->addWidget(m_queryButton);
    column->addLayout(searchBar);

    auto* table = new QWidget(this);
    auto* tableColumn = new QVBoxLayout(table);
    tableColumn->setContentsMargins(0, 0, 0, 0);
    tableColumn->setSpacing(0);
    auto* header = new TableRowFrame(true, HM::kHeaderHeight, table);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(8, 0, 8, 0);
    headerRow->setSpacing(0);
    // Measured once, before the header and the first rows, as both use it as the minimum width of
    // the last column.
    m_actionsWidth = historyActionsWidth();
    const QStringList titles = historyColumnTitles();
    for (const QString& title : titles) {
        // Sized as the rows' cells are, so that every title stands over its column.
        auto* cell = new AppText(title, historyTextLook(13, 600), header);
        cell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // Compares addresses, not texts: `title` refers to an element inside `titles`, so this is
        // true for the last one alone.
        if (&title == &titles.back())
            cell->setMinimumWidth(m_actionsWidth);
        headerRow->addWidget(cell, 1);
    }
    tableColumn->addWidget(header);

    m_list = new QWidget;
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(0);
    // The stretch stays behind the rows, which redraw() inserts by index, and keeps a short page
    // at the top.
    m_listLayout->addStretch(1);
    auto* scroll = makeTransparentScrollArea(table);
    m_scroll = scroll;
    scroll->setWidgetResizable(true);
    scroll->setWidget(m_list);
    applyListScrollBehaviour(scroll);
    // Has to follow setWidget(), which switches the background filling of its widget on.
    m_list->setAutoFillBackground(false);
    tableColumn->addWidget(scroll, 1);

    // Shares the table's space with the scroll area; redraw() shows one of the two.
    m_empty = new QWidget(table);
    auto* emptyColumn = new QVBoxLayout(m_empty);
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(new SvgIcon(kEmptyHistoryImage, HM::kEmptyImageSize), 0, Qt::AlignHCenter);
    emptyColumn->addWidget(new AppText(QStringLiteral("你还没有发布过任何内容"), historyTextLook(14, 400, Qt::AlignCenter, 1,
                                                                                   appColors().secondaryText)),
                           0, Qt::AlignHCenter);
    // With a stretch of 2 below and 1 above, a third of the free height lies over the picture,
    // which puts it above the middle.
    emptyColumn->addStretch(2);
    m_empty->hide();
    tableColumn->addWidget(m_empty, 1);
    column->addWidget(table, 1);

    // Goes straight to load(), since search() would set the page back to 1.
    m_pager = new AppPager(m_totalPages, m_query.page, [this](int page) {
        m_query.page = page;
        load();
    }, HM::kMaxPageButtons, this);
    m_pager->setGapBeforeNext(HM::kGapBeforeNext);
    column->addWidget(m_pager, 0, Qt::AlignRight);

    // An empty, hidden widget until showRecord() replaces it. After closeDrawer() the pointer is
    // null, which placeDrawer() allows for.
    m_drawer = new QWidget(this);
    m_drawer->hide();
    load();
}

PublishHistoryPage::~PublishHistoryPage() = default;

// Gives null for an index without a row.
QWidget* PublishHistoryPage::rowWidget(int index) const
{
    return index >= 0 && index < int(m_rowWidgets.size()) ? m_rowWidgets[std::size_t(index)] : nullptr;
}

void PublishHistoryPage::search()
{
    // Changed filters can leave fewer pages than the one now shown, so each search starts at the
    // first.
    m_query.page = 1;
    load();
}

void PublishHistoryPage::setRange(std::optional<QDate> start, std::optional<QDate> end)
{
    m_query.start = start;
    m_query.end = end;
    // Keeps the field's text in step when the range came from the dialog.
    m_range->setRange(start, end);
    search();
}

// A coroutine: it gives control back to the event loop while the answer is on its way, and the
// page may be destroyed in that time. Hence the QPointer, checked before any member is touched
// after the wait. A failed load keeps the old rows and emits loadFailed().
QCoro::Task<> PublishHistoryPage::load()
{
    QPointer<PublishHistoryPage> self(this);
    // The query as it was sent; m_query may change during the wait, and the check for an empty
    // first page needs the page that was asked for.
    const PublishHistoryQuery asked = m_query;
    auto loading = loadPublishHistory(asked);
    std::optional<PublishHistoryAnswer> answer = co_await std::move(loading);
    if (!self)
        co_return;
    if (!answer) {
        Q_EMIT loadFailed();
        co_return;
    }
    m_totalPages = answer->totalPages;
    m_rows = std::move(answer->rows);
    // An empty first page means there is nothing to page through, so redraw() hides the pager. An
    // empty later page keeps it, so that the user can go back.
    m_firstPageEmpty = m_rows.empty() && asked.page == 1;
    redraw();
    Q_EMIT loaded();
}

void PublishHistoryPage::redraw()
{
    // The old rows remain in the layout until the event loop deletes them. Inserting at index i
    // puts the new ones in order ahead of both the old rows and the stretch.
    for (QWidget* row : m_rowWidgets)
        row->deleteLater();
    m_rowWidgets.clear();
    for (int i = 0; i < int(m_rows.size()); ++i) {
        QWidget* row = makeRow(i, m_list);
        m_listLayout->insertWidget(i, row);
        m_rowWidgets.push_back(row);
    }
    const bool empty = m_rows.empty();
    m_scroll->setVisible(!empty);
    m_empty->setVisible(empty);
    // The pager is given at least one page, even when the answer counts none.
    m_pager->setPages(qMax(1, m_totalPages), m_query.page);
    m_pager->setVisible(!m_firstPageEmpty);
}

// The reference to the record is used during this call alone; the buttons capture the index,
// because load() replaces m_rows. The cells follow the order of historyColumnTitles() and have
// equal stretch.
QWidget* PublishHistoryPage::makeRow(int index, QWidget* parent)
{
    const PublishHistoryRecord& record = m_rows[std::size_t(index)];
    auto* row = new TableRowFrame(false, HM::kRowHeight, parent);
    auto* cells = new QHBoxLayout(row);
    cells->setContentsMargins(8, 0, 8, 0);
    cells->setSpacing(0);
    auto text = [row](const QString& shown) {
        auto* label = new AppText(shown, historyTextLook(14), row);
        // Ignoring the text's own width lets the equal stretch alone decide the column, so a long
        // title cannot push the row out of line with the header. The elided text can be read in
        // full in the tooltip.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        if (!shown.isEmpty())
            HoverTooltip::attach(label, shown);
        return label;
    };
    cells->addWidget(text(record.serial), 1);
    auto* coverCell = new QWidget(row);
    auto* coverLayout = new QHBoxLayout(coverCell);
    coverLayout->setContentsMargins(0, 0, 0, 0);
    coverLayout->addWidget(new PublishJobCover(record.cover, m_coverLoader, coverCell), 0, Qt::AlignCenter);
    coverCell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    cells->addWidget(coverCell, 1);
    cells->addWidget(text(record.title), 1);
    cells->addWidget(text(record.typeLabel), 1);
    cells->addWidget(text(record.completionTime), 1);
    auto* logos = new LogoStrip(record.logos, row);
    logos->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    cells->addWidget(logos, 1);
    auto* actions = new QWidget(row);
    actions->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The same minimum as the last header cell, so that both shrink alike.
    actions->setMinimumWidth(m_actionsWidth);
    auto* actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->setSpacing(0);
    actionRow->addStretch(1);
    auto* view = actionButton(QStringLiteral("查看"), [this, index] { showRecord(index); }, actions);
    view->setObjectName(QStringLiteral("historyView"));
    actionRow->addWidget(view);
    // A job without its view cannot be edited again.
    if (!record.viewId.isEmpty()) {
        auto* again = actionButton(QStringLiteral("重新编辑"), [this, index] { editAgain(index); }, actions);
        again->setObjectName(QStringLiteral("historyEditAgain"));
        actionRow->addWidget(again);
    }
    actionRow->addStretch(1);
    cells->addWidget(actions, 1);
    return row;
}

void PublishHistoryPage::showRecord(int index)
{
    if (index < 0 || index >= int(m_rows.size()))
        return;
    // A copy, so the chosen record outlasts a reload that replaces m_rows.
    m_selected = m_rows[std::size_t(index)];
    // Removes the constructor's empty widget or a drawer still open. The old panel goes with it as
    // a child, and m_panel is set anew below.
    delete m_drawer;
    m_drawer = new QWidget(this);
    m_drawer->setObjectName(QStringLiteral("PublishHistoryDrawer"));
    // Created before the panel, so that the panel, as the later sibling, is stacked above it and
    // gets its own clicks.
    new DrawerBarrier([this] { closeDrawer(); }, m_drawer);
    PublishJobPanelJob job;
    job.coverUrl = m_selected->cover;
    job.title = m_selected->title;
    for (const PublishHistoryAccountResult& result : m_selected->results)
        job.entries.push_back({result.logoAsset, result.platformAvatar, result.platformUsername, result.status, result.response});
    m_panel = new PublishJobPanel(job, [this] { closeDrawer(); }, m_coverLoader, m_drawer);
    // The drawer belongs to no layout and is added after the page's other children, so it has to
    // be shown, raised and given its geometry by hand.
    m_drawer->show();
    m_drawer->raise();
    placeDrawer();
}

// Called from taps on the barrier or in the panel, both inside the drawer. deleteLater() lets that
// handler finish, where a plain delete would destroy the widget it runs in. m_drawer is cleared at
// once, so a resize before the deletion leaves the old drawer alone.
void PublishHistoryPage::closeDrawer()
{
    m_selected.reset();
    m_panel = nullptr;
    if (m_drawer) {
        m_drawer->hide();
        m_drawer->deleteLater();
        m_drawer = nullptr;
    }
}

void PublishHistoryPage::placeDrawer()
{
    if (!m_drawer)
        return;
    m_drawer->setGeometry(rect());
    // The panel is pinned to the right edge at full height: on a page 1200 wide it starts at 1200
    // - 350 = 850. The other child, the barrier, covers the whole page.
    for (QWidget* child : m_drawer->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child == m_panel)
            child->setGeometry(width() - PublishHistoryMetrics::kPanelWidth, 0, PublishHistoryMetrics::kPanelWidth, height());
        else
            child->setGeometry(rect());
    }
}

void PublishHistoryPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // No layout manages the drawer, so it has to follow the page's size here.
    placeDrawer();
}

// Opens the publishing page and asks the view list for a copy of the job's view, so the edit
// starts from a copy and not from the view that was published.
void PublishHistoryPage::editAgain(int index)
{
    if (index < 0 || index >= int(m_rows.size()) || m_rows[std::size_t(index)].viewId.isEmpty())
        return;
    // Copied out of the row because m_rows goes away with the page; after the navigation below
    // just this text and the bloc pointer are used.
    const QString viewId = m_rows[std::size_t(index)].viewId;
    // Found before navigating: the route change may take this page away.
    const std::shared_ptr<workspace::ViewListBloc> views = findHolderInWindow<workspace::ViewListBloc>(this);
    navigateWithHistory(this, kPublishingRoute);
    if (!views) {
        logWarn(QStringLiteral("[PublishHistoryPage] no workspace view list to copy view ") + viewId);
        return;
    }
    views->add(workspace::views_event::CopyView {viewId});
}

void PublishHistoryPage::openRangeDialog()
{
    // One dialog at a time: a second tap does nothing while the first is open.
    if (m_dialog)
        return;
    // The dialog starts from the range in use and touches the query just through the confirm
    // callback, so cancelling leaves the filter as it was.
    auto* dialog = new DateRangeDialog(
        m_query.start, m_query.end,
        [this](std::optional<QDate> start, std::optional<QDate> end) {
            if (m_dialog)
                closeModalPanel(m_dialog);
            setRange(start, end);
        },
        [this] {
            if (m_dialog)
                closeModalPanel(m_dialog);
        });
    m_dialog = dialog;
    ModalPanel* panel = openModalPanel(dialog, this);
    QPointer<PublishHistoryPage> self(this);
    // Clears the pointer however the panel was closed; without this the check at the top would
    // keep the dialog from opening again.
    connect(panel, &ModalPanel::closed, this, [self] {
        if (self)
            self->m_dialog = nullptr;
    });
}

} // namespace ltt::publish

#include "moc_publish_history_page.cpp"
