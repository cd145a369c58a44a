/*
 * Sorts block types into groups, builds nodes of the common types and converts inline colours
 * between text and channels. The node functions differ only in the type and the attributes they
 * pass to Node::create. Both colour functions use the order alpha, red, green, blue, so text
 * written by one can be read by the other.
 */
#include "editor/core/block_types.h"

namespace ltt::editor {

bool isListType(const QString& type)
{
    return type == blocks::kBulletedList || type == blocks::kNumberedList || type == blocks::kTodoList;
}

// Code blocks hold text too but do not count here; neither do toggle lists and callouts.
bool isTextBlockType(const QString& type)
{
    return type == blocks::kParagraph || type == blocks::kHeading || isListType(type) || type == blocks::kQuote;
}

NodePtr paragraphNode(Delta text, std::vector<NodePtr> children)
{
    return Node::create(blocks::kParagraph, std::move(text), Json(), std::move(children));
}

NodePtr paragraphNode(const QString& text)
{
    return paragraphNode(Delta(text));
}

NodePtr headingNode(int level, Delta text)
{
    Json attributes = Json::object();
    attributes[attrs::kLevel] = level;
    return Node::create(blocks::kHeading, std::move(text), attributes);
}

NodePtr bulletedListNode(Delta text, std::vector<NodePtr> children)
{
    return Node::create(blocks::kBulletedList, std::move(text), Json(), std::move(children));
}

NodePtr numberedListNode(Delta text, std::vector<NodePtr> children)
{
    return Node::create(blocks::kNumberedList, std::move(text), Json(), std::move(children));
}

NodePtr todoListNode(bool checked, Delta text, std::vector<NodePtr> children)
{
    Json attributes = Json::object();
    attributes[attrs::kChecked] = checked;
    return Node::create(blocks::kTodoList, std::move(text), attributes, std::move(children));
}

NodePtr quoteNode(Delta text, std::vector<NodePtr> children)
{
    return Node::create(blocks::kQuote, std::move(text), Json(), std::move(children));
}

NodePtr dividerNode()
{
    return Node::create(blocks::kDivider);
}

NodePtr codeNode(const QString& code, const std::optional<QString>& language)
{
    Json attributes = Json::object();
    // The key is written even without a language, with null as its value.
    attributes[attrs::kLanguage] = language ? Json(toStd(*language)) : Json();
    return Node::create(blocks::kCode, Delta(code), attributes);
}

NodePtr imageNode(const QString& url)
{
    Json attributes = Json::object();
    attributes[attrs::kUrl] = toStd(url);
    return Node::create(blocks::kImage, attributes);
}

QString argbColorText(int alpha, int red, int green, int blue)
{
    // Clamping and zero padding keep each channel at two digits, so the text is always ten
    // characters long: 255, 300, 128, 0 gives "0xffff8000".
    auto hex = [](int v) { return QStringLiteral("%1").arg(std::clamp(v, 0, 255), 2, 16, QLatin1Char('0')); };
    return QStringLiteral("0x") + hex(alpha) + hex(red) + hex(green) + hex(blue);
}

// On failure the four outputs stay untouched. On success all are written, so none of the pointers
// may be null.
bool parseArgbColorText(const QString& text, int* alpha, int* red, int* green, int* blue)
{
    // Ten characters are "0x" and eight digits; a six-digit colour without alpha is refused.
    // Upper-case letters are accepted as well.
    if (text.size() != 10 || !text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        return false;
    bool ok = false;
    // Unsigned, because an alpha of 80 hex or more does not fit a signed 32-bit number.
    // "0x80ff0000" gives alpha 128, red 255, green 0 and blue 0.
    const quint32 value = text.mid(2).toUInt(&ok, 16);
    if (!ok)
        return false;
    *alpha = int((value >> 24) & 0xff);
    *red = int((value >> 16) & 0xff);
    *green = int((value >> 8) & 0xff);
    *blue = int(value & 0xff);
    return true;
}

} // namespace ltt::editor
