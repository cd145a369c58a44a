/*
 * Holds the stores around a creation panel still, so that a test decides what the panel sees and
 * when. A test stores settings first, puts a list into `humans`, opens the panel, and then sends
 * template states by hand while `submits`, `events` and the collected log lines record what the
 * panel did. The panel is handed the same stores the test keeps, which lets a test change state
 * while it is open. `TearDown` removes the panel before those stores go.
 */
#pragma once

// The virtual-human creation panel as the instant-creation page holds it: a list holder that
// shows the given virtual humans, a template store whose states the test sends (it records the
// events it gets and loads nothing), a settings store of the test's own, the local back end's
// creation card and a log collector that catches the panel's debug lines. Every submit is
// recorded.

#include "creation_input_fixture.h"

#include "core/key_value_storage.h"
#include "creation/input/ui/virtual_human_creation_panel.h"
#include "creation/instant/creation_stream.h"
#include "creation/templates/ai_article_template_bloc.h"
#include "creation/topics/topic_recommendation_notifier.h"
#include "creation/topics/topic_recommendation_service.h"
#include "local-backend/creation_config_routes.h"
#include "support/udp_collector.h"
#include "virtual_humans/ai_virtual_human_bloc.h"

#include <QFile>
#include <QTemporaryDir>

namespace ltt::creation::test {

class ShownVirtualHumans : public virtual_humans::AIVirtualHumanBloc {
public:
    // Changes the list alone and leaves the loading and error flags as they were. Use
    // `finishLoading` where the end of a load matters, since that one also emits the signal.
    void show(virtual_humans::VirtualHumanList list)
    {
        update([&](virtual_humans::AIVirtualHumanState& s) { s.virtualHumans = std::move(list); });
    }
    // As a load that has ended: with this list (empty too), or refused with this message.
    void finishLoading(virtual_humans::VirtualHumanList list, std::optional<QString> error = std::nullopt)
    {
        update([&](virtual_humans::AIVirtualHumanState& s) {
            s.virtualHumans = std::move(list);
            s.isLoading = false;
            s.hasError = error.has_value();
            s.errorMessage = error;
        });
        // Emitted after the state is complete, so a listener already reads the final list, flag
        // and message.
        Q_EMIT loadFinished();
    }
};

class ScriptedTemplateStore : public templates::AIArticleTemplateBloc {
public:
    // Starts from the present state, so a template selected earlier stays selected while the two
    // lists are replaced. One `loading` flag stands for both lists.
    void show(templates::ArticleTemplateList system, templates::ArticleTemplateList own = {}, bool loading = false)
    {
        templates::AIArticleTemplateState next = state();
        next.systemTemplates = std::move(system);
        next.userTemplates = std::move(own);
        next.isLoadingSystem = loading;
        next.isLoadingUser = loading;
        emitState(std::move(next));
    }
    std::vector<templates::AIArticleTemplateEvent> events;

protected:
    void onEvent(const templates::AIArticleTemplateEvent& event) override
    {
        events.push_back(event);
        // Selecting is passed to the real store so that `selectedTemplate` in its state follows.
        // The other events stop here after being recorded, which is why template lists appear just
        // when a test calls `show`.
        if (std::holds_alternative<templates::template_event::SelectTemplate>(event))
            AIArticleTemplateBloc::onEvent(event);
    }
};

inline templates::ArticleTemplatePtr articleTemplate(const QString& id, const QString& name)
{
    auto t = std::make_shared<templates::ArticleTemplate>();
    t->id = id;
    t->name = name;
    t->icon = QStringLiteral("📝");
    return t;
}

// A persona of the sample's domains under another id and name.
inline VirtualHumanPtr namedVirtualHuman(const QString& id, const QString& name)
{
    // Works on a copy of the sample, so that setting the name and animation changes nothing in the
    // sample itself.
    auto human = std::make_shared<VirtualHuman>(*sampleVirtualHuman(id, false));
    human->name = name;
    human->animation = QStringLiteral("assets/animations/default_animation.json");
    return human;
}

// Many tests count on this order: persona `7` is the first and so the fallback, persona `8` is the
// other one.
inline virtual_humans::VirtualHumanList twoHumans()
{
    return {namedVirtualHuman(QStringLiteral("7"), QStringLiteral("小岚")), namedVirtualHuman(QStringLiteral("8"), QStringLiteral("阿拓"))};
}

struct RecordedSubmit {
    QString topic;
    CreationRequest request;
};

class VirtualHumanPanelTest : public CreationInputTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first. The timings are shared by the whole process, so a test
        // that wants other ones sets them after this point and before it opens the panel.
        CreationInputTest::SetUp();
        ASSERT_TRUE(m_storeDir.isValid());
        storage = std::make_shared<KeyValueStorage>(storePath());
        humans = std::make_shared<ShownVirtualHumans>();
        templateStore = std::make_shared<ScriptedTemplateStore>();
        notifier = std::make_shared<topics::TopicRecommendationNotifier>(std::make_shared<topics::TopicRecommendationService>());
        plannedRunTimings() = {10'000, 20};
    }
    void TearDown() override
    {
        panel.reset();
        // Objects handed to `deleteLater` are deleted here, while the stores they may still refer
        // to exist. Left pending, they would be destroyed during some later test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        plannedRunTimings() = {};
        CreationInputTest::TearDown();
    }

    QString storePath() const { return m_storeDir.filePath(QStringLiteral("settings.ini")); }
    // The assertion returns from this helper alone. A failed write marks the test as failed but
    // does not stop it.
    void store(const QString& key, const QString& value) { ASSERT_TRUE(storage->set(key, value).ok()); }
    // A key that cannot be read gives `nullopt`, while a key stored with empty text gives an empty
    // string. Tests use the difference to tell a removed choice from an emptied one.
    std::optional<QString> stored(const QString& key) const
    {
        const Result<QString> value = storage->get(key);
        return value.ok() ? std::optional<QString>(value.value()) : std::nullopt;
    }

    VirtualHumanCreationPanel* open(VirtualHumanCreationPanelInputs inputs = {}, QSize size = {1280, 800})
    {
        // Replaces any `submitCreation` the test passed in, so submits from this panel end up in
        // `submits`.
        inputs.submitCreation = [this](const QString& topic, const CreationRequest& request) {
            submits.push_back({topic, request});
        };
        // The new panel is built before the assignment destroys an older one. Call `panel.reset()`
        // first when the two must not exist at the same time.
        panel = std::make_unique<VirtualHumanCreationPanel>(
            std::move(inputs), VirtualHumanCreationPanelServices {humans, templateStore, notifier, storage, nullptr});
        panel->resize(size);
        panel->show();
        return panel.get();
    }

    // Opens the panel over these virtual humans and waits for the first choice.
    VirtualHumanCreationPanel* openWith(virtual_humans::VirtualHumanList list, VirtualHumanCreationPanelInputs inputs = {})
    {
        humans->show(std::move(list));
        open(std::move(inputs));
        // EXPECT rather than ASSERT, because an ASSERT cannot be used in a function that returns a
        // value. On a time-out the panel is returned all the same, without a chosen persona.
        EXPECT_TRUE(ltt::test::spinUntil([&] { return panel->selectedVirtualHuman() != nullptr; }));
        settle();
        return panel.get();
    }

    // Lets the queued redraws and layouts run.
    static void settle()
    {
        // Several rounds, because handling one queued event can queue another, such as a layout
        // after a redraw.
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    // Looks through the lines collected so far and polls until one contains the text, so a line
    // logged before the call counts as well. Waiting for a line that never comes costs the full
    // time-out; to show that a line is absent, wait for a later one and search the collected
    // lines.
    bool sawLine(const QString& text, int timeoutMs = 10'000)
    {
        const QByteArray needle = text.toUtf8();
        return ltt::test::spinUntil([&] {
            for (const QByteArray& line : collector.datagrams(0))
                if (line.contains(needle))
                    return true;
            return false;
        }, timeoutMs);
    }

    std::shared_ptr<KeyValueStorage> storage;
    std::shared_ptr<ShownVirtualHumans> humans;
    std::shared_ptr<ScriptedTemplateStore> templateStore;
    std::shared_ptr<topics::TopicRecommendationNotifier> notifier;
    std::unique_ptr<VirtualHumanCreationPanel> panel;
    std::vector<RecordedSubmit> submits;
    ltt::test::UdpCollector collector;

private:
    QTemporaryDir m_storeDir;
};

} // namespace ltt::creation::test
