#pragma once

// The PDF of a document's Markdown: rendered to HTML, parsed, and laid out by our own layout on
// A4 pages (CJK line breaking and font fallback by Qt's text layout, page flow, tables row by
// row). Qt's PDF writer draws and embeds the font subsets; the to-do check boxes become named
// form fields.

#include <QByteArray>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <vector>

namespace ltt::convert {

// A conversion or export step that failed; its text is for the log, never for the user.
class ExportError : public std::runtime_error {
public:
    explicit ExportError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

struct PdfPageFormat {
    static constexpr double kWidth = 595.275590551181;   // 21 cm
    static constexpr double kHeight = 841.8897637795275; // 29.7 cm
    static constexpr double kMargin = 56.69291338582677; // 2 cm
    static constexpr double k5mm = 14.173228346456694;
    static constexpr double k2mm = 5.669291338582678;
    static constexpr double k1_5mm = 4.251968503937008;
    static constexpr double kBaseFontSize = 12;
};

// A TrueType font of the export, registered with Qt's font database.
struct PdfFont {
    QString path;
    QStringList families;
};

// Reads and registers the font file; throws ExportError when it is missing or no usable font.
PdfFont loadTtfFont(const QString& path);
// The same with the file read on a worker: the emoji font alone is some 10 MB.
[[nodiscard]] QCoro::Task<PdfFont> loadTtfFontInBackground(QString path);

// A picture of the document for an https address: the response body; throws on failure.
using PdfImageFetcher = std::function<QCoro::Task<QByteArray>(QUrl url)>;

// How long and how large one picture of a PDF may be: a stalled or endless host would otherwise
// hold the export with nothing to show for it, and a huge answer is kept whole in memory.
struct PdfPictureLimits {
    std::chrono::milliseconds timeout {30'000};
    qint64 maxBytes {25 * 1024 * 1024};
};

// A GET of the picture through the run's network manager within the limits; throws ExportError
// saying what went wrong (late, too large, refused).
[[nodiscard]] QCoro::Task<QByteArray> fetchPdfPicture(QUrl url, PdfPictureLimits limits = {});

// What a conversion tells of its pictures while it fetches them.
struct PdfPictureReport {
    // Before each picture (done of total) and once all are had (total of total).
    std::function<void(int done, int total)> progress;
    // The address of a picture that could not be had and shows its error text instead.
    std::function<void(const QString& source)> leftOut;
};

// A check box of the written PDF, as the form field it became.
struct PdfCheckboxField {
    int page = 0;
    QRectF rect; // points from the page's top left
    QString name;
    bool checked = false;
};

class HtmlToPdfConverter {
public:
    HtmlToPdfConverter(PdfFont baseFont, std::vector<PdfFont> fallbackFonts);

    // The default GETs through the run's network manager.
    void setImageFetcher(PdfImageFetcher fetcher) { m_fetch = std::move(fetcher); }
    void setPictureReport(PdfPictureReport report) { m_report = std::move(report); }

    // The PDF bytes. The conversion to HTML and the layout run off the UI thread. Throws
    // ExportError for a failed conversion; a picture that cannot be had shows its error text in
    // its place instead.
    [[nodiscard]] QCoro::Task<QByteArray> markdownToPdfDocument(QString markdown) const;

private:
    QStringList fontFamilies() const;

    PdfFont m_baseFont;
    std::vector<PdfFont> m_fallbackFonts;
    PdfImageFetcher m_fetch;
    PdfPictureReport m_report;
};

// Markdown (tables and strikethrough) to HTML, a newline appended; raw HTML in the text passes
// through only with `passRawHtml`, else it is left out.
QString markdownToHtml(const QString& markdown, bool passRawHtml);
// The HTML the PDF is laid out from: raw HTML passing through.
QString markdownToPdfHtml(const QString& markdown);

// "+" in a signed address's security token becomes "%2B": the storage reads a bare "+" as a
// space and refuses the signature.
QString repairSecurityTokens(const QString& html);

} // namespace ltt::convert
