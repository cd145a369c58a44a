/*
 * Reads the user's free space from the holder's state, sends the picked files through the storage
 * service one by one, and then asks the holder to reload. Both refusals show a notice and answer
 * false before the service is called; an empty pick or a missing holder answers false silently.
 */
#include "workspace/cloud_space_uploader.h"

#include "workspace/cloud_storage_service.h"
#include "workspace/user_resource_bloc.h"

#include <QPointer>

namespace ltt::workspace {

const QString CloudSpaceUploader::kWaitForUser = QStringLiteral("请等待加载用户信息");
const QString CloudSpaceUploader::kSpaceFull = QStringLiteral("云空间不足，无法上传文件");

QStringList CloudSpaceUploader::acceptedExtensions()
{
    return {QStringLiteral("jpg"), QStringLiteral("pdf"), QStringLiteral("doc"), QStringLiteral("png"),
            QStringLiteral("jpeg"), QStringLiteral("docx"), QStringLiteral("xlsx"), QStringLiteral("csv"),
            QStringLiteral("pptx"), QStringLiteral("ppt"), QStringLiteral("txt"), QStringLiteral("md"),
            QStringLiteral("json"), QStringLiteral("xml"), QStringLiteral("html")};
}

QCoro::Task<bool> CloudSpaceUploader::uploadPickedFiles(QStringList paths, UserResourceBloc* bloc,
                                                        std::shared_ptr<CloudStorageService> service, NoticeSink notify)
{
    // The holder can be destroyed while an upload is awaited; the guarded pointer then reads null
    // and the reload is skipped.
    QPointer<UserResourceBloc> holder(bloc);
    if (!holder || paths.isEmpty())
        co_return false;
    const std::shared_ptr<const UserProfile> user = holder->state().userInfo;
    if (!user) {
        deliverNotice(notify, NoticeKind::error, kWaitForUser);
        co_return false;
    }
    // A record without figures counts as an empty space: nothing can be known to fit.
    const qint64 free = user->totalCapacity.value_or(0) - user->usedCapacity.value_or(0);
    // Only a full space stops here: 100 of 100 used is refused, 99 of 100 passes whatever the
    // files' sizes.
    if (free <= 0) {
        deliverNotice(notify, NoticeKind::error, kSpaceFull);
        co_return false;
    }
    for (const QString& path : paths)
        (void)co_await service->uploadLocalFile(path, [](const QString&, double) {});
    if (holder)
        holder->add(user_resource_event::Initial {});
    co_return true;
}

} // namespace ltt::workspace
