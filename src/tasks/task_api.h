#pragma once

// The runner's and the store's way to the task endpoints (private to the feature).

#include "core/api_client.h"

#include <QUrl>

namespace ltt::tasks {

// "/api/v1/ai/tasks/<id><tail>". Ids come from the back end; encoded, one can only ever name a
// single path segment.
inline QString taskApiPath(const QString& taskId, const QString& tail = {})
{
    return QStringLiteral("/api/v1/ai/tasks/") + QString::fromLatin1(QUrl::toPercentEncoding(taskId)) + tail;
}

} // namespace ltt::tasks
