#pragma once

#include "models/json.h"

#include <QColor>
#include <QFont>
#include <QMarginsF>
#include <QStringList>

#include <optional>

namespace ltt::editor {

// A text style where every field may be left open; styles are laid over one another (normal,
// then the block's own, then the run's bold/link/code, …) and the last one that sets a field wins.
struct EditorTextStyle {
    std::optional<QStringList> families;
    std::optional<qreal> pixelSize;
    std::optional<int> weight;  // CSS weights: 400 regular, 600 semi-bold
    std::optional<bool> italic;
    std::optional<bool> underline;
    std::optional<bool> strikethrough;
    std::optional<QColor> color;
    std::optional<QColor> background;
    std::optional<qreal> lineHeight;  // a factor of the font size

    [[nodiscard]] EditorTextStyle mergedWith(const EditorTextStyle& over) const;
    // A font for the fields that are set, over the defaults of the editor's normal text.
    [[nodiscard]] QFont font(qreal textScale = 1.0) const;

    friend bool operator==(const EditorTextStyle&, const EditorTextStyle&) = default;
};

struct EditorTextStyles {
    EditorTextStyle normal;
    EditorTextStyle bold;
    EditorTextStyle italic;
    EditorTextStyle underline;
    EditorTextStyle strikethrough;
    EditorTextStyle link;
    EditorTextStyle code;
    EditorTextStyle autoComplete;
    EditorTextStyle placeholder;
};

// Colours the standard blocks draw with, besides the text.
struct EditorBlockColors {
    QColor background;          // behind the document
    QColor listMarker;          // bullets and numbers
    QColor quoteBar;            // the bar at the start of a quote
    QColor divider;             // the rule of a divider block
    QColor checkboxBorder;      // an unchecked to-do box
    QColor checkboxFill;        // a checked to-do box
    QColor checkmark;           // the tick inside a checked box
    QColor checkedText;         // the text of a checked to-do
    QColor tableBorder;         // grid lines of tables
    QColor tableHandle;         // the row and column handles while the pointer is near
    QColor tableCellDefault;    // the fill of a cell whose colour id is the default one
    QColor inlineCodeBackground;
    QColor fallbackBackground;  // the box of a block type without a builder
    QColor fallbackText;
    QColor blockHover;          // behind the action handle of the hovered block
};

// How the editor looks: the page padding, caret, selection, text direction, text styles and the
// colours of the standard blocks. light() and dark() are complete; an application starts from
// one of them and changes what its design fixes.
struct EditorStyle {
    QMarginsF padding{18, 0, 60, 0};
    QColor cursorColor;
    qreal cursorWidth = 2;
    QColor selectionColor{0x6F, 0xC9, 0xE7, 0x35};  // #356FC9E7 (ARGB)
    Qt::LayoutDirection defaultTextDirection = Qt::LeftToRight;
    qreal textScale = 1.0;
    EditorTextStyles text;
    EditorBlockColors colors;
    bool isDark = false;

    [[nodiscard]] static EditorStyle light();
    [[nodiscard]] static EditorStyle dark();
    [[nodiscard]] static EditorStyle forTheme(bool dark);

    // The normal text size, which heading sizes and inline code derive from.
    [[nodiscard]] qreal baseFontSize() const { return text.normal.pixelSize.value_or(16); }
};

// The style of a text run: the normal style, the block's own style, then one layer per inline
// attribute the run carries, in a fixed order (code, bold, italic, underline, strikethrough, link,
// colours, font family).
[[nodiscard]] EditorTextStyle runStyle(const EditorStyle& style, const EditorTextStyle& blockStyle, const Json& attributes);

// The fonts the editor asks for first: "Noto Sans CJK SC" before the rest, or Chinese falls back
// to the Japanese glyph forms under C.UTF-8.
[[nodiscard]] QStringList defaultEditorFontFamilies();

// Metrics of the standard blocks that no style changes.
struct BlockMetrics {
    static constexpr qreal kChildIndent = 26;        // children of a block, on the start side
    static constexpr qreal kMarkerWidth = 26;        // bullet, number or checkbox column
    static constexpr qreal kCheckboxSize = 16;
    static constexpr qreal kQuoteBarWidth = 4;
    static constexpr qreal kQuoteGap = 12;
    static constexpr qreal kDividerHeight = 1;
    static constexpr qreal kDividerBox = 24;          // the block around the rule
    static constexpr qreal kTableDefaultColumnWidth = 160;
    static constexpr qreal kTableMinColumnWidth = 40;
    static constexpr qreal kTableCellPadding = 6;
    static constexpr qreal kTableHandleSize = 14;
    static constexpr qreal kFooterHeight = 200;
    static constexpr qreal kFallbackHeight = 32;
};

} // namespace ltt::editor
