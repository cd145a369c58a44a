/*
 * Turns HTML text into a tree of HtmlNode values with the help of the Gumbo parser. parseHtml runs
 * Gumbo over the text, findBody picks the body out of the result, and convert and convertChildren
 * call each other to copy it level by level. The copy owns its strings, so Gumbo's tree can be
 * freed before parseHtml returns. The HtmlNode methods then only read the copied tree.
 */
#include "editor/core/html_element.h"

#include <gumbo.h>

namespace ltt::editor {

namespace {

// Deeper markup is kept as the text it holds: the readers walk the tree recursively.
constexpr int kMaxElementDepth = 256;

QString fromPiece(const char* text, size_t length)
{
    return QString::fromUtf8(text, qsizetype(length));
}

QString tagName(const GumboElement& element)
{
    if (element.tag != GUMBO_TAG_UNKNOWN)
        return QString::fromLatin1(gumbo_normalized_tagname(element.tag));
    // Gumbo has no normalized name for an unknown element, so the name is cut from the source: a
    // start tag My-Tag with attributes gives my-tag. The piece is a local copy because the call
    // narrows it in place.
    GumboStringPiece piece = element.original_tag;
    gumbo_tag_from_original_text(&piece);
    return fromPiece(piece.data, piece.length).toLower();
}

// Uses its own stack instead of recursion, since it is called where the markup is too deep to
// recurse. Children are pushed last to first, so they are popped in document order.
void collectText(const GumboNode* node, QString& out)
{
    std::vector<const GumboNode*> stack{node};
    while (!stack.empty()) {
        const GumboNode* n = stack.back();
        stack.pop_back();
        if (n->type == GUMBO_NODE_TEXT || n->type == GUMBO_NODE_WHITESPACE || n->type == GUMBO_NODE_CDATA) {
            out += QString::fromUtf8(n->v.text.text);
        } else if (n->type == GUMBO_NODE_ELEMENT || n->type == GUMBO_NODE_TEMPLATE) {
            const GumboVector& children = n->v.element.children;
            for (unsigned i = children.length; i > 0; --i)
                stack.push_back(static_cast<const GumboNode*>(children.data[i - 1]));
        }
    }
}

void convert(const GumboNode* node, HtmlNode& out, int depth);

void convertChildren(const GumboVector& children, HtmlNode& out, int depth)
{
    for (unsigned i = 0; i < children.length; ++i) {
        const auto* child = static_cast<const GumboNode*>(children.data[i]);
        switch (child->type) {
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_WHITESPACE:
        case GUMBO_NODE_CDATA: {
            QString text = QString::fromUtf8(child->v.text.text);
            // Comments are dropped, so the text on both sides of one meets here and is joined: a,
            // a comment, then b gives the single text node ab.
            if (!out.children.empty() && out.children.back().isText()) {
                out.children.back().text += text;
            } else {
                HtmlNode node;
                node.kind = HtmlNode::Kind::text;
                node.text = std::move(text);
                out.children.push_back(std::move(node));
            }
            break;
        }
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_TEMPLATE: {
            // The body has depth 0 and each element is one deeper than its parent. An element 256
            // levels below the body is still copied as an element; an element inside that one
            // becomes text.
            if (depth >= kMaxElementDepth) {
                HtmlNode node;
                node.kind = HtmlNode::Kind::text;
                collectText(child, node.text);
                out.children.push_back(std::move(node));
                break;
            }
            HtmlNode element;
            convert(child, element, depth + 1);
            out.children.push_back(std::move(element));
            break;
        }
        default:
            break;  // comments, the document node
        }
    }
}

void convert(const GumboNode* node, HtmlNode& out, int depth)
{
    const GumboElement& element = node->v.element;
    out.kind = HtmlNode::Kind::element;
    out.tag = tagName(element);
    for (unsigned i = 0; i < element.attributes.length; ++i) {
        const auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
        out.attributes.emplace_back(QString::fromUtf8(attribute->name).toLower(), QString::fromUtf8(attribute->value));
    }
    convertChildren(element.children, out, depth);
}

const GumboNode* findBody(const GumboNode* node)
{
    if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_DOCUMENT)
        return nullptr;
    if (node->type == GUMBO_NODE_ELEMENT && node->v.element.tag == GUMBO_TAG_BODY)
        return node;
    const GumboVector& children = node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children : node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
        if (const GumboNode* body = findBody(static_cast<const GumboNode*>(children.data[i])))
            return body;
    }
    return nullptr;
}

} // namespace

bool HtmlNode::hasAttribute(QStringView name) const
{
    for (const auto& [key, value] : attributes) {
        if (key == name)
            return true;
    }
    return false;
}

// A missing attribute and one with an empty value both answer an empty string. Use hasAttribute
// for flags such as checked, where being present is what counts.
QString HtmlNode::attribute(QStringView name) const
{
    for (const auto& [key, value] : attributes) {
        if (key == name)
            return value;
    }
    return {};
}

QStringList HtmlNode::classes() const
{
    return attribute(u"class").split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QString HtmlNode::textContent() const
{
    if (isText())
        return text;
    QString result;
    for (const HtmlNode& child : children)
        result += child.textContent();
    return result;
}

const HtmlNode* HtmlNode::firstElementChild() const
{
    for (const HtmlNode& child : children) {
        if (!child.isText())
            return &child;
    }
    return nullptr;
}

HtmlNode parseHtml(const QString& html)
{
    // Must outlive the Gumbo output, whose original_tag pieces point into these bytes and are read
    // by tagName.
    const QByteArray utf8 = html.toUtf8();
    GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, utf8.constData(), size_t(utf8.size()));
    HtmlNode body;
    // Set beforehand so that the result is an empty body element when no body is found.
    body.tag = QStringLiteral("body");
    if (output) {
        if (const GumboNode* found = findBody(output->root))
            convert(found, body, 0);
        gumbo_destroy_output(&kGumboDefaultOptions, output);
    }
    return body;
}

} // namespace ltt::editor
