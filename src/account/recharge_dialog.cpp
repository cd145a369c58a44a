/*
 * Shows the recharge packages, orders the chosen one, draws the order's code and waits for the
 * payment. loadInfo() fills the cards and ends under a veil whose button leads through reorder()
 * to createOrder(), as a tap on a card does through choosePackage(). createOrder() starts the
 * timer that drives poll(), and a paid answer ends in paid(), which closes the dialog. The
 * requests are coroutines that can outlast the dialog or the order they began with, so after a
 * wait they check a QPointer, m_orderSerial and m_paid before touching the screen.
 */
#include "account/recharge_dialog.h"

#include "account/account_endpoints.h"
#include "account/account_metrics.h"
#include "account/qr_code_veil.h"
#include "account/qr_code_view.h"
#include "account/sign_in_service.h"
#include "core/logging.h"
#include "core/translator.h"
#include "core/user_bloc.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/kit_widget.h"
#include "kit/modal_panel.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "kit/toasts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace ltt::account {

namespace {

// Rounds to a whole number, halves away from zero: 12.5 becomes 13. The cards and the balance line
// both use it, so they round alike.
QString pointsText(double points)
{
    return QString::number(std::llround(points));
}

// One package: its name, its points, its price and the struck original price; outlined in
// the primary colour while chosen.
class PackageCard : public KitButtonBase {
public:
    PackageCard(RechargePackage package, std::function<void()> onTap, QWidget* parent)
        : KitButtonBase(parent), m_package(std::move(package))
    {
        setOnTap(std::move(onTap));
        setFixedHeight(RechargeMetrics::kPackageHeight);
        setMinimumWidth(120);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setClickCursor(this);
        onThemeChanged(this, [this] { update(); });
    }

    void setChosen(bool chosen)
    {
        m_chosen = chosen;
        update();
    }
    bool isChosen() const { return m_chosen; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppColors& c = appColors();
        // The pen is drawn centred on the edge, so the 2 px outline of a chosen card reaches 1 px
        // outwards; the 1 px inset keeps it from being clipped.
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        p.setBrush(m_chosen ? withAlpha(c.primary, c.brightness == Brightness::dark ? 0.18 : 0.07) : c.card);
        p.setPen(QPen(m_chosen ? c.primary : (isHovered() ? withAlpha(c.primary, 0.5) : c.border), m_chosen ? 2 : 1));
        p.drawRoundedRect(box, RechargeMetrics::kRadius, RechargeMetrics::kRadius);

        const double left = 14;
        p.setFont(uiFont(13, 500));
        p.setPen(c.secondaryText);
        p.drawText(QRectF(left, 12, width() - 2 * left, 18), Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(m_package.name, Qt::ElideRight, width() - 2 * int(left)));

        const QString points = pointsText(m_package.points);
        QFont big = uiFont(22, 700);
        p.setFont(big);
        p.setPen(c.text);
        // The number is measured in its own font so that the unit can follow it: a number 50 wide
        // starting at 14 puts the unit at 14 + 50 + 4 = 68.
        const double pointsWidth = QFontMetricsF(big).horizontalAdvance(points);
        p.drawText(QRectF(left, 34, pointsWidth + 2, 30), Qt::AlignLeft | Qt::AlignVCenter, points);
        p.setFont(uiFont(12, 400));
        p.setPen(c.secondaryText);
        p.drawText(QRectF(left + pointsWidth + 4, 40, 60, 22), Qt::AlignLeft | Qt::AlignVCenter,
                   translate(QStringLiteral("recharge.pointsUnit")));

        const QString price = formatYuan(m_package.price);
        QFont priceFont = uiFont(15, 600);
        p.setFont(priceFont);
        p.setPen(FixedColors::price());
        const double priceWidth = QFontMetricsF(priceFont).horizontalAdvance(price);
        p.drawText(QRectF(left, 70, priceWidth + 2, 22), Qt::AlignLeft | Qt::AlignVCenter, price);
        // An original price missing from the answer is 0 and therefore never above the price, so
        // it is not drawn; nor is one equal to the price.
        if (m_package.originalPrice > m_package.price) {
            QFont struck = uiFont(12, 400);
            struck.setStrikeOut(true);
            p.setFont(struck);
            p.setPen(c.hint);
            p.drawText(QRectF(left + priceWidth + 6, 71, 80, 22), Qt::AlignLeft | Qt::AlignVCenter, formatYuan(m_package.originalPrice));
        }
        if (hasKeyboardFocus())
            paintFocusRing(p, box, RechargeMetrics::kRadius);
    }

private:
    RechargePackage m_package;
    bool m_chosen = false;
};

} // namespace

RechargeDialog::RechargeDialog(std::shared_ptr<UserBloc> userBloc, RechargeService service, QWidget* parent)
    : QWidget(parent), m_userBloc(std::move(userBloc)), m_service(service), m_pollTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("RechargeDialog"));
    setFixedWidth(RechargeMetrics::kWidth);
    m_pollTimer->setInterval(kPollIntervalMs);
    connect(m_pollTimer, &QTimer::timeout, this, [this] { poll(); });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(28, 22, 28, 28);
    column->setSpacing(0);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addWidget(new SvgIcon(QStringLiteral("assets/icons/24x/charge_lighting.svg"), 20, FixedColors::price(), IconBlendMode::srcIn, this));
    auto* title = new AppText(translate(QStringLiteral("recharge.title")), textLook(18, 600), this);
    titleRow->addWidget(title, 1);
    auto* close = new AppIconButton(28, QStringLiteral("assets/icons/16x/close.svg"), [this] { closeDialog(); });
    close->setObjectName(QStringLiteral("rechargeClose"));
    titleRow->addWidget(close);
    column->addLayout(titleRow);
    column->addSpacing(4);
    m_balance = new AppText(QString(), textLook(13), this);
    m_balance->setObjectName(QStringLiteral("rechargeBalance"));
    column->addWidget(m_balance);
    column->addSpacing(18);

    auto* chooseLabel = new AppText(translate(QStringLiteral("recharge.choosePackage")), textLook(14, 600), this);
    column->addWidget(chooseLabel);
    column->addSpacing(10);

    m_packageArea = new QStackedWidget(this);
    m_packageArea->setFixedHeight(RechargeMetrics::kPackageHeight);
    auto* messageBox = new QWidget(m_packageArea);
    auto* messageRow = new QHBoxLayout(messageBox);
    messageRow->setContentsMargins(0, 0, 0, 0);
    messageRow->addStretch(1);
    m_packagesMessage = new AppText(translate(QStringLiteral("recharge.loading")), textLook(13, 400, Qt::AlignCenter), messageBox);
    m_packagesMessage->setObjectName(QStringLiteral("packagesMessage"));
    messageRow->addWidget(m_packagesMessage);
    m_packagesRetry = new AppButton(ButtonSize::small, ButtonType::outline, translate(QStringLiteral("recharge.retry")), [this] {
        loadInfo();
    });
    m_packagesRetry->hide();
    messageRow->addWidget(m_packagesRetry);
    messageRow->addStretch(1);
    // The page order matters: the message is page 0 and the cards are page 1, and loadInfo(),
    // showPackages() and packagesMessage() use these indexes.
    m_packageArea->addWidget(messageBox);
    m_cardBox = new QWidget(m_packageArea);
    m_cardGrid = new QGridLayout(m_cardBox);
    m_cardGrid->setContentsMargins(0, 0, 0, 0);
    m_cardGrid->setSpacing(12);
    m_packageArea->addWidget(m_cardBox);
    column->addWidget(m_packageArea);
    column->addSpacing(22);

    auto* payRow = new QHBoxLayout;
    payRow->setSpacing(24);
    m_qrBox = new QWidget(this);
    m_qrBox->setObjectName(QStringLiteral("rechargeQrBox"));
    m_qrBox->setFixedSize(RechargeMetrics::kQrBox, RechargeMetrics::kQrBox);
    m_qr = new QrCodeView(RechargeMetrics::kQrCode, m_qrBox);
    m_qr->move((RechargeMetrics::kQrBox - RechargeMetrics::kQrCode) / 2, (RechargeMetrics::kQrBox - RechargeMetrics::kQrCode) / 2);
    // While the code loads its area stays an empty light box with a spinner.
    m_placeholder = new QWidget(m_qrBox);
    m_placeholder->setObjectName(QStringLiteral("rechargeQrPlaceholder"));
    m_placeholder->setGeometry(0, 0, RechargeMetrics::kQrBox, RechargeMetrics::kQrBox);
    auto* placeholderLayout = new QVBoxLayout(m_placeholder);
    placeholderLayout->addWidget(new Spinner(24, 2, lightAppColors().hint, m_placeholder), 0, Qt::AlignCenter);
    // Created after the code and the placeholder, so it lies above both of them in the box.
    m_veil = new QrCodeVeil(240, RechargeMetrics::kRadius, m_qrBox);
    m_veil->setObjectName(QStringLiteral("rechargeQrVeil"));
    m_veil->setGeometry(0, 0, RechargeMetrics::kQrBox, RechargeMetrics::kQrBox);
    auto* veilLayout = new QVBoxLayout(m_veil);
    veilLayout->setContentsMargins(14, 14, 14, 14);
    veilLayout->setSpacing(10);
    veilLayout->addStretch(1);
    m_veilText = new AppText(QString(), textLook(14, 500, Qt::AlignCenter, 3, lightAppColors().text), m_veil);
    // A fixed height is the one line the prompt takes at its preferred width, wider than the box:
    // the box's width decides how many lines it needs.
    QSizePolicy wrapping(QSizePolicy::Preferred, QSizePolicy::Preferred);
    wrapping.setHeightForWidth(true);
    m_veilText->setSizePolicy(wrapping);
    veilLayout->addWidget(m_veilText);
    m_veilButton = new AppButton(ButtonSize::small, ButtonType::primary, QString(), [this] { reorder(); });
    m_veilButton->setObjectName(QStringLiteral("rechargeReorder"));
    veilLayout->addWidget(m_veilButton, 0, Qt::AlignHCenter);
    veilLayout->addStretch(1);
    m_veil->hide();
    payRow->addWidget(m_qrBox);

    auto* payInfo = new QVBoxLayout;
    payInfo->setSpacing(8);
    payInfo->addStretch(1);
    auto* amountLabel = new AppText(translate(QStringLiteral("recharge.amountDue")), textLook(13), this);
    payInfo->addWidget(amountLabel);
    m_amount = new AppText(QString(), textLook(30, 700, Qt::AlignLeft | Qt::AlignVCenter, 1, FixedColors::price()), this);
    m_amount->setObjectName(QStringLiteral("rechargeAmount"));
    payInfo->addWidget(m_amount);
    payInfo->addSpacing(6);
    auto* wechatRow = new QHBoxLayout;
    wechatRow->setSpacing(6);
    wechatRow->addWidget(new SvgIcon(QStringLiteral("assets/icons/24x/wechat_pay.svg"), 20, FixedColors::weChatGreen(), IconBlendMode::srcIn, this));
    wechatRow->addWidget(new AppText(translate(QStringLiteral("recharge.scanToPay")), textLook(14, 500), this), 1);
    payInfo->addLayout(wechatRow);
    auto* arrival = new AppText(translate(QStringLiteral("recharge.arrivalHint")), textLook(12, 400, Qt::AlignLeft | Qt::AlignVCenter, 2), this);
    payInfo->addWidget(arrival);
    m_orderLine = new AppText(QString(), textLook(11), this);
    m_orderLine->setObjectName(QStringLiteral("rechargeOrderLine"));
    payInfo->addWidget(m_orderLine);
    payInfo->addStretch(1);
    payRow->addLayout(payInfo, 1);
    column->addLayout(payRow);

    // Recolours only the texts that sit on the themed surface. The amount has a fixed colour, and
    // the veil's text uses the light palette because the box behind the code is light in both
    // themes.
    const auto restyle = [this, title, chooseLabel, amountLabel, arrival] {
        title->setColor(appColors().text);
        chooseLabel->setColor(appColors().text);
        m_balance->setColor(appColors().secondaryText);
        m_packagesMessage->setColor(appColors().secondaryText);
        amountLabel->setColor(appColors().secondaryText);
        arrival->setColor(appColors().hint);
        m_orderLine->setColor(appColors().hint);
        update();
    };
    onThemeChanged(this, restyle);
    restyle();

    // Called once directly so that the line has its text even without a bloc; later changes arrive
    // through the subscription.
    refreshBalance();
    if (m_userBloc)
        m_userBloc->subscribe(this, [this](const UserState&) { refreshBalance(); });
    // Needs all the widgets above. With m_qrLoading still true and no packages it shows the
    // spinner and "--" as the amount; loadInfo() then runs up to its first wait inside the
    // constructor.
    showPayment();
    loadInfo();
}

// The timer is a child object and is deleted by the base class after this body, so it can still be
// stopped here.
RechargeDialog::~RechargeDialog()
{
    stopPaymentPolling();
}

// Also tells poll() whether an answer is still wanted: a timer stopped during the request means
// that it is not.
bool RechargeDialog::isPolling() const
{
    return m_pollTimer->isActive();
}

// Stops the timer only. A request already sent runs on and poll() drops its answer; the order
// itself is not cancelled here. Calling it again does no harm.
void RechargeDialog::stopPaymentPolling()
{
    m_pollTimer->stop();
}

// Asks isHidden() rather than isVisible(), so the answer depends on the veil's own state and is
// right even before the dialog is on screen.
QString RechargeDialog::veilText() const
{
    return m_veil->isHidden() ? QString() : m_veilText->text();
}

QString RechargeDialog::packagesMessage() const
{
    return m_packageArea->currentIndex() == 0 ? m_packagesMessage->text() : QString();
}

// Without a bloc the balance reads as 0.
void RechargeDialog::refreshBalance()
{
    const double power = m_userBloc ? m_userBloc->state().powerValue() : 0.0;
    m_balance->setText(translate(QStringLiteral("recharge.currentPoints"), {pointsText(power)}));
}

// Fetches the packages and leaves either the cards or a message with a retry button. Runs from the
// constructor, from the retry button and from reorder() when there are no packages.
QCoro::Task<void> RechargeDialog::loadInfo()
{
    m_infoLoading = true;
    m_packagesRetry->hide();
    m_packagesMessage->setText(translate(QStringLiteral("recharge.loading")));
    m_packageArea->setCurrentIndex(0);
    // The dialog can be destroyed during the wait. The pointer lives in the coroutine's frame, so
    // it can be checked before a member is touched.
    QPointer<RechargeDialog> self(this);
    const Result<std::vector<RechargePackage>> info = co_await m_service.fetchPackages();
    if (!self)
        co_return;
    m_infoLoading = false;
    // An empty list is handled like a failure, with its own message and a retry, but only a real
    // failure is logged. Past this block there is at least one package, which showPackages() and
    // createOrder() rely on.
    if (!info.ok() || info->empty()) {
        const QString message = info.ok() ? translate(QStringLiteral("recharge.noPackages"))
                                          : failureText(info.error(), translate(QStringLiteral("recharge.loadFailed")));
        if (!info.ok())
            logWarn(QStringLiteral("[Recharge] the packages could not be loaded: %1").arg(info.error().message));
        m_packagesMessage->setText(message);
        m_packagesRetry->show();
        // The flag starts as true; left so, showPayment() would bring the spinner back.
        m_qrLoading = false;
        showPayment();
        // Must follow showPayment(), which hides the veil. The empty button text leaves the veil
        // without a button, since the retry stands in the package area.
        showVeil(message, QString());
        co_return;
    }
    m_packages = info.value();
    showPackages();
    // An order is made when the user asks for a code, not for merely opening the dialog.
    m_selected = 0;
    markChosenPackage();
    m_qrLoading = false;
    showPayment();
    showVeil(translate(QStringLiteral("recharge.choosePrompt")), translate(QStringLiteral("recharge.getCode")));
}

// Rebuilds the cards from m_packages, in the same order, so that one index serves m_packages,
// m_cards and m_selected.
void RechargeDialog::showPackages()
{
    for (QWidget* card : m_cards)
        card->deleteLater();
    // deleteLater() leaves the old cards alive until the event loop runs; the list drops them now
    // so that nobody reaches them through it.
    m_cards.clear();
    constexpr int kColumns = 4;
    for (std::size_t i = 0; i < m_packages.size(); ++i) {
        auto* card = new PackageCard(m_packages[i], [this, i] { choosePackage(int(i)); }, m_cardBox);
        card->setObjectName(QStringLiteral("rechargePackage%1").arg(i));
        m_cardGrid->addWidget(card, int(i) / kColumns, int(i) % kColumns);
        m_cards.push_back(card);
    }
    // Rounds up to full rows: 5 packages give (5 + 3) / 4 = 2 rows, so the height is two cards and
    // one gap of 12. An empty list would give 0 rows and a negative height.
    const int rows = int((m_packages.size() + kColumns - 1) / kColumns);
    m_packageArea->setFixedHeight(rows * RechargeMetrics::kPackageHeight + (rows - 1) * m_cardGrid->spacing());
    m_packageArea->setCurrentIndex(1);
}

// The cast holds because showPackages() alone fills m_cards, and only with PackageCard objects.
void RechargeDialog::markChosenPackage()
{
    for (std::size_t i = 0; i < m_cards.size(); ++i)
        static_cast<PackageCard*>(m_cards[i])->setChosen(int(i) == m_selected);
}

// An index out of range is ignored, and so is a choice made after the payment.
void RechargeDialog::choosePackage(int index)
{
    if (index < 0 || index >= int(m_packages.size()) || m_paid)
        return;
    // The code on screen (or on its way) is already this package's.
    const bool ordering = m_qrLoading && m_orderSerial > 0;
    // m_qrLoading is also true at the start, before there is an order, hence the test of the
    // serial. The first package is selected from the beginning, yet tapping it still orders it, as
    // neither condition holds then; the same goes for a package whose order failed or was closed.
    if (index == m_selected && (ordering || isPolling()))
        return;
    m_selected = index;
    markChosenPackage();
    reorder();
}

// Also the action of the veil's button. Without packages there is nothing to order, so it loads
// them instead.
void RechargeDialog::reorder()
{
    if (m_packages.empty()) {
        loadInfo();
        return;
    }
    createOrder();
}

// Replaces the current order by a new one for the chosen package. The old order is given up before
// the request is sent, so its code and number are gone from the screen while the new one loads.
QCoro::Task<void> RechargeDialog::createOrder()
{
    stopPaymentPolling();
    // Each call takes its own number, and a call whose number is no longer the latest has been
    // overtaken.
    const quint64 serial = ++m_orderSerial;
    closeUnpaidOrder();
    m_qrLoading = true;
    showPayment();
    // The index is valid here: reorder() has ruled out an empty list and choosePackage() an index
    // outside it.
    const RechargePackage package = m_packages[std::size_t(m_selected)];
    QPointer<RechargeDialog> self(this);
    const Result<RechargeOrder> order = co_await m_service.createOrder(package.id);
    if (!self)
        co_return;
    // Tapping A and then B quickly gives A serial 1 and B serial 2. When A's answer comes, 1 is
    // not 2, so A's order is cancelled and the screen, including m_qrLoading, is left to B's call.
    if (serial != m_orderSerial || m_paid) {
        // Overtaken by another choice: nobody will scan this code.
        if (order.ok())
            (void)cancelOrder(order->orderId);
        co_return;
    }
    m_qrLoading = false;
    if (!order.ok()) {
        logWarn(QStringLiteral("[Recharge] no order for %1: %2").arg(package.id, order.error().message));
        showPayment();
        showVeil(failureText(order.error(), translate(QStringLiteral("recharge.orderFailed"))), translate(QStringLiteral("recharge.retry")));
        co_return;
    }
    // Set before showPayment(), which shows the code and the order number only when there is an
    // id.
    m_orderId = order->orderId;
    m_qr->setText(order->codeUrl);
    showPayment();
    // The age counts from this order's arrival, not from the dialog's opening. The first status
    // request follows one interval later.
    m_orderAge.start();
    m_pollTimer->start();
}

// One timer tick: asks for the order's status, or gives the order up once it has waited too long.
QCoro::Task<void> RechargeDialog::poll()
{
    // One request at a time: a tick that comes while an answer is outstanding is skipped, so slow
    // answers do not pile up.
    if (m_pollBusy || m_orderId.isEmpty())
        co_return;
    // By default the limit is 12 * 60 * 1000 = 720000 ms. The timer stops before the cancellation
    // is awaited, so no further tick can start a second one.
    if (m_orderAge.isValid() && m_orderAge.elapsed() >= m_orderWaitMs) {
        stopPaymentPolling();
        co_await expireOrder();
        co_return;
    }
    m_pollBusy = true;
    const quint64 serial = m_orderSerial;
    const QString orderId = m_orderId;
    QPointer<RechargeDialog> self(this);
    const Result<RechargeOrderStatus> status = co_await m_service.orderStatus(orderId);
    if (!self)
        co_return;
    // Cleared before the answer is judged; if a dropped answer left it set, every later tick would
    // be skipped.
    m_pollBusy = false;
    // Stopped meanwhile (closed, another package) or another order: the answer is old news.
    if (serial != m_orderSerial || !isPolling() || m_paid)
        co_return;
    // A failed request says nothing about the payment, so the timer keeps running and the next
    // tick asks again.
    if (!status.ok()) {
        logDebug(QStringLiteral("[Recharge] payment poll failed: %1").arg(status.error().message));
        co_return;
    }
    switch (status.value()) {
    case RechargeOrderStatus::pending:
        break;
    case RechargeOrderStatus::paid:
        paid();
        break;
    case RechargeOrderStatus::closed:
        stopPaymentPolling();
        showVeil(translate(QStringLiteral("recharge.orderClosed")), translate(QStringLiteral("recharge.reorder")));
        break;
    }
}

// Cancels the order on screen and offers a new one, unless the answer shows that it was paid. The
// caller has stopped the timer already.
QCoro::Task<void> RechargeDialog::expireOrder()
{
    const quint64 serial = m_orderSerial;
    const QString orderId = m_orderId;
    logWarn(QStringLiteral("[Recharge] order %1 still unpaid after its wait; closing it").arg(orderId));
    QPointer<RechargeDialog> self(this);
    const Result<RechargeOrderStatus> closed = co_await m_service.cancelOrder(orderId);
    // Unlike poll(), this does not test isPolling(), which is false by now. The serial alone tells
    // whether the user has ordered anew during the wait.
    if (!self || serial != m_orderSerial || m_paid)
        co_return;
    // Paid in the last moment: the cancel's answer says so.
    if (closed.ok() && closed.value() == RechargeOrderStatus::paid) {
        paid();
        co_return;
    }
    if (!closed.ok())
        logWarn(QStringLiteral("[Recharge] order %1 could not be closed: %2").arg(orderId, closed.error().message));
    // Forgotten even when the cancellation failed, so that the next createOrder() does not cancel
    // the same order again.
    m_orderId.clear();
    showVeil(translate(QStringLiteral("recharge.orderClosed")), translate(QStringLiteral("recharge.reorder")));
}

// Does nothing without an order or once it is paid. The request is not awaited, so a new order
// need not wait for the old one to be closed.
void RechargeDialog::closeUnpaidOrder()
{
    if (m_orderId.isEmpty() || m_paid)
        return;
    const QString superseded = m_orderId;
    m_orderId.clear();
    (void)cancelOrder(superseded);
}

// Takes the id by value because its callers let the task run on, and their own string may be gone
// before the answer arrives.
QCoro::Task<void> RechargeDialog::cancelOrder(QString orderId)
{
    // Not tied to the dialog: the order is closed even when the dialog has gone meanwhile.
    const RechargeService service = m_service;
    // From here on only the frame's own values are used, no member. A failure is merely logged, as
    // the order has already left the screen.
    const Result<RechargeOrderStatus> closed = co_await service.cancelOrder(orderId);
    if (!closed.ok())
        logWarn(QStringLiteral("[Recharge] order %1 could not be closed: %2").arg(orderId, closed.error().message));
}

// Reached from poll() and from expireOrder(), the two places that can learn of the payment.
void RechargeDialog::paid()
{
    // Set first: answers still under way check it and withdraw, and closeUnpaidOrder() no longer
    // cancels the order.
    m_paid = true;
    stopPaymentPolling();
    logInfo(QStringLiteral("[Recharge] order %1 paid").arg(m_orderId));
    if (m_userBloc)
        m_userBloc->add(UserEvent::refresh());
    // Said over the window, which stays when the dialog's panel goes.
    const QPointer<QWidget> window = parentWidget() ? parentWidget()->window() : nullptr;
    // The window is looked up before this call, while the parent is still there; after it only
    // that local pointer is used, no member.
    closeDialog();
    showSuccessToast(window, translate(QStringLiteral("recharge.paySuccess")));
}

// Derives the payment area from m_qrLoading, m_orderId, m_selected and m_packages, so these must
// be set before the call. It also hides the veil, so showVeil() has to come after it.
void RechargeDialog::showPayment()
{
    m_placeholder->setVisible(m_qrLoading);
    m_qr->setVisible(!m_qrLoading && !m_orderId.isEmpty());
    m_veil->hide();
    // False until the packages have arrived: the selection starts at 0, and 0 < 0 does not hold.
    const bool hasPackage = m_selected < int(m_packages.size());
    m_amount->setText(hasPackage ? formatYuan(m_packages[std::size_t(m_selected)].price) : QStringLiteral("--"));
    m_orderLine->setText(m_orderId.isEmpty() ? QString() : translate(QStringLiteral("recharge.orderNumber"), {m_orderId}));
}

// Covers the code area with a message; an empty button text hides the button. The code beneath is
// left as it was, until showPayment() decides anew.
void RechargeDialog::showVeil(const QString& text, const QString& button)
{
    m_placeholder->hide();
    m_veilText->setText(text);
    m_veilButton->setText(button);
    m_veilButton->setVisible(!button.isEmpty());
    m_veil->show();
    m_veil->raise();
}

// Works inside a modal panel and as a window of its own. An unpaid order is not cancelled here;
// only its poll ends.
void RechargeDialog::closeDialog()
{
    stopPaymentPolling();
    if (ModalPanel::containing(this))
        closeModalPanel(this);
    else
        close();
}

void RechargeDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors& c = appColors();
    p.setPen(Qt::NoPen);
    p.setBrush(c.surface);
    p.drawRoundedRect(QRectF(rect()), 12, 12);
    // The box behind the code is painted by the dialog, since m_qrBox is its direct child and so
    // its geometry is in the dialog's coordinates. The half-pixel inset centres the 1 px line on
    // whole pixels.
    const QRectF qr = QRectF(m_qrBox->geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(c.border, 1));
    p.setBrush(FixedColors::qrBackground());
    p.drawRoundedRect(qr, RechargeMetrics::kRadius, RechargeMetrics::kRadius);
}

// Creates the dialog without a parent, hands it to the panel and returns it for the caller to use.
RechargeDialog* showRechargeDialog(QWidget* context, std::shared_ptr<UserBloc> userBloc)
{
    auto* dialog = new RechargeDialog(std::move(userBloc));
    ModalPanel* panel = openModalPanel(dialog, context);
    QPointer<RechargeDialog> guard(dialog);
    // Ends the poll also when the panel is closed by a way that does not pass through
    // closeDialog().
    QObject::connect(panel, &ModalPanel::closed, dialog, [guard] {
        if (guard)
            guard->stopPaymentPolling();
    });
    return dialog;
}

} // namespace ltt::account

#include "moc_recharge_dialog.cpp"
