#pragma once

// The one way an export asks where to write: the platform's save dialog with a title, a
// suggested name and the extensions it allows, and the user's Downloads folder for when no
// dialog can be shown.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace ltt::convert {

struct SavePathRequest {
    QString title;          // the dialog's own title when empty
    QString suggestedName;
    QStringList extensions; // without dots; any file when empty
};

struct SavePathAnswer {
    enum class Kind { chosen, cancelled, unavailable };
    Kind kind = Kind::cancelled;
    QString path; // as the dialog returned it, only when chosen
};

using SavePathDialog = std::function<SavePathAnswer(QWidget* context, const SavePathRequest& request)>;

// The platform's dialog; unavailable where the process has no widgets to show one.
SavePathAnswer askSavePathNatively(QWidget* context, const SavePathRequest& request);

// The user's Downloads folder when it exists.
std::optional<QString> userDownloadsFolder();

} // namespace ltt::convert
