/*
 * Shows the finished answer in a scrolling column, with a bar below it for asking again or
 * clearing. Topics and reasoning come in through setAnswer() and go straight on to the column. The
 * two buttons call the notifier and leave this view as it is; replacing it is up to whoever
 * follows the notifier's state. The first time the view is shown it also asks for a fresh points
 * balance.
 */
#include "creation/topics/ui/topic_result_view.h"

#include "core/user_bloc.h"
#include "creation/topics/topic_recommendation_notifier.h"
#include "creation/topics/ui/topic_answer_column.h"
#include "creation/topics/ui/topic_mode_pill.h"
#include "kit/buttons.h"
#include "kit/scroll_frame.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "shell/provided_holders.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ltt::topics {

TopicResultView::TopicResultView(std::shared_ptr<TopicRecommendationNotifier> notifier, TopicTapCallback onTopic,
                                 QWidget* parent)
    : QWidget(parent), m_notifier(std::move(notifier))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_answer = new TopicAnswerColumn(m_notifier, TopicAnswerColumn::ReasoningLook::closedAtFirst, std::move(onTopic));
    auto* scroll = new ScrollFrame(m_answer, std::nullopt, this);
    fillScrollFrameBackground(scroll, [] { return appColors().card; });
    // The stretch gives the scroll area all spare height. The bar is added outside it and so stays
    // in sight however long the answer is.
    column->addWidget(scroll, 1);

    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // This stretch and the one after the clear button centre the two controls in the bar.
    row->addStretch(1);
    // The callbacks hold the notifier weakly, so they don't extend its life, and do nothing once
    // it is gone. While one runs, the pointer from lock() keeps the notifier alive until the call
    // returns.
    const std::weak_ptr<TopicRecommendationNotifier> weak = m_notifier;
    m_pill = new TopicModePill(QStringLiteral("重新生成话题"), [weak](bool deep) {
        if (auto target = weak.lock())
            target->regenerateTopics(deep);
    }, bar);
    row->addWidget(m_pill);
    AppButton::Options clear;
    clear.text = QStringLiteral("清除");
    clear.icon = new SvgIcon(QStringLiteral("assets/icons/16x/close.svg"), 14, std::nullopt, IconBlendMode::srcIn);
    clear.radius = 20;
    m_clear = new AppButton(ButtonSize::medium, ButtonType::outline, clear, bar);
    m_clear->setOnTap([weak] {
        if (auto target = weak.lock())
            target->resetTopicRecommendation();
    });
    row->addWidget(m_clear);
    row->addStretch(1);
    column->addWidget(bar);
}

void TopicResultView::setAnswer(const std::vector<RecommendedTopic>& topics, const std::optional<QString>& reasoning)
{
    m_answer->setAnswer(topics, reasoning);
}

void TopicResultView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Show events come again whenever a hidden view reappears, so the flag limits the refresh to
    // one for each view. The panel builds a new result view after streaming, so a regenerated
    // answer refreshes the balance again.
    if (!m_pointsRefreshed) {
        m_pointsRefreshed = true;
        refreshPoints();
    }
}

// Waits for the first show event rather than running in the constructor, because the store is
// looked up starting from this widget and its window. If none is found, the balance stays as it is
// and only a log line is written.
void TopicResultView::refreshPoints()
{
    // The charge for the answer is the back end's; the balance shown has to catch up with it.
    if (const std::shared_ptr<UserBloc> points = findHolderInWindow<UserBloc>(this)) {
        points->add(UserEvent::refresh());
        qDebug().noquote() << QStringLiteral("刷新用户积分成功");
    } else {
        qDebug().noquote() << QStringLiteral("刷新用户积分失败: ") + QStringLiteral("no points store in this window");
    }
}

} // namespace ltt::topics

#include "moc_topic_result_view.cpp"
