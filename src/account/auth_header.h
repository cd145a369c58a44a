#pragma once

// The top of the sign-in and sign-up views: the product logo above a title.

#include <QWidget>

namespace ltt {
class AppText;
}

namespace ltt::account {

class AuthHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kLogoAsset = "assets/images/logo/app_logo.svg";

    // `title` is already translated; the logo is `logoSize` square.
    AuthHeader(const QString& title, int logoSize, QWidget* parent = nullptr);

    QString title() const;
    int logoSize() const { return m_logoSize; }

private:
    AppText* m_title;
    int m_logoSize;
};

} // namespace ltt::account
