/*
 * Builds the body in memory by appending each part to one byte array, in the order of the add
 * calls. The boundary is fixed at construction and shared by the parts, the Content-Type value and
 * the closing delimiter, so header and body must come from the same object. body() leaves the
 * stored parts unclosed, so more can be added after it.
 */
#include "platforms/multipart_form.h"

#include <QRandomGenerator>

namespace ltt::platforms {

MultipartForm::MultipartForm(const QByteArray& boundaryPrefix)
    : m_boundary(boundaryPrefix + QByteArray::number(QRandomGenerator::global()->generate64(), 16))
{
}

void MultipartForm::addField(const QByteArray& name, const QByteArray& value)
{
    m_parts += "--" + m_boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
}

void MultipartForm::addFile(const QByteArray& name, const QString& fileName, const QByteArray& contentType, const QByteArray& content,
                            PartLength length)
{
    QString quotedName = fileName;
    quotedName.replace(QLatin1Char('"'), QStringLiteral("%22"));
    m_parts += "--" + m_boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"; filename=\"" + quotedName.toUtf8()
               + "\"\r\nContent-Type: " + contentType + "\r\n";
    // Counts the content's bytes alone, without the CRLF written after them.
    if (length == PartLength::stated)
        m_parts += "Content-Length: " + QByteArray::number(content.size()) + "\r\n";
    m_parts += "\r\n" + content + "\r\n";
}

QString MultipartForm::contentType() const
{
    return QStringLiteral("multipart/form-data; boundary=") + QString::fromLatin1(m_boundary);
}

QByteArray MultipartForm::body() const
{
    return m_parts + "--" + m_boundary + "--\r\n";
}

} // namespace ltt::platforms
