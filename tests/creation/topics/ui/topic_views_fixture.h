/*
 * Sets up the assistant's real widgets around one notifier, so that view tests can click as a user
 * does and then look at the view, the requests or the points reads. A click reaches the notifier
 * through the widgets, and the panel's current view follows the state. Helpers return null or
 * record a failure when the expected view is not the one shown.
 */
#pragma once

#include "creation/topics/topics_fixture.h"
#include "core/user_bloc.h"
#include "creation/topics/ui/collapsible_text_section.h"
#include "creation/topics/ui/creation_info_chips.h"
#include "creation/topics/ui/topic_answer_column.h"
#include "creation/topics/ui/topic_assistant_header.h"
#include "creation/topics/ui/topic_chip.h"
#include "creation/topics/ui/topic_error_view.h"
#include "creation/topics/ui/topic_initial_view.h"
#include "creation/topics/ui/topic_mode_pill.h"
#include "creation/topics/ui/topic_recommendation_panel.h"
#include "creation/topics/ui/topic_result_view.h"
#include "creation/topics/ui/topic_streaming_view.h"
#include "kit/theme.h"
#include "shell/provided_holders.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

namespace ltt::topics::test {

// A creation panel as the assistant's host builds it: the topic field, the header and the
// panel on one window that provides the points store.
class TopicViewsTest : public ltt::test::BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        signInDemoUser();
        deepThinkingEnabled() = false;
        notifier = std::make_shared<TopicRecommendationNotifier>(std::make_shared<TopicRecommendationService>());
        window = std::make_unique<QWidget>();
        points = std::make_shared<UserBloc>();
        // The points store is on the window before the header and the panel are created beneath
        // it, so it is there for them from the start.
        HolderProvider::on(window.get())->provide<UserBloc>(points);
        auto* column = new QVBoxLayout(window.get());
        field = new QLineEdit(window.get());
        column->addWidget(field);
        header = new TopicAssistantHeader(notifier, [this] { notifier->closeTopicPanel(); }, window.get());
        column->addWidget(header);
        panel = new TopicRecommendationPanel(notifier, 580, window.get());
        column->addWidget(panel, 1);
        notifier->attachTopicInput(field);
        // A new notifier starts with its panel hidden, so one toggle opens it.
        notifier->toggleTopicPanel();
        window->resize(760, 640);
        window->show();
        QApplication::setActiveWindow(window.get());
    }
    // The window goes first and takes the widgets with it while the notifier and the points store
    // they use still exist. The theme is global and may have been left dark, so it is put back to
    // light.
    void TearDown() override
    {
        window.reset();
        notifier.reset();
        points.reset();
        deepThinkingEnabled() = false;
        ThemeController::instance().setBrightness(Brightness::light, false);
        BackendTest::TearDown();
    }

    // Fills in every part of the context, unlike the plain writer context, so texts that join
    // domain, sub domain and track have all three.
    void chooseWriter()
    {
        notifier->setTopicVirtualHuman(QStringLiteral("7"), QStringLiteral("小岚"));
        notifier->setTopicDomain(QStringLiteral("3"), QStringLiteral("科技"));
        notifier->setTopicSubDomain(QStringLiteral("5"), QStringLiteral("数码"));
        notifier->setTopicTrack(QStringLiteral("12"), QStringLiteral("手机评测"));
        notifier->setTopicPlatform(QStringLiteral("小红书"));
    }

    // Gives null when the panel shows a view of another type, so a test can check which view is up
    // as well as use it.
    template <typename View>
    View* shownView() const
    {
        return qobject_cast<View*>(panel->view());
    }
    bool settled() const { return !notifier->isTopicLoading() && !notifier->isTopicStreaming(); }
    std::size_t streamRequests() const { return m_backend.requests(TopicRoutes::kStreamPath).size(); }
    // Counts how often the user's points were requested from the back end.
    std::size_t pointReads() const { return m_backend.requests(UserBloc::kPowerPath).size(); }

    // A null widget is reported as a test failure instead of being passed to the mouse event. The
    // click lands in the middle, so the widget must already have its size.
    static void click(QWidget* widget)
    {
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }
    // Starts a request from the start view as a user does.
    void clickStart()
    {
        // Works only while the start view is up; after a load the panel shows another one and the
        // assertion fails.
        auto* start = shownView<TopicInitialView>();
        ASSERT_NE(start, nullptr);
        click(start->startPill()->actionPart());
    }
    static std::vector<TopicChip*> chipsOf(TopicAnswerColumn* answer) { return answer->topicWrap()->chips(); }

    std::shared_ptr<TopicRecommendationNotifier> notifier;
    std::shared_ptr<UserBloc> points;
    std::unique_ptr<QWidget> window;
    // These three are children of the window and die with it, so they are not deleted separately.
    QLineEdit* field = nullptr;
    TopicAssistantHeader* header = nullptr;
    TopicRecommendationPanel* panel = nullptr;
};

} // namespace ltt::topics::test
