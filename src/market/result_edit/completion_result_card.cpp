/*
 * Joins the answers of a run's messages, splits the reasoning from the visible text once, and
 * shows both on a painted card above an action bar. The bar's callback flips m_showMarkdown and
 * the reasoning block's flips m_reasoningExpanded; both then rebuild the content from the stored
 * texts. The two flags live in the card because the views are replaced on each rebuild.
 */
#include "market/result_edit/completion_result_card.h"

#include "kit/theme.h"
#include "market/result_edit/result_action_bar.h"
#include "market/result_edit/result_text_views.h"
#include "market/result_edit/result_view_metrics.h"

#include <QPainter>
#include <QVBoxLayout>

namespace ltt::market {

namespace {
using M = ResultViewMetrics;
}

CompletionResultCard::CompletionResultCard(const std::vector<editor::ai::MessageEvent>& messages,
                                           creation::QdwIMAiCardCallRecord record, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("completionResultCard"));
    QString joined;
    for (const editor::ai::MessageEvent& message : messages)
        joined += message.answer;
    // The split runs on the joined text, so a reasoning section that spans several messages is
    // seen whole.
    const editor::ai::ThinkingSplit split = editor::ai::splitStreamingThinkingText(joined);
    m_answer = split.visible;
    m_reasoning = split.reasoning;

    auto* column = new QVBoxLayout(this);
    // Margin plus padding, because paintEvent draws the card kCardMargin inside the widget and the
    // content must clear that edge as well.
    const int inset = M::kCardMargin + M::kCardPadding;
    column->setContentsMargins(inset, inset, inset, M::kCardMargin + 8);
    column->setSpacing(12);
    m_content = new QWidget(this);
    m_contentColumn = new QVBoxLayout(m_content);
    m_contentColumn->setContentsMargins(0, 0, 0, 0);
    m_contentColumn->setSpacing(16);
    column->addWidget(m_content);
    // The bar gets the answer without its reasoning, so it has to be built after the split. It
    // stands outside m_content and survives rebuilds.
    m_bar = new ResultActionBar(std::move(record), m_answer, [this] {
        m_showMarkdown = !m_showMarkdown;
        rebuildContent();
    }, std::nullopt, this);
    column->addWidget(m_bar);
    rebuildContent();
}

void CompletionResultCard::rebuildContent()
{
    // takeAt hands over the layout item but not its widget, so each is disposed of separately.
    while (QLayoutItem* item = m_contentColumn->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    // Reasoning that is present but empty gets no block.
    if (m_reasoning && !m_reasoning->isEmpty())
        m_contentColumn->addWidget(new ReasoningBlock(*m_reasoning, m_reasoningExpanded, m_showMarkdown, [this] {
            m_reasoningExpanded = !m_reasoningExpanded;
            // The rebuild discards the block whose callback is running, so it is queued until that
            // callback has returned. With this as context, the call is dropped if the card is
            // destroyed first.
            QMetaObject::invokeMethod(this, [this] { rebuildContent(); }, Qt::QueuedConnection);
        }, m_content));
    m_contentColumn->addWidget(resultTextView(m_answer, m_showMarkdown, m_content));
}

void CompletionResultCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(withAlpha(appColors().divider, 0.5), 1));
    painter.setBrush(appColors().card);
    // The extra half pixel centres the one-pixel border on whole pixels, which keeps its straight
    // edges sharp under antialiasing.
    painter.drawRoundedRect(QRectF(rect()).adjusted(M::kCardMargin + 0.5, M::kCardMargin + 0.5, -M::kCardMargin - 0.5,
                                                    -M::kCardMargin - 0.5),
                            M::kCardRadius, M::kCardRadius);
}

} // namespace ltt::market

#include "moc_completion_result_card.cpp"
