#include "publishers/kuaishou_signing.h"

#include "core/app_config.h"
#include "core/logging.h"
#include "models/errors.h"
#include "models/json.h"
#include "platforms/creator_sites.h"
#include "platforms/site_client.h"

#include <QCryptographicHash>
#include <QHash>

#include <cstdio>

namespace ltt::publishers {

namespace {

struct KuaishouSigning {
    QHash<QString, QString> cache;
    quint64 counter = 0;
};

KuaishouSigning& ksSigning()
{
    static KuaishouSigning signing;
    return signing;
}

} // namespace

QString kuaishouSignCacheKey(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QStringList kuaishouSignPorts()
{
    QString configured;
    try {
        configured = AppConfig::instance().value(kKuaishouSignPortsSetting, QString()).trimmed();
    } catch (const ConfigNotLoaded&) {
    }
    if (configured.isEmpty())
        configured = QStringLiteral("5004,5005,5006,5007,5008");
    QStringList ports;
    for (const QString& port : configured.split(QLatin1Char(','), Qt::SkipEmptyParts))
        ports << port.trimmed();
    return ports;
}

QCoro::Task<QString> fetchKuaishouSignature(QString text)
{
    const QString key = kuaishouSignCacheKey(text);
    KuaishouSigning& signing = ksSigning();
    if (const auto cached = signing.cache.constFind(key); cached != signing.cache.constEnd())
        co_return *cached;
    try {
        const QStringList ports = kuaishouSignPorts();
        const QString port = ports.isEmpty() ? QString() : ports.at(int(signing.counter % quint64(ports.size())));
        ++signing.counter;
        const QString base = platforms::configuredOrigin(AppConfig::kSigningServiceUrl);
        if (base.isEmpty())
            throw AppException(QStringLiteral("SIGNING_SERVICE_URL is not set"));
        Json body = Json::object();
        body["url"] = "";
        body["cookie"] = toStd(key);
        body["signType"] = "browser";
        body["signCommand"] = "kuaishou";
        const platforms::PlatformSiteClient service = platforms::siteClientFor(base + QLatin1Char(':') + port);
        auto posting = service.platformPost(QStringLiteral("/Sign/GetSign"), jsonBytes(body),
                                            {{QStringLiteral("Content-Type"), QStringLiteral("application/json")}});
        const platforms::SiteResponse response = co_await std::move(posting);
        logDebug(QStringLiteral("快手签名请求结果: ") + response.utf8Text());
        const std::optional<Json> answer = parseJson(response.body);
        if (!answer || !answer->is_object())
            throw AppException(QStringLiteral("the signing service's answer is no JSON object"));
        const Json& signature = jsonMember(*answer, "signature");
        if (!signature.is_null() && !signature.is_string())
            throw AppException(QStringLiteral("the signature is no text"));
        const QString value = signature.is_string() ? toQString(signature.get<std::string>()) : QString();
        if (!value.isEmpty())
            signing.cache.insert(key, value);
        co_return value;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "快手签名异常: %s\n", exceptionText(error).toUtf8().constData());
    }
    co_return QString();
}

void resetKuaishouSigning()
{
    ksSigning() = {};
}

} // namespace ltt::publishers
