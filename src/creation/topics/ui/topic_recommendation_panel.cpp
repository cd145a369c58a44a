/*
 * Keeps one child view in step with the notifier's state. Each change signal leads to follow(),
 * which maps the state to a kind of view, swaps the view if the kind differs, and then passes the
 * current data to it. User actions run the other way: the callbacks made in makeView() call the
 * notifier, and the panel alters its view only in answer to the state. m_kind and m_view belong
 * together, since follow() casts the view by its kind.
 */
#include "creation/topics/ui/topic_recommendation_panel.h"

#include "creation/topics/topic_recommendation_notifier.h"
#include "creation/topics/ui/topic_assistant_metrics.h"
#include "creation/topics/ui/topic_view_parts.h"
#include "creation/topics/ui/topic_error_view.h"
#include "creation/topics/ui/topic_initial_view.h"
#include "creation/topics/ui/topic_result_view.h"
#include "creation/topics/ui/topic_streaming_view.h"
#include "kit/kit_widget.h"
#include "kit/painting.h"
#include "kit/theme.h"

#include <QPainter>
#include <QVBoxLayout>

namespace ltt::topics {

namespace {

using Shown = TopicRecommendationPanel::ShownView;

// Reduces the request's status to the view that fits it. Loading and streaming share one kind, so
// the view made while waiting stays in place when the answer begins to arrive.
Shown viewKindOf(const TopicRecommendationState& state)
{
    switch (state.status) {
    case TopicRecommendationStatus::initial: return Shown::initial;
    case TopicRecommendationStatus::error: return Shown::error;
    case TopicRecommendationStatus::loading:
    case TopicRecommendationStatus::streaming: return Shown::streaming;
    case TopicRecommendationStatus::completed: break;
    }
    // A finished answer without topics offers the start again rather than an empty result.
    return state.topics.empty() ? Shown::initial : Shown::result;
}

} // namespace

TopicRecommendationPanel::TopicRecommendationPanel(std::shared_ptr<TopicRecommendationNotifier> notifier, int maximumHeight,
                                                   QWidget* parent)
    : QWidget(parent), m_notifier(std::move(notifier))
{
    using M = TopicAssistantMetrics;
    // This first applyHeight() still works with the default kind; it is repeated below once the
    // real kind is known.
    setMaximumPanelHeight(maximumHeight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(M::kPanelPadding, M::kPanelPadding, M::kPanelPadding, M::kPanelPadding);
    followTheme(this, [this] { update(); });
    connect(m_notifier.get(), &TopicRecommendationNotifier::changed, this, [this] { follow(); });
    // The first view is made here and not in follow(), which expects an old view to replace. The
    // closing follow() then finds the same kind and only fills the view with data.
    m_kind = viewKindOf(m_notifier->state());
    applyHeight();
    m_view = makeView(m_kind);
    column->addWidget(m_view);
    follow();
}

void TopicRecommendationPanel::setMaximumPanelHeight(int maximumHeight)
{
    // A host maximum below 120 is raised to it, so 80 becomes 120. The minimum height can then
    // never exceed the maximum.
    m_height = qMax(maximumHeight, TopicAssistantMetrics::kPanelMinHeight);
    applyHeight();
}

void TopicRecommendationPanel::applyHeight()
{
    setMaximumHeight(m_height);
    // With a height of 400, the views with topics get minimum and maximum 400 and so a fixed size,
    // while the start and error views may lie between 120 and 400.
    const bool holdsTopics = m_kind == ShownView::streaming || m_kind == ShownView::result;
    setMinimumHeight(holdsTopics ? m_height : TopicAssistantMetrics::kPanelMinHeight);
}

QWidget* TopicRecommendationPanel::makeView(ShownView kind)
{
    // The callbacks capture the panel by pointer. The views are its children and are destroyed
    // with it, so they don't outlive it.
    const auto onTopic = [this](const RecommendedTopic& topic) { m_notifier->applySelectedTopic(topic); };
    switch (kind) {
    case Shown::initial:
        return new TopicInitialView(m_notifier->context(), m_notifier,
                                    [this](bool deep) { m_notifier->loadTopicRecommendations(deep); }, this);
    case Shown::streaming: return new TopicStreamingView(m_notifier, onTopic, this);
    case Shown::result: return new TopicResultView(m_notifier, onTopic, this);
    case Shown::error:
        // An error state without error details still gets a view, built from a default-constructed
        // error.
        return new TopicErrorView(m_notifier->state().error.value_or(TopicRecommendationError {}),
                                  [this] { m_notifier->resetTopicRecommendation(); }, this);
    }
    // Each of the four kinds returns above; this line only gives the function a value after the
    // switch.
    return nullptr;
}

void TopicRecommendationPanel::follow()
{
    const TopicRecommendationState& state = m_notifier->state();
    const Shown kind = viewKindOf(state);
    // Equal kinds skip the swap, so repeated signals during streaming don't rebuild the view and
    // lose what the user opened or typed.
    if (kind != m_kind) {
        QWidget* next = makeView(kind);
        layout()->replaceWidget(m_view, next);
        // The view may be the sender of what brought us here (a click on "返回").
        m_view->hide();
        m_view->deleteLater();
        m_view = next;
        // Has to change along with m_view, before applyHeight() and the casts below, which both go
        // by it.
        m_kind = kind;
        m_view->show();
        applyHeight();
    }
    // The static casts have no runtime check; they hold because makeView() returns the matching
    // class for each kind.
    switch (m_kind) {
    case Shown::initial: static_cast<TopicInitialView*>(m_view)->setContext(m_notifier->context()); break;
    case Shown::streaming:
        // The last argument is false while the request is only loading and true once it streams,
        // which tells the view whether to announce more topics.
        static_cast<TopicStreamingView*>(m_view)->setAnswer(state.topics, state.thinkingText,
                                                           state.status == TopicRecommendationStatus::streaming);
        break;
    case Shown::result: static_cast<TopicResultView*>(m_view)->setAnswer(state.topics, state.thinkingText); break;
    case Shown::error:
        static_cast<TopicErrorView*>(m_view)->setError(state.error.value_or(TopicRecommendationError {}));
        break;
    }
}

void TopicRecommendationPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppColors& colors = appColors();
    BoxDecoration card;
    card.fill = colors.card;
    card.radius = TopicAssistantMetrics::kPanelRadius;
    card.borderColor = colors.border;
    card.borderWidth = 1;
    // The half-pixel inset keeps the border, 1 wide, sharp and inside the widget.
    paintBoxDecoration(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), card);
}

} // namespace ltt::topics

#include "moc_topic_recommendation_panel.cpp"
