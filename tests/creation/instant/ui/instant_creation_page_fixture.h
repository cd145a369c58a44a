/*
 * Sets up an instant-creation page whose outside parts are under the test's control. SetUp points
 * the configuration at the local back end, then puts in a browser factory and a panel factory that
 * both write into the fixture's fields. A test stores creations, builds the page, opens one by its
 * id, and steers a detection through the list of answers. The factories and the detection timings
 * are shared by the whole process, so TearDown has to put them back before the next test.
 */
#pragma once

// The instant-creation page on the local back end: a stored creation of the demo user to open,
// a panel that records what the page gives it, and a scripted detection browser whose reads of
// window.gptZeroResult answer what the test lists.

#include "creation/instant/ai_agent_bloc.h"
#include "creation/instant/instant_creation_page_state.h"
#include "creation/instant/ui/ai_detection_view.h"
#include "creation/instant/ui/instant_creation_page.h"
#include "local-backend/creation_routes.h"
#include "side_column_fixture.h"
#include "support/scripted_browser.h"

#include <QPointer>

#include <deque>

namespace ltt::creation::test {

// Compared with each script as a whole, so the page must send exactly this text for the read to be
// counted and answered from the list.
inline const QString kResultRead = QStringLiteral("JSON.stringify(window.gptZeroResult)");

class InstantCreationPageFixture : public SideColumnFixture {
protected:
    void SetUp() override
    {
        SideColumnFixture::SetUp();
        AppConfig::instance().loadText(QStringLiteral("BASE_URL=") + baseUrl() + QStringLiteral("\nDETECTION_PAGE_URL=") + baseUrl()
                                       + QStringLiteral("/local/detection"));
        // The timings are changed in place, so they are copied first and written back in TearDown.
        // With 5 ms between attempts, even a detection that uses up its reads ends quickly.
        m_savedTimings = detectionTimings();
        detectionTimings().attemptPauseMs = 5;
        desktop::setEmbeddedBrowserFactory([this] {
            auto* fake = new ltt::test::ScriptedBrowser;
            fake->answerScript = [this](const QString& script) -> std::optional<Json> {
                if (script != kResultRead)
                    return Json("COMPLETED");
                ++reads;
                // JSON.stringify gives a string, so the answer is the four letters "null" wrapped
                // in a Json string, not a JSON null. Once the list is empty this goes on for good:
                // two listed answers and five reads give two answers, then three times "null".
                if (answers.empty())
                    return Json("null");
                const std::string next = answers.front();
                answers.pop_front();
                return Json(next);
            };
            browser = fake;
            return desktop::BrowserControllerPtr(fake);
        });
        // The panel is an empty widget that submits nothing by itself. A test starts a run by
        // calling the recorded submit, and a panel built later overwrites what was recorded from
        // the one before.
        setCreationPanelFactory([this](const CreationPanelArgs& args, QWidget* parent) {
            panelTopic = args.initialTopic;
            panelArgs = args;
            submit = args.submitCreation;
            auto* panel = new QWidget(parent);
            panel->setObjectName(QStringLiteral("recordedPanel"));
            return panel;
        });
    }
    void TearDown() override
    {
        // Windows holding a detection view are separate top-level widgets, so they are closed here
        // while the page still exists.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->findChild<AIDetectionView*>())
                widget->close();
        page.reset();
        // Both factories capture this fixture, so they must not stay in place after it is
        // destroyed.
        setCreationPanelFactory({});
        desktop::setEmbeddedBrowserFactory({});
        detectionTimings() = m_savedTimings;
        SideColumnFixture::TearDown();
    }

    InstantCreationPage* makePage(InstantCreationPageArgs args = {}, QSize size = {1280, 800})
    {
        // The new page is built before the assignment destroys the one it replaces, so for a
        // moment both exist.
        page = std::make_unique<InstantCreationPage>(std::move(args));
        page->resize(size);
        page->show();
        return page.get();
    }

    // A creation of the demo user as the stream stores it, with a text of two paragraphs.
    void storeCreation(const std::string& mode, const std::string& id = "1001", long long aiScore = -1,
                       const std::string& text = "夜跑正在成为年轻人的新社交方式。\n\n结伴同行更安全。")
    {
        // The text ends up nested: it goes into a stream event, the list of events is dumped to a
        // string, and that string becomes raw_response of the call record.
        const Json events = Json::array({{{"event", "text_chunk"}, {"task_id", "t"}, {"data", {{"text", text}}}}});
        const Json request = {{"card_id", "c"}, {"raw_text", "城市夜跑"}, {"inputs", {{"model", "DeepSeek-V3"}, {"creation_mode", mode}}},
                              {"response_mode", "streaming"}, {"user", "u"}};
        const Json callRecord = {{"id", "call-" + id}, {"user_id", "u"}, {"card_id", "c"}, {"status", "succeeded"},
                                 {"theme", "城市夜跑"}, {"like", 0}, {"valid_generate_chars", 20}, {"final_deduction_power", 5},
                                 {"raw_request", request.dump()}, {"raw_response", events.dump()}, {"created_at", "1"}};
        Json creation = {{"id", id}, {"creation_mode", mode}, {"original_theme", "城市夜跑"}, {"ai_score", aiScore},
                         {"charts_create_count", 0}, {"score_charts_create_count", 0}, {"pixabay_search_count", 0},
                         {"pixabay_search_video_count", 0}, {"call_record", callRecord}, {"attachments", Json::array()},
                         {"created_at", "2026-01-01T00:00:00Z"}};
        // The contexts are stored as dumped JSON text, not as an array. One source with one
        // picture is enough for a pro creation to have web pictures.
        if (mode == "pro")
            creation["optimize_contexts"] = Json::array({{{"name", "来源一"}, {"url", baseUrl().toStdString() + "/local/pages/1"},
                                                          {"snippet", "摘要"}, {"index", 1},
                                                          {"images", Json::array({media("picture.png").toStdString()})}}})
                                                .dump();
        backend::CreationRoutes::putCreation(m_backend, backend::LocalBackend::kDemoUserId, creation);
    }
    void open(const QString& id = QStringLiteral("1001"))
    {
        page->agent()->add(ai_agent_event::OpenRagCreation {id});
        // The id is part of the condition because another creation may still be open and finished:
        // going from 1001 to 1002, the wait would otherwise end at once on 1001. A failed
        // assertion leaves this helper but not the test that called it.
        ASSERT_TRUE(ltt::test::spinUntil([&] {
            return page->state()->data().isFinished && page->state()->data().openCreation && page->state()->data().openCreation->id == id
                   && page->bodyShows() == InstantCreationPage::BodyShows::output;
        }));
        ltt::test::spinFor(20);
    }
    AIDetectionView* detectionView() const
    {
        // Hidden views are passed over, so a closed one that still exists does not count as the
        // open detection.
        for (QWidget* widget : QApplication::topLevelWidgets())
            for (AIDetectionView* view : widget->findChildren<AIDetectionView*>())
                if (view->isVisible())
                    return view;
        return nullptr;
    }

    std::unique_ptr<InstantCreationPage> page;
    QPointer<ltt::test::ScriptedBrowser> browser;
    std::deque<std::string> answers;
    // Counts reads of the result, also those made after the list ran out. A test with several
    // detections sets it back itself.
    int reads = 0;
    QString panelTopic;
    CreationPanelArgs panelArgs;
    std::function<void(const QString&, const CreationRequest&)> submit;

private:
    DetectionTimings m_savedTimings;
};

} // namespace ltt::creation::test
