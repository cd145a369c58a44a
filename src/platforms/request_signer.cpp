#include "platforms/request_signer.h"

#include "core/app_config.h"
#include "core/logging.h"
#include "desktop/browser_info.h"
#include "models/errors.h"

#include <QFile>

namespace ltt::platforms {

namespace {

std::shared_ptr<RequestSigner>& installedSigner()
{
    static std::shared_ptr<RequestSigner> signer;
    return signer;
}

QString scriptText(SigningScript script)
{
    const QString setting = signingScriptSetting(script);
    QString path;
    try {
        path = AppConfig::instance().value(setting.toLatin1().constData(), QString()).trimmed();
    } catch (const ConfigNotLoaded&) {
    }
    if (path.isEmpty())
        throw SignerUnavailable(QStringLiteral("no signing script is configured (%1)").arg(setting));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw SignerUnavailable(QStringLiteral("the signing script of %1 cannot be read: %2").arg(setting, file.errorString()));
    return QString::fromUtf8(file.readAll());
}

QString jsonLiteral(const Json& value)
{
    return jsonText(value);
}

QString argumentText(const QList<Json>& arguments, qsizetype index)
{
    const Json value = arguments.value(index);
    return value.is_string() ? toQString(value.get<std::string>()) : QString();
}

QString kindName(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::object: return QStringLiteral("object");
    case Json::value_t::array: return QStringLiteral("array");
    case Json::value_t::string: return QStringLiteral("string");
    case Json::value_t::boolean: return QStringLiteral("boolean");
    case Json::value_t::number_float: return QStringLiteral("double");
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return QStringLiteral("int");
    default: return QStringLiteral("null");
    }
}

} // namespace

RequestSigner& requestSigner()
{
    if (!installedSigner())
        installedSigner() = std::make_shared<WebviewRequestSigner>();
    return *installedSigner();
}

void setRequestSigner(std::shared_ptr<RequestSigner> signer)
{
    installedSigner() = std::move(signer);
}

QString signingScriptSetting(SigningScript script)
{
    switch (script) {
    case SigningScript::xiaohongshu: return QStringLiteral("XHS_SIGNING_SCRIPT");
    case SigningScript::toutiao: return QStringLiteral("TOUTIAO_SIGNING_SCRIPT");
    }
    return {};
}

QString bindXhsSigningScript(const QString& script, const QString& path, const Json& data)
{
    QString bound = script;
    bound.replace(QStringLiteral("getSign(param1, JSON.parse(param2))"),
                  QStringLiteral("getSign(") + jsonLiteral(Json(toStd(path))) + QStringLiteral(", ") + jsonLiteral(data) + QLatin1Char(')'));
    return bound;
}

QString bindToutiaoSigningScript(const QString& script, const QString& address, const QString& body, const QString& userAgent)
{
    QString bound = script;
    bound.replace(QStringLiteral("getABogus(param1, param2, param3)"),
                  QStringLiteral("getABogus(") + jsonLiteral(Json(toStd(address))) + QStringLiteral(", ") + jsonLiteral(Json(toStd(body)))
                      + QStringLiteral(", ") + jsonLiteral(Json(toStd(userAgent))) + QLatin1Char(')'));
    return bound;
}

QCoro::Task<Json> WebviewRequestSigner::sign(SigningScript script, QList<Json> arguments)
{
    QString text = scriptText(script);
    switch (script) {
    case SigningScript::xiaohongshu:
        text = bindXhsSigningScript(text, argumentText(arguments, 0), arguments.value(1));
        break;
    case SigningScript::toutiao:
        text = bindToutiaoSigningScript(text, argumentText(arguments, 0), argumentText(arguments, 1), argumentText(arguments, 2));
        break;
    }
    desktop::BrowserControllerPtr page = co_await desktop::createInitializedWebview();
    std::optional<Json> result;
    std::exception_ptr failure;
    try {
        result = co_await page->executeScript(text);
    } catch (...) {
        failure = std::current_exception();
    }
    // The controller defers its tear-down, so this does not wait for the render process.
    co_await page->dispose();
    if (failure)
        std::rethrow_exception(failure);
    const bool expected = script == SigningScript::toutiao ? result && result->is_string() : result && result->is_object();
    if (!expected)
        throw AppException(script == SigningScript::toutiao ? QStringLiteral("the signing script answered no text")
                                                            : QStringLiteral("the signing script answered no object"));
    co_return *result;
}

QCoro::Task<QMap<QString, QString>> signXhsRequest(QString path, std::optional<Json> data)
{
    const Json dataValue = data.value_or(Json());
    QList<Json> arguments {Json(toStd(path)), dataValue};
    const Json result = co_await requestSigner().sign(SigningScript::xiaohongshu, std::move(arguments));
    // The signed values are the request's credentials: the line names the kind of answer only.
    logDebug(QStringLiteral("小红书签名：参数：[") + path + QStringLiteral("] ,type:") + kindName(result));
    QMap<QString, QString> values;
    if (!result.is_object())
        co_return values;
    for (auto it = result.begin(); it != result.end(); ++it) {
        QString text;
        if (it.value().is_number_float()) {
            // A whole number travels as "1700000000.0"; the site wants "1700000000". Only a
            // trailing ".0" goes: 12.05 stays 12.05.
            text = jsonText(it.value());
            if (text.endsWith(QStringLiteral(".0")))
                text.chop(2);
        } else if (it.value().is_string()) {
            text = toQString(it.value().get<std::string>());
        } else {
            text = jsonText(it.value());
        }
        values.insert(toQString(it.key()), text);
    }
    co_return values;
}

} // namespace ltt::platforms
