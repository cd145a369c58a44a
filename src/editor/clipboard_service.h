#pragma once

// The system clipboard as the application exchanges it (the editor's copy and paste, the chart
// images): plain text, HTML, a link, the editor's own JSON format and one picture (PNG, JPEG or
// GIF). One per run, from the service registry.

#include "models/api_result.h"

#include <QByteArray>
#include <QFlags>
#include <QString>

#include <memory>
#include <optional>

namespace ltt::editor {

// The MIME type of the in-app format: the UTF-8 JSON of a document holding the copied blocks.
inline constexpr const char* kInAppJsonMimeType = "io.tessmund.InAppJsonType";

struct ClipboardImage {
    QString format; // "png", "jpeg" or "gif"
    std::optional<QByteArray> bytes;
};

struct ClipboardServiceData {
    std::optional<QString> plainText;
    std::optional<QString> html;
    std::optional<QString> uri; // "text/uri-list"
    std::optional<ClipboardImage> image;
    std::optional<QString> inAppJson;
};

// The representations a read asks for: each costs a copy out of the clipboard, a picture's
// many megabytes, so a reader names the ones it uses.
enum class ClipboardPart {
    plainText = 0x1,
    html = 0x2,
    uri = 0x4,
    inAppJson = 0x8,
    image = 0x10,
};
Q_DECLARE_FLAGS(ClipboardParts, ClipboardPart)
Q_DECLARE_OPERATORS_FOR_FLAGS(ClipboardParts)
inline constexpr ClipboardParts kAllClipboardParts = ClipboardParts::fromInt(0x1f);

// The picture formats paste takes, in order of preference.
[[nodiscard]] bool isClipboardImageFormat(const QString& format);
[[nodiscard]] QString imageMimeType(const QString& format);

class ClipboardService {
public:
    virtual ~ClipboardService() = default;

    // The parts asked for that the clipboard holds; of a picture, the first format it holds.
    [[nodiscard]] virtual ClipboardServiceData getData(ClipboardParts parts = kAllClipboardParts) const;
    // One item with every present field; a picture of any other format fails and writes nothing.
    virtual Status setData(const ClipboardServiceData& data);
};

// The registered ClipboardService, or one of its own when none is registered.
[[nodiscard]] std::shared_ptr<ClipboardService> clipboardService();

} // namespace ltt::editor
