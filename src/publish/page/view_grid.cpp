/*
 * Shows the workspace's views as cards grouped by date and rebuilds the whole grid from each state
 * the view list sends. A click on a card goes to the list as an UpdateView event and shows up here
 * only through a later state, while a double click calls the open action handed in. Resizes
 * rebuild too, but only when the columns or the viewport's width differ from the last build. As a
 * rebuild throws away all the tiles, the scroll offset is kept outside the grid and put back
 * afterwards.
 */
#include "publish/page/view_grid.h"

#include "core/translator.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/scroll_frame.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "publish/page/publish_page_metrics.h"
#include "publish/page/view_rows.h"
#include "workspace/view_date_grouping.h"
#include "workspace/view_list_bloc.h"
#include "workspace/views_event.h"

#include <QEvent>
#include <QGridLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace ltt::publish {

namespace {

using GridMetrics = PublishPageMetrics;

const IconAsset kLoadMoreIcon = QStringLiteral("assets/icons/24x/ai_find_more.svg");
const IconAsset kEmptyIcon = QStringLiteral("assets/images/empty_states/empty-states-4.svg");

// The grid's scroll offset, kept for the whole process so a rebuilt or reopened grid stays where
// the user left it.
int& viewGridScrollOffset()
{
    static int offset = 0;
    return offset;
}

// Asks the list to mark the view as selected; nothing is changed in the card itself. A list that
// is gone or closed is left alone, so a late click does nothing.
void sendSelect(const std::shared_ptr<workspace::ViewListBloc>& views, const workspace::ViewEntity& view)
{
    if (views && !views->isClosed())
        views->add(workspace::views_event::UpdateView {view, {{QStringLiteral("isSelected"), true}}});
}

} // namespace

// Rows stand 8 px further apart than columns: a gap of 37.3 gives 45.3, which the layout cuts to
// 45.
double ViewGridColumns::rowGap() const
{
    return gap + GridMetrics::kRowGapExtra;
}

// Finds the most cards of 212 px that fit with at least 12 px between them and spreads the rest
// over the gaps. A 1000 px window leaves 960 inside the insets: floor(972 / 224) = 4 columns, gap
// (960 − 848) / 3 = 37.3. The loop stops at 2 because a single column has no gap to divide by;
// windows under 476 px get the default value.
ViewGridColumns viewGridColumns(int windowWidth)
{
    const double inner = windowWidth - 2 * GridMetrics::kGridInset;
    const int start = int(std::floor((inner + GridMetrics::kMinGap) / (GridMetrics::kCardWidth + GridMetrics::kMinGap)));
    for (int n = start; n >= 2; --n) {
        const double gap = (inner - n * GridMetrics::kCardWidth) / (n - 1);
        if (gap >= GridMetrics::kMinGap)
            return {n, gap};
    }
    return {};
}

// Members are initialised in the order the class declares them, so m_view has to be declared
// before m_preview, whose text is made from it.
ViewCard::ViewCard(workspace::ViewEntity view, bool selected, std::function<void()> onSelect, std::function<void()> onOpen,
                   QWidget* parent)
    : QWidget(parent), m_view(std::move(view)), m_preview(viewPreviewText(m_view, 200)), m_selected(selected),
      m_onSelect(std::move(onSelect)), m_onOpen(std::move(onOpen))
{
    setObjectName(QStringLiteral("viewCard:") + m_view.id);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(40);
}

void ViewCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors& colors = appColors();
    QColor border = m_selected ? colors.primary : colors.border;
    if (m_selected && m_hovered)
        border.setAlphaF(0.5);
    // The inset of 1 px keeps the 2 px outline of a selected card within the widget, where half of
    // it would otherwise be cut off.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(QPen(border, m_selected ? 2 : 1));
    p.setBrush(colors.card);
    p.drawRoundedRect(box, GridMetrics::kCardRadius, GridMetrics::kCardRadius);
    const QRect text = rect().adjusted(14, 12, -14, -12);
    QFont title = font();
    title.setPixelSize(14);
    title.setWeight(QFont::DemiBold);
    p.setFont(title);
    p.setPen(colors.text);
    const QString name = m_view.name.isEmpty() ? QStringLiteral("未命名") : m_view.name;
    p.drawText(QRect(text.left(), text.top(), text.width(), 22), Qt::AlignLeft | Qt::AlignVCenter,
               p.fontMetrics().elidedText(name, Qt::ElideRight, text.width()));
    QFont body = font();
    body.setPixelSize(12);
    p.setFont(body);
    p.setPen(colors.secondaryText);
    // The preview starts 30 px down, below the 22 px title line, and wraps; what doesn't fit the
    // card is clipped by drawText.
    p.drawText(text.adjusted(0, 30, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_preview);
}

void ViewCard::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    update();
}

void ViewCard::leaveEvent(QEvent*)
{
    m_hovered = false;
    update();
}

// Selects on release, and only while the pointer is still over the card, so dragging off it before
// letting go cancels the click.
void ViewCard::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onSelect)
        m_onSelect();
}

// Qt delivers the first press and release before the double click, so the view is selected before
// it is opened.
void ViewCard::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_onOpen)
        m_onOpen();
}

ViewGrid::ViewGrid(std::shared_ptr<workspace::ViewListBloc> views, OpenAction onOpen, QWidget* parent)
    : QWidget(parent), m_views(std::move(views)), m_onOpen(std::move(onOpen))
{
    setObjectName(QStringLiteral("viewGrid"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroll = makeViewScrollArea(this);
    layout->addWidget(m_scroll);
    m_scroll->viewport()->installEventFilter(this);
    // Also fires for moves made by the program, not just by the user, which is why rebuild saves
    // the offset first and writes it back at the end.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [](int value) { viewGridScrollOffset() = value; });
    if (m_views) {
        m_views->subscribe(this, [this](const workspace::ViewsState& state) { rebuild(state); });
        // Draws the state the list already holds, so the grid need not wait for the next change.
        rebuild(m_views->state());
    }
}

ViewGrid::~ViewGrid()
{
    disconnect(m_loadMoreListener);
}

// The columns come from the top-level window's width, not the grid's own, so they stay the same
// when a neighbouring panel takes room; the tiles shrink instead.
int ViewGrid::windowWidth() const
{
    return window() ? window()->width() : width();
}

void ViewGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    followRoom();
}

// The limit is 2 × 20 + 212 = 252 px, the room for one card and the insets: only a grid last built
// narrower than that is rebuilt from here. The event is passed on in either case.
bool ViewGrid::eventFilter(QObject* watched, QEvent* event)
{
    // The viewport takes its size after the grid's own resize (and only once it is shown when
    // the grid was built hidden): tiles sized from the viewport before that are one pixel wide.
    // Later changes of the viewport alone (its scroll bar coming and going) leave the grid.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize
        && m_builtWidth < 2 * GridMetrics::kGridInset + GridMetrics::kCardWidth)
        followRoom();
    return QWidget::eventFilter(watched, event);
}

void ViewGrid::followRoom()
{
    // The grid follows the window's width; a resize that changes neither the columns nor the
    // room for the tiles leaves the tiles as they are.
    const int room = m_scroll->viewport()->width();
    if (m_views && (viewGridColumns(windowWidth()) != m_columns || room != m_builtWidth))
        rebuild(m_views->state());
}

void ViewGrid::rebuild(const workspace::ViewsState& state)
{
    m_columns = viewGridColumns(windowWidth());
    // Noted before the new content goes in, as followRoom and eventFilter compare later widths
    // with it.
    m_builtWidth = m_scroll->viewport()->width();
    m_labels.clear();
    // Read before setWidget, which can move the scroll bar and so overwrite the stored offset.
    const int restore = viewGridScrollOffset();
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("viewGridContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(GridMetrics::kGridInset, 12, GridMetrics::kGridInset, 0);
    column->setSpacing(12);

    if (state.views.empty()) {
        column->addStretch();
        auto* icon = new SvgIcon(kEmptyIcon, 120, std::nullopt, IconBlendMode::none, content);
        column->addWidget(icon, 0, Qt::AlignHCenter);
        AppTextOptions text;
        text.color = appColors().hint;
        text.textAlign = Qt::AlignCenter;
        auto* label = new AppText(translate(QStringLiteral("views.empty")), text, content);
        label->setObjectName(QStringLiteral("viewGridEmpty"));
        column->addWidget(label);
        column->addStretch();
    } else {
        const int available = std::max(1, m_scroll->viewport()->width() - 2 * GridMetrics::kGridInset);
        // The gaps come from the window but the room from the viewport. With 4 columns and a gap
        // of 37.3, an 800 px viewport leaves 760, so each tile is (760 − 112) / 4 = 162 px. Both
        // limits of 1 keep the size positive while the viewport has no real width.
        const int tileWidth = std::max(1, int((available - (m_columns.count - 1) * m_columns.gap) / m_columns.count));
        for (const auto& [label, views] : workspace::groupViewsByDate(state.views)) {
            m_labels << label;
            AppTextOptions heading;
            heading.fontSize = 14;
            heading.fontWeight = QFont::DemiBold;
            column->addWidget(new AppText(label, heading, content));
            auto* grid = new QGridLayout;
            grid->setHorizontalSpacing(int(m_columns.gap));
            grid->setVerticalSpacing(int(m_columns.rowGap()));
            grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            for (std::size_t i = 0; i < views.size(); ++i) {
                const workspace::ViewEntity& view = views[i];
                auto* tile = new QWidget(content);
                tile->setObjectName(QStringLiteral("viewTile:") + view.id);
                tile->setFixedSize(tileWidth, tileWidth);
                auto* stack = new QVBoxLayout(tile);
                stack->setContentsMargins(0, 0, 0, 0);
                stack->setSpacing(4);
                // From here on `views` means the list, hiding the group of the same name. The
                // card's handlers capture the list, the action and the view by value, so they
                // don't depend on this loop's variables.
                auto views = m_views;
                auto open = m_onOpen;
                stack->addWidget(new ViewCard(
                                     view, view.selected(), [views, view] { sendSelect(views, view); },
                                     [open, view] {
                                         if (open)
                                             open(view);
                                     },
                                     tile),
                                 1);
                AppTextOptions name;
                name.overflow = TextOverflow::ellipsis;
                stack->addWidget(new AppText(view.name, name, tile));
                AppTextOptions date;
                date.fontSize = 12;
                date.color = appColors().hint;
                stack->addWidget(new AppText(workspace::formatViewDate(view.createTime), date, tile));
                // Fills row by row, and every date group starts again at the first column: with 4
                // columns, index 5 goes to row 1, column 1. The count must not be 0, as it is the
                // divisor.
                grid->addWidget(tile, int(i) / m_columns.count, int(i) % m_columns.count);
            }
            column->addLayout(grid);
        }
        if (state.hasMore) {
            // The layout already puts its own 12 px between the last group and the button, so only
            // 24 − 12 = 12 are added.
            column->addSpacing(GridMetrics::kLoadMoreSpacing - column->spacing());
            AppButtonOptions more;
            more.text = QStringLiteral("加载更多");
            more.icon = new SvgIcon(kLoadMoreIcon, GridMetrics::kLoadMoreIcon);
            more.width = GridMetrics::kLoadMoreWidth;
            more.height = GridMetrics::kLoadMoreHeight;
            more.gap = 8;
            auto* button = new AppButton(ButtonSize::small, ButtonType::outline, more, content);
            button->setObjectName(QStringLiteral("viewGridLoadMore"));
            button->setOnTap([this] { loadMore(); });
            column->addWidget(button, 0, Qt::AlignHCenter);
            column->addSpacing(GridMetrics::kLoadMoreSpacing);
        }
        column->addStretch();
    }
    // The scroll area deletes the previous content here, and with it the old cards and their
    // handlers.
    m_scroll->setWidget(content);
    m_content = content;
    m_scroll->verticalScrollBar()->setValue(restore);
    // setValue clamps to the bar's present range, which may not yet count the new content. With
    // 600 stored and a range of 0 the bar would report 0; writing 600 back keeps it for the next
    // build.
    viewGridScrollOffset() = restore;
}

void ViewGrid::loadMore()
{
    if (!m_views || m_views->isClosed())
        return;
    // Drops a listener still waiting from an earlier tap, so that two quick taps don't scroll
    // twice.
    disconnect(m_loadMoreListener);
    // The first state after the request carries the new page; the grid scrolls to it once.
    m_loadMoreListener = connect(m_views.get(), &StateHolderBase::stateChanged, this, [this] {
        disconnect(m_loadMoreListener);
        QPointer<ViewGrid> self(this);
        // The delay gives the new content time to be laid out, so the bar's range includes it.
        // With the grid as context, the timer doesn't fire once the grid is gone.
        QTimer::singleShot(GridMetrics::kScrollDelayMs, this, [self] {
            if (!self || !self->m_scroll->widget())
                return;
            QScrollBar* bar = self->m_scroll->verticalScrollBar();
            animateScrollToEnd(bar, GridMetrics::kScrollDurationMs);
        });
    });
    // Sent only after the listener is connected, so that a state sent back at once isn't missed.
    m_views->add(workspace::views_event::LoadViews {});
}

} // namespace ltt::publish

#include "moc_view_grid.cpp"
