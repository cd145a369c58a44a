/*
 * Presents an answer that is still growing. The constructor stacks a waiting line, the scrolling
 * answer column and a bar for further topics, and all three exist from the start. setAnswer()
 * takes the whole answer so far, passes it to the column and then only switches visibility.
 * Nothing is created or destroyed between updates, so the column persists throughout the stream.
 */
#include "creation/topics/ui/topic_streaming_view.h"

#include "creation/topics/ui/topic_answer_column.h"
#include "kit/buttons.h"
#include "kit/scroll_frame.h"
#include "kit/theme.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ltt::topics {

namespace {

// Makes a spinner and a text, centred by a stretch on either side. The line belongs to the parent,
// and the caller decides where it goes and when it shows.
QWidget* progressLine(const QString& text, int spinner, double fontSize, QWidget* parent)
{
    auto* line = new QWidget(parent);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 8, 0, 8);
    row->setSpacing(8);
    row->addStretch(1);
    row->addWidget(new Spinner(spinner, 2, std::nullopt, line));
    row->addWidget(topicText(text, [] { return appColors().secondaryText; }, fontSize, 400, line));
    row->addStretch(1);
    return line;
}

} // namespace

TopicStreamingView::TopicStreamingView(std::shared_ptr<TopicRecommendationNotifier> notifier, TopicTapCallback onTopic,
                                       QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_waiting = progressLine(QStringLiteral("正在生成话题推荐..."), 20, 14, this);
    // The waiting line and the scroll area have the same stretch but are never shown together, so
    // whichever is visible takes the free height.
    column->addWidget(m_waiting, 1);
    m_answer = new TopicAnswerColumn(std::move(notifier), TopicAnswerColumn::ReasoningLook::followsTheStream,
                                     std::move(onTopic));
    auto* scroll = new ScrollFrame(m_answer, std::nullopt, this);
    fillScrollFrameBackground(scroll, [] { return appColors().card; });
    m_scroll = scroll;
    column->addWidget(m_scroll, 1);
    m_moreBar = progressLine(QStringLiteral("正在生成更多话题..."), 14, 12, this);
    column->addWidget(m_moreBar);
    // Starts in the waiting state, with the other two parts hidden, so the view is consistent
    // before the first data comes.
    setAnswer({}, std::nullopt, false);
}

void TopicStreamingView::setAnswer(const std::vector<RecommendedTopic>& topics, const std::optional<QString>& reasoning,
                                   bool streaming)
{
    // An empty reasoning text counts as none: no topics and "" keep the waiting line, while one
    // topic or a first piece of reasoning brings up the answer.
    const bool waiting = topics.empty() && (!reasoning || reasoning->isEmpty());
    m_answer->setAnswer(topics, reasoning);
    m_waiting->setVisible(waiting);
    m_scroll->setVisible(!waiting);
    // The bar needs content and a running stream. Before the first content the waiting line stands
    // alone, and after the end the answer does.
    m_moreBar->setVisible(!waiting && streaming);
}

bool TopicStreamingView::showsWaitingLine() const
{
    // isHidden() reports the line's own state. isVisible() would also be false whenever a parent
    // isn't on screen.
    return !m_waiting->isHidden();
}

bool TopicStreamingView::showsMoreTopicsBar() const
{
    return !m_moreBar->isHidden();
}

} // namespace ltt::topics

#include "moc_topic_streaming_view.cpp"
