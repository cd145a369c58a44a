/*
 * Shows what a request would be based on and offers the pill that starts it. The basis has two
 * sources: texts derived from the request context, kept in m_infoTexts, and the extra
 * requirements, read from the notifier when needed. showChipsOrNote() weighs both and shows either
 * the chips or the default note. It runs at construction, after a new context and whenever the
 * notifier reports a change.
 */
#include "creation/topics/ui/topic_initial_view.h"

#include "creation/topics/topic_recommendation_notifier.h"
#include "creation/topics/ui/creation_info_chips.h"
#include "creation/topics/ui/topic_assistant_metrics.h"
#include "creation/topics/ui/topic_mode_pill.h"
#include "creation/topics/ui/topic_view_parts.h"
#include "kit/app_text.h"
#include "kit/kit_widget.h"
#include "kit/theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace ltt::topics {

// The notifier parameter is moved into the member here, so the body has to use m_notifier; the
// parameter is empty by then.
TopicInitialView::TopicInitialView(const TopicRequestContext& context, std::shared_ptr<TopicRecommendationNotifier> notifier,
                                   std::function<void(bool deep)> onStart, QWidget* parent)
    : QWidget(parent), m_notifier(std::move(notifier)), m_infoTexts(creationInfoTexts(context))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(TopicAssistantMetrics::kSectionGap);
    column->addWidget(topicSectionHeader(QStringLiteral("基于以下内容推荐"), this));
    m_chips = new CreationInfoChips(m_infoTexts, m_notifier, this);
    column->addWidget(m_chips);
    m_defaultNote = new QLabel(QStringLiteral("无可用创作信息，将使用默认配置"), this);
    m_defaultNote->setAlignment(Qt::AlignCenter);
    QFont italic = uiFont(13);
    italic.setItalic(true);
    m_defaultNote->setFont(italic);
    // The label's colour sits in its palette, so it has to be written again for a new theme. Only
    // the text role is replaced in a copy of the current palette.
    followTheme(m_defaultNote, [note = m_defaultNote] {
        QPalette palette = note->palette();
        palette.setColor(QPalette::WindowText, appColors().hint);
        note->setPalette(palette);
    });
    column->addWidget(m_defaultNote);
    column->addSpacing(4);
    m_pill = new TopicModePill(QStringLiteral("智能推荐话题"), std::move(onStart), this);
    column->addWidget(m_pill, 0, Qt::AlignHCenter);
    AppText* cost = topicText(QStringLiteral("每次消耗 1 积分"), [] { return appColors().hint; }, 12, 400, this);
    cost->setAlignment(Qt::AlignCenter);
    column->addWidget(cost);
    column->addStretch(1);

    // Extra requirements can come and go without setContext(), and the first or last of them can
    // swap chips and note. With this view as the context object, the connection ends when the view
    // is destroyed.
    connect(m_notifier.get(), &TopicRecommendationNotifier::changed, this, [this] { showChipsOrNote(); });
    showChipsOrNote();
}

void TopicInitialView::setContext(const TopicRequestContext& context)
{
    // The kept list and the chips get the same texts before visibility is decided, so the two
    // can't disagree.
    m_infoTexts = creationInfoTexts(context);
    m_chips->setInfoTexts(m_infoTexts);
    showChipsOrNote();
}

void TopicInitialView::showChipsOrNote()
{
    // One source is enough: no context texts but one extra requirement still shows the chips. Only
    // when both are empty does the note appear, so exactly one of the two is shown.
    const bool anything = !m_infoTexts.isEmpty() || !m_notifier->extraRequirements().isEmpty();
    m_chips->setVisible(anything);
    m_defaultNote->setVisible(!anything);
}

} // namespace ltt::topics

#include "moc_topic_initial_view.cpp"
