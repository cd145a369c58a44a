#pragma once

// The Kuaishou video upload: upload arguments from the creator site, 10 MiB fragments to the
// upload host with at most three in flight, completion there and the signed finish on the
// creator site. The upload token reaches no log line.

#include "models/json.h"
#include "publishers/kuaishou_site.h"
#include "publishers/publisher_frame.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace ltt::publishers {

inline constexpr qint64 kKuaishouFragmentBytes = 10'485'760;
inline constexpr int kKuaishouFragmentsInFlight = 3;

// The Content-Range value of a fragment: inclusive first and last byte.
[[nodiscard]] QString kuaishouContentRange(qint64 offset, qint64 length, qint64 fileSize);
[[nodiscard]] qint64 kuaishouFragmentCount(qint64 fileSize);
// 10 + 70 × done / count.
[[nodiscard]] double kuaishouUploadProgress(qint64 done, qint64 count);

// The uploaded video ("fileId", "duration", "coverKey", "width", "height", "videoFrameRate",
// "mediaId", "coverMediaId", "photoIdStr", "videoDuration"): upload arguments, fragments,
// completion and finish.
[[nodiscard]] QCoro::Task<Json> uploadKuaishouVideo(KuaishouSession session, QString path, PublishProgress onProgress);

} // namespace ltt::publishers
