#pragma once

// The WeChat Channels chunked upload: an upload id from the upload service, 8 MiB parts with at
// most three in flight, the check of the parts it holds and the completion that names the
// file's DownloadURL; a cover goes as one part.

#include "models/json.h"
#include "publishers/publisher_frame.h"
#include "publishers/shipinhao_site.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

namespace ltt::publishers {

inline constexpr qint64 kShipinhaoPartBytes = 8'388'608;
inline constexpr int kShipinhaoPartsInFlight = 3;
inline constexpr int kShipinhaoVideoFileType = 20302;
inline constexpr int kShipinhaoCoverFileType = 20304;

// The upload context of one file.
struct ShipinhaoUpload {
    QString authKey;
    QString cookie;
    QString fileName;
    qint64 fileSize = 0;
    int filetype = kShipinhaoVideoFileType;
    qint64 uin = 0;
    QString innerTaskId;
    QString taskId;
    QString logTag;
};

[[nodiscard]] QString shipinhaoXArguments(const ShipinhaoUpload& upload);
[[nodiscard]] Json shipinhaoBlockPartLength(qint64 fileSize);
[[nodiscard]] qint64 shipinhaoBlockSum(qint64 fileSize);

// The video's DownloadURL, or the failure that ended the upload. Progress 20 + 65 × parts / count
// after each batch of three.
[[nodiscard]] QCoro::Task<ShipinhaoOutcome> uploadShipinhaoVideo(ShipinhaoUpload upload, QString path, PublishProgress onProgress,
                                                                 RetryDelay listingDelay = {});
// The cover's DownloadURL, or the completion's failure; the earlier steps raise.
[[nodiscard]] QCoro::Task<ShipinhaoOutcome> uploadShipinhaoCover(ShipinhaoUpload upload, QString path);
[[nodiscard]] QCoro::Task<QByteArray> readShipinhaoCoverBytes(QString path);

} // namespace ltt::publishers
