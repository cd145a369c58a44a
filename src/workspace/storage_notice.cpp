/*
 * Hands a notice to the sink if one is set; otherwise errors are logged as errors, successes and
 * infos as information.
 */
#include "workspace/storage_notice.h"

#include "core/logging.h"

namespace ltt::workspace {

void deliverNotice(const NoticeSink& sink, NoticeKind kind, const QString& message)
{
    if (sink) {
        sink(kind, message);
        return;
    }
    if (kind == NoticeKind::error)
        logError(message);
    else
        logInfo(message);
}

} // namespace ltt::workspace
