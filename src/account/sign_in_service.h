#pragma once

// The sign-in requests: the QR code of a scene and its status, and the e-mail sign-in. None
// throws; every failure is the ApiError of the result.

#include "models/api_result.h"
#include "models/enum_codec.h"
#include "models/user_profile.h"
#include "models/value_record.h"

#include <qcorotask.h>

namespace ltt::account {

struct QrCodeTicket {
    QString content;   // the text the code encodes
    int expiresIn = 0; // seconds

    LTT_FIELDS(QrCodeTicket, content, expiresIn)
    friend bool operator==(const QrCodeTicket&, const QrCodeTicket&) = default;
};

// What the phone has done with the scene's code so far.
LTT_ENUM(QrScanStatus, waiting, scanned, confirmed, expired)

struct QrScanAnswer {
    QrScanStatus status = QrScanStatus::waiting;
    std::optional<UserProfile> user; // with its token, once confirmed

    LTT_FIELDS(QrScanAnswer, status, user)
    friend bool operator==(const QrScanAnswer&, const QrScanAnswer&) = default;
};

class SignInService {
public:
    [[nodiscard]] QCoro::Task<Result<QrCodeTicket>> fetchQrCode(QString sceneId) const;
    // A "confirmed" answer without a profile that carries a token is a failure: there would be
    // nobody to sign in.
    [[nodiscard]] QCoro::Task<Result<QrScanAnswer>> fetchQrStatus(QString sceneId) const;
    // Checks the address and the password first (EmailFormatInvalid, PasswordFormatInvalid,
    // nothing sent), then POSTs them.
    [[nodiscard]] QCoro::Task<Result<UserProfile>> signInWithEmail(QString email, QString password) const;
};

// The end of every successful sign-in or sign-up: the profile with its token is stored under
// "ukeyprod", then the application relaunches into the main window. A profile that cannot be
// stored is answered as the error and nothing relaunches.
Status finishSignIn(const UserProfile& profile);

// What a failure shows the user: a network hint for a request that got no answer (its own text
// names addresses and is meant for the log), else the back end's message, else `fallback`.
QString failureText(const ApiError& error, const QString& fallback);

// The profile of a sign-in answer: it must carry a token.
Result<UserProfile> signedInProfile(const Json& data);

} // namespace ltt::account
