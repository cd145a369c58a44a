#pragma once

// The outside signing service that the "__NS_sig3" parameter of the Kuaishou requests comes
// from: the ports it is asked on in turn, and the signatures it gave, kept by the body's MD5.

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

namespace ltt::publishers {

// The ports of the signing service, comma-separated; "5004,5005,5006,5007,5008" when unset.
inline constexpr const char* kKuaishouSignPortsSetting = "KUAISHOU_SIGN_PORTS";

// Lower-case MD5 of the text's UTF-8 bytes: what the signing service gets instead of the text.
[[nodiscard]] QString kuaishouSignCacheKey(const QString& text);
[[nodiscard]] QStringList kuaishouSignPorts();
// The signature of exactly the body text sent next, from the cache or the signing service;
// the empty text when none could be had. Never raises.
[[nodiscard]] QCoro::Task<QString> fetchKuaishouSignature(QString text);
// Empties the signature cache and sets the port counter back (tests).
void resetKuaishouSigning();

} // namespace ltt::publishers
