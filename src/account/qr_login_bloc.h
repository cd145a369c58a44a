#pragma once

// The QR-code state holder of the sign-in page: the code of the current scene and what the
// phone has done with it. The page owns the poll timer; the holder runs one request at a time
// and drops every answer that belongs to an earlier scene. A code past its lifetime counts as
// expired even while the back end cannot be reached, so the page never polls a dead scene
// for ever.

#include "account/sign_in_service.h"
#include "core/state_holder.h"
#include "models/value_record.h"

#include <QElapsedTimer>

#include <variant>

namespace ltt::account {

LTT_ENUM(QrLoginPhase, loading, waiting, scanned, confirmed, expired, failed)

struct QrLoginState {
    QString sceneId;
    QString content;                 // the text of the code, once fetched
    QrLoginPhase phase = QrLoginPhase::loading;
    QString message;                 // why fetching the code failed
    std::optional<UserProfile> user; // the signed-in profile, once confirmed

    // The code can still be scanned: the poll has something to ask about.
    bool isPollable() const { return phase == QrLoginPhase::waiting || phase == QrLoginPhase::scanned; }

    LTT_FIELDS(QrLoginState, sceneId, content, phase, message, user)
    friend bool operator==(const QrLoginState&, const QrLoginState&) = default;
};

namespace qr_login_event {
struct FetchQRCode {
    QString sceneId;
    LTT_FIELDS_NAMED("QrLoginEvent.fetchQRCode", sceneId)
    friend bool operator==(const FetchQRCode&, const FetchQRCode&) = default;
};
struct CheckStatus {
    LTT_FIELDS_NAMED("QrLoginEvent.checkStatus")
    friend bool operator==(const CheckStatus&, const CheckStatus&) = default;
};
} // namespace qr_login_event

struct QrLoginEvent {
    std::variant<qr_login_event::FetchQRCode, qr_login_event::CheckStatus> kind;

    static QrLoginEvent fetchQRCode(QString sceneId) { return {qr_login_event::FetchQRCode {std::move(sceneId)}}; }
    static QrLoginEvent checkStatus() { return {qr_login_event::CheckStatus {}}; }
    friend bool operator==(const QrLoginEvent&, const QrLoginEvent&) = default;
};

class QrLoginBloc : public Bloc<QrLoginEvent, QrLoginState> {
    Q_OBJECT
public:
    explicit QrLoginBloc(SignInService service = {}, QObject* parent = nullptr);

    // The lifetime of a code the back end gave none: without one the page would poll it for ever.
    static constexpr qint64 kFallbackLifetimeMs = 5 * 60 * 1000;

    // A status request is on its way (a poll tick then does nothing).
    bool isChecking() const { return m_checking; }
    void setFallbackLifetimeMs(qint64 milliseconds) { m_fallbackLifetimeMs = milliseconds; }

protected:
    void onEvent(const QrLoginEvent& event) override;

private:
    QCoro::Task<void> fetch(QString sceneId);
    QCoro::Task<void> check();

    SignInService m_service;
    bool m_checking = false;
    QElapsedTimer m_codeAge;   // since the current code arrived
    qint64 m_lifetimeMs = 0;
    qint64 m_fallbackLifetimeMs = kFallbackLifetimeMs;

};

} // namespace ltt::account
