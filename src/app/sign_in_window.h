#pragma once

#include <QWidget>

namespace ltt {

// The window of a launch without a signed-in user. It holds a stand-in page until the account
// pages (QR and e-mail sign-in) provide theirs through MainWindowTask::setWindowFactory.
class SignInWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize kSize {960, 640};

    explicit SignInWindow(QWidget* parent = nullptr);
};

} // namespace ltt
