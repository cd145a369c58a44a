/*
 * Turns asset paths into icon names, either for a given list or for the folder in the Qt
 * resources, whose files pass the same filter.
 */
#include "settings/user_icons.h"

#include <QDir>

namespace ltt::settings {

QStringList userIconNames(const QStringList& assetPaths)
{
    QStringList names;
    for (const QString& path : assetPaths) {
        if (!path.startsWith(QLatin1String(kUserIconFolder)) || !path.endsWith(QLatin1String(".svg")))
            continue;
        const QString file = path.section(QLatin1Char('/'), -1);
        const QString name = file.section(QLatin1Char('.'), 0, 0);
        // A file called just ".svg" gives an empty name, which the picker would take for the
        // removal.
        if (!name.isEmpty() && !names.contains(name))
            names << name;
    }
    return names;
}

QStringList shippedUserIconNames()
{
    const QString folder = QLatin1String(kUserIconFolder);
    QStringList files = QDir(QStringLiteral(":/") + folder).entryList(QDir::Files, QDir::Name);
    for (QString& file : files)
        file.prepend(folder);
    return userIconNames(files);
}

} // namespace ltt::settings
