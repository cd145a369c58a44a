#pragma once

// The line under the sign-in and sign-up views: a question and a link to the other view.

#include <QWidget>

namespace ltt::account {

class AuthSwitchLink : public QWidget {
    Q_OBJECT
public:
    // `question` and `linkText` are already translated; a tap on the link goes to `route`.
    AuthSwitchLink(const QString& question, const QString& linkText, const QString& route,
                   const QString& linkName, QWidget* parent = nullptr);

    QWidget* link() const { return m_link; }

private:
    QWidget* m_link;
};

} // namespace ltt::account
