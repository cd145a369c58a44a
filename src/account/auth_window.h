#pragma once

// The window of a launch without a signed-in user: 960 × 640, fixed, with a root view of its
// own that starts at "/SignInScreen" (the sign-up page is one step away). A successful sign-in
// relaunches into the main window, which closes this one.

#include <QWidget>

namespace ltt {
class RootApp;
}

namespace ltt::account {

class AuthWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kStartPath = "/SignInScreen";

    explicit AuthWindow(QWidget* parent = nullptr);

    RootApp* root() const { return m_root; }

private:
    RootApp* m_root;
};

} // namespace ltt::account
