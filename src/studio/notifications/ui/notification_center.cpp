/*
 * Builds the notification centre and opens it as a panel placed at the button that was tapped.
 * State flows down: the centre subscribes to its holder and hands each state to the header, the
 * filter bar and the list, whose showState methods set texts, selection and visibility from it.
 * Taps flow up through callbacks into holder operations, and their effect becomes visible when the
 * holder reports a new state. The list matches its rows to the notifications by id, so a row and
 * its open menu survive an update. Opening a notification and closing the panel are handled by the
 * centre itself.
 */
#include "studio/notifications/ui/notification_center.h"

#include "kit/app_text.h"
#include "kit/kit_widget.h"
#include "kit/modal_panel.h"
#include "kit/popover.h"
#include "kit/scroll_frame.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "kit/toasts.h"
#include "studio/notifications/ui/notification_detail_dialog.h"
#include "studio/notifications/ui/notification_parts.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

#include <map>

namespace ltt::studio {

namespace {

const QString kBellIcon = QStringLiteral("assets/icons/material/f237.svg");
const QString kMarkAllIcon = QStringLiteral("assets/icons/material/f638.svg");
const QString kRefreshIcon = QStringLiteral("assets/icons/material/e514.svg");
const QString kCloseIcon = QStringLiteral("assets/icons/material/e16a.svg");
const QString kEmptyIcon = QStringLiteral("assets/icons/material/e451.svg");
const QString kBannerIcon = QStringLiteral("assets/icons/material/f57e.svg");
const QString kMenuIcon = QStringLiteral("assets/icons/material/e402.svg");

// A thin rule in the outline colour: horizontal under the header and the filter bar, vertical
// after each tab.
QWidget* centerRule(Qt::Orientation orientation)
{
    BoxDecoration line;
    line.fill = NotificationPalette::current().outline;
    line.radius = 0;
    auto* rule = new NotificationBox(line);
    // Only the thickness is fixed; the length is left to the layout the rule is put in.
    if (orientation == Qt::Horizontal)
        rule->setFixedHeight(1);
    else
        rule->setFixedWidth(1);
    return rule;
}

} // namespace

// --- header ------------------------------------------------------------------------------

HeaderIconAction::HeaderIconAction(const QString& icon, const QString& text, std::function<void()> onTap, QWidget* parent)
    : AppIconButton(NotificationMetrics::kHeaderAction, icon, std::move(onTap),
                    [&] {
                        // The options are filled in by a lambda called on the spot, because the
                        // base class needs them before this constructor's body runs. It reads the
                        // text parameter rather than m_text, which is initialised only after the
                        // base.
                        const NotificationPalette p = NotificationPalette::current();
                        AppIconButton::Options o;
                        o.iconColor = p.secondaryText;
                        o.hoverIconColor = p.accentBlue;
                        // Only the icon answers the pointer: the box stays transparent.
                        o.hoverColor = QColor(Qt::transparent);
                        o.iconSize = 20;
                        o.tooltip = text;
                        return o;
                    }(),
                    parent),
      m_text(text)
{
    setClickCursor(this);
}

NotificationCenterHeader::NotificationCenterHeader(std::function<void()> onMarkAll, std::function<void()> onRefresh,
                                                   std::function<void()> onClose, QWidget* parent)
    : QWidget(parent)
{
    const NotificationPalette p = NotificationPalette::current();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(NotificationMetrics::kPadding, 12, 12, 12);
    row->setSpacing(10);
    row->addWidget(new SvgIcon(kBellIcon, 22, p.accentBlue, IconBlendMode::srcIn));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    m_title = notificationText(QStringLiteral("任务通知"), p.accentBlue, 16, 700);
    // Stays empty until the first showState, which the centre calls at the end of its own
    // constructor.
    m_unread = notificationText(QString(), p.secondaryText, 12, 400);
    titles->addWidget(m_title);
    titles->addWidget(m_unread);
    // The titles take all the spare width, which pushes the three actions to the right edge.
    row->addLayout(titles, 1);
    m_markAll = new HeaderIconAction(kMarkAllIcon, QStringLiteral("全部标记已读"), std::move(onMarkAll));
    m_refresh = new HeaderIconAction(kRefreshIcon, QStringLiteral("刷新"), std::move(onRefresh));
    m_close = new HeaderIconAction(kCloseIcon, QStringLiteral("关闭"), std::move(onClose));
    row->addWidget(m_markAll);
    row->addWidget(m_refresh);
    row->addWidget(m_close);
}

// With 3 unread the line reads "3 条未读" in the accent colour and the mark-all action shows. At 0 or
// below the line says there is nothing unread, turns to the secondary colour, and the action is
// hidden since it would have nothing to mark.
void NotificationCenterHeader::showState(const NotificationListState& state)
{
    const NotificationPalette p = NotificationPalette::current();
    if (state.unreadCount < 1) {
        m_unread->setText(QStringLiteral("暂无未读消息"));
        m_unread->setColor(p.secondaryText);
    } else {
        m_unread->setText(QString::number(state.unreadCount) + QStringLiteral(" 条未读"));
        m_unread->setColor(p.accentBlue);
    }
    m_markAll->setVisible(state.unreadCount > 0);
}

QString NotificationCenterHeader::unreadLine() const
{
    return m_unread->text();
}

// --- filter bar ----------------------------------------------------------------------------

FilterTab::FilterTab(const QString& text, std::function<void()> onTap, QWidget* parent)
    : PressableWidget(parent), m_text(text), m_onTap(std::move(onTap))
{
    setClickCursor(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Changes only the look and does not run the tap callback, so showState can call it for each state
// without starting another load.
void FilterTab::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

QSize FilterTab::sizeHint() const
{
    return QSize(80, 40);
}

// The tab does not select itself. The tap asks for a load, and the highlight moves when the
// holder's state comes back with the new filter.
void FilterTab::onTap()
{
    if (m_onTap)
        m_onTap();
}

void FilterTab::paintEvent(QPaintEvent*)
{
    const NotificationPalette p = NotificationPalette::current();
    QPainter painter(this);
    // Selection wins over hovering: a selected tab keeps its tint under the pointer.
    if (m_selected)
        painter.fillRect(rect(), withAlpha(p.accentBlue, 0.15));
    else if (isHovered())
        painter.fillRect(rect(), withAlpha(p.secondaryText, 0.08));
    painter.setPen(m_selected ? p.accentBlue : p.primaryText);
    painter.setFont(uiFont(14, m_selected ? 600 : 500));
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}

NotificationFilterBar::NotificationFilterBar(std::function<void(NotificationFilter)> onFilter, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Both tabs hold their own copy of the callback. It is called without a check for an empty
    // function, so the bar must be given a real one.
    m_all = new FilterTab(QStringLiteral("全部"), [onFilter] { onFilter(NotificationFilter::all); });
    m_unread = new FilterTab(QStringLiteral("未读"), [onFilter] { onFilter(NotificationFilter::unread); });
    for (FilterTab* tab : {m_all, m_unread}) {
        // Equal stretch factors, together with the tabs' expanding policy, give the two the same
        // width whatever their texts.
        row->addWidget(tab, 1);
        row->addWidget(centerRule(Qt::Vertical));
    }
    // Matches the holder's initial state, which has no filter.
    m_all->setSelected(true);
}

void NotificationFilterBar::showState(const NotificationListState& state)
{
    // The filter has three possible values, and only an explicit false means the unread tab.
    // Testing the optional as a condition would be wrong here: it is true for a held false as
    // well. No filter, or a filter of true, selects the first tab.
    const bool unread = state.readFilter == std::optional<bool>(false);
    m_unread->setSelected(unread);
    m_all->setSelected(!unread);
}

FilterTab* NotificationFilterBar::tab(NotificationFilter filter) const
{
    return filter == NotificationFilter::unread ? m_unread : m_all;
}

NotificationFilter NotificationFilterBar::selected() const
{
    // Read back from the tab's flag rather than stored twice, so the answer cannot differ from
    // what is highlighted.
    return m_unread->isSelected() ? NotificationFilter::unread : NotificationFilter::all;
}

// --- list pieces ---------------------------------------------------------------------------

NewNotificationsBanner::NewNotificationsBanner(std::function<void()> onTap, QWidget* parent)
    : PressableWidget(parent), m_onTap(std::move(onTap))
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize NewNotificationsBanner::sizeHint() const
{
    return QSize(NotificationMetrics::kPanelWidth, 36);
}

void NewNotificationsBanner::onTap()
{
    if (m_onTap)
        m_onTap();
}

void NewNotificationsBanner::paintEvent(QPaintEvent*)
{
    const NotificationPalette p = NotificationPalette::current();
    QPainter painter(this);
    // Hovering mixes in white: 8 percent on the dark palette, where more would glare, and 40
    // percent on the light one.
    painter.fillRect(rect(), isHovered() ? lerpColor(p.bannerFill, Qt::white, p.dark ? 0.08 : 0.4) : p.bannerFill);
    const QString text = QStringLiteral("有新通知，点击查看");
    const QFont font = uiFont(13, 500);
    const int textWidth = QFontMetrics(font).horizontalAdvance(text);
    const int iconSize = 16;
    // Icon, 6 px gap and text are centred as one group. With a width of 360 and a text of 120,
    // left is (360 - 120 - 16 - 6) / 2 = 109 and the text starts at 109 + 16 + 6 = 131.
    const int left = (width() - textWidth - iconSize - 6) / 2;
    painter.drawPixmap(QPoint(left, (height() - iconSize) / 2),
                       renderSvgIcon(kBannerIcon, QSize(iconSize, iconSize), p.bannerText, IconBlendMode::srcIn,
                                     devicePixelRatioF()));
    painter.setPen(p.bannerText);
    painter.setFont(font);
    // The two extra pixels keep the last glyph from being clipped when its ink reaches past the
    // measured advance.
    painter.drawText(QRect(left + iconSize + 6, 0, textWidth + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, text);
}

NotificationPlaceholderRow::NotificationPlaceholderRow(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(sizeHint().height());
}

QSize NotificationPlaceholderRow::sizeHint() const
{
    return QSize(NotificationMetrics::kPanelWidth, 76);
}

void NotificationPlaceholderRow::paintEvent(QPaintEvent*)
{
    const NotificationPalette p = NotificationPalette::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    BoxDecoration frame;
    frame.fill = p.surface;
    frame.radius = NotificationMetrics::kRowRadius;
    frame.borderColor = withAlpha(p.outline, 0.5);
    frame.borderWidth = 1;
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    paintBoxDecoration(painter, box, frame);
    painter.setPen(Qt::NoPen);
    painter.setBrush(p.surfaceVariant);
    // The grey shapes stand where a real row has its dot, title, content, time and menu button.
    // The text bars scale with the width and the right-hand shapes keep their distance from the
    // edge. For a box 400 wide the title bar spans 36 to 236, the time 304 to 348 and the button
    // 360 to 384.
    painter.drawEllipse(QRectF(16, 20, 8, 8));
    painter.drawRoundedRect(QRectF(36, 16, box.width() * 0.5, 14), 4, 4);
    painter.drawRoundedRect(QRectF(36, 40, box.width() * 0.7, 12), 4, 4);
    painter.drawRoundedRect(QRectF(box.width() - 96, 18, 44, 12), 4, 4);
    painter.drawRoundedRect(QRectF(box.width() - 40, 14, 24, 24), 6, 6);
}

NotificationEmptyView::NotificationEmptyView(QWidget* parent) : QWidget(parent)
{
    const NotificationPalette p = NotificationPalette::current();
    auto* column = new QVBoxLayout(this);
    column->setAlignment(Qt::AlignCenter);
    column->setSpacing(12);
    BoxDecoration tile;
    tile.fill = withAlpha(p.accentBlue, 0.1);
    tile.radius = 16;
    auto* square = new NotificationBox(tile);
    square->setFixedSize(64, 64);
    auto* inTile = new QVBoxLayout(square);
    inTile->setContentsMargins(0, 0, 0, 0);
    inTile->addWidget(new SvgIcon(kEmptyIcon, 32, p.accentBlue, IconBlendMode::srcIn), 0, Qt::AlignCenter);
    column->addWidget(square, 0, Qt::AlignHCenter);
    auto* title = notificationText(QStringLiteral("暂无通知"), p.primaryText, 16, 600);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title, 0, Qt::AlignHCenter);
    auto* hint = notificationText(QStringLiteral("所有通知都会在这里显示"), p.secondaryText, 13, 400);
    hint->setAlignment(Qt::AlignCenter);
    column->addWidget(hint, 0, Qt::AlignHCenter);
}

NotificationListItem::NotificationListItem(StudioNotification notification, std::function<void()> onTap,
                                           std::function<void()> onDelete, QWidget* parent)
    : PressableWidget(parent), m_notification(std::move(notification)), m_onTap(std::move(onTap)),
      m_onDelete(std::move(onDelete))
{
    const NotificationPalette p = NotificationPalette::current();
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 10, 12);
    row->setSpacing(10);

    // An empty widget that only reserves room; paintEvent draws the dot itself. Left margin 14 and
    // top margin 12 plus 6 put this spot at (14, 18), and paintEvent repeats these numbers, so
    // both places must change together.
    auto* marker = new QWidget;
    marker->setFixedSize(8, 8);
    auto* markerColumn = new QVBoxLayout;
    markerColumn->setContentsMargins(0, 6, 0, 0);
    markerColumn->addWidget(marker);
    markerColumn->addStretch(1);
    row->addLayout(markerColumn);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    m_title = notificationText(QString(), p.primaryText, 14, 500, 2);
    m_content = notificationText(QString(), p.secondaryText, 12, 400, 2);
    texts->addWidget(m_title);
    texts->addWidget(m_content);
    row->addLayout(texts, 1);

    m_time = notificationText(QString(), p.secondaryText, 12, 400);
    row->addWidget(m_time, 0, Qt::AlignTop);
    // The three labels have to exist by now, because showTexts writes to each of them.
    showTexts();

    AppIconButton::Options menuLook;
    menuLook.iconColor = p.secondaryText;
    menuLook.hoverIconColor = p.accentBlue;
    menuLook.iconSize = 16;
    // The button gets no action of its own; it serves as the anchor of the popover created below,
    // whose content comes from buildMenu.
    m_menuButton = new AppIconButton(NotificationMetrics::kMenuButton, kMenuIcon, {}, menuLook);
    row->addWidget(m_menuButton, 0, Qt::AlignTop);
    AppPopover::Options menu;
    menu.direction = PopoverDirection::bottomWithRightAligned;
    menu.offset = QPoint(0, 4);
    m_menu = new AppPopover(m_menuButton, [this] { return buildMenu(); }, menu, m_menuButton);
}

void NotificationListItem::setNotification(StudioNotification notification)
{
    // An unchanged record stops here, so a state change that concerns other notifications costs
    // this row neither a new layout nor a repaint.
    if (notification == m_notification)
        return;
    m_notification = std::move(notification);
    showTexts();
    // The labels refresh themselves, but the frame and the dot are painted from m_notification and
    // need their own repaint when the read flag changes.
    update();
}

// Sets colours and weights along with the texts, since a row is reused when its notification goes
// from unread to read: the title then drops from 600 to 500 and the time from 500 to 400.
void NotificationListItem::showTexts()
{
    const NotificationPalette p = NotificationPalette::current();
    const bool unread = !m_notification.isRead;
    m_title->setText(m_notification.title);
    m_title->setColor(p.primaryText);
    m_title->setFontWeight(unread ? 600 : 500);
    m_content->setText(m_notification.content);
    m_content->setColor(p.secondaryText);
    // An empty label would still take its line and the spacing above it, so it is hidden when
    // there is no content.
    m_content->setVisible(!m_notification.content.isEmpty());
    m_time->setText(formatRelativeTime(m_notification.createdAt));
    m_time->setColor(p.secondaryText);
    m_time->setFontWeight(unread ? 500 : 400);
}

bool NotificationListItem::isMenuOpen() const
{
    return m_menu->isOpen();
}

QWidget* NotificationListItem::buildMenu()
{
    HoverMenuRow::Options o;
    o.leading = new SvgIcon(itemActionIcon(ItemAction::delete_), 16, QColor(255, 59, 48), IconBlendMode::srcIn);
    o.height = 34;
    // The entry goes through chooseMenuEntry instead of calling m_onDelete directly, so that the
    // menu is closed before the deletion starts.
    auto* entry = new HoverMenuRow(QStringLiteral("删除"), [this] { chooseMenuEntry(QStringLiteral("delete")); }, o);
    entry->label()->setColor(QColor(255, 59, 48));
    entry->setMinimumWidth(110);
    return entry;
}

void NotificationListItem::chooseMenuEntry(const QString& value)
{
    // The menu closes first, because the deletion may change the holder's state and with it remove
    // this row. A value other than "delete" only closes the menu.
    if (m_menu->isOpen())
        m_menu->dismiss();
    if (value == QLatin1String("delete") && m_onDelete)
        m_onDelete();
}

void NotificationListItem::onTap()
{
    if (m_onTap)
        m_onTap();
}

void NotificationListItem::paintEvent(QPaintEvent*)
{
    const NotificationPalette p = NotificationPalette::current();
    const bool unread = !m_notification.isRead;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    BoxDecoration frame;
    frame.radius = NotificationMetrics::kRowRadius;
    frame.borderWidth = 1;
    // An unread row gets a tinted fill, an accent border and a soft shadow, and does not react to
    // hovering; only a read row changes its fill under the pointer.
    if (unread) {
        frame.fill = p.unreadFill;
        frame.borderColor = withAlpha(p.accentBlue, 0.5);
        frame.shadow = withAlpha(p.accentBlue, 0.12);
        frame.blur = 8;
    } else {
        frame.fill = isHovered() ? lerpColor(p.surface, p.surfaceVariant, 0.6) : p.surface;
        frame.borderColor = withAlpha(p.outline, 0.5);
    }
    // A widget cannot paint outside its own rectangle, so an unread frame shrinks by 3 px on each
    // side to leave room for its shadow. In a row 100 wide the read frame runs from 0.5 to 99.5,
    // the unread one from 3.5 to 96.5.
    const int inset = unread ? 3 : 0;
    paintBoxDecoration(painter, QRectF(rect()).adjusted(inset + 0.5, inset + 0.5, -inset - 0.5, -inset - 0.5), frame);
    // Lies over the marker that the constructor's layout reserves: 14 is the left margin, 12 the
    // top margin and 6 the marker column's own offset.
    const QRectF dot(14 + 0.5, 12 + 6, 8, 8);
    painter.setPen(Qt::NoPen);
    if (unread) {
        painter.setBrush(withAlpha(p.unreadRed, 0.25));
        // The halo reaches 2.5 px past the dot on each side, 13 px across in all, and is drawn
        // first so that the dot covers its middle.
        painter.drawEllipse(dot.adjusted(-2.5, -2.5, 2.5, 2.5));
        painter.setBrush(p.unreadRed);
    } else {
        painter.setBrush(withAlpha(p.secondaryText, 0.3));
    }
    painter.drawEllipse(dot);
}

NotificationListFooter::NotificationListFooter(std::function<void()> onLoadMore, QWidget* parent) : QWidget(parent)
{
    const NotificationPalette p = NotificationPalette::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 12);
    column->setSpacing(8);
    auto* line = new QHBoxLayout;
    line->setSpacing(12);
    line->addStretch(1);
    m_page = notificationText(QString(), p.primaryText, 12, 700);
    m_total = notificationText(QString(), p.secondaryText, 12, 400);
    m_loaded = notificationText(QString(), p.secondaryText, 12, 400);
    for (AppText* text : {m_page, m_total, m_loaded})
        line->addWidget(text);
    line->addStretch(1);
    column->addLayout(line);
    AppButton::Options look;
    look.text = QStringLiteral("加载更多");
    look.backgroundColor = p.accentBlue;
    look.textColor = Qt::white;
    look.foregroundColor = Qt::white;
    m_loadMore = new AppButton(ButtonSize::small, ButtonType::none, look);
    m_loadMore->setOnTap(std::move(onLoadMore));
    column->addWidget(m_loadMore, 0, Qt::AlignHCenter);
    m_progress = new Spinner(18, 2, p.accentBlue);
    column->addWidget(m_progress, 0, Qt::AlignHCenter);
}

// After two pages of 20 out of 45 the line reads "第 2 页", "共 45 条通知" and "当前显示 40 条". The last
// number counts the notifications held in the state, which can be more than the rows listed when
// the filter leaves some out.
void NotificationListFooter::showState(const NotificationListState& state)
{
    m_page->setText(QStringLiteral("第 ") + QString::number(state.currentPage) + QStringLiteral(" 页"));
    m_total->setText(QStringLiteral("共 ") + QString::number(state.totalCount) + QStringLiteral(" 条通知"));
    m_loaded->setText(QStringLiteral("当前显示 ") + QString::number(state.notifications.size()) + QStringLiteral(" 条"));
    m_progress->setVisible(state.isLoadingMore);
    // The button and the spinner exclude each other: while a page loads the spinner takes the
    // button's place, so a second tap is not offered. With no page left and none loading, neither
    // shows.
    m_loadMore->setVisible(!state.isLoadingMore && state.hasMore);
}

QStringList NotificationListFooter::lineTexts() const
{
    return {m_page->text(), m_total->text(), m_loaded->text()};
}

// Reads the spinner's own flag, so it still answers true when the footer around it is hidden.
bool NotificationListFooter::showsProgress() const
{
    return !m_progress->isHidden();
}

// --- list --------------------------------------------------------------------------------

NotificationList::NotificationList(Actions actions, QWidget* parent) : QWidget(parent), m_actions(std::move(actions))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Placeholders, empty view and scroll area all stretch, but showState leaves just one of them
    // visible, and that one fills the height the banner and the footer do not use.
    m_placeholders = new QWidget;
    auto* placeholderColumn = new QVBoxLayout(m_placeholders);
    placeholderColumn->setContentsMargins(12, 12, 12, 12);
    placeholderColumn->setSpacing(8);
    for (int i = 0; i < NotificationMetrics::kPlaceholderRows; ++i)
        placeholderColumn->addWidget(new NotificationPlaceholderRow);
    placeholderColumn->addStretch(1);
    column->addWidget(m_placeholders, 1);

    m_empty = new NotificationEmptyView;
    column->addWidget(m_empty, 1);

    // The pieces call back through the list, which looks at m_actions only when tapped; an action
    // that was not supplied makes the tap do nothing.
    m_banner = new NewNotificationsBanner([this] {
        if (m_actions.onBanner)
            m_actions.onBanner();
    });
    column->addWidget(m_banner);

    auto* inner = new QWidget;
    m_rows = new QVBoxLayout(inner);
    m_rows->setContentsMargins(12, 12, 0, 12);
    m_rows->setSpacing(8);
    m_scroll = new ScrollFrame(inner);
    fillScrollFrameBackground(m_scroll, [] { return NotificationPalette::current().surface; });
    column->addWidget(m_scroll, 1);

    m_footer = new NotificationListFooter([this] {
        if (m_actions.onLoadMore)
            m_actions.onLoadMore();
    });
    column->addWidget(m_footer);
}

void NotificationList::showState(const NotificationListState& state)
{
    const std::vector<StudioNotification> visible = state.visibleNotifications();
    // Placeholders stand in only while there is nothing held at all. A reload over a list that
    // still has notifications keeps showing them instead of flashing grey rows.
    const bool placeholders = state.isLoading && state.notifications.empty();
    // Judged by what passes the filter, not by what is held: three loaded notifications that are
    // all read give the empty view under the unread filter, even while a load is running.
    const bool empty = !placeholders && visible.empty();
    const bool listed = !placeholders && !empty;
    m_placeholders->setVisible(placeholders);
    m_empty->setVisible(empty);
    // The banner belongs above a list, so it stays away over placeholders and the empty view even
    // if newer notifications are known.
    m_banner->setVisible(listed && state.hasNewNotifications);
    m_scroll->setVisible(listed);
    m_footer->setVisible(listed && (state.hasMore || state.isLoadingMore));
    // Fed even while hidden, so its texts are already right when it next appears.
    m_footer->showState(state);

    // Rows are kept by id and updated in place: a poll must not close the menu a row has open.
    std::map<QString, NotificationListItem*> kept;
    // Taking an item out of the layout does not delete its row, so the widgets live on in kept
    // while only the layout items are freed. The trailing stretch has no widget and is just
    // deleted. If two rows carry the same id, the map keeps the first and the second is discarded
    // here.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (auto* row = qobject_cast<NotificationListItem*>(item->widget()); row && !kept.emplace(row->notification().id, row).second) {
            row->hide();
            row->deleteLater();
        }
        delete item;
    }
    if (listed) {
        for (const StudioNotification& n : visible) {
            NotificationListItem* item = nullptr;
            // Each reused row leaves the map, so what remains afterwards is what must go. With
            // rows a, b, c and the new list d, a, c, a row is created for d, a and c are reused,
            // and b is left over.
            if (auto it = kept.find(n.id); it != kept.end()) {
                item = it->second;
                kept.erase(it);
                item->setNotification(n);
            } else {
                // The tap opens the copy the row shows now, which later polls may have updated.
                item = new NotificationListItem(
                    n, [this, id = n.id] {
                        // Looks the row up by id at the time of the tap, and returns straight
                        // after the action, because onOpen may already have rearranged the rows.
                        for (NotificationListItem* shown : items()) {
                            if (shown->notification().id != id || !m_actions.onOpen)
                                continue;
                            // A copy: opening marks it read, which updates the row.
                            const StudioNotification opened = shown->notification();
                            m_actions.onOpen(opened);
                            return;
                        }
                    },
                    [this, id = n.id] { if (m_actions.onDelete) m_actions.onDelete(id); });
                // Makes the row reachable by its notification's id through findChild.
                item->setObjectName(n.id);
            }
            // Adding the rows in the order of the state is what sorts them; reused and new ones
            // end up in their right places because the layout was emptied before.
            m_rows->addWidget(item);
        }
        // Keeps a short list at the top instead of spreading its rows over the height. It has to
        // be added on each pass, as the loop above removes it with the rest.
        m_rows->addStretch(1);
    }
    // When nothing is listed, no row was taken out of the map, so this clears the whole list.
    for (auto& [id, row] : kept) {
        // A row may be running the tap or the menu entry that led here.
        row->hide();
        row->deleteLater();
    }
}

// This and the three queries after it read the piece's own hidden flag, so they report what
// showState decided even while the centre is not on screen.
bool NotificationList::showsPlaceholders() const
{
    return !m_placeholders->isHidden();
}

bool NotificationList::showsEmptyView() const
{
    return !m_empty->isHidden();
}

bool NotificationList::showsBanner() const
{
    return !m_banner->isHidden();
}

bool NotificationList::showsFooter() const
{
    return !m_footer->isHidden();
}

// Walks the layout, so the rows come in display order, and skips the stretch, which has no widget.
// The result is a separate vector that stays unchanged when the layout is refilled, though its
// pointers are not owned.
std::vector<NotificationListItem*> NotificationList::items() const
{
    std::vector<NotificationListItem*> out;
    for (int i = 0; i < m_rows->count(); ++i) {
        if (auto* item = qobject_cast<NotificationListItem*>(m_rows->itemAt(i)->widget()))
            out.push_back(item);
    }
    return out;
}

// --- centre ------------------------------------------------------------------------------

NotificationCenter::NotificationCenter(std::shared_ptr<NotificationCubit> holder, QWidget* parent)
    : QWidget(parent), m_holder(std::move(holder))
{
    // The holder must not be null: the constructor subscribes to it and reads its state without a
    // check.
    setFixedSize(NotificationMetrics::kPanelWidth, NotificationMetrics::kPanelHeight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The actions hold the holder too: their requests may outlive the panel.
    std::shared_ptr<NotificationCubit> cubit = m_holder;
    // Refresh asks for page 1 without a filter, as the banner does below, so using either from the
    // unread tab leads back to the full list.
    m_header = new NotificationCenterHeader([cubit] { (void)cubit->markAllAsRead(); },
                                            [cubit] { (void)cubit->loadNotifications(); }, [this] { closeCenter(); });
    column->addWidget(m_header);
    column->addWidget(centerRule(Qt::Horizontal));
    m_filterBar = new NotificationFilterBar([cubit](NotificationFilter filter) {
        if (filter == NotificationFilter::unread)
            (void)cubit->loadNotifications(false);
        else
            (void)cubit->showAll();
    });
    column->addWidget(m_filterBar);
    column->addWidget(centerRule(Qt::Horizontal));
    NotificationList::Actions actions;
    actions.onBanner = [cubit] { (void)cubit->loadNotifications(); };
    actions.onLoadMore = [cubit] { (void)cubit->loadMore(); };
    // Opening needs the centre itself, so this captures the panel rather than the holder; it is
    // called by the list, a child that lives no longer than the panel.
    actions.onOpen = [this](const StudioNotification& n) { open(n); };
    actions.onDelete = [cubit](const QString& id) { (void)cubit->deleteNotifications({id}); };
    m_list = new NotificationList(std::move(actions));
    column->addWidget(m_list, 1);

    m_holder->subscribe(this, [this](const NotificationListState& state) { showState(state); });
    // Fills the pieces from the state the holder has now, so an already loaded list appears
    // without waiting for a change.
    showState(m_holder->state());
}

void NotificationCenter::showState(const NotificationListState& state)
{
    m_header->showState(state);
    m_filterBar->showState(state);
    m_list->showState(state);
    // Clearing the text after the toast keeps the next state change from showing the same error
    // again. The timer is bound to the panel: if the panel is destroyed first, the callback does
    // not run and the text stays in the holder. The captured holder stays alive until then.
    if (state.errorMessage) {
        showErrorToast(this, *state.errorMessage);
        // Cleared from the event loop: this runs inside the holder's own state change.
        QTimer::singleShot(0, this, [holder = m_holder] { holder->clearError(); });
    }
}

void NotificationCenter::open(const StudioNotification& notification)
{
    // A notification already read needs no request. The dialog below is given the record as it was
    // when tapped, so it may still say unread while the row behind it changes.
    if (!notification.isRead)
        (void)m_holder->markAsRead({notification.id});
    ModalPanelSettings settings;
    settings.barrierColor = withAlpha(Qt::black, NotificationMetrics::kDetailBarrierOpacity);
    openModalPanel(new NotificationDetailDialog(notification), this, settings);
}

void NotificationCenter::closeCenter()
{
    // The signal goes out in either case, so the centre can also be used outside a modal panel,
    // where its owner has to react. The panel is closed only if there is one around it.
    Q_EMIT closeRequested();
    if (ModalPanel::containing(this))
        closeModalPanel(this);
}

QSize NotificationCenter::sizeHint() const
{
    return QSize(NotificationMetrics::kPanelWidth, NotificationMetrics::kPanelHeight);
}

void NotificationCenter::paintEvent(QPaintEvent*)
{
    paintNotificationSurface(this, 12);
}

ModalPanel* openNotificationCenter(QWidget* button, std::shared_ptr<NotificationCubit> holder)
{
    QWidget* window = button->window();
    // Measured once, in the window's coordinates, when the centre opens; the position callback
    // keeps this rectangle and not the button.
    const QRect anchor(button->mapTo(window, QPoint(0, 0)), button->size());
    ModalPanelSettings settings;
    settings.barrierColor = withAlpha(Qt::black, NotificationMetrics::kBarrierOpacity);
    settings.position = [anchor](QSize room, QSize content) {
        // Aligns the right edges. QRect::right() is one less than the true edge, hence the + 1: a
        // button at x 900, 40 wide, ends at 940, and content 400 wide starts at 540. The result is
        // kept inside the room, and qMax stops the upper limit from going below 0 when the content
        // is wider than the room, which then starts at 0.
        const int left = qBound(0, anchor.right() + 1 - content.width(), qMax(0, room.width() - content.width()));
        // The top follows the same rule: below the button by the gap, but moved up when the
        // content would run past the bottom. In a room 700 high, content of 600 starts at 100 at
        // the lowest.
        const int top = qBound(0, anchor.bottom() + 1 + NotificationMetrics::kPanelGap,
                               qMax(0, room.height() - content.height()));
        return QPoint(left, top);
    };
    return openModalPanel(new NotificationCenter(std::move(holder)), button, settings);
}

} // namespace ltt::studio

#include "moc_notification_center.cpp"
