#pragma once

// The bytes of a picture a post names: an address beginning with "http" is fetched with a plain
// GET (only a 200 counts), anything else is read as a file on this computer.

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace ltt::publishers {

// None when the bytes cannot be had; the reason goes to the debug log. Never raises.
[[nodiscard]] QCoro::Task<std::optional<QByteArray>> fetchImageBytes(QString source);

} // namespace ltt::publishers
