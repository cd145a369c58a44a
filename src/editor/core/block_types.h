#pragma once

#include "editor/core/node.h"

#include <QString>

namespace ltt::editor {

// The block types the editor knows by name. Documents may hold any other type: it is kept,
// saved and copied like these, and drawn by a fallback view.
namespace blocks {
inline const QString kPage = QStringLiteral("page");
inline const QString kParagraph = QStringLiteral("paragraph");
inline const QString kHeading = QStringLiteral("heading");
inline const QString kBulletedList = QStringLiteral("bulleted_list");
inline const QString kNumberedList = QStringLiteral("numbered_list");
inline const QString kTodoList = QStringLiteral("todo_list");
inline const QString kQuote = QStringLiteral("quote");
inline const QString kDivider = QStringLiteral("divider");
inline const QString kTable = QStringLiteral("table");
inline const QString kTableCell = QStringLiteral("table/cell");
inline const QString kToggleList = QStringLiteral("toggle_list");
inline const QString kOutline = QStringLiteral("outline");
inline const QString kCallout = QStringLiteral("callout");
inline const QString kCode = QStringLiteral("code");
inline const QString kImage = QStringLiteral("image");
inline const QString kAiAssistant = QStringLiteral("ai_assistant");
inline const QString kAiImageGenerator = QStringLiteral("ai_image_generator");
} // namespace blocks

// Attribute names of blocks and of text runs.
namespace attrs {
inline constexpr char kDelta[] = "delta";
inline constexpr char kLevel[] = "level";
inline constexpr char kChecked[] = "checked";
inline constexpr char kBgColor[] = "bgColor";
inline constexpr char kAlign[] = "align";
inline constexpr char kTextDirection[] = "textDirection";
inline constexpr char kLanguage[] = "language";
inline constexpr char kIcon[] = "icon";
inline constexpr char kUrl[] = "url";
inline constexpr char kWidth[] = "width";
inline constexpr char kHeight[] = "height";
// inline
inline constexpr char kBold[] = "bold";
inline constexpr char kItalic[] = "italic";
inline constexpr char kUnderline[] = "underline";
inline constexpr char kStrikethrough[] = "strikethrough";
inline constexpr char kCode[] = "code";
inline constexpr char kHref[] = "href";
inline constexpr char kFontColor[] = "font_color";  // "0x" + 8 lower-case hex digits, ARGB
inline constexpr char kBgColorInline[] = "bg_color";
inline constexpr char kFontFamily[] = "font_family";
} // namespace attrs

// Types whose blocks show their children indented under them as list content.
[[nodiscard]] bool isListType(const QString& type);
// The types the editor treats as plain text blocks (toolbar, conversion of styles).
[[nodiscard]] bool isTextBlockType(const QString& type);

[[nodiscard]] NodePtr paragraphNode(Delta text = Delta(), std::vector<NodePtr> children = {});
[[nodiscard]] NodePtr paragraphNode(const QString& text);
[[nodiscard]] NodePtr headingNode(int level, Delta text = Delta());
[[nodiscard]] NodePtr bulletedListNode(Delta text = Delta(), std::vector<NodePtr> children = {});
[[nodiscard]] NodePtr numberedListNode(Delta text = Delta(), std::vector<NodePtr> children = {});
[[nodiscard]] NodePtr todoListNode(bool checked, Delta text = Delta(), std::vector<NodePtr> children = {});
[[nodiscard]] NodePtr quoteNode(Delta text = Delta(), std::vector<NodePtr> children = {});
[[nodiscard]] NodePtr dividerNode();
// `language` none is stored as null (automatic detection).
[[nodiscard]] NodePtr codeNode(const QString& code, const std::optional<QString>& language = std::nullopt);
[[nodiscard]] NodePtr imageNode(const QString& url);

// The "0xAARRGGBB" form of inline colours, from and to its four channels.
[[nodiscard]] QString argbColorText(int alpha, int red, int green, int blue);
[[nodiscard]] bool parseArgbColorText(const QString& text, int* alpha, int* red, int* green, int* blue);

} // namespace ltt::editor
