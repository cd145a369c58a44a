/*
 * Picks what fills the publishing page: the result view while the publish state has isPublishing
 * set, the grid when the settings ask for it, otherwise the content panel with an optional list
 * column. The constructor takes just a publish holder; the view list and the settings are looked
 * up when the page is shown, and until both are found choose() does nothing. After that a change
 * of state in the publish holder or the settings runs choose(), which replaces the child when the
 * outcome differs. Re-entering the route during a run swaps in a fresh publish holder and leaves
 * the old one to close when idle.
 */
#include "publish/page/creation_ii_page.h"

#include "core/logging.h"
#include "kit/theme.h"
#include "publish/page/cover_media_section.h"
#include "publish/page/publish_bar.h"
#include "publish/page/publish_page_metrics.h"
#include "publish/page/view_grid.h"
#include "publish/page/view_list_panel.h"
#include "publish/state/publish_bloc.h"
#include "shell/appearance_settings.h"
#include "shell/provided_holders.h"
#include "shell/route_table.h"
#include "workspace/view_list_bloc.h"
#include "workspace/views_event.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace ltt::publish {

namespace {

class VerticalDivider : public QWidget {
public:
    explicit VerticalDivider(QWidget* parent) : QWidget(parent) { setFixedWidth(1); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), appColors().divider); }
};

} // namespace

CreationIIPage::CreationIIPage(CreationIIPageOptions options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options))
{
    setObjectName(QStringLiteral("creationIIPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    std::shared_ptr<PublishIIBloc> publish = m_options.publish ? m_options.publish : std::make_shared<PublishIIBloc>();
    takePublishHolder(std::move(publish));
}

// Cuts the old subscription first, so states of the previous holder no longer reach choose(). The
// same holder goes into the page's options and the content options, so a content panel built later
// works on the one the page watches.
void CreationIIPage::takePublishHolder(std::shared_ptr<PublishIIBloc> publish)
{
    QObject::disconnect(m_publishSubscription);
    m_options.publish = std::move(publish);
    m_options.content.publish = m_options.publish;
    HolderProvider::on(this)->provide(m_options.publish);
    // Before attach() the view list may still be unknown; attach() then hands it over itself.
    if (m_attached)
        m_options.publish->setViewList(m_options.views);
    m_options.publish->add(publish_event::Initial {});
    m_publishSubscription = m_options.publish->subscribe(this, [this](const PublishIIState&) { choose(); });
}

void CreationIIPage::routeReentered()
{
    if (!m_options.publish->state().isPublishing)
        return;
    // This copy keeps the old holder alive once takePublishHolder() has overwritten the member, so
    // it can still be told to close below.
    const std::shared_ptr<PublishIIBloc> finished = m_options.publish;
    takePublishHolder(std::make_shared<PublishIIBloc>(finished->registry()));
    // A run under way outlives the holder's page, as when the page is left.
    finished->closeWhenIdle();
    choose();
}

CreationIIPage::~CreationIIPage()
{
    // Deleted by hand because QWidget would delete its children only after this class's members
    // are gone, while the shown view has callbacks that use them.
    delete m_shown;
    m_shown = nullptr;
    // A run under way outlives the page: the holder closes once it has recorded its outcome.
    m_options.publish->closeWhenIdle();
}

void CreationIIPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    attach();
}

void CreationIIPage::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), appColors().surface);
}

// Runs on each show until it succeeds: m_attached stays false when a holder is missing, so the
// next show tries again. Holders given in the options take precedence over those found above the
// page.
void CreationIIPage::attach()
{
    if (m_attached)
        return;
    if (!m_options.views)
        m_options.views = findHolder<workspace::ViewListBloc>(this);
    if (!m_options.appearance)
        m_options.appearance = findHolder<AppearanceSettingsCubit>(this);
    if (!m_options.views || !m_options.appearance) {
        logWarn(QStringLiteral("[CreationIIPage] no view list or appearance settings above the page"));
        return;
    }
    m_attached = true;
    m_options.content.views = m_options.views;
    m_options.content.appearance = m_options.appearance;
    m_options.content.publish = m_options.publish;
    m_options.publish->setViewList(m_options.views);
    m_options.appearance->subscribe(this, [this](const AppearanceSettingsState&) { choose(); });
    choose();
}

// A run wins over the grid: with isPublishing and isGridView both true the result view is chosen.
// The list column counts for Shows::list alone, so folding it while the grid is up returns early;
// leaving the grid later changes the choice anyway and reads the flag afresh.
void CreationIIPage::choose()
{
    if (!m_attached)
        return;
    const AppearanceSettingsState& appearance = m_options.appearance->state();
    Shows next = Shows::list;
    if (m_options.publish->state().isPublishing)
        next = Shows::result;
    else if (appearance.isGridView)
        next = Shows::grid;
    const bool listShown = appearance.isLeftPanelExpanded;
    if (next == m_shows && (next != Shows::list || listShown == m_listShown))
        return;
    m_shows = next;
    m_listShown = listShown;
    if (m_shown) {
        // A choice may come from inside the shown view (a double tap on a card).
        m_shown->hide();
        m_shown->deleteLater();
    }
    // The outgoing widgets live until the event loop deletes them, so the pointers would not be
    // null yet; cleared here, they keep placeList() off the old row.
    m_list = m_listDivider = nullptr;
    m_content = nullptr;
    switch (next) {
    case Shows::result:
        m_shown = new PublishResultView(m_options.publish, this);
        break;
    case Shows::grid:
        m_shown = new ViewGrid(m_options.views, [this](const workspace::ViewEntity& view) { openView(view); }, this);
        break;
    default: {
        auto* row = new QWidget(this);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(0);
        if (listShown) {
            auto* list = new ViewListPanel(m_options.views, row);
            list->setFixedWidth(PublishPageMetrics::kListWidth);
            line->addWidget(list);
            m_list = list;
            m_listDivider = new VerticalDivider(row);
            line->addWidget(m_listDivider);
        }
        m_content = new PublishContentPanel(m_options.content, row);
        connect(m_content, &PublishContentPanel::contentBuilt, this, [this] { placeList(); });
        line->addWidget(m_content, 1);
        m_shown = row;
        // The panel's constructor has already built a first body, before contentBuilt was
        // connected, so the first placement is asked for directly.
        placeList();
        break;
    }
    }
    layout()->addWidget(m_shown);
    m_shown->show();
}

void CreationIIPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeList();
}

void CreationIIPage::placeList()
{
    if (!m_list || !m_content)
        return;
    // The 1 is the divider's width. With a list of 300 and content needing 700, a page of 1001
    // shows the list and one of 1000 hides it.
    const bool room = width() >= PublishPageMetrics::kListWidth + 1 + m_content->contentMinimumWidth();
    m_list->setVisible(room);
    if (m_listDivider)
        m_listDivider->setVisible(room);
}

// Turning the grid off can lead straight into choose(), which replaces the grid this call came
// from; the deferred deletion there keeps that grid alive until the call is over. The selection
// mark then tells the content panel which view to show.
void CreationIIPage::openView(const workspace::ViewEntity& view)
{
    const auto views = m_options.views;
    m_options.appearance->setGridView(false);
    if (views && !views->isClosed())
        views->add(workspace::views_event::UpdateView {view, {{QStringLiteral("isSelected"), true}}});
}

void installPublishPage()
{
    // Made without options, so each page finds the window's holders itself and starts with its own
    // publish holder.
    routePages().publishing = [] { return new CreationIIPage(); };
    installCoverMediaSection();
}

} // namespace ltt::publish

#include "moc_creation_ii_page.cpp"
