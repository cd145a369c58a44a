#pragma once

// The styles of the two editor pages, made from the theme in force and the document appearance
// (font size, default text direction); shared by the article editor and the video content editor.

#include "editor/view/editor_style.h"
#include "editor/view/floating_toolbar.h"
#include "editor/view/slash_menu.h"
#include "kit/theme.h"
#include "shell/document_appearance.h"

#include <optional>

namespace ltt::editor {

// The metrics the application's editors fix.
struct EditorPageMetrics {
    // Wide enough for the hover actions (two 18 px buttons) to stand left of the text.
    static constexpr qreal kArticleLeftInset = 60;
    static constexpr qreal kArticleRightInset = 60;
    static constexpr qreal kVideoInset = 4;
    static constexpr qreal kBlockInset = 5;           // above and below text, image and callout blocks
    static constexpr qreal kHeadingTopInset = 12;
    static constexpr qreal kHeadingBottomInset = 4;
    static constexpr qreal kActionTopExtraHeading = 8; // the action list's top beyond the block's inset
    static constexpr qreal kActionTopExtra = 2;
    static constexpr qreal kToolbarHeight = 32;
    static constexpr int kHeadingWeight = 600;
};

class EditorStyleBuilder {
public:
    EditorStyleBuilder(AppColors colors, ApplicationTheme theme, DocumentAppearance document,
                       Qt::LayoutDirection layoutDirection = Qt::LeftToRight);
    // The theme in force now.
    [[nodiscard]] static EditorStyleBuilder current(DocumentAppearance document,
                                                    Qt::LayoutDirection layoutDirection = Qt::LeftToRight);

    [[nodiscard]] bool isDark() const { return m_colors.brightness == Brightness::dark; }
    [[nodiscard]] qreal baseFontSize() const { return m_document.fontSize; }

    // The article editor: page insets 18 left and 60 right.
    [[nodiscard]] EditorStyle buildEditorStyle() const;
    // The video content editor: the same with insets of 4 on both sides.
    [[nodiscard]] EditorStyle buildVideoEditorStyle() const;
    [[nodiscard]] SlashMenuStyle buildSlashMenuStyle() const;
    // The article editor's floating toolbar: white or grey 800, a thin border in the light theme.
    [[nodiscard]] FloatingToolbarStyle buildToolbarStyle() const;
    // The video editor's: the theme's surface, white icons.
    [[nodiscard]] FloatingToolbarStyle buildVideoToolbarStyle() const;
    // Levels 1–6 at the base size + 16, 12, 8, 4, 2, 0; any other level at the base size; weight 600.
    [[nodiscard]] EditorTextStyle buildHeadingStyle(int level) const;
    // A style that sets only the weight, the rest inherited.
    [[nodiscard]] EditorTextStyle baseTextStyle(std::optional<int> weight = std::nullopt) const;

private:
    AppColors m_colors;
    ApplicationTheme m_theme;
    DocumentAppearance m_document;
    Qt::LayoutDirection m_layoutDirection;
};

} // namespace ltt::editor
