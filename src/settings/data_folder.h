#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

namespace ltt::settings {

// Answers the application data folder.
using DataFolderSource = std::function<QCoro::Task<QString>()>;

// The registered AppDirectoryProvider's folder; the run's data folder when none is registered.
[[nodiscard]] QCoro::Task<QString> appDataFolder();

} // namespace ltt::settings
