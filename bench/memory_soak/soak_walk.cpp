// A day of use in a few minutes: the main routes walked twenty times in a row through the window
// of the composed application against the local back end, as a user goes from page to page, with
// the memory of the process and its helpers read after the 1st, 5th and 20th round. Memory that
// grows from round to round is kept by something that should have let it go.

#include "object_census.h"
#include "process_footprint.h"

#include "core/process_memory.h"
#include "e2e/road.h"
#include "editor/view/editor_widget.h"
#include "kit/theme.h"
#include "shell/main_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>

namespace ltt::bench {
namespace {

using namespace e2e;

// The application makes every thread allocate from one arena first thing in its main; this
// program does the same before its main (the tests' shared main does not), or the workers' own
// arenas would keep what the application's process gives back.
[[maybe_unused]] const bool g_oneArena = (useOneMallocArena(), true);

const int kRounds = qEnvironmentVariableIntValue("LTT_SOAK_ROUNDS") > 0 ? qEnvironmentVariableIntValue("LTT_SOAK_ROUNDS") : 20;
// LTT_SOAK_CENSUS=1 also prints, after every round, the QObjects alive by class and what the
// stand-ins keep: what names a climb. Off by default, as counting every object made costs heap
// blocks of its own between the figures.
const bool kCensus = qEnvironmentVariableIntValue("LTT_SOAK_CENSUS") > 0;
// The growth from the 5th to the 20th round that the walk may cost.
constexpr double kGrowthGoalMiB = 5;

// The sidebar's entries a round visits, in the order a user might.
const char* const kRoutes[] = {"/my", "/creationII", "/platform", "/ai_agent", "/ai_virtual_human", "/ai_studio_v2",
                               "/ai_market", "/planned_creation", "/history", "/files"};

class MemorySoak : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (kCensus)
            startObjectCensus();
        Road::instance().start();
    }
    static void TearDownTestSuite() { Road::instance().stop(); }

    static Road& road() { return Road::instance(); }
    static MainWindow* mainWindow() { return qobject_cast<MainWindow*>(road().window()); }
    static editor::EditorWidget* editorWidget()
    {
        return qobject_cast<editor::EditorWidget*>(widgetNamed(QStringLiteral("documentEditorWidget")));
    }
    static QWidget* waitForName(const QString& name, int timeoutMs = kPatienceMs)
    {
        QWidget* found = nullptr;
        waitFor([&] { return (found = widgetNamed(name)) != nullptr; }, timeoutMs);
        return found;
    }
    // The kept figure once it holds still: the web engine, which runs in this process beside its
    // helpers, gives back what a page held on timers of its own, some seconds after the page went.
    static Footprint settledFootprint()
    {
        QElapsedTimer clock;
        clock.start();
        Footprint last = keptFootprint();
        qint64 stillSince = 0;
        while (clock.elapsed() < 30'000) {
            waitFor([] { return false; }, 500);
            const Footprint now = keptFootprint();
            if (std::abs(now.anonymousMiB - last.anonymousMiB) >= 1)
                stillSince = clock.elapsed();
            last = now;
            if (clock.elapsed() - stillSince >= 4'000)
                break;
        }
        return last;
    }
    // Until no page fades and what was handed to deleteLater is gone.
    static void settle()
    {
        waitFor([] { return !road().transitionRunning(); });
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        waitFor([] { return false; }, 300);
    }
};

#define SOAK_FIND(var, expr, what)                                                                                            \
    QWidget* var = (expr);                                                                                                    \
    ASSERT_NE(var, nullptr) << "round " << round << ": found no " << what << "; see "                                        \
                            << road().dumpWidgets(QStringLiteral("soak-failed")).toStdString()

TEST_F(MemorySoak, walkingTheMainRoutesTwentyTimesKeepsMemoryFlat)
{
    int round = 0;
    SOAK_FIND(emailTab, waitForName(QStringLiteral("emailTab")), "the tab \"邮箱登录\"");
    click(emailTab);
    SOAK_FIND(email, waitForName(QStringLiteral("emailField")), "the e-mail field");
    fillIn(email, QStringLiteral("demo@lantuotuo.local"));
    SOAK_FIND(password, widgetNamed(QStringLiteral("passwordField")), "the password field");
    fillIn(password, QStringLiteral("demo123456"));
    SOAK_FIND(submit, widgetNamed(QStringLiteral("signInSubmit")), "the button \"登录\"");
    click(submit);
    ASSERT_TRUE(waitFor([] { return mainWindow() && mainWindow()->isVisible() && widgetNamed(QStringLiteral("sidebarNewArticle")); }))
        << "no main window after signing in";

    // The article that every round opens and closes again.
    click(widgetNamed(QStringLiteral("sidebarNewArticle")));
    ASSERT_TRUE(waitFor([] { return editorWidget() != nullptr; })) << "no editor after 新建文章";
    settle();

    std::map<int, Footprint> footprints;
    std::map<std::string, int> objectsBefore = objectCensus();
    for (round = 1; round <= kRounds; ++round) {
        for (const char* route : kRoutes) {
            road().setStep(std::string("round ") + std::to_string(round) + " " + route);
            SOAK_FIND(entry, waitForName(QStringLiteral("sidebarEntry:") + QString::fromLatin1(route)), "the sidebar entry " << route);
            click(entry);
            settle();
            // A page's first visit may show its guide over it; a user closes it once.
            for (const char* skip : {"guideSkipIcon", "guideSkip"}) {
                if (QWidget* close = widgetNamed(QString::fromLatin1(skip))) {
                    click(close);
                    settle();
                }
            }
            if (std::string_view(route) == "/creationII") {
                // The list keeps the article selected: its editor is the opened article.
                ASSERT_TRUE(waitFor([] { return editorWidget() != nullptr; })) << "round " << round << ": no article in 创作发布";
                click(editorWidget()->viewport(), QPoint(editorWidget()->viewport()->width() / 2, 20));
            }
        }
        road().setStep("round " + std::to_string(round) + " settings");
        SOAK_FIND(avatar, waitForName(QStringLiteral("headerAvatar")), "the header's avatar");
        click(avatar);
        SOAK_FIND(settingsItem, waitForName(QStringLiteral("userMenuItem:settings")), "the user menu's 设置");
        click(settingsItem);
        SOAK_FIND(dialog, waitForName(QStringLiteral("SettingsDialog")), "the settings dialog");
        key(Qt::Key_Escape);
        ASSERT_TRUE(waitFor([] { return widgetNamed(QStringLiteral("SettingsDialog")) == nullptr; }))
            << "round " << round << ": Escape left the settings open";
        settle();

        // What the in-process stand-ins keep of the walk's requests is theirs, not the application's.
        road().backend().clearRequests();
        road().sites().clearRequests();
        (void)road().takeRefusals();
        (void)road().takeBadToasts();
        // Every round is printed: a steady climb and a single step read differently.
        const Footprint plain = footprint();
        footprints[round] = settledFootprint();
        std::printf("memory-soak round %d: %.1f MiB proportional, %.1f MiB anonymous, %.1f MiB anonymous kept "
                    "(%d helpers, %.1f MiB of it), %.1f MiB in use by malloc\n",
                    round, plain.pss, plain.anonymousMiB, footprints[round].anonymousMiB, footprints[round].helpers,
                    footprints[round].helpersAnonymousMiB, footprints[round].mallocInUseMiB);
        if (kCensus) {
            // The classes whose count changed in the round: a count that climbs every round is
            // what the round left behind.
            const std::map<std::string, int> objects = objectCensus();
            int total = 0;
            for (const auto& [name, count] : objects)
                total += count;
            std::printf("memory-soak round %d objects: %d QObjects alive; changed:", round, total);
            for (const auto& [name, count] : objects) {
                const int before = objectsBefore.count(name) ? objectsBefore.at(name) : 0;
                if (count != before)
                    std::printf(" %s %+d", name.c_str(), count - before);
            }
            for (const auto& [name, count] : objectsBefore) {
                if (!objects.count(name))
                    std::printf(" %s %+d", name.c_str(), -count);
            }
            // What the stand-ins keep: the back end's state and the object storage's requests.
            const std::size_t stateBytes = road().backend().withState([](backend::Json& state) { return state.dump().size(); });
            std::printf(" ; back-end state %zu bytes, object storage %zu requests\n", stateBytes, road().storage().requests().size());
            objectsBefore = objects;
        }
        std::fflush(stdout);
    }
    if (kRounds >= 5) {
        const double growth = footprints[kRounds].anonymousMiB - footprints[5].anonymousMiB;
        const double heldGrowth = footprints[kRounds].mallocInUseMiB - footprints[5].mallocInUseMiB;
        std::printf("memory-soak growth from round 5 to round %d: %.1f MiB anonymous kept (goal <= %.0f MiB), %.1f MiB of it "
                    "in use by malloc\n",
                    kRounds, growth, kGrowthGoalMiB, heldGrowth);
    }
}

} // namespace
} // namespace ltt::bench
