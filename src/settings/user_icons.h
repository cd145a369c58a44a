#pragma once

// The icons a user can pick: the SVG assets of "assets/images/emoji/", each named by its file
// name without folder and extension ("cat" for "assets/images/emoji/cat.svg").

#include <QStringList>

namespace ltt::settings {

inline constexpr const char* kUserIconFolder = "assets/images/emoji/";

// The names of the SVG assets of the folder among `assetPaths`, in their order: each the last
// path part up to its first "." (so "a.b.svg" is offered as "a"), each name once.
QStringList userIconNames(const QStringList& assetPaths);
// The names of the icons compiled into the application, sorted by file name.
QStringList shippedUserIconNames();

} // namespace ltt::settings
