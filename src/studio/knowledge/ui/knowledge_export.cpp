/*
 * Turns a task's artifacts into one Markdown document and puts it on disk. Missing services are
 * filled with the platform's own first, then the document is built, a place is asked for, and the
 * bytes are written in one piece. The result comes back as an outcome, while the user is told by
 * toasts that stop once the page is gone. The steps must keep this order: the artifacts belong to
 * the caller and are not read again after the document is built.
 */
#include "studio/knowledge/ui/knowledge_export.h"

#include "core/logging.h"
#include "kit/toasts.h"
#include "models/errors.h"
#include "studio/knowledge/knowledge_markdown.h"

#include <QPointer>
#include <QSaveFile>
#include <QWidget>

namespace ltt::studio {

namespace {

KnowledgeExportServices exportDefaults(KnowledgeExportServices services)
{
    if (!services.askSavePath)
        services.askSavePath = &convert::askSavePathNatively;
    if (!services.downloadsFolder)
        services.downloadsFolder = &convert::userDownloadsFolder;
    if (!services.now)
        services.now = [] { return QDateTime::currentDateTime(); };
    return services;
}

// The failure's text, or none once the bytes are in place. Unbuffered, so that a short write is
// seen here: a buffered one can reach the disk cut and still commit.
std::optional<QString> writeReplacing(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return file.errorString();
    if (file.write(bytes) != bytes.size()) {
        const QString error = file.errorString();
        // The error text is taken first and the pending file given up after it, so an existing
        // file at the path stays untouched.
        file.cancelWriting();
        return error;
    }
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}

} // namespace

KnowledgeExportOutcome exportKnowledgeMarkdown(QWidget* page, const std::optional<QString>& taskTitle,
                                               const std::vector<KnowledgeArtifact>& artifacts,
                                               KnowledgeExportServices services)
{
    services = exportDefaults(std::move(services));
    // The page can be destroyed while the save dialog is open. The guarded pointer turns null
    // then, and info() falls silent instead of using a dead widget.
    QPointer<QWidget> shown(page);
    const auto info = [&shown](const QString& message) {
        if (shown)
            showInfoToast(shown, message);
    };
    if (artifacts.empty()) {
        info(kNothingToDownload);
        return KnowledgeExportOutcome::nothingToExport;
    }
    QString document;
    try {
        document = buildKnowledgeMarkdown(taskTitle, artifacts, services.now());
    } catch (const std::exception& error) {
        logError(QStringLiteral("knowledge export: the document cannot be built"), error);
        info(kSaveFailed + exceptionText(error));
        return KnowledgeExportOutcome::failed;
    }
    const QString fileName = knowledgeExportFileName(services.now());
    const convert::SavePathAnswer answer = services.askSavePath(page, {kSaveDialogTitle, fileName, {QStringLiteral("md")}});
    QString path = answer.path;
    // No dialog is not a failure: the same file name goes into the Downloads folder, and the code
    // runs on to the write below.
    if (answer.kind == convert::SavePathAnswer::Kind::unavailable) {
        info(kDialogUnavailable);
        const std::optional<QString> folder = services.downloadsFolder();
        if (!folder) {
            info(kNoDownloadsFolder);
            return KnowledgeExportOutcome::failed;
        }
        path = *folder + QLatin1Char('/') + fileName;
    } else if (answer.kind == convert::SavePathAnswer::Kind::cancelled) {
        info(kExportCancelled);
        return KnowledgeExportOutcome::cancelled;
    }
    // A page closed during the dialog ends the export before the file is touched, even when a path
    // was chosen.
    if (!shown)
        return KnowledgeExportOutcome::pageLeft;
    info(kSavingFile);
    const std::optional<QString> failure = writeReplacing(path, document.toUtf8());
    // The save has ended either way: its notice goes before the outcome's.
    if (shown)
        dismissToasts(shown, kSavingFile);
    if (failure) {
        logError(QStringLiteral("knowledge export: cannot write ") + path, *failure);
        info(kSaveFailed + *failure);
        return KnowledgeExportOutcome::failed;
    }
    logInfo(QStringLiteral("knowledge export written: ") + path);
    info(kSavedTo + path);
    return KnowledgeExportOutcome::written;
}

} // namespace ltt::studio
