#pragma once

// The frame of the sign-in and sign-up screens: the product's panel on the left, the page's
// content centred on the right.

#include <QWidget>

namespace ltt::account {

class AuthScreenFrame : public QWidget {
    Q_OBJECT
public:
    explicit AuthScreenFrame(QWidget* content, QWidget* parent = nullptr);

    QWidget* content() const { return m_content; }
    QWidget* brandPanel() const { return m_brand; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QWidget* m_brand;
    QWidget* m_content;
};

} // namespace ltt::account
