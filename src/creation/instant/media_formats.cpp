/*
 * Reads a picture's format from its leading bytes, and an extension, origin, host or openability
 * from an address. The address functions share one strict parse and differ in their fallback: the
 * origin and host functions return the input text, the extension function an empty string, and the
 * link test false.
 */
#include "creation/instant/media_formats.h"

#include <QUrl>

namespace ltt::creation {

namespace {

// The size test comes first, so a picture cut short never matches.
bool startsWithBytes(const QByteArray& bytes, qsizetype offset, const char* magic, qsizetype length)
{
    return bytes.size() >= offset + length && bytes.mid(offset, length) == QByteArray::fromRawData(magic, length);
}

bool isShortAsciiWord(const QString& text)
{
    if (text.isEmpty() || text.size() > 8)
        return false;
    // isLetterOrNumber() also accepts letters outside ASCII, such as "é", hence the separate range
    // test.
    for (const QChar c : text)
        if (c.unicode() > 0x7f || !c.isLetterOrNumber())
            return false;
    return true;
}

QUrl parsedMediaUrl(const QString& url)
{
    // Strict mode makes an address with illegal characters invalid, where tolerant mode would try
    // to repair it.
    return QUrl(url.trimmed(), QUrl::StrictMode);
}

} // namespace

QString detectImageFormat(const QByteArray& bytes)
{
    if (bytes.size() > 4 && startsWithBytes(bytes, 0, "\x89PNG", 4))
        return QStringLiteral("png");
    if (bytes.size() > 3 && startsWithBytes(bytes, 0, "\xFF\xD8\xFF", 3))
        return QStringLiteral("jpg");
    if (bytes.size() > 6 && startsWithBytes(bytes, 0, "GIF8", 4))
        return QStringLiteral("gif");
    // Bytes 4 to 7 hold the RIFF size, which varies, so they are not compared.
    if (bytes.size() > 12 && startsWithBytes(bytes, 0, "RIFF", 4) && startsWithBytes(bytes, 8, "WEBP", 4))
        return QStringLiteral("webp");
    return {};
}

QString videoExtensionOf(const QString& url)
{
    const QUrl parsed = parsedMediaUrl(url);
    if (!parsed.isValid())
        return {};
    // path() leaves out the query, so "clip.mp4?x=1" gives "mp4"; "clip." gives an empty string
    // through the word test.
    const QString segment = parsed.path().section(QLatin1Char('/'), -1);
    const qsizetype dot = segment.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return {};
    const QString extension = segment.mid(dot + 1);
    return isShortAsciiWord(extension) ? extension : QString();
}

QString refererOf(const QString& url)
{
    const QUrl parsed = parsedMediaUrl(url);
    if (!parsed.isValid() || parsed.scheme().isEmpty() || parsed.host().isEmpty())
        return url;
    // Building from parts leaves out path, query and user info. Under https, port 8443 is kept and
    // 443 is not.
    QUrl origin;
    origin.setScheme(parsed.scheme());
    origin.setHost(parsed.host());
    // QUrl leaves the port at -1 when the address names none; a port equal to the scheme's
    // default is left out too, as a browser's origin does.
    const int port = parsed.port();
    const bool defaultPort = (parsed.scheme() == u"https" && port == 443) || (parsed.scheme() == u"http" && port == 80);
    if (port >= 0 && !defaultPort)
        origin.setPort(port);
    return origin.toString(QUrl::FullyEncoded);
}

QString hostLabelOf(const QString& url)
{
    const QUrl parsed = parsedMediaUrl(url);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return url;
    return parsed.host();
}

bool isOpenableWebLink(const QString& url)
{
    const QUrl parsed = parsedMediaUrl(url);
    // The host is required as well, so a bare "http:" is refused.
    if (!parsed.isValid() || parsed.host().isEmpty())
        return false;
    const QString scheme = parsed.scheme().toLower();
    return scheme == u"http" || scheme == u"https";
}

} // namespace ltt::creation
