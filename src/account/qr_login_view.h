#pragma once

// The QR area of the sign-in page: the code of the current scene in a light box, and over it
// what is going on: loading, scanned (confirm on the phone), expired or failed (tap to refresh),
// confirmed.

#include "account/qr_login_bloc.h"

#include <QWidget>

namespace ltt {
class AppButton;
class AppText;
class Spinner;
class SvgIcon;
} // namespace ltt

namespace ltt::account {

class QrCodeView;

class QrLoginView : public QWidget {
    Q_OBJECT
public:
    explicit QrLoginView(QWidget* parent = nullptr);

    void showState(const QrLoginState& state);

    QrCodeView* code() const { return m_code; }
    // The layer over the code; hidden while the code can be scanned.
    QWidget* overlay() const { return m_overlay; }
    AppButton* refreshButton() const { return m_refresh; }
    QString overlayTitle() const;
    QString hintText() const;

Q_SIGNALS:
    void refreshRequested();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QWidget* m_box;
    QrCodeView* m_code;
    QWidget* m_overlay;
    Spinner* m_spinner;
    SvgIcon* m_icon;
    AppText* m_title;
    AppText* m_detail;
    AppButton* m_refresh;
    AppText* m_hint;
};

} // namespace ltt::account
