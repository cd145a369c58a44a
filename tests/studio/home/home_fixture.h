#pragma once

// The AI studio home on the local back end with the demo user signed in on a settings store of
// its own, a window to show it in, a clock whose waits and poll ticks the test runs by hand, and
// stand-ins of the task board and the notifications in the home's hooks.

#include "support/backend_test.h"

#include "kit/buttons.h"
#include "kit/modal_panel.h"
#include "kit/overlay.h"
#include "kit/toasts.h"
#include "local-backend/studio_routes.h"
#include "studio/studios/ai_studio_cubit.h"
#include "studio/studios/ui/guide/guide_page.h"
#include "studio/studios/ui/guide/studio_onboarding_guide.h"
#include "studio/studios/ui/home/ai_studio_home_page.h"
#include "studio/studios/ui/home/ai_studio_root.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

namespace ltt::studio::test {

// Waits and ticks that run only when the test says so. A wait whose context has gone is dropped,
// as a single-shot timer with a context is; poll ticks are delivered whether or not their context
// still lives, as a late tick of a scheduler would be.
struct HandClock {
    struct Wait {
        int ms;
        QPointer<QObject> context;
        std::function<void()> run;
    };
    std::vector<Wait> waits;
    std::vector<int> waitLengths;
    std::vector<std::function<void()>> polls;
    std::vector<int> pollIntervals;

    StudioHomeClock clock()
    {
        StudioHomeClock c;
        c.after = [this](int ms, QObject* context, std::function<void()> run) {
            waitLengths.push_back(ms);
            waits.push_back({ms, context, std::move(run)});
        };
        c.every = [this](int ms, QObject*, std::function<void()> run) {
            pollIntervals.push_back(ms);
            polls.push_back(std::move(run));
        };
        return c;
    }
    // Ends every pending wait, and those they start, in order.
    void endWaits()
    {
        while (!waits.empty()) {
            Wait wait = std::move(waits.front());
            waits.erase(waits.begin());
            if (wait.context)
                wait.run();
        }
    }
    void tick()
    {
        for (const auto& poll : polls)
            poll();
    }
};

// A board that records what the home handed it.
struct BoardRecord {
    QuickCreateTaskData initial;
    std::vector<QuickCreateTaskData> handOvers;
    std::function<void()> handled;
    QPointer<QWidget> widget;
};

class HomeTest : public ltt::test::BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        ASSERT_TRUE(m_folder.isValid());
        signInOnAStoreOfItsOwn(m_folder.path());
        m_window = std::make_unique<QWidget>();
        m_window->resize(1280, 820);
        m_window->show();
        Overlay::setDefaultWindow(m_window.get());
        studioHomeHooks() = {};
    }
    void TearDown() override
    {
        for (ModalPanel* panel : ModalPanel::openPanels())
            panel->close();
        delete m_root.data();
        m_window.reset();
        studioHomeHooks() = {};
        ServiceRegistry::instance().reset();
        BackendTest::TearDown();
    }

    void setGuideValue(const std::optional<QString>& value)
    {
        const auto store = ServiceRegistry::instance().get<KeyValueStorage>();
        if (value)
            ASSERT_TRUE(store->set(QString::fromLatin1(kStudioTutorialShownKey), *value).ok());
        else
            ASSERT_TRUE(store->remove(QString::fromLatin1(kStudioTutorialShownKey)).ok());
    }

    void useFakeBoard()
    {
        studioHomeHooks().taskBoard = [this](AIStudioCubit&, const QuickCreateTaskData& quickTask,
                                             std::function<void()> handled, QWidget* parent) {
            auto record = std::make_shared<BoardRecord>();
            record->initial = quickTask;
            record->handled = std::move(handled);
            record->widget = new QWidget(parent);
            m_boards.push_back(record);
            return StudioTaskBoard {record->widget, [record](const QuickCreateTaskData& value) {
                                        record->handOvers.push_back(value);
                                    }};
        };
    }

    AIStudioRoot* openRoot(const QVariant& extra = {})
    {
        m_root = new AIStudioRoot(studioHomeArgsFromExtras(extra), m_clock.clock(), m_window.get());
        m_root->resize(m_window->size());
        m_root->show();
        return m_root;
    }
    AIStudioHomePage* page() const { return m_root->page(); }
    void waitForContent()
    {
        ASSERT_TRUE(ltt::test::spinUntil([&] { return !page()->showsLoading(); }));
    }
    // The guides open now.
    static int openGuides()
    {
        int count = 0;
        for (ModalPanel* panel : ModalPanel::openPanels())
            if (!panel->isClosed() && qobject_cast<StudioOnboardingGuide*>(panel->content()))
                ++count;
        return count;
    }
    static void closeGuides()
    {
        for (ModalPanel* panel : ModalPanel::openPanels())
            if (qobject_cast<StudioOnboardingGuide*>(panel->content()))
                panel->close();
        ASSERT_TRUE(ltt::test::spinUntil([] { return openGuides() == 0; }));
    }
    static void click(QWidget* widget)
    {
        ASSERT_TRUE(widget);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }

    QTemporaryDir m_folder;
    std::unique_ptr<QWidget> m_window;
    QPointer<AIStudioRoot> m_root;
    HandClock m_clock;
    std::vector<std::shared_ptr<BoardRecord>> m_boards;
};

} // namespace ltt::studio::test
