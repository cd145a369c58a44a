/*
 * Maps the notifier's status to a title and an icon and repeats that on each change signal. The
 * header keeps no status of its own: follow() reads it from the notifier, and the query methods
 * read back what the child widgets hold.
 */
#include "creation/topics/ui/topic_assistant_header.h"

#include "creation/topics/topic_recommendation_notifier.h"
#include "creation/topics/ui/topic_assistant_metrics.h"
#include "creation/topics/ui/topic_view_parts.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/kit_widget.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"

#include <QHBoxLayout>

namespace ltt::topics {

namespace {

// Points at string literals, so a look can be copied freely and owns nothing.
struct HeaderLook {
    const char* title;
    const char* icon;
};

HeaderLook headerLookOf(TopicRecommendationStatus status)
{
    switch (status) {
    case TopicRecommendationStatus::initial: return {"创作话题助手", "assets/icons/topics/assistant.svg"};
    case TopicRecommendationStatus::loading: return {"加载推荐话题...", "assets/icons/topics/working.svg"};
    case TopicRecommendationStatus::streaming: return {"正在生成推荐话题...", "assets/icons/topics/working.svg"};
    // Completed and error share the look returned after the switch. With no default label, a
    // compiler can warn when a new status is not handled.
    case TopicRecommendationStatus::completed:
    case TopicRecommendationStatus::error: break;
    }
    return {"推荐话题", "assets/icons/topics/result.svg"};
}

} // namespace

TopicAssistantHeader::TopicAssistantHeader(std::shared_ptr<TopicRecommendationNotifier> notifier,
                                           std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), m_notifier(std::move(notifier))
{
    using M = TopicAssistantMetrics;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_icon = new SvgIcon(QString(), M::kHeaderIcon, std::nullopt, IconBlendMode::srcIn, this);
    row->addWidget(m_icon);
    m_title = topicText(QString(), [] { return appColors().text; }, 15, 600, this);
    row->addWidget(m_title);
    m_progress = new Spinner(M::kHeaderProgress, 2, std::nullopt, this);
    row->addWidget(m_progress);
    row->addStretch(1);
    // The close callback is moved into the button; the header keeps no copy and does not close
    // anything itself.
    m_close = new AppIconButton(M::kCloseButton, QStringLiteral("assets/icons/16x/close.svg"), std::move(onClose), {}, this);
    row->addWidget(m_close);
    followTheme(m_icon, [icon = m_icon] { icon->setColor(appColors().primary); });
    connect(m_notifier.get(), &TopicRecommendationNotifier::changed, this, [this] { follow(); });
    // The signal reports later changes only, so the first look has to be fetched here; until then
    // the title and the icon name are empty.
    follow();
}

void TopicAssistantHeader::follow()
{
    const HeaderLook look = headerLookOf(m_notifier->state().status);
    // The titles hold Chinese text and need UTF-8 decoding, while the icon paths are plain ASCII,
    // for which Latin-1 is enough.
    m_title->setText(QString::fromUtf8(look.title));
    m_icon->setIcon(QString::fromLatin1(look.icon));
    m_progress->setVisible(m_notifier->isTopicLoading() || m_notifier->isTopicStreaming());
}

QString TopicAssistantHeader::title() const
{
    return m_title->text();
}

QString TopicAssistantHeader::iconName() const
{
    return m_icon->icon();
}

bool TopicAssistantHeader::showsProgress() const
{
    // Asks for the indicator's own hidden flag. isVisible() would also be false while the header
    // or one of its parents is not on screen, even with a request running.
    return !m_progress->isHidden();
}

} // namespace ltt::topics

#include "moc_topic_assistant_header.cpp"
