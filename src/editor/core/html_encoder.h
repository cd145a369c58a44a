#pragma once

#include "editor/core/document.h"

#include <QHash>

#include <functional>
#include <string_view>
#include <vector>

namespace ltt::editor {

// Writes documents as HTML, one encoder per block type. Every text and attribute value is
// escaped; link targets other than http, https and mailto are dropped (the text stays).
class HtmlEncoder {
public:
    // Gets the node and the encoder (for its children and texts); answers the node's HTML.
    using BlockEncoder = std::function<QString(const Node& node, const HtmlEncoder& encoder)>;

    HtmlEncoder();

    // Replaces (or adds) the encoder of a block type. List items are wrapped by the encoder:
    // consecutive blocks of a type registered with a list tag share one list element.
    void setBlockEncoder(const QString& type, BlockEncoder encoder, const QString& listTag = QString());

    [[nodiscard]] QString encode(const Document& document) const;
    // Siblings in order, consecutive list items grouped.
    [[nodiscard]] QString encodeBlocks(const std::vector<const Node*>& nodes) const;
    [[nodiscard]] QString encodeNode(const Node& node) const;
    [[nodiscard]] QString encodeChildren(const Node& node) const;
    [[nodiscard]] QString encodeText(const Delta& delta) const;
    // The common block attributes (alignment, text direction) as HTML attributes, with a
    // leading space, or "".
    [[nodiscard]] static QString blockAttributes(const Node& node);

    [[nodiscard]] static QString escapeText(const QString& text);
    [[nodiscard]] static QString escapeAttribute(const QString& text);
    [[nodiscard]] static bool isSafeLink(const QString& href);
    [[nodiscard]] static bool isSafeLink(std::string_view href);  // the same, of ASCII or UTF-8 text
    // "0xAARRGGBB" as a CSS colour; "" for anything else.
    [[nodiscard]] static QString cssColor(const QString& argb);

private:
    struct Entry {
        BlockEncoder encoder;
        QString listTag;
    };
    QHash<QString, Entry> m_encoders;
};

[[nodiscard]] QString documentToHtml(const Document& document);
[[nodiscard]] QString nodesToHtml(const std::vector<const Node*>& nodes);

} // namespace ltt::editor
