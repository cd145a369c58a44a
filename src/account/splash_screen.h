#pragma once

// The page of "/": the logo while the current user is asked for, then "/SignInScreen" when
// nobody is signed in and "/my" otherwise.

#include <QWidget>

#include <qcorotask.h>

namespace ltt::account {

class SplashScreen : public QWidget {
    Q_OBJECT
public:
    explicit SplashScreen(QWidget* parent = nullptr);

    // Where it went, once it has decided ("" before).
    QString target() const { return m_target; }

Q_SIGNALS:
    void decided(const QString& target);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QCoro::Task<void> decide();

    QString m_target;
};

} // namespace ltt::account
