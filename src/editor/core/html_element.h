#pragma once

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace ltt::editor {

// A parsed piece of HTML: elements (lower-case tag names, attributes in source order) and text.
// The HTML and Markdown readers work on this tree, and so do the element readers an
// application adds to them.
struct HtmlNode {
    enum class Kind { element, text };

    Kind kind = Kind::element;
    QString tag;   // elements
    QString text;  // text, with character references resolved
    std::vector<std::pair<QString, QString>> attributes;
    std::vector<HtmlNode> children;

    [[nodiscard]] bool isText() const { return kind == Kind::text; }
    [[nodiscard]] bool isElement(QStringView name) const { return kind == Kind::element && tag == name; }
    [[nodiscard]] bool hasAttribute(QStringView name) const;
    [[nodiscard]] QString attribute(QStringView name) const;
    [[nodiscard]] QStringList classes() const;
    // The text of the node and everything below it.
    [[nodiscard]] QString textContent() const;
    [[nodiscard]] const HtmlNode* firstElementChild() const;
};

// Parses an HTML document or fragment as a browser would; answers its body as an element
// "body". Never fails: broken markup is repaired the standard way.
[[nodiscard]] HtmlNode parseHtml(const QString& html);

} // namespace ltt::editor
