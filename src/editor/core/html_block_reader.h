#pragma once

// Internal to the editor core: the state machine that turns inline content and block elements
// into blocks. The HTML decoder drives it from an element tree, the Markdown decoder from
// cmark-gfm's node tree, so both read the same content into the very same blocks.

#include "editor/core/html_decoder.h"
#include "editor/core/shared_json.h"

#include <functional>
#include <optional>

namespace ltt::editor {

// Gathers inline content into the text of the block being built and closes it when a block
// comes.
class HtmlBlockReader {
public:
    HtmlBlockReader(const HtmlDecoder& decoder, std::vector<NodePtr>& out) : m_decoder(decoder), m_out(out) {}

    void readChildren(const HtmlNode& element, const SharedJson& marks, bool pre);
    void read(const HtmlNode& node, const SharedJson& marks, bool pre);
    // Closes the paragraph being gathered, if it holds anything.
    void flush();

    // Text as it stands in HTML: runs of white space count as one space.
    void appendText(const QString& text, const SharedJson& marks, bool pre);
    // A <br>.
    void appendLineBreak(const SharedJson& marks);
    // A <p>: what `content` gathers, an empty paragraph when it gathers nothing.
    template<typename Content>
    void readParagraph(Content content)
    {
        flush();
        const size_t before = m_out.size();
        content();
        m_explicitBlock = m_out.size() == before;
        flush();
    }
    // An element that holds a text and maybe blocks: the first paragraph of what `fill` reads
    // into the inner reader becomes the text of the node `make` builds, the other blocks its
    // children (or, for `nested` false, its followers).
    template<typename Fill, typename Make>
    void readTextContainer(Fill fill, Make make, bool nested)
    {
        std::vector<NodePtr> content;
        HtmlBlockReader inner(m_decoder, content);
        inner.m_holdsFirstText = true;
        fill(inner);
        inner.flush();
        const bool held = inner.m_heldText.has_value();
        placeTextContainer(content, make(held ? std::move(*inner.m_heldText) : firstText(content)), nested, held);
    }
    // A block of its own (a rule, code, a table): the paragraph before it closes.
    void addBlock(NodePtr block);
    // An <img>: none for an empty source.
    void addImage(const QString& src, const QString& width = QString());

    [[nodiscard]] const HtmlDecoder& decoder() const { return m_decoder; }

private:
    // The text of the first block when it is a paragraph without children (empty otherwise).
    static Delta firstText(const std::vector<NodePtr>& content);
    void placeTextContainer(std::vector<NodePtr>& content, NodePtr node, bool nested, bool textWasHeld);
    static Json blockAttributesOf(const HtmlNode& element);
    static void mergeBlockAttributes(Node& node, const HtmlNode& element);
    Json inlineMarks(const HtmlNode& element, const SharedJson& marks) const;
    void appendRaw(const QString& text, const SharedJson& marks);
    void emitTextContainer(const HtmlNode& element, const SharedJson& marks,
                           const std::function<NodePtr(Delta&& text)>& make, bool nested);
    void readList(const HtmlNode& list, const SharedJson& marks, const QString& type);
    void readListItem(const HtmlNode& item, const SharedJson& marks, const QString& type);
    void readCode(const HtmlNode& pre);
    static QString codeText(const HtmlNode& node);
    void readTable(const HtmlNode& table, const SharedJson& marks);

    const HtmlDecoder& m_decoder;
    std::vector<NodePtr>& m_out;
    DeltaBuilder m_text;
    bool m_hasContent = false;
    bool m_lastWasSpace = true;
    bool m_lastBreakAtEnd = false;
    bool m_explicitBlock = false;  // a <p> makes a paragraph even when it is empty
    Json m_blockAttributes;
    // Inside a text container the first paragraph only lends its text to the container: it is
    // kept as a text instead of being built as a node.
    bool m_holdsFirstText = false;
    std::optional<Delta> m_heldText;
};

} // namespace ltt::editor
