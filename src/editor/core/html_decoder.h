#pragma once

#include "editor/core/document.h"
#include "editor/core/html_element.h"

#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace ltt::editor {

// Reads HTML into blocks: p, h1–h6, ul/ol/li (nested, with task check boxes), blockquote,
// pre/code, img, table, hr and br, and the inline a, b/strong, i/em, u, s/del/strike, code
// and span/font with colours and font family. Whatever else is met is read for its text.
class HtmlDecoder {
public:
    // Tried, in the order added, on every element before the standard reading: nodes for the
    // element, or none to leave it to the others.
    using ElementReader = std::function<std::optional<std::vector<NodePtr>>(const HtmlNode& element, const HtmlDecoder& decoder)>;

    // `tags` names the elements the reader reads, none for any element. A reader limited to its
    // elements leaves the Markdown decoder its direct reading: it is offered just those elements.
    void addElementReader(ElementReader reader, QStringList tags = {});
    [[nodiscard]] bool hasElementReaders() const { return !m_readers.empty(); }
    [[nodiscard]] bool hasElementReadersForAnyElement() const;
    // The nodes of the first reader that reads the element; none when every reader leaves it.
    [[nodiscard]] std::optional<std::vector<NodePtr>> readWithElementReaders(const HtmlNode& element) const;

    [[nodiscard]] Document decode(const QString& html) const;
    // The blocks of an element's content (for element readers that hold blocks).
    [[nodiscard]] std::vector<NodePtr> decodeBlocks(const HtmlNode& element) const;
    // The element's content as one text.
    [[nodiscard]] Delta decodeText(const HtmlNode& element) const;

    // The "0xAARRGGBB" form of a CSS colour (#rgb, #rrggbb, #rrggbbaa, rgb(), rgba() and the
    // basic names); "" when it cannot be read.
    [[nodiscard]] static QString argbFromCss(const QString& css);

private:
    struct LimitedReader {
        ElementReader read;
        QStringList tags;
    };
    std::vector<LimitedReader> m_readers;
};

[[nodiscard]] Document htmlToDocument(const QString& html);

} // namespace ltt::editor
