#pragma once

// The choice of a value by the platform the process runs on ("linux" here).

#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>

namespace ltt {

class NoPlatformSelected : public std::runtime_error {
public:
    NoPlatformSelected() : std::runtime_error("No platform selected") {}
};

// "linux", "macos" or "windows"; read once and kept for the life of the process.
QString currentPlatformName();

template <typename T>
struct PlatformBuilders {
    std::function<T()> linux;
    std::function<T()> macos;
    std::function<T()> windows;
};

// Runs the builder of the current platform; throws NoPlatformSelected when it has none.
template <typename T>
T platformSelect(const PlatformBuilders<T>& builders, const QString& platform = currentPlatformName())
{
    if (platform == QLatin1String("linux") && builders.linux)
        return builders.linux();
    if (platform == QLatin1String("macos") && builders.macos)
        return builders.macos();
    if (platform == QLatin1String("windows") && builders.windows)
        return builders.windows();
    throw NoPlatformSelected();
}

inline std::optional<int> platformIntValue(const PlatformBuilders<std::optional<int>>& builders)
{
    return platformSelect(builders);
}

} // namespace ltt
