/*
 * Turns the main window's place into stored JSON texts and back, and moves a live window to match.
 * load starts from the defaults and overwrites just the values that pass their checks, so one bad
 * entry doesn't spoil the others. capture reads a window into the struct, save writes it out key
 * by key, and applyTo fits it to the screens present now. applyTo leaves maximized and scaleFactor
 * to its caller.
 */
#include "app/window_geometry.h"

#include "core/key_value_storage.h"
#include "core/logging.h"
#include "models/json.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

namespace ltt {

namespace {

// Gives nothing both when the key can't be read and when its text is no JSON; only the second is
// logged.
std::optional<Json> stored(const KeyValueStorage& storage, const char* key)
{
    const auto text = storage.get(QString::fromLatin1(key));
    if (!text.ok())
        return std::nullopt;
    auto json = parseJson(text.value());
    if (!json)
        logWarn(QStringLiteral("[Window] unreadable %1: %2").arg(QString::fromLatin1(key), text.value()));
    return json;
}

std::optional<double> number(const Json& object, const char* key)
{
    const Json& value = jsonMember(object, key);
    if (!value.is_number())
        return std::nullopt;
    return value.get<double>();
}

} // namespace

WindowGeometry WindowGeometry::load(const KeyValueStorage& storage)
{
    WindowGeometry geometry;
    if (const auto size = stored(storage, kSizeKey)) {
        const auto width = number(*size, "width");
        const auto height = number(*size, "height");
        // Width and height count only as a pair: a stored width without a usable height leaves the
        // whole default size.
        if (width && height && *width > 0 && *height > 0)
            geometry.size = QSize(int(*width), int(*height));
    }
    if (const auto position = stored(storage, kPositionKey)) {
        const auto x = number(*position, "x");
        const auto y = number(*position, "y");
        if (x && y)
            geometry.position = QPoint(int(*x), int(*y));
    }
    if (const auto maximized = stored(storage, kMaximizedKey); maximized && maximized->is_boolean())
        geometry.maximized = maximized->get<bool>();
    if (const auto scale = stored(storage, kScaleFactorKey); scale && scale->is_number() && scale->get<double>() > 0)
        geometry.scaleFactor = scale->get<double>();
    return geometry;
}

void WindowGeometry::save(KeyValueStorage& storage) const
{
    const auto write = [&storage](const char* key, const Json& value) {
        const auto status = storage.set(QString::fromLatin1(key), jsonText(value));
        if (!status.ok())
            logWarn(QStringLiteral("[Window] cannot store %1: %2").arg(QString::fromLatin1(key), status.error().message));
    };
    write(kSizeKey, Json {{"width", double(size.width())}, {"height", double(size.height())}});
    // Without a position the key isn't written, so an earlier stored position stays in the
    // storage.
    if (position)
        write(kPositionKey, Json {{"x", double(position->x())}, {"y", double(position->y())}});
    write(kMaximizedKey, Json(maximized));
    write(kScaleFactorKey, Json(scaleFactor));
}

WindowGeometry WindowGeometry::capture(const QWidget& window, double scaleFactor)
{
    WindowGeometry geometry;
    // A maximised or full-screen window reports the screen's size, which would be lost as a size
    // to return to, so the normal geometry is taken.
    const QRect normal = window.isMaximized() || window.isFullScreen() ? window.normalGeometry() : window.geometry();
    if (normal.isValid())
        geometry.size = normal.size();
    geometry.position = window.isMaximized() ? normal.topLeft() : window.pos();
    geometry.maximized = window.isMaximized();
    geometry.scaleFactor = scaleFactor;
    return geometry;
}

void WindowGeometry::applyTo(QWidget& window) const
{
    window.setMinimumSize(kMinimumSize);
    QScreen* primary = QGuiApplication::primaryScreen();
    QSize wanted = size.expandedTo(kMinimumSize);
    // The minimum is applied again after the screen's limit and wins over it: 1280x800 on an
    // 800x600 area is first cut to 800x600, then raised to 1024x640.
    if (primary && !primary->availableGeometry().isEmpty())
        wanted = wanted.boundedTo(primary->availableGeometry().size()).expandedTo(kMinimumSize);
    window.resize(wanted);

    bool placed = false;
    if (position) {
        const QRect frame(*position, wanted);
        for (QScreen* screen : QGuiApplication::screens()) {
            // At least a grip's worth of the title bar must be on a screen to be reachable.
            const QRect visible = screen->availableGeometry().intersected(frame);
            // With a screen starting at x = 0, a 1280 wide frame at x = -1200 shows 80 columns and
            // is refused.
            if (visible.width() >= 100 && visible.height() >= 40) {
                window.move(*position);
                placed = true;
                break;
            }
        }
    }
    if (!placed && primary) {
        const QRect area = primary->availableGeometry();
        // Centred: a 1280x800 window on a 1920x1040 area at the origin goes to (320, 120).
        window.move(area.x() + (area.width() - wanted.width()) / 2, area.y() + (area.height() - wanted.height()) / 2);
    }
}

} // namespace ltt
