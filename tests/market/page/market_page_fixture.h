/*
 * Builds the market page on demand and gives tests access to its state and recorded events. SetUp
 * prepares the settings and the window but no page, so a test can set its routes first and then
 * call makePage(). The helpers that read or send through the holder are valid only after that
 * call. The last selected card outlives a page, so it is reset before and after each test.
 */
#pragma once

// The market page in a window against the local back end, with a holder that keeps the events
// it took and a settings store of its own.

#include "core/key_value_storage.h"
#include "kit/modal_panel.h"
#include "market/market_fixture.h"
#include "market/page/ai_market_page.h"
#include "market/page/card_conversation_panel.h"
#include "support/spin.h"

#include <QTemporaryDir>
#include <QVBoxLayout>

#include <memory>

namespace ltt::market::test {

class MarketPageTest : public MarketTest {
protected:
    void SetUp() override
    {
        MarketTest::SetUp();
        AIMarketPage::lastSelectedCard().reset();
        m_storage = std::make_shared<KeyValueStorage>(m_settings.filePath(QStringLiteral("settings.ini")));
        m_window->resize(1280, 800);
        new QVBoxLayout(m_window.get());
        m_window->layout()->setContentsMargins(0, 0, 0, 0);
    }
    void TearDown() override
    {
        for (ModalPanel* panel : ModalPanel::openPanels())
            panel->close();
        // The page goes before its holder and before the base fixture is torn down. The QPointer
        // is null if no page was made or it is already gone, and deleting null does nothing.
        delete m_page.data();
        m_pageBloc.reset();
        AIMarketPage::lastSelectedCard().reset();
        MarketTest::TearDown();
    }

    // A page whose category load has ended.
    AIMarketPage& makePage()
    {
        delete m_page.data();
        AIMarketPageOptions options;
        options.storage = m_storage;
        options.makeBloc = [this] {
            // Keeping a second reference lets the tests reach the holder that the page uses.
            m_pageBloc = std::make_shared<RecordingMarketBloc>();
            return m_pageBloc;
        };
        m_page = new AIMarketPage(options, m_window.get());
        m_window->layout()->addWidget(m_page);
        m_page->show();
        EXPECT_TRUE(ltt::test::spinUntil([&] { return !m_pageBloc->state().isLoading; }));
        return *m_page;
    }
    RecordingMarketBloc& bloc() { return *m_pageBloc; }
    const AIMarketState& pageState() const { return m_pageBloc->state(); }

    AICard card(const char* id) const
    {
        for (const AICategory& category : m_pageBloc->state().originCategories)
            for (const AICard& c : category.aiCards)
                if (c.id == QLatin1String(id))
                    return c;
        // An unknown id fails the test but does not stop it: the caller goes on with a default
        // card.
        ADD_FAILURE() << "no demo card " << id;
        return {};
    }

    void markGenerating(const AICard& c, const QString& taskId)
    {
        bloc().send(ai_market_event::SetConversationLoading {c.id, true});
        // An empty task id leaves the card loading with no task named.
        if (!taskId.isEmpty())
            bloc().send(ai_market_event::SetTaskId {c.id, taskId});
    }

    template <typename Kind>
    std::size_t count() const
    {
        return m_pageBloc->seenOf<Kind>().size();
    }

    // Declared before m_storage, so the folder is removed only after this fixture has let go of
    // the store.
    QTemporaryDir m_settings;
    std::shared_ptr<KeyValueStorage> m_storage;
    std::shared_ptr<RecordingMarketBloc> m_pageBloc;
    QPointer<AIMarketPage> m_page;
};

} // namespace ltt::market::test
