#pragma once

// One past generation of a card in its conversation panel: the output rebuilt from the events
// its record keeps, in the presentation of the card's render mode, or a message saying why it
// cannot be shown; and a delete control that fades in while the pointer is over the record.
// The events are read once per record id and raw response; the panel keeps one view per listed
// record, so scrolling never rebuilds it.

#include "market/market_records.h"
#include "market/result_edit/long_text_output.h"

#include <QWidget>

#include <functional>

class QGraphicsOpacityEffect;
class QPropertyAnimation;
class QVBoxLayout;

namespace ltt {
class AppIconButton;
}

namespace ltt::market {

struct RecordResponse;

class AIResponseView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDeleteFadeMs = 200;

    AIResponseView(QdwIMAiCardCallRecord record, AICard card, std::function<void()> onDelete,
                   ResultViewServices services = {}, QWidget* parent = nullptr);

    // Another state of the record: a new id or raw response is read and shown again.
    void setRecord(QdwIMAiCardCallRecord record);
    const QdwIMAiCardCallRecord& record() const { return m_record; }

    // The result view ("content_" + id) or the message shown; none for an empty raw response.
    QWidget* content() const { return m_content; }
    // The message shown instead of an output, or "".
    QString messageText() const;
    AppIconButton* deleteButton() const { return m_delete; }
    double deleteOpacity() const;
    int parseCount() const { return m_parses; }

protected:
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    void rebuildContent();
    QWidget* buildRecordContent(const RecordResponse& response);
    void fadeDelete(double to);

    QdwIMAiCardCallRecord m_record;
    AICard m_card;
    std::function<void()> m_onDelete;
    ResultViewServices m_services;
    QVBoxLayout* m_slot;
    QWidget* m_content = nullptr;
    AppIconButton* m_delete;
    QGraphicsOpacityEffect* m_deleteOpacity;
    QPropertyAnimation* m_fade;
    int m_parses = 0;
};

} // namespace ltt::market
