#pragma once

// The page of "/": it asks the back end for the current user first. A signed-in user goes on to
// "/my" before anything is shown; otherwise the splash screen takes over (it sends the user on
// to the sign-in page).

#include <QPointer>
#include <QWidget>

#include <qcorotask.h>

namespace ltt {

class StartRedirectPage : public QWidget {
    Q_OBJECT
public:
    explicit StartRedirectPage(QWidget* parent = nullptr);

    // The splash screen, once the redirect has declined; none before.
    QWidget* splash() const { return m_splash; }
    bool redirectDone() const { return m_done; }

Q_SIGNALS:
    void redirectFinished(bool redirected);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QCoro::Task<void> redirect();
    void showSplash();

    QPointer<QWidget> m_splash;
    bool m_done = false;
};

} // namespace ltt
