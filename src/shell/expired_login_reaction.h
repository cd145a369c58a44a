#pragma once

// The reaction to an expired login: however many 401 answers arrive, one toast
// "账号登录已失效，请重新登录~" and one relaunch 3 s later.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace ltt {

class ExpiredLoginReaction : public QObject {
    Q_OBJECT
public:
    static constexpr int kRelaunchDelayMs = 3000;
    static inline const QString kMessage = QStringLiteral("账号登录已失效，请重新登录~");

    // Runs `action` after `ms`; the test clock replaces it.
    using Schedule = std::function<void(int ms, QObject* context, std::function<void()> action)>;

    // Listens to AuthState::instance(); `relaunch` defaults to requestRelaunch().
    explicit ExpiredLoginReaction(QWidget* context, std::function<void()> relaunch = {}, Schedule schedule = {});

    bool hasReacted() const { return m_reacted; }

private:
    void react();

    QPointer<QWidget> m_context;
    std::function<void()> m_relaunch;
    Schedule m_schedule;
    bool m_reacted = false;
};

} // namespace ltt
