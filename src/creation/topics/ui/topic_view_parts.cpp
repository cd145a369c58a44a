/*
 * Builds the small widgets and text lists that topic views share. Coloured text goes through
 * followTheme, which paints it once and then again at theme changes. TopicChipWrap keeps the
 * topics it last showed beside the chips made from them, so setTopics can tell whether a rebuild
 * is needed.
 */
#include "creation/topics/ui/topic_view_parts.h"

#include "creation/topics/ui/topic_assistant_metrics.h"
#include "creation/topics/ui/topic_chip.h"
#include "kit/wrap_layout.h"
#include "kit/app_text.h"
#include "kit/kit_widget.h"
#include "kit/theme.h"

namespace ltt::topics {

void followTheme(QWidget* widget, std::function<void()> react)
{
    // Must run before the next line, which moves `react` away and leaves nothing dependable to
    // call.
    react();
    onThemeChanged(widget, std::move(react));
}

AppText* topicText(const QString& text, std::function<QColor()> role, double fontSize, int fontWeight, QWidget* parent,
                   int maxLines)
{
    AppText::Options options;
    options.fontSize = fontSize;
    options.fontWeight = fontWeight;
    options.maxLines = maxLines;
    options.overflow = TextOverflow::ellipsis;
    auto* label = new AppText(text, options, parent);
    followTheme(label, [label, role = std::move(role)] { label->setColor(role()); });
    return label;
}

AppText* topicSectionHeader(const QString& text, QWidget* parent)
{
    return topicText(text, [] { return appColors().text; }, 14, 600, parent);
}

QStringList creationInfoTexts(const TopicRequestContext& context)
{
    QStringList texts;
    // Pointers let the loop visit the optionals without copying them.
    for (const std::optional<QString>* value : {&context.virtualHumanName, &context.platform, &context.domainName,
                                                &context.subDomainName, &context.trackName})
        if (*value && !(*value)->isEmpty())
            texts.append(**value);
    return texts;
}

TopicChipWrap::TopicChipWrap(TopicTapCallback onTap, QWidget* parent)
    : QWidget(parent), m_onTap(std::move(onTap)),
      m_wrap(new WrapLayout(TopicAssistantMetrics::kTopicGap, TopicAssistantMetrics::kTopicGap, this))
{
}

void TopicChipWrap::setTopics(const std::vector<RecommendedTopic>& topics)
{
    // An equal list keeps the existing chip widgets, so pointers from chips() stay valid; any
    // other list deletes them all.
    if (topics == m_topics)
        return;
    m_topics = topics;
    // takeAt hands over only the layout item. The chip is still a child of this widget, so both
    // need deleting.
    while (QLayoutItem* item = m_wrap->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const RecommendedTopic& topic : m_topics)
        m_wrap->addWidget(new TopicChip(topic, m_onTap, this));
    updateGeometry();
}

std::vector<TopicChip*> TopicChipWrap::chips() const
{
    std::vector<TopicChip*> chips;
    for (int i = 0; i < m_wrap->count(); ++i)
        if (auto* chip = qobject_cast<TopicChip*>(m_wrap->itemAt(i)->widget()))
            chips.push_back(chip);
    return chips;
}

} // namespace ltt::topics

#include "moc_topic_view_parts.cpp"
