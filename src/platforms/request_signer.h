#pragma once

// Platforms whose requests carry a signature computed by the platform's own script (Toutiao
// "a_bogus", Xiaohongshu "X-s"/"X-t") reach it through one seam, the RequestSigner. The
// application's signer runs the script text in a hidden page; tests put a deterministic one in.

#include "models/json.h"

#include <QList>
#include <QMap>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <stdexcept>

namespace ltt::platforms {

enum class SigningScript { xiaohongshu, toutiao };

// No script is configured for the platform (or it cannot be read). Connectors let it through to
// their callers, so that a missing script never marks an account invalid.
class SignerUnavailable : public std::runtime_error {
public:
    explicit SignerUnavailable(const QString& message) : std::runtime_error(message.toStdString()) {}
};

class RequestSigner {
public:
    virtual ~RequestSigner() = default;
    // The value the script computes when its entry call receives `arguments`: an object for
    // Xiaohongshu, a text for Toutiao. Raises SignerUnavailable when there is no script,
    // AppException when it does not run or answers another kind of value.
    [[nodiscard]] virtual QCoro::Task<Json> sign(SigningScript script, QList<Json> arguments) = 0;
};

// The signer in use: the one set, else the hidden-page signer of the application.
RequestSigner& requestSigner();
// Puts `signer` in place (tests); null returns to the application's own.
void setRequestSigner(std::shared_ptr<RequestSigner> signer);

// The configuration key that names the file holding a platform's signing script.
QString signingScriptSetting(SigningScript script);

// `script` with every "getSign(param1, JSON.parse(param2))" call replaced by a call with the
// arguments written as JSON literals: no argument text is ever read as script.
QString bindXhsSigningScript(const QString& script, const QString& path, const Json& data);

// `script` with every "getABogus(param1, param2, param3)" call replaced by a call with the full
// request address, the encoded form body and the user agent written as JSON literals.
QString bindToutiaoSigningScript(const QString& script, const QString& address, const QString& body, const QString& userAgent);

// Runs each script in a fresh hidden page of the embedded browser and disposes of it.
class WebviewRequestSigner : public RequestSigner {
public:
    QCoro::Task<Json> sign(SigningScript script, QList<Json> arguments) override;
};

// The signature values of one Xiaohongshu request ("X-s", "X-t", …), each as text; a real number
// loses a trailing ".0".
[[nodiscard]] QCoro::Task<QMap<QString, QString>> signXhsRequest(QString path, std::optional<Json> data = std::nullopt);

} // namespace ltt::platforms
