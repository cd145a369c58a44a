#pragma once

// The points recharge dialog: the packages on offer, the WeChat Pay QR code of an order for
// the chosen one, and the payment poll. An order is made when the user asks for a code (the
// code button, or another package); the unpaid order it replaces is closed. A paid order stops
// the poll, refreshes the header's points holder, closes the dialog and says so in a toast; an
// order left unpaid for 10 minutes is closed by the back end and the dialog offers a new one;
// one the back end still calls pending after kOrderWaitMs is closed by the dialog itself, so
// that its poll ends. Closing the dialog stops the poll.

#include "account/recharge_service.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QGridLayout;
class QStackedWidget;
class QTimer;

namespace ltt {
class AppButton;
class AppText;
class ModalPanel;
class Spinner;
class UserBloc;
} // namespace ltt

namespace ltt::account {

class QrCodeView;

class RechargeDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr int kOrderWaitMs = 12 * 60 * 1000;

    explicit RechargeDialog(std::shared_ptr<UserBloc> userBloc, RechargeService service = {}, QWidget* parent = nullptr);
    ~RechargeDialog() override;

    void stopPaymentPolling();
    // Picks a package and orders it (the QR code of the new order replaces the old one); the
    // package whose code is on screen is not ordered again.
    void choosePackage(int index);
    // A new order for the chosen package.
    void reorder();

    // What it shows now.
    bool isInfoLoading() const { return m_infoLoading; }
    bool isQrLoading() const { return m_qrLoading; }
    bool isPaid() const { return m_paid; }
    bool isPolling() const;
    const QString& orderId() const { return m_orderId; }
    int selectedPackage() const { return m_selected; }
    const std::vector<RechargePackage>& packages() const { return m_packages; }
    std::vector<QWidget*> packageCards() const { return m_cards; }
    QrCodeView* qrCode() const { return m_qr; }
    QWidget* qrPlaceholder() const { return m_placeholder; }
    QWidget* qrVeil() const { return m_veil; }
    QString veilText() const;
    AppButton* veilButton() const { return m_veilButton; }
    QString packagesMessage() const;
    QTimer* pollTimer() const { return m_pollTimer; }
    void setOrderWaitMs(int milliseconds) { m_orderWaitMs = milliseconds; }

    // Closes the panel that holds the dialog (the close button, a paid order).
    void closeDialog();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QCoro::Task<void> loadInfo();
    QCoro::Task<void> createOrder();
    QCoro::Task<void> poll();
    // The order on screen, unpaid, is closed when another one replaces it.
    void closeUnpaidOrder();
    QCoro::Task<void> cancelOrder(QString orderId);
    // The order outlived its wait: it is closed here, or found paid after all.
    QCoro::Task<void> expireOrder();
    void markChosenPackage();
    void showPackages();
    void showPayment();
    void showVeil(const QString& text, const QString& button);
    void paid();
    void refreshBalance();

    std::shared_ptr<UserBloc> m_userBloc;
    RechargeService m_service;

    // The state the dialog starts with: the pending recharge information, the order's id, the
    // chosen package, the QR code loading flag, the paid flag.
    bool m_infoLoading = true;
    QString m_orderId;
    int m_selected = 0;
    bool m_qrLoading = true;
    bool m_paid = false;

    std::vector<RechargePackage> m_packages;
    quint64 m_orderSerial = 0; // answers of an earlier order are dropped
    bool m_pollBusy = false;
    QTimer* m_pollTimer;
    QElapsedTimer m_orderAge;
    int m_orderWaitMs = kOrderWaitMs;

    AppText* m_balance;
    QStackedWidget* m_packageArea;
    AppText* m_packagesMessage;
    AppButton* m_packagesRetry;
    QWidget* m_cardBox;
    QGridLayout* m_cardGrid;
    std::vector<QWidget*> m_cards;
    QWidget* m_qrBox;
    QrCodeView* m_qr;
    QWidget* m_placeholder;
    QWidget* m_veil;
    AppText* m_veilText;
    AppButton* m_veilButton;
    AppText* m_amount;
    AppText* m_orderLine;
};

// Opens the dialog over the window of `context` with the header's points holder.
RechargeDialog* showRechargeDialog(QWidget* context, std::shared_ptr<UserBloc> userBloc);

} // namespace ltt::account
