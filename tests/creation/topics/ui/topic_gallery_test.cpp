/*
 * Renders the assistant's start, streaming, result and error views in the light and the dark theme
 * and saves each as an image, eight in all. The states are put straight into the notifier, so no
 * request or waiting for an answer is needed, and the test fails only if an image cannot be saved.
 */
#include "topic_views_fixture.h"
#include "support/screenshots.h"

#include <QDir>

#include <gtest/gtest.h>

namespace ltt::topics::test {
namespace {

// Screenshots of the assistant's views in both themes, in the build's gallery/topic_screens.
class TopicAssistantGallery : public TopicViewsTest {
protected:
    void save(const QString& name)
    {
        // Lets pending layout and update events run, so that the grab shows the state just set.
        QCoreApplication::processEvents();
        const QString folder = ltt::test::galleryFolder(QStringLiteral("topic_screens"));
        const QString suffix = isDarkTheme() ? QStringLiteral("-dark") : QStringLiteral("-light");
        // The theme becomes part of the name, as in start-dark.png, so the second round does not
        // overwrite the first.
        ASSERT_TRUE(window->grab().save(folder + QLatin1Char('/') + name + suffix + QStringLiteral(".png")));
    }
};

TEST_F(TopicAssistantGallery, viewsInBothThemes)
{
    window->setAutoFillBackground(true);
    chooseWriter();
    notifier->addExtraRequirement(QStringLiteral("口语化一点"));
    const std::optional<QString> reasoning = QStringLiteral(
        "先看创作者「小岚」的定位，再结合「科技·数码·手机评测」领域近期的关注点和小红书平台的读者习惯，"
        "挑选十个切入点各不相同的话题。");
    std::vector<RecommendedTopic> topics;
    for (int i = 1; i <= 6; ++i)
        topics.push_back({QStringLiteral("科技·数码·手机评测的第 %1 个切入点，标题写得稍长一些看换行").arg(i),
                          i % 3 ? std::optional(QStringLiteral("从零开始讲清楚最常见的问题")) : std::nullopt});
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        ThemeController::instance().setBrightness(brightness, false);
        // The window paints its own background from this palette, so the colour is taken anew
        // after each change of theme.
        QPalette palette = window->palette();
        palette.setColor(QPalette::Window, appColors().surface);
        window->setPalette(palette);

        notifier->setTopicState(TopicRecommendationState::initialState());
        save(QStringLiteral("start"));

        TopicRecommendationState streaming;
        streaming.status = TopicRecommendationStatus::streaming;
        // The first three of the six topics stand for a half-finished answer.
        streaming.topics = {topics.begin(), topics.begin() + 3};
        streaming.thinkingText = reasoning;
        notifier->setTopicState(streaming);
        save(QStringLiteral("streaming"));

        // Copied from the streaming state to keep the same reasoning text.
        TopicRecommendationState result = streaming;
        result.status = TopicRecommendationStatus::completed;
        result.topics = topics;
        notifier->setTopicState(result);
        save(QStringLiteral("result"));

        notifier->setTopicState(TopicRecommendationState::failed(QStringLiteral("获取话题推荐失败: Failed to load data")));
        save(QStringLiteral("error"));
    }
}

} // namespace
} // namespace ltt::topics::test
