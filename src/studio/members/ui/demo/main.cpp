// studio-demo: the overview and members tabs of the local back end's seeded studio, over an
// in-process local back end with its demo user signed in, in a data folder of its own that is
// removed at the end.
//
//   studio-demo [--dark] [--size 1280x820] [--tab overview|members] [--select]
//               [--dialog add|status|remove] [--generate] [--screenshot out.png]
//   studio-demo --page [--tab overview|members|tasks|settings] [--dialog edit|max|clear|delete] ...
//
// --select selects the first member, --dialog opens one of the member dialogs once the members
// have loaded. --generate puts the one-click generation card above the tabs; its tap runs the
// whole flow against the local back end (with --screenshot it fills the first template, sends it
// and paints the result dialog). --page shows the whole detail page of the seeded studio instead
// (editing, switching capabilities, clearing and deleting work against the in-process back end),
// its --dialog one of the page's dialogs once the workspace shows. With --screenshot the window is
// painted once into the PNG and the program ends.

#include "core/app_config.h"
#include "core/app_paths.h"
#include "core/user_session.h"
#include "local-backend/local_backend.h"
#include "local-backend/studio_routes.h"
#include "models/user_profile.h"
#include "shell/kit/app_text.h"
#include "shell/kit/buttons.h"
#include "shell/kit/overlay.h"
#include "shell/kit/studio_palette.h"
#include "shell/kit/theme.h"
#include "studio/members/ui/member_dialogs.h"
#include "studio/members/ui/members_panel.h"
#include "studio/members/ui/studio_member_tile.h"
#include "studio/members/ui/virtual_human_dialog.h"
#include "studio/studios/ai_studio_cubit.h"
#include "studio/studios/ui/detail/studio_detail_page.h"
#include "studio/studios/ui/detail/studio_settings_tab.h"
#include "studio/studios/ui/generation/auto_generate_studio_dialog.h"
#include "studio/studios/ui/generation/auto_generate_studio_entry_card.h"
#include "studio/studios/ui/generation/show_auto_generate_studio_result.h"
#include "studio/studios/ui/generation/studio_generation_result_dialog.h"
#include "studio/studios/ui/studio_overview_panel.h"
#include "shell/kit/modal_panel.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>

using namespace ltt;
using namespace ltt::studio;

namespace {

// A press and release in the middle of `widget`, as a click would give.
void tapInTheMiddle(QWidget* widget)
{
    const QPointF centre(widget->width() / 2.0, widget->height() / 2.0);
    // The first button argument is the one that changed, the second the set held after the event:
    // left for the press, none for the release below.
    QMouseEvent press(QEvent::MouseButtonPress, centre, widget->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // sendEvent delivers synchronously, so an event on the stack is enough and the press has been
    // handled before the release is built.
    QCoreApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, widget->mapToGlobal(centre), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

// Paints a flat backdrop behind the content, near-black for the dark palette and light grey
// otherwise. The palette is looked up at each paint, so a repaint after a theme change picks up
// the new colour.
class DemoWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const StudioPalette& palette = studioPalette();
        p.fillRect(rect(), palette.dark ? QColor(0x1C, 0x1C, 0x1E) : QColor(0xF2, 0xF2, 0xF7));
    }
};

// The detail page of the seeded studio; "leaving" it only prints where it would go.
int runDetailPage(QApplication& app, const QCommandLineParser& parser, backend::LocalBackend& server)
{
    const QString studioId = QString::fromLatin1(backend::StudioRoutes::kDemoStudioId);
    // The option defaults to "members", so the page is asked for that panel unless --tab names
    // another.
    const std::optional<WorkspacePanel> panel = enumFromName<WorkspacePanel>(parser.value(QStringLiteral("tab")));
    DemoWindow window;
    const QStringList size = parser.value(QStringLiteral("size")).split(QLatin1Char('x'));
    // Each side falls back by itself, since a missing or unreadable part converts to 0: "1000"
    // gives 1000 by 820, and "ax600" gives 1280 by 600.
    window.resize(size.value(0).toInt() > 0 ? size.value(0).toInt() : 1280, size.value(1).toInt() > 0 ? size.value(1).toInt() : 820);
    window.setWindowTitle(QStringLiteral("studio-demo"));
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    auto* detail = new StudioDetailPage({studioId, panel}, [](const QString& path, const QVariant& extra) {
        std::printf("studio-demo: go %s %s\n", qPrintable(path),
                    qPrintable(extra.toMap().value(QStringLiteral("activeSegment")).toString()));
        // Piped output is usually buffered in blocks, so without the flush the line could appear
        // much later than the click.
        std::fflush(stdout);
    });
    column->addWidget(detail);
    window.show();
    Overlay::setDefaultWindow(&window);

    const QString screenshot = parser.value(QStringLiteral("screenshot"));
    const QString dialog = parser.value(QStringLiteral("dialog"));
    // The page loads asynchronously, so a timer checks every 50 ms whether it is ready. The
    // handler captures this function's locals by reference, which holds because they live until
    // app.exec() below has returned.
    auto* poll = new QTimer(&app);
    poll->setInterval(50);
    QObject::connect(poll, &QTimer::timeout, &app, [&] {
        if (detail->shownCase() != StudioDetailPage::Case::workspace)
            return;
        // Stopped before anything opens, so the staging below runs once even if a dialog were to
        // run an event loop of its own.
        poll->stop();
        if (dialog == QLatin1String("edit")) {
            detail->openEditStudioDialog();
        } else if (!dialog.isEmpty()) {
            // The three dialogs belong to controls on the settings tab, so that panel is selected
            // first. Another non-empty name also switches to the tab but opens nothing.
            detail->selectPanel(WorkspacePanel::settings);
            StudioSettingsTab* tab = detail->settingsTab();
            if (dialog == QLatin1String("max"))
                tab->basicSettings()->maxMembersControl()->open();
            else if (dialog == QLatin1String("clear"))
                tab->dangerZone()->confirmClear();
            else if (dialog == QLatin1String("delete"))
                tab->dangerZone()->confirmDelete();
        }
        // The delay leaves the event loop 1.2 seconds to open and paint the dialog before the
        // grab. Without --screenshot the window stays open for use.
        if (!screenshot.isEmpty())
            QTimer::singleShot(1200, &app, [&] {
                window.grab().save(screenshot);
                app.quit();
            });
    });
    poll->start();
    const int code = app.exec();
    // The page goes while the back end still runs. Deleting it also takes it out of the window's
    // children, so the window does not delete it a second time.
    delete detail;
    server.stop();
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("dark"), QStringLiteral("Dark theme.")});
    parser.addOption({QStringLiteral("size"), QStringLiteral("Window size."), QStringLiteral("WxH"), QStringLiteral("1280x820")});
    parser.addOption({QStringLiteral("tab"), QStringLiteral("overview or members."), QStringLiteral("tab"), QStringLiteral("members")});
    parser.addOption({QStringLiteral("select"), QStringLiteral("Select the first member.")});
    parser.addOption({QStringLiteral("dialog"), QStringLiteral("add, status or remove."), QStringLiteral("dialog")});
    parser.addOption({QStringLiteral("generate"), QStringLiteral("Show the one-click generation card.")});
    parser.addOption({QStringLiteral("page"), QStringLiteral("The whole detail page.")});
    parser.addOption({QStringLiteral("screenshot"), QStringLiteral("Paint once into a PNG and end."), QStringLiteral("file")});
    // Ends the program itself on --help or an unknown option. The option values are not checked
    // here; each reader below applies its own fallback.
    parser.process(app);

    // Declared before the server and so destroyed after it, on the early returns too: the folder
    // is removed once the server object is gone. The path is set before the server starts and
    // before the user is stored.
    QTemporaryDir dataDir;
    AppPaths::setDataDirectory(dataDir.path());
    backend::LocalBackend server;
    if (server.start() < 0) {
        std::fprintf(stderr, "studio-demo: the local back end did not start\n");
        return 1;
    }
    // Needs the running server for its address, and comes before the services are created further
    // down.
    AppConfig::instance().loadText(QStringLiteral("BASE_URL=") + QString::fromStdString(server.baseUrl()));
    auto profile = UserProfile::fromJson(server.userProfile(backend::LocalBackend::kDemoUserId));
    if (!profile) {
        std::fprintf(stderr, "studio-demo: the demo user cannot be read\n");
        return 1;
    }
    // The token is added to the profile before it is stored, so the stored session carries the one
    // belonging to the demo user.
    profile->token = QString::fromLatin1(backend::LocalBackend::kDemoToken);
    (void)storeUser(*profile);
    // Set before the first widget is built, so the window does not start out in the other theme.
    ThemeController::instance().setBrightness(parser.isSet(QStringLiteral("dark")) ? Brightness::dark : Brightness::light,
                                              false);

    // The page mode has its own window and event loop; the cubit and the tabs below are not built
    // for it.
    if (parser.isSet(QStringLiteral("page")))
        return runDetailPage(app, parser, server);

    // Held by a unique_ptr so that it can be destroyed by hand at the end, before the server
    // stops.
    auto page = std::make_unique<AIStudioCubit>(std::make_shared<StudioApiServiceImpl>(),
                                                std::make_shared<VirtualHumanApiService>());
    page->markInitialized();
    const QString studioId = QString::fromLatin1(backend::StudioRoutes::kDemoStudioId);

    DemoWindow window;
    const QStringList size = parser.value(QStringLiteral("size")).split(QLatin1Char('x'));
    window.resize(size.value(0).toInt() > 0 ? size.value(0).toInt() : 1280, size.value(1).toInt() > 0 ? size.value(1).toInt() : 820);
    window.setWindowTitle(QStringLiteral("studio-demo"));
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 12, 0, 0);
    auto* tabs = new QHBoxLayout;
    tabs->setContentsMargins(16, 0, 16, 0);
    auto* stack = new QStackedWidget;
    // The buttons address the stack by index, 0 for the overview and 1 for the members. Until the
    // studio has loaded the stack is empty, and QStackedWidget ignores an index without a page.
    auto* overviewTab = new AppButton(ButtonSize::small, ButtonType::outline, QStringLiteral("概览"), [stack] {
        stack->setCurrentIndex(0);
    });
    auto* membersTab = new AppButton(ButtonSize::small, ButtonType::outline, QStringLiteral("成员"), [stack] {
        stack->setCurrentIndex(1);
    });
    tabs->addWidget(overviewTab);
    tabs->addWidget(membersTab);
    tabs->addStretch(1);
    const bool generate = parser.isSet(QStringLiteral("generate"));
    // Stays null without --generate; the tap further down is reached under the same flag.
    AutoGenerateStudioEntryCard* entryCard = nullptr;
    if (generate) {
        entryCard = new AutoGenerateStudioEntryCard([&] { (void)showAutoGenerateStudioResult(&window, *page); });
        entryCard->setFixedSize(400, 200);
        auto* cardRow = new QHBoxLayout;
        cardRow->setContentsMargins(12, 0, 12, 8);
        cardRow->addWidget(entryCard);
        cardRow->addStretch(1);
        column->addLayout(cardRow);
        // The list the flow refreshes: print what it holds after each load.
        page->listCubit().subscribe(&window, [](const StudioListState& state) {
            // States sent while a load is running are skipped, so the count is printed for a
            // settled list.
            if (!state.isLoading)
                std::printf("studio list: %d studios\n", int(state.items.size()));
            std::fflush(stdout);
        });
    }
    column->addLayout(tabs);
    column->addWidget(stack, 1);
    window.show();
    Overlay::setDefaultWindow(&window);

    // Both panels need a loaded studio to be built from, so they stay null until the first detail
    // state that has one. The handlers below capture these pointers by reference and test them
    // before use.
    StudioOverviewPanel* overview = nullptr;
    MembersPanel* members = nullptr;
    const auto tabOverview = [&] {
        stack->setCurrentIndex(0);
    };
    const auto tabMembers = [&] {
        stack->setCurrentIndex(1);
    };
    page->detailCubit().subscribe(&window, [&](const StudioDetailState& state) {
        // A state without a studio, for instance before the first load has ended, leaves the
        // panels as they are.
        if (!state.studio)
            return;
        if (!overview) {
            overview = new StudioOverviewPanel(*state.studio, tabMembers, [] { std::puts("tasks tab"); });
            members = new MembersPanel(*state.studio, *page);
            // The order of these two calls fixes the indexes that the tab buttons use.
            stack->addWidget(overview);
            stack->addWidget(members);
            // Any value other than "overview" shows the members.
            stack->setCurrentIndex(parser.value(QStringLiteral("tab")) == QLatin1String("overview") ? 0 : 1);
        } else {
            overview->setStudio(*state.studio);
        }
    });
    // A change of members reloads the studio, so the overview's figures follow.
    page->memberCubit().subscribe(&window, [&](const VirtualMemberState& state) {
        // The counts are compared to end the cycle: with 3 members in the studio and 4 in the list
        // the studio reloads, and once it also reports 4 nothing more is requested. A change that
        // keeps the count does not trigger a reload.
        if (overview && !state.isLoading && page->detailCubit().state().studio
            && page->detailCubit().state().studio->members.size() != state.members.size())
            (void)page->detailCubit().loadStudio(studioId);
    });
    Q_UNUSED(tabOverview);
    (void)page->detailCubit().loadStudio(studioId);

    const QString screenshot = parser.value(QStringLiteral("screenshot"));
    const QString dialog = parser.value(QStringLiteral("dialog"));
    auto* poll = new QTimer(&app);
    poll->setInterval(50);
    // Makes the staging below a one-time step, although the timer can tick more than once.
    bool staged = false;
    QObject::connect(poll, &QTimer::timeout, &app, [&] {
        // Waits for the panels and for at least one member, because list.front() below must not be
        // called on an empty list.
        if (!members || page->memberCubit().state().members.empty())
            return;
        if (!staged) {
            // Raised before anything opens: the timer is still running here, and a nested event
            // loop would otherwise stage the dialogs again.
            staged = true;
            const auto& list = page->memberCubit().state().members;
            if (parser.isSet(QStringLiteral("select")))
                members->selectMember(list.front());
            // The add dialog is opened through the panel, the other two directly on the window for
            // the first member.
            if (dialog == QLatin1String("add"))
                members->openAddDialog();
            else if (dialog == QLatin1String("status"))
                openMemberStatusDialog(&window, list.front(), page->memberCubit(), [] {});
            else if (dialog == QLatin1String("remove"))
                openRemoveMemberDialog(&window, list.front(), *page);
        }
        // Without a screenshot the demo has nothing left to automate, so polling ends and the
        // window stays interactive.
        if (screenshot.isEmpty()) {
            poll->stop();
            return;
        }
        poll->stop();
        if (generate) {
            // The whole flow: the card's tap, the first template filled, the request sent, the
            // result dialog painted once it shows.
            tapInTheMiddle(entryCard);
            // The flow runs over several requests, so a second timer follows it by looking at
            // which dialogs are open.
            auto* wait = new QTimer(&app);
            wait->setInterval(50);
            // Shared and captured by value, as is the timer pointer, because this handler returns
            // long before the inner one has finished. What the inner one takes by reference
            // belongs to main.
            auto sent = std::make_shared<bool>(false);
            QObject::connect(wait, &QTimer::timeout, &app, [&, wait, sent] {
                for (ModalPanel* panel : ModalPanel::openPanels()) {
                    // Waits until the capabilities have loaded, then submits once: the dialog may
                    // stay open for many ticks during the request, and without the flag each of
                    // them would send it again.
                    if (auto* dialog = qobject_cast<AutoGenerateStudioDialog*>(panel->content());
                        dialog && !*sent && !dialog->capabilitiesLoading()) {
                        *sent = true;
                        // The preset has to be applied before submit(), so that there is a filled
                        // form to send.
                        dialog->applyStudioGenerationPreset(0);
                        dialog->submit();
                    }
                    if (qobject_cast<StudioGenerationResultDialog*>(panel->content())) {
                        // Stopping here keeps later ticks from scheduling a second grab during the
                        // delay.
                        wait->stop();
                        QTimer::singleShot(1200, &app, [&] {
                            window.grab().save(screenshot);
                            app.quit();
                        });
                    }
                }
            });
            wait->start();
            return;
        }
        // The path without generation: 1.2 seconds for the selection or dialog to paint, then one
        // grab and the end of the program.
        QTimer::singleShot(1200, &app, [&] {
            window.grab().save(screenshot);
            app.quit();
        });
    });
    poll->start();
    const int code = app.exec();
    // The teardown runs from user to used: the panels first, as the members panel was built on the
    // cubit, then the cubit, then the server. If no studio ever loaded, both pointers are null and
    // deleting them does nothing.
    delete overview;
    delete members;
    page->close();
    page.reset();
    server.stop();
    return code;
}
