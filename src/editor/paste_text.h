#pragma once

// How pasted plain text becomes blocks: each line a paragraph whose web addresses are links.

#include "editor/core/delta.h"
#include "editor/core/node.h"

#include <QString>

#include <vector>

namespace ltt::editor {

struct LinkRange {
    int offset = 0;
    int length = 0;
    friend bool operator==(const LinkRange&, const LinkRange&) = default;
};

// The web addresses in a text, each cut before the first Chinese punctuation mark ("。", "，",
// "）" …): those never belong to an address, and Chinese text sets them right after one.
[[nodiscard]] std::vector<LinkRange> webAddressRanges(const QString& text);
// True when the text, white space around it aside, is exactly one web address.
[[nodiscard]] bool isSingleWebAddress(const QString& text);
// The line with each address linked to itself.
[[nodiscard]] Delta lineToDelta(const QString& line);
// One paragraph per line ("\n" separates, a "\r" before it goes).
[[nodiscard]] std::vector<NodePtr> plainTextParagraphs(const QString& text);

} // namespace ltt::editor
