/*
 * Maps the kernel name Qt reports to one of three platform names, taking every kernel but darwin
 * and winnt as linux.
 */
#include "kit/platform_select.h"

#include <QSysInfo>

namespace ltt {

QString currentPlatformName()
{
    static const QString name = [] {
        const QString kernel = QSysInfo::kernelType();
        if (kernel == QLatin1String("darwin"))
            return QStringLiteral("macos");
        if (kernel == QLatin1String("winnt"))
            return QStringLiteral("windows");
        return QStringLiteral("linux");
    }();
    return name;
}

} // namespace ltt
