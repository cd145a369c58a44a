/*
 * Asks for an export's target with Qt's save dialog and finds the existing Downloads folder.
 */
#include "editor/convert/save_path_dialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

namespace ltt::convert {

SavePathAnswer askSavePathNatively(QWidget* context, const SavePathRequest& request)
{
    // File dialogs need a QApplication; a console or GUI-only application, or none at all, gives
    // unavailable.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return {SavePathAnswer::Kind::unavailable, {}};
    QStringList patterns;
    for (const QString& extension : request.extensions)
        patterns << QStringLiteral("*.") + extension;
    // All extensions form one filter: png and jpg become "*.png *.jpg".
    const QString filter = patterns.isEmpty() ? QString() : patterns.join(QLatin1Char(' '));
    const QString path = QFileDialog::getSaveFileName(context, request.title, request.suggestedName, filter);
    if (path.isEmpty())
        return {SavePathAnswer::Kind::cancelled, {}};
    return {SavePathAnswer::Kind::chosen, path};
}

std::optional<QString> userDownloadsFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // Qt may name a folder that does not exist, hence the second test.
    if (folder.isEmpty() || !QDir(folder).exists())
        return std::nullopt;
    return folder;
}

} // namespace ltt::convert
