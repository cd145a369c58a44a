#pragma once

// How the cloud-space services tell the user something without depending on widgets: the
// screens install a sink that shows toasts; without one the message goes to the log.

#include <QString>

#include <functional>

namespace ltt::workspace {

enum class NoticeKind { success, error, info };

using NoticeSink = std::function<void(NoticeKind kind, const QString& message)>;

// Calls `sink`, or logs the message when there is none.
void deliverNotice(const NoticeSink& sink, NoticeKind kind, const QString& message);

} // namespace ltt::workspace
