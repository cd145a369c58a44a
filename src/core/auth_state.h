#pragma once

#include <QObject>

namespace ltt {

// The application-wide authentication state. Every client sends one `unauthorized` event per
// HTTP 401 it receives; the shell reacts (one toast and one relaunch per run), everywhere else
// the event is ignored.
class AuthState : public QObject {
    Q_OBJECT
public:
    static AuthState& instance();

    void sendUnauthorized();

Q_SIGNALS:
    void unauthorized();

private:
    AuthState() = default;
};

} // namespace ltt
