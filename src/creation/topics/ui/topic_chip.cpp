/*
 * Builds and paints the card of one recommended topic, at a fixed width and with a height that
 * follows its texts. The constructor puts the icon, the content and an optional description into a
 * grid. A press arrives through the base class as onTap(), which hands the stored topic to the
 * callback. paintEvent() draws the card behind the child widgets, with the hover state and theme
 * colours read at that moment.
 */
#include "creation/topics/ui/topic_chip.h"

#include "creation/topics/ui/topic_assistant_metrics.h"
#include "creation/topics/ui/topic_view_parts.h"
#include "kit/app_text.h"
#include "kit/kit_widget.h"
#include "kit/painting.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"

#include <QGridLayout>
#include <QPainter>

namespace ltt::topics {

namespace {

// Room around the card for its hover shadow.
constexpr int kChipShadowRoom = 3;

} // namespace

TopicChip::TopicChip(RecommendedTopic topic, std::function<void(const RecommendedTopic&)> onTap, QWidget* parent)
    : PressableWidget(parent), m_topic(std::move(topic)), m_onTap(std::move(onTap))
{
    using M = TopicAssistantMetrics;
    setFixedWidth(M::kChipWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    setClickCursor(this);
    auto* grid = new QGridLayout(this);
    // The inset is 12 of padding plus 3 of shadow room, so 15 on each side leaves 190 of the 220
    // for icon, gap and text.
    const int inset = M::kChipPadding + kChipShadowRoom;
    grid->setContentsMargins(inset, inset, inset, inset);
    grid->setHorizontalSpacing(M::kChipIconGap);
    grid->setVerticalSpacing(4);
    auto* icon = new SvgIcon(QStringLiteral("assets/icons/topics/topic.svg"), M::kChipIcon, std::nullopt,
                             IconBlendMode::srcIn, this);
    followTheme(icon, [icon] { icon->setColor(appColors().primary); });
    grid->addWidget(icon, 0, 0, Qt::AlignTop);
    m_content = topicText(m_topic.content, [] { return appColors().text; }, 14, 600, this, 2);
    grid->addWidget(m_content, 0, 1);
    // A missing and an empty description are treated alike: no label is made and
    // descriptionLabel() stays null, so its callers have to check.
    if (m_topic.description && !m_topic.description->isEmpty()) {
        m_description = topicText(*m_topic.description, [] { return appColors().secondaryText; }, 12, 400, this, 2);
        grid->addWidget(m_description, 1, 1);
    }
    grid->setColumnStretch(1, 1);
    followTheme(this, [this] { update(); });
}

QSize TopicChip::sizeHint() const
{
    // The width is fixed, so the height is asked for at exactly that width; otherwise wrapped
    // texts could be measured for another one.
    return {TopicAssistantMetrics::kChipWidth, heightForWidth(TopicAssistantMetrics::kChipWidth)};
}

void TopicChip::onTap()
{
    // Calling an empty std::function would throw, so a chip without a callback ignores the click.
    if (m_onTap)
        m_onTap(m_topic);
}

void TopicChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppColors& colors = appColors();
    BoxDecoration box;
    box.fill = colors.card;
    box.radius = TopicAssistantMetrics::kChipRadius;
    box.borderColor = isHovered() ? colors.primary : colors.border;
    box.borderWidth = isHovered() ? 1.5 : 1;
    if (isHovered()) {
        box.shadow = withAlpha(colors.primary, 0.18);
        box.blur = 8;
    }
    // A widget can't paint outside its own rectangle, so the card is drawn 3 inside it, 214 wide,
    // and the hover shadow falls into the rim.
    paintBoxDecoration(painter, QRectF(rect()).adjusted(kChipShadowRoom, kChipShadowRoom, -kChipShadowRoom, -kChipShadowRoom), box);
}

} // namespace ltt::topics

#include "moc_topic_chip.cpp"
