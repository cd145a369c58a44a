/*
 * Shows one stored record as a result view or a short message, above a delete button that fades
 * with the pointer. rebuildContent drops the old content, parses the raw response and asks
 * buildRecordContent for a widget matching the card's render mode. Failures in parsing or building
 * become messages, so the record keeps its delete button either way. The object name
 * "recordMessage" is what tells a message from a result view.
 */
#include "market/result_edit/ai_response_view.h"

#include "kit/buttons.h"
#include "kit/theme.h"
#include "market/record_response.h"
#include "market/result_edit/completion_result_card.h"
#include "market/result_edit/workflow_result_view.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QVBoxLayout>

#include <exception>

namespace ltt::market {

namespace {

// The object name set here is read back by messageText and rebuildContent, so changing it breaks
// both. The label has no parent until the slot layout takes it.
QLabel* recordMessage(const QString& text)
{
    auto* label = new QLabel(text);
    label->setObjectName(QStringLiteral("recordMessage"));
    label->setTextFormat(Qt::PlainText);
    label->setFont(uiFont(14));
    label->setContentsMargins(16, 12, 16, 12);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, appColors().secondaryText);
    label->setPalette(palette);
    return label;
}

} // namespace

AIResponseView::AIResponseView(QdwIMAiCardCallRecord record, AICard card, std::function<void()> onDelete,
                               ResultViewServices services, QWidget* parent)
    : QWidget(parent), m_record(std::move(record)), m_card(std::move(card)), m_onDelete(std::move(onDelete)),
      m_services(std::move(services))
{
    setObjectName(QStringLiteral("aiResponseView"));
    setAttribute(Qt::WA_Hover);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The content has a layout of its own above the foot, so it can be swapped without touching
    // the delete button. It must exist before the rebuildContent call that ends the constructor.
    m_slot = new QVBoxLayout;
    m_slot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_slot);

    auto* foot = new QHBoxLayout;
    foot->setContentsMargins(0, 0, 16, 0);
    foot->addStretch(1);
    AppIconButtonOptions options;
    options.iconSize = 16;
    options.tooltip = QStringLiteral("删除");
    options.hoverIconColor = QColor(0xEF, 0x44, 0x44);
    options.hoverColor = appColors().hover;
    m_delete = new AppIconButton(28, QStringLiteral("assets/icons/16x/delete.svg"), [this] {
        if (m_onDelete)
            m_onDelete();
    }, options, this);
    m_delete->setObjectName(QStringLiteral("recordDelete"));
    m_delete->setToolTip(QStringLiteral("删除"));
    m_deleteOpacity = new QGraphicsOpacityEffect(m_delete);
    // Starts fully transparent; the effect changes only how the button is drawn, so it keeps its
    // room in the foot and the layout does not shift when it fades in.
    m_deleteOpacity->setOpacity(0.0);
    m_delete->setGraphicsEffect(m_deleteOpacity);
    m_fade = new QPropertyAnimation(m_deleteOpacity, "opacity", this);
    m_fade->setDuration(kDeleteFadeMs);
    foot->addWidget(m_delete);
    column->addLayout(foot);
    rebuildContent();
}

void AIResponseView::setRecord(QdwIMAiCardCallRecord record)
{
    // Compared before the move, which overwrites the old id and response. When only other fields
    // differ, m_record is updated but the content already built stays.
    const bool reread = record.id != m_record.id || record.rawResponse != m_record.rawResponse;
    m_record = std::move(record);
    if (reread)
        rebuildContent();
}

QString AIResponseView::messageText() const
{
    // The cast gives null both for no content and for a widget that is no label, and either way
    // the result is an empty string.
    const auto* label = qobject_cast<const QLabel*>(m_content);
    return label && label->objectName() == u"recordMessage" ? label->text() : QString();
}

double AIResponseView::deleteOpacity() const
{
    return m_deleteOpacity->opacity();
}

void AIResponseView::rebuildContent()
{
    if (m_content) {
        m_slot->removeWidget(m_content);
        // Deletion waits for the event loop, so a handler still running inside the old content can
        // finish. The pointer is cleared at once, which leaves content() null if the new response
        // is empty.
        m_content->deleteLater();
        m_content = nullptr;
    }
    if (m_record.rawResponse.isEmpty())
        return;
    // Counted after the empty check, so m_parses grows only when a response is really parsed.
    ++m_parses;
    const RecordResponse response = parseRecordResponse(m_record.id, m_record.rawResponse);
    // The list failure has its own text and must be tested first, since the next branch accepts
    // any failure.
    if (response.failure == RecordResponseFailure::notAList)
        m_content = recordMessage(QStringLiteral("数据格式错误: 响应非列表"));
    else if (response.failure)
        m_content = recordMessage(QStringLiteral("数据解析错误"));
    else
        m_content = buildRecordContent(response);
    // A message sits at the left; a result takes the record's width.
    const bool message = m_content->objectName() == u"recordMessage";
    // An empty alignment lets a result view fill the slot's cell. Adding the widget also makes it
    // a child of this view.
    m_slot->addWidget(m_content, 0, message ? Qt::AlignLeft | Qt::AlignTop : Qt::Alignment());
}

// Returns a result view renamed to "content_" plus the record id, or a message when the events the
// mode needs are absent. The early returns skip the renaming, so messages keep the name they are
// recognised by.
QWidget* AIResponseView::buildRecordContent(const RecordResponse& response)
{
    const RecordResponseEvents& events = response.events;
    QWidget* view = nullptr;
    try {
        // The same reading of the mode as the card's panel and stream: a card without one (or
        // with another) streams as a workflow, so its records are workflow records.
        switch (renderModeOf(m_card)) {
        case MarketRenderMode::workflow:
            if (!events.finished)
                return recordMessage(QStringLiteral("无内容"));
            view = new WorkflowResultView(*events.finished, m_record);
            break;
        case MarketRenderMode::longtext:
            if (events.chunks.empty())
                return recordMessage(QStringLiteral("无内容"));
            view = new LongTextOutput(ResultInputs {events.chunks, m_record, std::nullopt}, m_services, 16);
            break;
        case MarketRenderMode::completion:
            if (events.messages.empty())
                return recordMessage(QStringLiteral("无内容"));
            view = new CompletionResultCard(events.messages, m_record);
            break;
        }
    } catch (const std::exception& error) {
        // If a view's constructor threw, view is still null and the delete does nothing.
        delete view;
        marketConsole(QStringLiteral("Error building content widget for record ") + m_record.id + QStringLiteral(": ")
                      + QString::fromUtf8(error.what()));
        return recordMessage(QStringLiteral("内容渲染错误"));
    }
    view->setObjectName(QStringLiteral("content_") + m_record.id);
    return view;
}

// Starts from the opacity reached so far, so reversing midway does not jump: leaving at 0.4 fades
// from 0.4 to 0, still over the full kDeleteFadeMs.
void AIResponseView::fadeDelete(double to)
{
    m_fade->stop();
    m_fade->setStartValue(m_deleteOpacity->opacity());
    m_fade->setEndValue(to);
    m_fade->start();
}

void AIResponseView::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    fadeDelete(1.0);
}

void AIResponseView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    fadeDelete(0.0);
}

} // namespace ltt::market

#include "moc_ai_response_view.cpp"
