#pragma once

// The assistant's body below the creation panel's input area: a card at least 120 high and at
// most the host's maximum, showing the one view the notifier's state calls for (the start view,
// the streaming view, the finished topics or the error). A view of the same kind is updated in
// place, so what it keeps (an extra requirement being typed, an opened section) survives.

#include <QWidget>

#include <memory>

namespace ltt::topics {

class TopicRecommendationNotifier;

class TopicRecommendationPanel : public QWidget {
    Q_OBJECT
public:
    enum class ShownView { initial, streaming, result, error };

    TopicRecommendationPanel(std::shared_ptr<TopicRecommendationNotifier> notifier, int maximumHeight,
                             QWidget* parent = nullptr);

    // The list's height. A view with topics takes all of it, so that a host short of room
    // scrolls rather than squeezing the topics; the start and error views take what they need.
    void setMaximumPanelHeight(int maximumHeight);
    ShownView shownView() const { return m_kind; }
    // The view shown now, as one of TopicInitialView, TopicStreamingView, TopicResultView, TopicErrorView.
    QWidget* view() const { return m_view; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void follow();
    QWidget* makeView(ShownView kind);
    void applyHeight();

    std::shared_ptr<TopicRecommendationNotifier> m_notifier;
    ShownView m_kind = ShownView::initial;
    QWidget* m_view = nullptr;
    int m_height = 0;
};

} // namespace ltt::topics
