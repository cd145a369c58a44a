#pragma once

// The upload of files the user picked on the files page: nothing before the user's record has
// arrived or when the space is full; then one file after another (a failed file does not stop
// the others, the upload reports its own failures), and the holder reloads at the end.

#include "workspace/storage_notice.h"

#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>

namespace ltt::workspace {

class CloudStorageService;
class UserResourceBloc;

class CloudSpaceUploader {
public:
    static const QString kWaitForUser;
    static const QString kSpaceFull;

    // The accepted extensions of the file dialog, in its order.
    static QStringList acceptedExtensions();

    // Answers whether uploads were started (false: refused before any request).
    [[nodiscard]] static QCoro::Task<bool> uploadPickedFiles(QStringList paths, UserResourceBloc* bloc,
                                                             std::shared_ptr<CloudStorageService> service,
                                                             NoticeSink notify);
};

} // namespace ltt::workspace
