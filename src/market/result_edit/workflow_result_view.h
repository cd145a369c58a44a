#pragma once

// A finished result of a "workflow" card as its history record keeps it: every text of the
// outputs, however nested in lists and maps, as a selectable row with its own copy button, and
// the like and dislike buttons, which start from the record's stored choice.

#include "editor/ai/workflow_events.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

namespace ltt {
class AppIconButton;
}

namespace ltt::market {

class WorkflowResultView : public QWidget {
    Q_OBJECT
public:
    WorkflowResultView(editor::ai::WorkflowFinishedEvent finishedEvent, editor::ai::QdwIMAiCardCallRecord callRecord,
                       QWidget* parent = nullptr);

    int likeState() const { return m_likeState; }
    // The texts of the rows, in order.
    QStringList textRows() const;
    AppIconButton* likeButton() const { return m_like; }
    AppIconButton* dislikeButton() const { return m_dislike; }

    // Each answers the button's new active state; a refusal changes nothing.
    QCoro::Task<bool> likeResult(bool isActive);
    QCoro::Task<bool> dislikeResult(bool isActive);
    QCoro::Task<void> copyText(QString text);

Q_SIGNALS:
    void likeStateChanged(int likeState);
    void copied(const QString& text);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void addOutput(const Json& value, QWidget* column);
    QCoro::Task<bool> sendFeedback(int button, bool isActive);
    void refreshLook(int burstOn);

    editor::ai::QdwIMAiCardCallRecord m_record;
    int m_likeState;
    QStringList m_texts;
    AppIconButton* m_like = nullptr;
    AppIconButton* m_dislike = nullptr;
};

} // namespace ltt::market
