#pragma once

// Where a downloaded cloud-space file may be written. The back end's "file_name" is foreign
// input: only its base name is used, separators and control characters are removed, empty, "."
// and ".." are refused, and the target must stay inside the folder the user chose.

#include "models/api_result.h"
#include "workspace/storage_notice.h"
#include "workspace/user_resource.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

namespace ltt::workspace {

class DownloadTarget {
public:
    // The name to write, or an error for a name that leaves nothing usable.
    static Result<QString> fileName(const QString& backendName);
    // The absolute path inside `folder`, or an error.
    static Result<QString> path(const QString& folder, const QString& backendName);
    // Copies `source` over `target` (an existing file or link at the target is replaced, never
    // followed) off the UI thread.
    [[nodiscard]] static QCoro::Task<Status> copyOver(QString source, QString target);
};

struct ResourceDownloadHooks {
    // The local file of an object key (the image cache manager's copy).
    std::function<QCoro::Task<Result<QString>>(QString ossKey)> fetch;
    // Asked when the target exists; true overwrites.
    std::function<QCoro::Task<bool>(QString fileName)> confirmOverwrite;
    NoticeSink notify;
};

// Downloads each resource into `folder` in order, one notice per resource: "已跳过 " + name when
// the user keeps an existing file, "下载成功", or "文件 " + name + " 下载失败: " + the reason.
// A failure never stops the batch.
[[nodiscard]] QCoro::Task<> downloadResourcesInto(QString folder, UserResourceList resources, ResourceDownloadHooks hooks);

} // namespace ltt::workspace
