#pragma once

// A multipart/form-data body for a creator site, written the way the sites' own pages write theirs:
// each part's Content-Disposition, for a file its Content-Type (and its Content-Length where the
// site's page sends one), a blank line, the bytes and CRLF; the closing delimiter and CRLF last.
// Qt's QHttpMultiPart cannot serve here: it streams only into a QNetworkAccessManager request,
// while the site layer sends a body it holds as bytes, with the exact header list the site checks.

#include <QByteArray>
#include <QString>

namespace ltt::platforms {

class MultipartForm {
public:
    enum class PartLength { omitted, stated };

    // The boundary is `boundaryPrefix` and 64 random bits in hex.
    explicit MultipartForm(const QByteArray& boundaryPrefix);

    void addField(const QByteArray& name, const QByteArray& value);
    // A double quote in `fileName` is written %22, as browsers do, so that it cannot end the
    // quoted file name early.
    void addFile(const QByteArray& name, const QString& fileName, const QByteArray& contentType, const QByteArray& content,
                 PartLength length = PartLength::omitted);

    const QByteArray& boundary() const { return m_boundary; }
    // "multipart/form-data; boundary=" and the boundary, for the request's Content-Type.
    [[nodiscard]] QString contentType() const;
    // The parts added so far and the closing delimiter.
    [[nodiscard]] QByteArray body() const;

private:
    QByteArray m_boundary;
    QByteArray m_parts;
};

} // namespace ltt::platforms
