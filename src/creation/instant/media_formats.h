#pragma once

// What the media actions of a creation read from a picture, a video address or a link: the
// picture's format from its first bytes, a video's file extension, the "Referer" that Pixabay's
// media servers want for thumbnails, the host shown on a source chip, and whether an address
// may be handed to the system at all.

#include <QByteArray>
#include <QString>

namespace ltt::creation {

// "png", "jpg", "gif", "webp" from the leading bytes, tested in that order; "" for anything else.
[[nodiscard]] QString detectImageFormat(const QByteArray& bytes);

// The text after the last "." of the last path segment of the address, when it is 1 to 8 ASCII
// letters or digits; "" otherwise (no "." in that segment, an unparsable address). Other
// characters would end up in a saved file's name.
[[nodiscard]] QString videoExtensionOf(const QString& url);

// The address's origin: scheme, host and, when it is not the scheme's default, the port; the
// text itself when it cannot be parsed or has no origin.
[[nodiscard]] QString refererOf(const QString& url);

// The address's host; the text itself when it cannot be parsed or names no host.
[[nodiscard]] QString hostLabelOf(const QString& url);

// The address parses and is http or https: the only links the creation views hand to the
// system (an address from the back end could otherwise start any registered program).
[[nodiscard]] bool isOpenableWebLink(const QString& url);

} // namespace ltt::creation
