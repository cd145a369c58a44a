#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <qcoro/qcorotask.h>

namespace ltt::desktop {

// The fonts the PDF export and the emoji rendering expect beside the system's.
inline const QStringList kApplicationFontFiles = {QStringLiteral("AlibabaPuHuiTi-3-55-Regular.ttf"),
                                                  QStringLiteral("NotoColorEmoji.ttf")};

// The folder "fonts" of the run's data folder.
QString fontFolder();

// The path of `fileName` in the fonts folder, downloading it from `downloadUrl` first when it is
// missing (log line "【初始化字体，开始下载】"). The font is registered with the application's
// font database. A failed download throws DownloadError and leaves no file; a name with a path
// in it throws InvalidArgument.
[[nodiscard]] QCoro::Task<QString> ensureFontFile(QString fileName, QUrl downloadUrl);

// The font check of a launch: every application font from the object-storage address
// (DOWNLOAD_STORAGE_URL) + "/fonts/" + name. Without that address only the fonts already present
// are registered. A font that cannot be fetched is logged; the check itself never throws.
[[nodiscard]] QCoro::Task<void> ensureApplicationFonts();

} // namespace ltt::desktop
