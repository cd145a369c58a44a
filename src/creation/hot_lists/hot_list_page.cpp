/*
 * Shows one source's hot list a page at a time, with a pager below the rows. Data goes one way: an
 * arrow sends a FetchPage event to the IndexBloc, the bloc's new state calls rebuild(), and
 * showEntry() turns this list's entry into the progress, error or list pane. Nothing changes on
 * screen at the click itself. Rows are built on demand from the page's items, and a click on one
 * reaches openItem(), which copies the title or opens the detail page, depending on the source.
 */
#include "creation/hot_lists/hot_list_page.h"

#include "creation/hot_lists/hot_cover_image.h"
#include "creation/hot_lists/hot_page_parts.h"
#include "creation/hot_lists/index_bloc.h"
#include "creation/hot_lists/topic_menu.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/kit_widget.h"
#include "kit/lazy_rows.h"
#include "kit/theme.h"
#include "kit/toasts.h"
#include "shell/navigation_history.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace ltt::hotlists {

namespace {

using PageM = HotListPageMetrics;

// The row constructor tests weibo first and gives it a rank badge, so in effect sspai is the
// source left with no leading picture at all.
bool showsCover(const QString& source)
{
    return source != QLatin1String("weibo") && source != QLatin1String("sspai");
}

// One item: the leading picture or badge, title and value line, "收藏" and "AI 创作".
class HotItemRow : public QWidget {
public:
    HotItemRow(HotItemPtr item, int position, std::function<void()> onOpen, QWidget* parent)
        : QWidget(parent), m_onOpen(std::move(onOpen))
    {
        setObjectName(QStringLiteral("hotItemRow"));
        setClickCursor(this);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 8, 16, 8);
        row->setSpacing(12);
        const QString& source = item->source;
        if (source == QLatin1String("weibo")) {
            auto* badge = new RankBadge(position, PageM::kBadge, this);
            badge->setObjectName(QStringLiteral("weiboBadge"));
            row->addWidget(badge, 0, Qt::AlignVCenter);
        } else if (showsCover(source)) {
            auto* cover = new HotCoverImage(item->cover, PageM::kCoverRadius, this);
            cover->setObjectName(QStringLiteral("hotItemCover"));
            // The fixed size also sets how large the cover is decoded, since HotCoverImage takes
            // its bound from its size when first shown.
            cover->setFixedSize(PageM::kCover, PageM::kCover);
            row->addWidget(cover, 0, Qt::AlignVCenter);
        }
        auto* texts = new QVBoxLayout;
        texts->setSpacing(4);
        AppText::Options titleOptions;
        titleOptions.fontSize = 14;
        titleOptions.fontWeight = 500;
        titleOptions.maxLines = 2;
        m_title = new AppText(item->title, titleOptions, this);
        AppText::Options lineOptions;
        lineOptions.fontSize = 12;
        m_value = new AppText(hotValueLine(source, item->hotValue), lineOptions, this);
        m_value->setObjectName(QStringLiteral("hotValueLine"));
        // Equal stretches above and below keep the two texts centred in the row, whether the title
        // takes one line or two.
        texts->addStretch(1);
        texts->addWidget(m_title);
        texts->addWidget(m_value);
        texts->addStretch(1);
        row->addLayout(texts, 1);

        auto* trailing = new QWidget(this);
        // A fixed width with equal stretch for both buttons keeps them in the same columns from
        // row to row, however long the titles are.
        trailing->setFixedWidth(PageM::kTrailingWidth);
        auto* controls = new QHBoxLayout(trailing);
        controls->setContentsMargins(0, 0, 0, 0);
        controls->setSpacing(PageM::kTrailingGap);
        // The callback holds its own copy of the item pointer, because it runs long after the
        // constructor's argument is gone.
        auto* favourite = makeFavouriteButton([this, item] { favouriteHotItem(this, *item, item->source); }, std::nullopt, trailing);
        controls->addWidget(favourite, 1);
        auto* ai = new AICreationButton([item] { return item->title; }, {}, trailing);
        controls->addWidget(ai, 1);
        row->addWidget(trailing, 0, Qt::AlignVCenter);

        const auto applyTheme = [this] {
            m_title->setColor(appColors().text);
            m_value->setColor(appColors().secondaryText);
            update();
        };
        // Run once by hand for the current theme, then again on each change.
        applyTheme();
        onThemeChanged(this, applyTheme);
    }

protected:
    void enterEvent(QEnterEvent*) override { m_hovered = true; update(); }
    void leaveEvent(QEvent*) override { m_hovered = false; update(); }
    void mousePressEvent(QMouseEvent* event) override { m_pressed = event->button() == Qt::LeftButton; }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A click needs a left press and a left release, both on this row, so pressing and then
        // sliding off cancels it.
        const bool tap = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
        // Reset before the callback, which may lead away from this page.
        m_pressed = false;
        if (tap && m_onOpen)
            m_onOpen();
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (m_hovered) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(appColors().hover);
            painter.drawRoundedRect(QRectF(rect()).adjusted(4, 0, -4, 0), 8, 8);
        }
        painter.setPen(QPen(appColors().divider, 1));
        // Half a pixel above the bottom edge, so the one-pixel line fills exactly the last pixel
        // row instead of blurring over two.
        painter.drawLine(QPointF(16, height() - 0.5), QPointF(width() - 16, height() - 0.5));
    }

private:
    std::function<void()> m_onOpen;
    AppText* m_title;
    AppText* m_value;
    bool m_hovered = false;
    bool m_pressed = false;
};

} // namespace

// The number is written out in full, without grouping or rounding: 36kr with 12000 reads
// "阅读：12000". For netease the line is empty, though the row still keeps its label.
QString hotValueLine(const QString& source, qint64 hotValue)
{
    if (source == QLatin1String("36kr"))
        return QStringLiteral("阅读：") + QString::number(hotValue);
    if (source == QLatin1String("netease"))
        return {};
    return QStringLiteral("🔥") + QString::number(hotValue);
}

// For these sources a click copies the title instead of opening a page; openItem() is where this
// is applied.
bool rowCopiesTitle(const QString& source)
{
    return source == QLatin1String("baidu") || source == QLatin1String("weibo");
}

HotListPage::HotListPage(HotListPtr list, std::shared_ptr<IndexBloc> bloc, QWidget* parent)
    : QWidget(parent), m_list(std::move(list)), m_bloc(std::move(bloc))
{
    setObjectName(QStringLiteral("HotListPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* heading = new QWidget(this);
    heading->setObjectName(QStringLiteral("hotListHeading"));
    auto* headingRow = new QHBoxLayout(heading);
    headingRow->setContentsMargins(12, 10, 16, 10);
    headingRow->setSpacing(8);
    auto* back = new AppIconButton(32, QStringLiteral("assets/icons/24x/arrow-left.svg"), [this] { navigateBack(this); },
                                   backButtonOptions(), heading);
    back->setObjectName(QStringLiteral("hotListBack"));
    headingRow->addWidget(back, 0, Qt::AlignVCenter);
    AppText::Options titleOptions;
    titleOptions.fontSize = 16;
    titleOptions.fontWeight = 600;
    titleOptions.maxLines = 2;
    // A missing list gives an empty heading here, and rebuild() then finds no entry and shows the
    // progress pane.
    auto* title = new AppText(m_list ? m_list->title : QString(), titleOptions, heading);
    title->setObjectName(QStringLiteral("hotListTitle"));
    headingRow->addWidget(title, 1);
    column->addWidget(heading);

    m_body = new QStackedWidget(this);
    m_progress = makeCenteredProgress(m_body);
    m_error = makeCenteredMessage(QStringLiteral("数据加载失败，请重试"), m_body);
    m_listPane = new QWidget(m_body);
    auto* paneColumn = new QVBoxLayout(m_listPane);
    paneColumn->setContentsMargins(0, 0, 0, 8);
    paneColumn->setSpacing(4);
    m_rows = new LazyRows(m_listPane);
    paneColumn->addWidget(m_rows, 1);
    auto* pager = new QHBoxLayout;
    pager->setSpacing(8);
    pager->addStretch(1);
    // Both arrows count from the page being shown, not from a separate counter, so repeated clicks
    // before new data arrives ask for the same page.
    m_previous = new AppIconButton(32, QStringLiteral("assets/icons/kit/chevron_left.svg"), [this] {
        if (m_shown && m_shown->data)
            requestPage(m_shown->data->page - 1);
    }, pagerArrowOptions(), m_listPane);
    m_previous->setObjectName(QStringLiteral("hotPagerPrevious"));
    AppText::Options pagerOptions;
    pagerOptions.fontSize = 14;
    pagerOptions.textAlign = Qt::AlignCenter;
    m_pager = new AppText(QString(), pagerOptions, m_listPane);
    m_pager->setObjectName(QStringLiteral("hotPagerText"));
    m_next = new AppIconButton(32, QStringLiteral("assets/icons/kit/chevron_right.svg"), [this] {
        if (m_shown && m_shown->data)
            requestPage(m_shown->data->page + 1);
    }, pagerArrowOptions(), m_listPane);
    m_next->setObjectName(QStringLiteral("hotPagerNext"));
    pager->addWidget(m_previous);
    pager->addWidget(m_pager);
    pager->addWidget(m_next);
    pager->addStretch(1);
    paneColumn->addLayout(pager);
    m_body->addWidget(m_progress);
    m_body->addWidget(m_error);
    m_body->addWidget(m_listPane);
    column->addWidget(m_body, 1);

    const auto applyTheme = [title, this] {
        title->setColor(appColors().text);
        m_pager->setColor(appColors().text);
    };
    applyTheme();
    onThemeChanged(this, applyTheme);

    // Any change of the bloc's state ends up here, including changes to other lists; rebuild()
    // filters those out.
    if (m_bloc)
        m_bloc->subscribe(this, [this](const IndexState&) { rebuild(); });
    // Shows what the state already holds without waiting for its next change. It must come after
    // the panes and the pager are built, since showEntry() uses them.
    rebuild();
}

QString HotListPage::shownState() const
{
    if (m_body->currentWidget() == m_error)
        return QStringLiteral("error");
    if (m_body->currentWidget() == m_listPane)
        return QStringLiteral("list");
    return QStringLiteral("progress");
}

QString HotListPage::pagerText() const
{
    return m_pager->text();
}

void HotListPage::rebuild()
{
    std::shared_ptr<const HotPageEntry> entry;
    if (m_bloc && m_list) {
        const auto& pages = m_bloc->state().paginationData;
        if (const auto it = pages.find(m_list->name); it != pages.end())
            entry = it->second;
    }
    // Entries are compared by pointer, so a change elsewhere in the state leaves the rows alone,
    // and an update to this list must arrive as a new entry object. m_everShown lets the first
    // call through: with no entry yet, both pointers are null and the progress pane would
    // otherwise not be chosen.
    if (m_everShown && entry == m_shown)
        return;
    m_everShown = true;
    // Kept so that the entry outlives this call, as the arrows read the page number from it later.
    m_shown = entry;
    showEntry(entry.get());
}

void HotListPage::showEntry(const HotPageEntry* entry)
{
    // Loading is tested first, so an entry being fetched again shows progress even if it still
    // carries data or an earlier error.
    if (!entry || entry->isLoading) {
        m_body->setCurrentWidget(m_progress);
        return;
    }
    if (entry->hasError || !entry->data) {
        m_body->setCurrentWidget(m_error);
        return;
    }
    // This copy is captured by the row builder below and keeps the items alive for rows that are
    // made later.
    const HotListPtr page = entry->data;
    // Pages count from 0 and are displayed from 1: page 0 with maxPage 4 reads "1 / 5", with only
    // the next arrow enabled. On page 4 it reads "5 / 5" and only the previous arrow is enabled.
    m_pager->setText(QString::number(page->page + 1) + QStringLiteral(" / ") + QString::number(page->maxPage + 1));
    m_previous->setEnabled(page->page >= 1);
    m_next->setEnabled(page->page < page->maxPage);
    m_rows->setRows(int(page->items.size()), [](int, int) { return PageM::kRowHeight; },
                    [this, page](int index, QWidget* parent) { return makeRow(page->items[std::size_t(index)], index + 1, parent); });
    m_body->setCurrentWidget(m_listPane);
}

QWidget* HotListPage::makeRow(const HotItemPtr& item, int position, QWidget* parent)
{
    // The index passed in was zero-based, while the position given to the rank badge starts at 1.
    return new HotItemRow(item, position, [this, item] { openItem(item); }, parent);
}

void HotListPage::openItem(const HotItemPtr& item)
{
    if (rowCopiesTitle(item->source)) {
        QApplication::clipboard()->setText(item->title);
        showSuccessToast(this, QStringLiteral("当前标题已复制"));
        return;
    }
    navigateWithHistory(this, QStringLiteral("/my/hot_detail"), QVariantMap {{QStringLiteral("item"), QVariant::fromValue(item)}});
}

// The page number is sent on unchecked; the limits are kept by showEntry(), which disables an
// arrow at either end.
void HotListPage::requestPage(qint64 page)
{
    if (m_bloc && m_list)
        m_bloc->add(index_event::FetchPage {m_list->name, page});
}

} // namespace ltt::hotlists

#include "moc_hot_list_page.cpp"
