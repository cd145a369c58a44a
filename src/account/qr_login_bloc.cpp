/*
 * Drives a QR sign-in from two events: a fetch starts a new scene and replaces the whole state, a
 * check asks once how far the current scene has come. Both suspend while the service answers, so
 * each looks again at the object and the state before it writes. The timer started by a successful
 * fetch lets a check expire the code without a request.
 */
#include "account/qr_login_bloc.h"

#include "core/logging.h"

namespace ltt::account {

QrLoginBloc::QrLoginBloc(SignInService service, QObject* parent)
    : Bloc(QrLoginState {}, parent), m_service(service)
{
}

void QrLoginBloc::onEvent(const QrLoginEvent& event)
{
    if (const auto* fetchEvent = std::get_if<qr_login_event::FetchQRCode>(&event.kind))
        fetch(fetchEvent->sceneId);
    else
        check();
}

QCoro::Task<void> QrLoginBloc::fetch(QString sceneId)
{
    m_codeAge.invalidate();
    emitState(QrLoginState {sceneId, {}, QrLoginPhase::loading, {}, std::nullopt});
    QPointer<QrLoginBloc> self(this);
    const Result<QrCodeTicket> ticket = co_await m_service.fetchQrCode(sceneId);
    // The pointer must be tested first, since the object may have been destroyed during the wait.
    // A different scene in the state means that a newer fetch has taken over.
    if (!self || isClosed() || state().sceneId != sceneId)
        co_return;
    if (!ticket.ok()) {
        logWarn(QStringLiteral("[SignIn] the QR code could not be fetched: %1").arg(ticket.error().message));
        update([&](QrLoginState& s) {
            s.phase = QrLoginPhase::failed;
            s.message = ticket.error().message;
        });
        co_return;
    }
    // The lifetime arrives in seconds: 120 becomes 120000 ms. Zero or less selects the fallback.
    m_lifetimeMs = ticket->expiresIn > 0 ? qint64(ticket->expiresIn) * 1000 : m_fallbackLifetimeMs;
    m_codeAge.start();
    update([&](QrLoginState& s) {
        s.content = ticket->content;
        s.phase = QrLoginPhase::waiting;
    });
}

QCoro::Task<void> QrLoginBloc::check()
{
    if (m_checking || !state().isPollable())
        co_return;
    if (m_codeAge.isValid() && m_codeAge.elapsed() >= m_lifetimeMs) {
        update([](QrLoginState& s) { s.phase = QrLoginPhase::expired; });
        co_return;
    }
    m_checking = true;
    const QString sceneId = state().sceneId;
    QPointer<QrLoginBloc> self(this);
    const Result<QrScanAnswer> answer = co_await m_service.fetchQrStatus(sceneId);
    if (!self)
        co_return;
    // Cleared before the checks below, because an early return with the flag still set would block
    // all later polls.
    m_checking = false;
    // Comparing scenes is not enough: the same scene may have been fetched again meanwhile, which
    // puts the phase back to loading.
    if (isClosed() || state().sceneId != sceneId || !state().isPollable())
        co_return;
    if (!answer.ok()) {
        // A lost poll is no news: the next tick asks again.
        logDebug(QStringLiteral("[SignIn] QR status poll failed: %1").arg(answer.error().message));
        co_return;
    }
    update([&](QrLoginState& s) {
        switch (answer->status) {
        case QrScanStatus::waiting: s.phase = QrLoginPhase::waiting; break;
        case QrScanStatus::scanned: s.phase = QrLoginPhase::scanned; break;
        case QrScanStatus::expired: s.phase = QrLoginPhase::expired; break;
        case QrScanStatus::confirmed:
            s.phase = QrLoginPhase::confirmed;
            s.user = answer->user;
            break;
        }
    });
}

} // namespace ltt::account

#include "moc_qr_login_bloc.cpp"
