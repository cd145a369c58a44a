#pragma once

// The pass over Qt's PDF that only PoDoFo can do is a plug-in beside the executable (pdf_forms/):
// PoDoFo and the image and text libraries under it cost every start-up a few milliseconds, and
// most runs export no PDF. finishPdfPages loads it on the first export; it stays for the run.

#include <QtPlugin>

#include <vector>

class QByteArray;
class QString;

namespace ltt::convert {

struct PdfCheckboxField;

class PdfFinisher {
public:
    virtual ~PdfFinisher() = default;
    // The finished document in `finished`; false with `error` set for bytes that are no PDF.
    // Thread-safe: exports run on worker threads.
    [[nodiscard]] virtual bool finish(const QByteArray& pdf, const std::vector<PdfCheckboxField>& fields,
                                      QByteArray* finished, QString* error) = 0;
};

// The plug-in's file name without "lib" and ".so"; it is looked for in the library paths of the
// application, the executable's folder first (tests add the one of the build).
inline constexpr const char* kPdfFinisherPlugin = "ltt_pdf_forms";

} // namespace ltt::convert

#define LTT_PDF_FINISHER_IID "app.lantuotuo.convert.PdfFinisher/1"
Q_DECLARE_INTERFACE(ltt::convert::PdfFinisher, LTT_PDF_FINISHER_IID)
