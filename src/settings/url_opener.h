#pragma once

// Hands addresses to the desktop (the file manager for a folder, the browser for a web site).
// Tests install their own opener so that nothing leaves the process.

#include <QUrl>

#include <functional>

namespace ltt::settings {

using UrlOpener = std::function<bool(const QUrl&)>;
// An empty opener puts back the desktop's.
void setUrlOpener(UrlOpener opener);
bool openUrl(const QUrl& url);

} // namespace ltt::settings
