#pragma once

// The bytes of a picture a post names: a picture of the user's own cloud space through a signed
// address, another address beginning with "http" with a plain GET (only a 200 counts), anything
// else read as a file on this computer; an address or a file past the limits counts as none.

#include "workspace/image_cache_downloader.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace ltt::publishers {

// None when the bytes cannot be had; the reason goes to the debug log. Never raises.
[[nodiscard]] QCoro::Task<std::optional<QByteArray>> fetchImageBytes(QString source, workspace::PictureLimits limits = {});

} // namespace ltt::publishers
