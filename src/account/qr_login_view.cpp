/*
 * Shows the sign-in code in a box, with a veil over it that carries the spinner, icon, texts and
 * refresh button. The constructor builds these widgets once; showState then maps each phase to
 * what is visible and what it says. The view starts no request itself: the button only emits
 * refreshRequested, and new content comes back through showState.
 */
#include "account/qr_login_view.h"

#include "account/account_metrics.h"
#include "account/qr_code_veil.h"
#include "account/qr_code_view.h"
#include "core/translator.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/kit_widget.h"
#include "kit/theme.h"

#include <QPainter>
#include <QVBoxLayout>

namespace ltt::account {

namespace {

// Texts on the veil are dark whatever the theme: the veil is always light.
QColor veilText()
{
    return lightAppColors().text;
}
QColor veilSecondaryText()
{
    return lightAppColors().secondaryText;
}

} // namespace

QrLoginView::QrLoginView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("QrLoginView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    m_box = new QWidget(this);
    m_box->setFixedSize(AuthMetrics::kQrBox, AuthMetrics::kQrBox);
    m_code = new QrCodeView(AuthMetrics::kQrCode, m_box);
    m_code->move((AuthMetrics::kQrBox - AuthMetrics::kQrCode) / 2, (AuthMetrics::kQrBox - AuthMetrics::kQrCode) / 2);
    column->addWidget(m_box, 0, Qt::AlignHCenter);

    // Created after the code widget, so as a later sibling it is stacked above it. An alpha of 238
    // out of 255 leaves the code only faintly visible.
    m_overlay = new QrCodeVeil(238, 12, m_box);
    m_overlay->setObjectName(QStringLiteral("qrOverlay"));
    m_overlay->setGeometry(0, 0, AuthMetrics::kQrBox, AuthMetrics::kQrBox);
    auto* veil = new QVBoxLayout(m_overlay);
    veil->setContentsMargins(16, 16, 16, 16);
    veil->setSpacing(8);
    // This stretch and the one at the end share the spare height, keeping whichever widgets are
    // visible centred as a group.
    veil->addStretch(1);
    m_spinner = new Spinner(28, 2.5, lightAppColors().primary, m_overlay);
    veil->addWidget(m_spinner, 0, Qt::AlignHCenter);
    m_icon = new SvgIcon(QStringLiteral("assets/icons/24x/qr_scanned.svg"), 36, std::nullopt, IconBlendMode::none, m_overlay);
    veil->addWidget(m_icon, 0, Qt::AlignHCenter);
    m_title = new AppText(QString(), textLook(15, 600, Qt::AlignCenter, 1, veilText()), m_overlay);
    m_title->setObjectName(QStringLiteral("qrOverlayTitle"));
    veil->addWidget(m_title);
    m_detail = new AppText(QString(), textLook(12, 400, Qt::AlignCenter, 2, veilSecondaryText()), m_overlay);
    veil->addWidget(m_detail);
    AppButton::Options refreshLook;
    refreshLook.text = translate(QStringLiteral("signIn.qrRefresh"));
    refreshLook.icon = new SvgIcon(QStringLiteral("assets/icons/16x/reload.svg"), 14, QColor(Qt::white), IconBlendMode::srcIn);
    m_refresh = new AppButton(ButtonSize::small, ButtonType::primary, refreshLook, m_overlay);
    m_refresh->setObjectName(QStringLiteral("qrRefresh"));
    m_refresh->setOnTap([this] { Q_EMIT refreshRequested(); });
    veil->addWidget(m_refresh, 0, Qt::AlignHCenter);
    veil->addStretch(1);

    m_hint = new AppText(translate(QStringLiteral("signIn.qrHint")), textLook(14, 400, Qt::AlignCenter), this);
    m_hint->setObjectName(QStringLiteral("qrHint"));
    column->addWidget(m_hint);
    onThemeChanged(this, [this] {
        m_hint->setColor(appColors().secondaryText);
        update();
    });
    m_hint->setColor(appColors().secondaryText);

    // A default state is in the loading phase, so the view begins veiled with its spinner, before
    // the first real state arrives.
    showState(QrLoginState {});
}

void QrLoginView::showState(const QrLoginState& state)
{
    // Must come before the hasCode() tests below, which would otherwise judge the previous text.
    m_code->setText(state.content);
    // Only a waiting code that could be encoded is left uncovered. A scanned one is veiled as
    // well, although its status is still being polled.
    const bool scannable = state.phase == QrLoginPhase::waiting && m_code->hasCode();
    m_overlay->setVisible(!scannable);
    m_spinner->setVisible(state.phase == QrLoginPhase::loading || state.phase == QrLoginPhase::confirmed);
    m_icon->setVisible(state.phase == QrLoginPhase::scanned || state.phase == QrLoginPhase::expired
                       || state.phase == QrLoginPhase::failed);
    // Refresh is offered wherever the phase cannot move on by scanning: expired, failed, or
    // waiting with a text that gave no code. In that last case the veil shows a title and the
    // button, without icon or spinner.
    m_refresh->setVisible(state.phase == QrLoginPhase::expired || state.phase == QrLoginPhase::failed
                          || (state.phase == QrLoginPhase::waiting && !m_code->hasCode()));
    QString title;
    QString detail;
    switch (state.phase) {
    case QrLoginPhase::loading:
        title = translate(QStringLiteral("signIn.qrLoading"));
        break;
    case QrLoginPhase::waiting:
        // Only shown when the text could not be encoded.
        title = translate(QStringLiteral("signIn.qrFailed"));
        break;
    case QrLoginPhase::scanned:
        // One icon widget serves three phases, so each of them sets its picture again; expired and
        // failed share the same one. In the other phases the icon is hidden and its old picture
        // does no harm.
        m_icon->setIcon(QStringLiteral("assets/icons/24x/qr_scanned.svg"));
        title = translate(QStringLiteral("signIn.qrScanned"));
        detail = translate(QStringLiteral("signIn.qrConfirmOnPhone"));
        break;
    case QrLoginPhase::confirmed:
        title = translate(QStringLiteral("signIn.qrConfirmed"));
        break;
    case QrLoginPhase::expired:
        m_icon->setIcon(QStringLiteral("assets/icons/24x/qr_expired.svg"));
        title = translate(QStringLiteral("signIn.qrExpired"));
        break;
    case QrLoginPhase::failed:
        m_icon->setIcon(QStringLiteral("assets/icons/24x/qr_expired.svg"));
        title = translate(QStringLiteral("signIn.qrFailed"));
        detail = state.message;
        break;
    }
    m_title->setText(title);
    m_detail->setText(detail);
    // An empty line would still take up room in the layout; hidden, it lets the rest close up.
    m_detail->setVisible(!detail.isEmpty());
}

// Asks isHidden() rather than isVisible(), because a child of a window not yet shown is never
// visible, even when its veil is switched on. The title is set in the waiting phase too, so the
// text alone would not tell whether it is on show.
QString QrLoginView::overlayTitle() const
{
    return m_overlay->isHidden() ? QString() : m_title->text();
}

QString QrLoginView::hintText() const
{
    return m_hint->text();
}

// A parent paints before its children, so this field and border end up beneath the code and the
// veil. The box's geometry is already in this widget's coordinates.
void QrLoginView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards on each side puts the one-pixel border on whole pixels: an edge at 0 is
    // drawn along 0.5 and covers 0 to 1, instead of being smeared over two pixels.
    const QRectF box = QRectF(m_box->geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(appColors().border, 1));
    p.setBrush(FixedColors::qrBackground());
    p.drawRoundedRect(box, 12, 12);
}

} // namespace ltt::account

#include "moc_qr_login_view.cpp"
