#pragma once

// One notification in full: its type, title and age, its whole content, the task, studio and
// assignment it refers to, and its times. It shows only the notification it is given and sends no
// request.

#include "studio/notifications/notification.h"

#include <QWidget>

namespace ltt {
class ScrollFrame;
}

namespace ltt::studio {

class NotificationDetailDialog : public QWidget {
    Q_OBJECT
public:
    explicit NotificationDetailDialog(StudioNotification notification, QWidget* parent = nullptr);

    const StudioNotification& notification() const { return m_notification; }
    // The sections in order ("通知内容", "详细信息", "更多信息") and the rows of the two last ones,
    // each as its label and value.
    QStringList sectionTitles() const { return m_sections; }
    QList<QPair<QString, QString>> detailRows() const { return m_detailRows; }
    QList<QPair<QString, QString>> timeRows() const { return m_timeRows; }
    QString headerLine() const { return m_headerLine; }
    ScrollFrame* body() const { return m_body; }
    QSize sizeHint() const override;
    // Of a fixed size, whatever its texts would wrap to.
    bool hasHeightForWidth() const override { return false; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QWidget* buildHeader();
    QWidget* buildBody();

    StudioNotification m_notification;
    QStringList m_sections;
    QList<QPair<QString, QString>> m_detailRows;
    QList<QPair<QString, QString>> m_timeRows;
    QString m_headerLine;
    ScrollFrame* m_body = nullptr;
};

} // namespace ltt::studio
