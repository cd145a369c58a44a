/*
 * Registers the hot lists with the shell: how a window gets its IndexBloc, what a tap on the
 * sidebar's "/my" does, and how the router builds the pages. The page makers receive at most a
 * QVariant, so they find the store through the current router and unwrap the list themselves.
 * Makers and the tap only add events to the bloc; the home and list pages are handed that same
 * bloc to read from.
 */
#include "creation/hot_lists/hot_lists.h"

#include "core/logging.h"
#include "creation/hot_lists/hot_detail_page.h"
#include "creation/hot_lists/hot_list_page.h"
#include "creation/hot_lists/hot_lists_overview.h"
#include "creation/hot_lists/hot_page_parts.h"
#include "creation/hot_lists/index_bloc.h"
#include "kit/toasts.h"
#include "shell/provided_holders.h"
#include "shell/placeholder_page.h"
#include "shell/root_app.h"
#include "shell/route_table.h"
#include "shell/router.h"
#include "shell/shell_sidebar.h"

namespace ltt::hotlists {

namespace {

// The store of the window the router shows pages in: route makers come without a view.
std::shared_ptr<IndexBloc> currentIndexBloc()
{
    Router* router = Router::current();
    auto* root = router ? qobject_cast<RootApp*>(router->parent()) : nullptr;
    return root ? root->holders()->get<IndexBloc>() : nullptr;
}

// The stored type must match exactly. Any other value, an empty QVariant included, gives null,
// which both callers check.
HotListPtr hotListFrom(const QVariant& value)
{
    return value.metaType() == QMetaType::fromType<HotListPtr>() ? value.value<HotListPtr>() : nullptr;
}

} // namespace

void installHotLists()
{
    // A second call would add the provision and the sidebar action again.
    static bool installed = false;
    if (installed)
        return;
    installed = true;

    RootApp::addProvision([](HolderProvider& holders) {
        holders.provideLazy<IndexBloc>([] {
            auto bloc = std::make_shared<IndexBloc>();
            // Connected before Init is added, so a notice raised during the first load already has
            // its listener.
            QObject::connect(bloc.get(), &IndexBloc::notice, bloc.get(), [](bool success, const QString& message) {
                if (success)
                    showSuccessToast(message);
                else
                    showErrorToast(message);
            });
            bloc->add(index_event::Init {});
            return bloc;
        });
    });

    setSidebarTapAction(QStringLiteral("/my"), [](QWidget* sidebar) {
        if (const auto bloc = indexBlocOf(sidebar))
            bloc->add(index_event::Init {});
    });

    RoutePages& pages = routePages();
    pages.home = [] { return new HotListsHomePage(currentIndexBloc()); };
    // Does nothing for a wrong value or without a store; pages count from 0.
    pages.fetchHotListFirstPage = [](const QVariant& hotData) {
        const HotListPtr list = hotListFrom(hotData);
        const auto bloc = currentIndexBloc();
        if (list && bloc)
            bloc->add(index_event::FetchPage {list->name, 0});
    };
    pages.hotListPage = [](const QVariant& hotData) -> QWidget* {
        const HotListPtr list = hotListFrom(hotData);
        if (!list) {
            logError(QStringLiteral("【路由】/my/paginated_list 的 hotData 不是热榜"));
            return PlaceholderPage::forError(QStringLiteral("/my/paginated_list"), QStringLiteral("hotData 不是热榜"));
        }
        return new HotListPage(list, currentIndexBloc());
    };
    pages.hotItemDetailPage = [](const QVariant& item) { return new HotDetailPage(item); };
}

} // namespace ltt::hotlists
