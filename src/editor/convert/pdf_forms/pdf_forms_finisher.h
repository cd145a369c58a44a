#pragma once

#include "editor/convert/pdf_finisher.h"

#include <QObject>

namespace ltt::convert {

// The plug-in's root object: sets the page boxes, adds the check-box fields and repairs the text
// maps of a PDF that Qt wrote, with PoDoFo.
class PdfFormsFinisher : public QObject, public PdfFinisher {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID LTT_PDF_FINISHER_IID)
    Q_INTERFACES(ltt::convert::PdfFinisher)
public:
    bool finish(const QByteArray& pdf, const std::vector<PdfCheckboxField>& fields, QByteArray* finished,
                QString* error) override;
};

} // namespace ltt::convert
