#pragma once

// The bell of the studio home's header: a 40 x 40 button with a red dot while the user has unread
// notifications. The page hands it the tap that opens the centre; it rebuilds from the holder's
// unread count.

#include "kit/pressable_widget.h"
#include "studio/notifications/notification_cubit.h"

#include <functional>
#include <memory>

class QWidget;

namespace ltt::studio {

// The 8 px red dot; it carries "99+" above 99 and is empty from 1 to 99.
class NotificationCountDot : public QWidget {
    Q_OBJECT
public:
    explicit NotificationCountDot(qint64 count = 0, QWidget* parent = nullptr);
    void setCount(qint64 count);
    qint64 count() const { return m_count; }
    // The text inside the dot: empty for 1 to 99.
    QString text() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    qint64 m_count = 0;
};

class NotificationButton : public PressableWidget {
    Q_OBJECT
public:
    // Without a holder it takes the one that the views above it provide, when it is first shown.
    explicit NotificationButton(std::function<void()> onTap, std::shared_ptr<NotificationCubit> holder = nullptr,
                                QWidget* parent = nullptr);

    void setHolder(std::shared_ptr<NotificationCubit> holder);
    void setOnTap(std::function<void()> onTap) { m_onTap = std::move(onTap); }
    NotificationCubit* holder() const { return m_holder.get(); }
    // The dot while it shows; none at 0 or below.
    NotificationCountDot* dot() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void onTap() override;

private:
    void showCount(qint64 unread);

    std::function<void()> m_onTap;
    std::shared_ptr<NotificationCubit> m_holder;
    QMetaObject::Connection m_subscription;
    NotificationCountDot* m_dot;
};

// The bell as the studio home's header holds it: a tap opens the centre on `holder` below it.
NotificationButton* createHomeNotificationButton(std::shared_ptr<NotificationCubit> holder, QWidget* parent = nullptr);

// The bell's one-off request: the unread count of the holder that the views above `context`
// provide, started without waiting. Without one it only writes a console line.
void requestUnreadCounts(const QWidget* context);

} // namespace ltt::studio
