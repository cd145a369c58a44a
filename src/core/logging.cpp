#include "core/logging.h"

#include "core/app_paths.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QHostInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QRegularExpression>
#include <QThread>
#include <QUdpSocket>
#include <QUrl>

#include <cstdio>

namespace ltt {

namespace {

const char kEsc = '\x1b';

struct SinkState {
    QMutex mutex;
    QString host;
    int port = LogSink::kDefaultCollectorPort;
    QHostAddress address; // null until resolved
    int lookupId = -1;
    QString localPath;
    QFile localFile;
    QPointer<QUdpSocket> socket;
};

SinkState& state()
{
    static SinkState s;
    return s;
}

QByteArray cutDatagram(QByteArray bytes)
{
    if (bytes.size() <= LogSink::kMaxDatagramBytes)
        return bytes;
    static const QByteArray marker = QByteArrayLiteral("…[cut]");
    qsizetype end = LogSink::kMaxDatagramBytes - marker.size();
    // Never split a UTF-8 sequence: back up to a lead byte.
    while (end > 0 && (uchar(bytes.at(end)) & 0xC0) == 0x80)
        --end;
    bytes.truncate(end);
    return bytes + marker;
}

// What a line may keep of the outside texts it quotes: the host and path of an address, none of
// its query (signed links carry their signature there), user info or fragment; no e-mail address;
// no value of a secret named in the text. Every line of the four levels goes through it, so a
// caller that quotes a whole request or answer cannot leak what it holds.
QString redactLine(const QString& text)
{
    static const QRegularExpression address(QStringLiteral(R"(\b[a-zA-Z][a-zA-Z0-9+.-]*://[^\s"'<>]+)"));
    static const QRegularExpression email(QStringLiteral(R"([A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(?:\.[A-Za-z0-9-]+)*\.[A-Za-z]{2,})"));
    QString out;
    qsizetype last = 0;
    for (auto it = address.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        out += QStringView(text).mid(last, match.capturedStart() - last);
        out += redactUrl(match.captured());
        last = match.capturedEnd();
    }
    out += QStringView(text).mid(last);
    out.replace(email, QStringLiteral("<e-mail>"));
    return redactSecrets(out);
}

void sendOnOwnerThread(const QByteArray& datagram)
{
    SinkState& s = state();
    QHostAddress address;
    int port;
    {
        QMutexLocker lock(&s.mutex);
        address = s.address;
        port = s.port;
    }
    if (address.isNull())
        return;
    if (!s.socket)
        s.socket = new QUdpSocket(QCoreApplication::instance());
    s.socket->writeDatagram(datagram, address, quint16(port));
}

void writeLocal(const QString& level, const QString& text)
{
    SinkState& s = state();
    QMutexLocker lock(&s.mutex);
    if (s.localPath.isEmpty())
        return;
    if (!s.localFile.isOpen()) {
        makeOwnerOnlyFolder(QFileInfo(s.localPath).absolutePath());
        s.localFile.setFileName(s.localPath);
        if (!s.localFile.open(QIODevice::Append | QIODevice::Text))
            return;
        s.localFile.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    if (s.localFile.size() > LogSink::kMaxLocalFileBytes) {
        s.localFile.close();
        // Keep three older files: app.log.1 is the newest of them.
        QFile::remove(s.localPath + QStringLiteral(".3"));
        QFile::rename(s.localPath + QStringLiteral(".2"), s.localPath + QStringLiteral(".3"));
        QFile::rename(s.localPath + QStringLiteral(".1"), s.localPath + QStringLiteral(".2"));
        QFile::rename(s.localPath, s.localPath + QStringLiteral(".1"));
        if (!s.localFile.open(QIODevice::Append | QIODevice::Text))
            return;
        s.localFile.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    const QString line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
        + QLatin1Char(' ') + level.toUpper() + QLatin1Char(' ') + text + QLatin1Char('\n');
    s.localFile.write(line.toUtf8());
    s.localFile.flush();
}

} // namespace

QString colorizeLogLine(const QString& text, const QString& levelName)
{
    const char* code = "37";
    if (levelName == QLatin1String("info"))
        code = "32";
    else if (levelName == QLatin1String("debug"))
        code = "34";
    else if (levelName == QLatin1String("warn") || levelName == QLatin1String("warning"))
        code = "33";
    else if (levelName == QLatin1String("error"))
        code = "31";
    return QString(QLatin1Char(kEsc)) + QLatin1Char('[') + QLatin1String(code) + QLatin1Char('m') + text
        + QLatin1Char(kEsc) + QStringLiteral("[0m");
}

void sendLogLine(const QString& line)
{
    const QByteArray datagram = cutDatagram(line.toUtf8());
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    if (QThread::currentThread() == app->thread())
        sendOnOwnerThread(datagram);
    else
        QMetaObject::invokeMethod(app, [datagram] { sendOnOwnerThread(datagram); }, Qt::QueuedConnection);
}

void logDebug(const QString& text, bool flag)
{
    if (flag)
        sendLogLine(colorizeLogLine(redactLine(text), QStringLiteral("debug")));
}

void logInfo(const QString& text)
{
    writeLocal(QStringLiteral("info"), redactLine(text));
}

void logWarn(const QString& text)
{
    writeLocal(QStringLiteral("warn"), redactLine(text));
}

void logError(const QString& message, const QString& error, const QString& stack)
{
    QString line = message;
    if (!error.isEmpty())
        line += QLatin1Char(' ') + error;
    if (!stack.isEmpty())
        line += QLatin1Char('\n') + stack;
    line = redactLine(line);
    writeLocal(QStringLiteral("error"), line);
    sendLogLine(colorizeLogLine(line, QStringLiteral("error")));
}

void logError(const QString& message, const std::exception& error)
{
    logError(message, QString::fromUtf8(error.what()));
}

void writeConsoleLine(const QString& line)
{
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

QString redactUrl(const QUrl& url)
{
    // An address without a host (javascript:, mailto:, data:) is all payload: only its scheme is kept.
    if (url.host().isEmpty())
        return url.scheme().isEmpty() ? QStringLiteral("<address>") : url.scheme() + QStringLiteral(":…");
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment).toString();
}

QString redactUrl(const QString& url)
{
    return redactUrl(QUrl(url));
}

namespace {

// Every pair of a cookie list keeps its name and loses its value: each of them may be the
// session (a site's login cookie is rarely the first one).
QString maskCookiePairs(const QString& value)
{
    QStringList pairs = value.split(QLatin1Char(';'));
    for (QString& pair : pairs) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        if (eq >= 0)
            pair = pair.left(eq + 1) + QStringLiteral("***");
        else if (!pair.trimmed().isEmpty())
            pair = pair.left(pair.size() - pair.trimmed().size()) + QStringLiteral("***");
    }
    return pairs.join(QLatin1Char(';'));
}

} // namespace

QString redactSecrets(const QString& text)
{
    // A cookie header or member runs to the end of its line or its closing quote.
    static const QRegularExpression cookies(QStringLiteral(R"((\b(?:set-)?cookie\b"?\s*[:=]\s*"?)([^"\r\n]*))"),
                                            QRegularExpression::CaseInsensitiveOption);
    // key=value, key: value and "key": "value" for the names that carry secrets, and for the
    // names the creator sites give their tokens, tickets and signatures (csrf_token,
    // passport_csrf_token, sso_ticket, x_sign, web_session).
    static const QRegularExpression pattern(
        QStringLiteral(R"((\b(?:authorization|token|access_?token|security_?token|x-oss-security-token|)"
                       R"(password|passwd|secret|access_?key_?secret|signature|credential|sessionid|session|)"
                       R"([a-z0-9_-]*_(?:token|ticket|sign|session|sessionid))\b"?\s*[:=]\s*"?)([^"&;,\s}]+))"),
        QRegularExpression::CaseInsensitiveOption);
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    for (QRegularExpressionMatchIterator it = cookies.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        out += QStringView(text).mid(from, match.capturedStart(2) - from).toString().replace(pattern, QStringLiteral("\\1***"));
        out += maskCookiePairs(match.captured(2));
        from = match.capturedEnd(2);
    }
    out += QStringView(text).mid(from).toString().replace(pattern, QStringLiteral("\\1***"));
    return out;
}

void LogSink::setCollector(const QString& host, int port)
{
    SinkState& s = state();
    QMutexLocker lock(&s.mutex);
    s.host = host;
    s.port = port > 0 ? port : kDefaultCollectorPort;
    s.address = QHostAddress();
    if (s.lookupId >= 0) {
        QHostInfo::abortHostLookup(s.lookupId);
        s.lookupId = -1;
    }
    if (host.isEmpty())
        return;
    if (host == QLatin1String("localhost")) {
        s.address = QHostAddress(QHostAddress::LocalHost);
        return;
    }
    QHostAddress literal;
    if (literal.setAddress(host)) {
        s.address = literal;
        return;
    }
    if (!QCoreApplication::instance())
        return;
    // A name is resolved once, in the background; until then (or when it fails) sends are no-ops.
    s.lookupId = QHostInfo::lookupHost(host, QCoreApplication::instance(), [host](const QHostInfo& info) {
        SinkState& st = state();
        QMutexLocker innerLock(&st.mutex);
        st.lookupId = -1;
        if (st.host != host || info.error() != QHostInfo::NoError || info.addresses().isEmpty())
            return;
        st.address = info.addresses().constFirst();
    });
}

void LogSink::setLocalFile(const QString& path)
{
    SinkState& s = state();
    QMutexLocker lock(&s.mutex);
    if (s.localFile.isOpen())
        s.localFile.close();
    s.localPath = path;
}

QString LogSink::localFile()
{
    SinkState& s = state();
    QMutexLocker lock(&s.mutex);
    return s.localPath;
}

void LogSink::flush()
{
    SinkState& s = state();
    QMutexLocker lock(&s.mutex);
    if (s.localFile.isOpen())
        s.localFile.flush();
}

} // namespace ltt
