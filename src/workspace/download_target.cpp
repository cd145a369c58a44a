/*
 * Turns a name given by the back end into a path directly inside the chosen folder, then copies
 * the fetched file there. Each resource passes through the name check, the fetch, the question
 * about overwriting and the copy, in that order. A step that fails or is declined ends that
 * resource with a notice, and the loop goes on to the next. Only the copy runs on a worker thread.
 */
#include "workspace/download_target.h"

#include "core/logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace ltt::workspace {

namespace {

bool isUnsafeCharacter(QChar c)
{
    // Control characters, and format characters such as the right-to-left override that make a
    // name look like another one.
    const QChar::Category category = c.category();
    return category == QChar::Other_Control || category == QChar::Other_Format || c == QLatin1Char('/')
        || c == QLatin1Char('\\');
}

} // namespace

Result<QString> DownloadTarget::fileName(const QString& backendName)
{
    // Both separators count: the name may come from a Windows path.
    QString base = backendName;
    // lastIndexOf gives -1 for a separator that is absent, so the larger value is the last
    // separator of either kind. "a\b/c.txt" is cut at 3 and leaves "c.txt".
    const qsizetype cut = std::max(base.lastIndexOf(QLatin1Char('/')), base.lastIndexOf(QLatin1Char('\\')));
    if (cut >= 0)
        base = base.mid(cut + 1);
    QString cleaned;
    cleaned.reserve(base.size());
    for (const QChar c : base) {
        if (!isUnsafeCharacter(c))
            cleaned += c;
    }
    // Trimming and the checks come after the removal, since that can create a refused name: two
    // dots with a control character between them become "..".
    cleaned = cleaned.trimmed();
    if (cleaned.isEmpty() || cleaned == QLatin1String(".") || cleaned == QLatin1String(".."))
        return ApiError(ErrorCode::Internal, QStringLiteral("文件名无效"));
    return cleaned;
}

Result<QString> DownloadTarget::path(const QString& folder, const QString& backendName)
{
    const Result<QString> name = fileName(backendName);
    if (!name.ok())
        return name.error();
    const QString root = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QString target = QDir::cleanPath(root + QLatin1Char('/') + name.value());
    // The slash after the root keeps "/data/ab" from passing as inside "/data/a". The second
    // condition also demands a direct child, not a file in some subfolder.
    if (!target.startsWith(root + QLatin1Char('/')) || QFileInfo(target).dir().absolutePath() != root)
        return ApiError(ErrorCode::Internal, QStringLiteral("文件名无效"));
    return target;
}

namespace {

Status replaceFile(const QString& source, const QString& target)
{
    const QFileInfo existing(target);
    // A link to a folder also answers isDir, but it can be removed as a link, so only real folders
    // are refused.
    if (existing.isDir() && !existing.isSymLink())
        return ApiError(ErrorCode::Internal, QStringLiteral("目标是一个文件夹"));
    // QFile::remove takes a link away itself; the file it points to is left alone.
    if ((existing.exists() || existing.isSymLink()) && !QFile::remove(target))
        return ApiError(ErrorCode::Internal, QStringLiteral("无法替换已有文件"));
    QFile input(source);
    // QFile::copy never overwrites, which is why the target had to be removed first. Whether the
    // source exists is asked only after a failure, to pick the message.
    if (!QFile::copy(source, target))
        return ApiError(ErrorCode::Internal, input.exists() ? QStringLiteral("无法写入文件") : QStringLiteral("缓存文件不存在"));
    return okStatus();
}

} // namespace

QCoro::Task<Status> DownloadTarget::copyOver(QString source, QString target)
{
    // A named future: GCC 12 destroys a lambda temporary inside a co_await expression twice.
    QFuture<Status> copying = QtConcurrent::run(replaceFile, source, target);
    co_return co_await copying;
}

QCoro::Task<> downloadResourcesInto(QString folder, UserResourceList resources, ResourceDownloadHooks hooks)
{
    for (const UserResourcePtr& resource : resources) {
        const QString shownName = resource->file_name;
        const auto fail = [&](const QString& reason) {
            deliverNotice(hooks.notify, NoticeKind::error,
                          QStringLiteral("文件 ") + shownName + QStringLiteral(" 下载失败: ") + reason);
        };
        // Checked before the fetch, so a refused name costs no download.
        const Result<QString> target = DownloadTarget::path(folder, resource->file_name);
        if (!target.ok()) {
            // Logs the id and not the name, which may hold the very characters that were refused.
            logWarn(QStringLiteral("refused the download name of resource %1").arg(resource->id));
            fail(target.error().message);
            continue;
        }
        // Fetched before the question below, so the user is asked about overwriting only when
        // there is a file to write.
        const Result<QString> fetched = co_await hooks.fetch(resource->oss_key);
        if (!fetched.ok()) {
            fail(fetched.error().message);
            continue;
        }
        const QFileInfo existing(target.value());
        // exists() follows links and is false for a dangling one; isSymLink() catches that case.
        if (existing.exists() || existing.isSymLink()) {
            // Without a hook to ask, the existing file is kept and the resource skipped.
            const bool overwrite = hooks.confirmOverwrite ? co_await hooks.confirmOverwrite(shownName) : false;
            if (!overwrite) {
                deliverNotice(hooks.notify, NoticeKind::info, QStringLiteral("已跳过 ") + shownName);
                continue;
            }
        }
        const Status copied = co_await DownloadTarget::copyOver(fetched.value(), target.value());
        if (!copied.ok()) {
            fail(copied.error().message);
            continue;
        }
        deliverNotice(hooks.notify, NoticeKind::success, QStringLiteral("下载成功"));
    }
}

} // namespace ltt::workspace
