#pragma once

#include <QPoint>
#include <QSize>

#include <optional>

class QWidget;

namespace ltt {

class KeyValueStorage;

// The main window's place on screen, kept as JSON texts under "windowSize" ({"width", "height"}),
// "windowPosition" ({"x", "y"}), "windowMaximized" (true/false) and "scaleFactor" (a number).
struct WindowGeometry {
    static constexpr const char* kSizeKey = "windowSize";
    static constexpr const char* kPositionKey = "windowPosition";
    static constexpr const char* kMaximizedKey = "windowMaximized";
    static constexpr const char* kScaleFactorKey = "scaleFactor";

    static constexpr QSize kDefaultSize {1280, 800};
    // The narrowest frame whose title bar still holds, beside the widest sidebar, the view
    // switcher, the panel toggles and the header with the task runner's countdown: below about
    // 1000 the toggles run into the header.
    static constexpr QSize kMinimumSize {1024, 640};

    QSize size = kDefaultSize;
    std::optional<QPoint> position;
    bool maximized = false;
    double scaleFactor = 1.0;

    // Unreadable or missing values fall back to the defaults.
    static WindowGeometry load(const KeyValueStorage& storage);
    void save(KeyValueStorage& storage) const;

    // The window's current geometry (its normal geometry while maximised).
    static WindowGeometry capture(const QWidget& window, double scaleFactor = 1.0);
    // Sizes and places the window; a position that would put it off every screen is dropped and
    // the window centred on the primary screen instead. Does not show it.
    void applyTo(QWidget& window) const;
};

} // namespace ltt
