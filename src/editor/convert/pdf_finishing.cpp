#include "editor/convert/pdf_finishing.h"

#include "core/logging.h"
#include "editor/convert/pdf_finisher.h"

#include <QPluginLoader>

#include <mutex>

namespace ltt::convert {

namespace {

// Loads the plug-in on the first call, from whichever thread exports first. Null, logged, when it
// cannot be loaded; a later export tries again (the plug-in may have been put back meanwhile).
PdfFinisher* pdfFinisher(QString* failure)
{
    static std::mutex loading;
    static PdfFinisher* finisher = nullptr;
    const std::lock_guard lock(loading);
    if (finisher)
        return finisher;
    QPluginLoader loader(QString::fromLatin1(kPdfFinisherPlugin));
    QObject* root = loader.instance();
    finisher = qobject_cast<PdfFinisher*>(root);
    if (!finisher) {
        *failure = root ? QStringLiteral("%1 is not the PDF form layer").arg(loader.fileName()) : loader.errorString();
        logError(QStringLiteral("[PdfExport] the PDF form layer cannot be loaded"), *failure);
        return nullptr;
    }
    logInfo(QStringLiteral("[PdfExport] PDF form layer loaded from %1").arg(loader.fileName()));
    return finisher;
}

} // namespace

QByteArray finishPdfPages(const QByteArray& pdf, const std::vector<PdfCheckboxField>& fields)
{
    QString error;
    PdfFinisher* finisher = pdfFinisher(&error);
    if (!finisher)
        throw ExportError(QStringLiteral("PDF form layer cannot be loaded: %1").arg(error));
    QByteArray finished;
    if (!finisher->finish(pdf, fields, &finished, &error))
        throw ExportError(QStringLiteral("PDF form layer failed: %1").arg(error));
    return finished;
}

} // namespace ltt::convert
