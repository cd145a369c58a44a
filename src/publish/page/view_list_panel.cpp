/*
 * Lists the workspace's views as rows and turns clicks on them into events for the shared
 * ViewListBloc. The panel subscribes to the bloc and builds a whole new content widget from each
 * state it receives, so a row keeps its own copy of the view and is not updated in place. Select,
 * copy, delete, create and load-more each add an event after checking that the bloc exists and is
 * not closed. No handler changes the rows directly: a change shows when the bloc hands rebuild()
 * another state.
 */
#include "publish/page/view_list_panel.h"

#include "core/translator.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "publish/page/publish_page_metrics.h"
#include "publish/page/view_rows.h"
#include "workspace/view_date_grouping.h"
#include "workspace/view_list_bloc.h"
#include "workspace/views_event.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace ltt::publish {

namespace {

const IconAsset kListLoadMoreIcon = QStringLiteral("assets/icons/24x/ai_find_more.svg");
const IconAsset kCopyIcon = QStringLiteral("assets/icons/16x/copy.svg");
const IconAsset kDeleteIcon = QStringLiteral("assets/icons/16x/delete.svg");

} // namespace

// The texts take all the stretch on the left, so long names and previews are elided instead of
// pushing the buttons out. The copy and delete buttons live in m_actions, which starts hidden and
// is toggled by enterEvent() and leaveEvent().
ViewListTile::ViewListTile(workspace::ViewEntity view, std::shared_ptr<workspace::ViewListBloc> views,
                           std::function<void()> onSelect, QColor rowColor, QWidget* parent)
    : QWidget(parent), m_view(std::move(view)), m_onSelect(std::move(onSelect)), m_rowColor(rowColor)
{
    setObjectName(QStringLiteral("viewListTile:") + m_view.id);
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 8, 8);
    row->setSpacing(4);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    AppTextOptions name;
    name.overflow = TextOverflow::ellipsis;
    name.fontWeight = QFont::Medium;
    texts->addWidget(new AppText(m_view.name.isEmpty() ? QStringLiteral("未命名") : m_view.name, name, this));
    AppTextOptions preview;
    preview.overflow = TextOverflow::ellipsis;
    preview.fontSize = 12;
    preview.color = appColors().secondaryText;
    texts->addWidget(new AppText(viewPreviewText(m_view, 80), preview, this));
    AppTextOptions date;
    date.fontSize = 11;
    date.color = appColors().hint;
    texts->addWidget(new AppText(workspace::formatViewDate(m_view.createTime), date, this));
    row->addLayout(texts, 1);

    m_actions = new QWidget(this);
    auto* actions = new QVBoxLayout(m_actions);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(2);
    // The button callbacks hold the id, a copy of the view and a share of the bloc, and do not
    // capture the tile. The share keeps the bloc object alive; isClosed() covers one that was shut
    // down while the row was still on screen.
    const QString id = m_view.id;
    const workspace::ViewEntity shown = m_view;
    auto* copy = new AppIconButton(22, kCopyIcon, [views, id] {
        if (views && !views->isClosed())
            views->add(workspace::views_event::CopyView {id});
    });
    copy->setObjectName(QStringLiteral("viewListCopy"));
    auto* remove = new AppIconButton(22, kDeleteIcon, [views, shown] {
        if (views && !views->isClosed())
            views->add(workspace::views_event::DeleteView {shown});
    });
    remove->setObjectName(QStringLiteral("viewListDelete"));
    actions->addWidget(copy);
    actions->addWidget(remove);
    m_actions->hide();
    row->addWidget(m_actions, 0, Qt::AlignVCenter);
}

// The alpha of the row colour decides the look. A colour with some alpha, as the selected row has,
// is painted with or without the pointer; a fully transparent one paints nothing until the pointer
// is over the row, and then the hover colour.
void ViewListTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = m_rowColor;
    if (!underMouse() && fill.alpha() == 0)
        return;
    if (fill.alpha() == 0)
        fill = appColors().hover;
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()).adjusted(4, 2, -4, -2), 6, 6);
}

void ViewListTile::enterEvent(QEnterEvent*)
{
    // Besides showing the buttons the row needs a repaint, as paintEvent() reads underMouse() to
    // choose its fill.
    m_actions->show();
    update();
}

void ViewListTile::leaveEvent(QEvent*)
{
    m_actions->hide();
    update();
}

void ViewListTile::mouseReleaseEvent(QMouseEvent* event)
{
    // Selection happens on release and inside the row, so a press that is dragged off the row
    // before release selects nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onSelect)
        m_onSelect();
}

ViewListPanel::ViewListPanel(std::shared_ptr<workspace::ViewListBloc> views, QWidget* parent)
    : QWidget(parent), m_views(std::move(views))
{
    setObjectName(QStringLiteral("viewListPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroll = makeViewScrollArea(this);
    layout->addWidget(m_scroll);
    if (m_views) {
        // The subscription delivers later states; the direct rebuild() draws the current one
        // without waiting for a change. With no bloc the panel stays an empty scroll area.
        m_views->subscribe(this, [this](const workspace::ViewsState& state) { rebuild(state); });
        rebuild(m_views->state());
    }
}

void ViewListPanel::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), appColors().sidebarBackground);
}

void ViewListPanel::rebuild(const workspace::ViewsState& state)
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(2);
    // The callbacks below capture this local share of the bloc, so they do not depend on the
    // panel.
    auto views = m_views;
    if (state.views.empty()) {
        column->addStretch();
        auto* create = new AppButton(ButtonSize::small, ButtonType::outline, translate(QStringLiteral("views.new_article")), [views] {
            if (views && !views->isClosed())
                views->add(workspace::views_event::CreateView {});
        }, content);
        create->setObjectName(QStringLiteral("viewListNewArticle"));
        column->addWidget(create, 0, Qt::AlignHCenter);
        AppTextOptions hint;
        hint.fontSize = 12;
        hint.color = appColors().hint;
        hint.textAlign = Qt::AlignCenter;
        hint.overflow = TextOverflow::ellipsis;
        column->addWidget(new AppText(translate(QStringLiteral("emptyStates.creationNewArticle")), hint, content));
        column->addStretch();
    } else {
        // At 12% opacity the row's text stays readable over the primary colour. The alpha must
        // stay above zero, because ViewListTile::paintEvent() takes zero to mean a row without a
        // colour of its own.
        QColor selectedRow = appColors().primary;
        selectedRow.setAlphaF(0.12);
        for (const workspace::ViewEntity& view : state.views) {
            column->addWidget(new ViewListTile(
                view, views,
                [views, view] {
                    if (views && !views->isClosed())
                        views->add(workspace::views_event::UpdateView {view, {{QStringLiteral("isSelected"), true}}});
                },
                view.selected() ? selectedRow : QColor(Qt::transparent), content));
        }
        if (state.hasMore) {
            AppButtonOptions more;
            more.text = QStringLiteral("加载更多");
            more.icon = new SvgIcon(kListLoadMoreIcon, PublishPageMetrics::kLoadMoreIcon);
            more.gap = 8;
            auto* button = new AppButton(ButtonSize::small, ButtonType::none, more, content);
            button->setObjectName(QStringLiteral("viewListLoadMore"));
            button->setOnTap([views] {
                if (views && !views->isClosed())
                    views->add(workspace::views_event::LoadViews {});
            });
            column->addWidget(button, 0, Qt::AlignHCenter);
        }
        // The scroll area stretches the content to its own height, so this takes up the spare room
        // and keeps a short list at the top.
        column->addStretch();
    }
    // The offset has to be read before setWidget(), which deletes the old content and sets the bar
    // back to the start. Setting it again keeps the reader's place after each state; setValue()
    // clamps it when the new list is shorter.
    const int offset = m_scroll->verticalScrollBar() ? m_scroll->verticalScrollBar()->value() : 0;
    m_scroll->setWidget(content);
    m_scroll->verticalScrollBar()->setValue(offset);
}

} // namespace ltt::publish

#include "moc_view_list_panel.cpp"
