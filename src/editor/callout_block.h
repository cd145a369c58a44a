#pragma once

// The "callout" block: a rounded, coloured panel with an emoji at the start of its editable text.
// The emoji opens the emoji picker; the panel's colour is the block's "bgColor" (a theme colour id
// or a colour text), the callout colour of the theme when it has none or none that can be read.

#include "editor/view/standard_blocks.h"

#include <QColor>
#include <QPointer>

#include <optional>

namespace ltt::editor {

class CalloutEmojiButton;

struct CalloutMetrics {
    static constexpr qreal kRadius = 8;
    static constexpr double kEmojiSize = 18;
    static constexpr int kIconGap = 4;   // left and right of the emoji button
    static constexpr int kIconTop = 8;
    static constexpr int kIconWidth = 35;
    static constexpr qreal kTextExtra = 8;  // above and below the text
    static constexpr qreal kEndSpace = 8;
    static constexpr QRgb kSelection = 0x356FC9E7;
};

inline const QString kDefaultCalloutIcon = QStringLiteral("📌");

// The node's "icon", or "📌".
[[nodiscard]] QString calloutIcon(const Node& node);
// "center", "right", "left" as placements; none for anything else (the content stays at the start).
[[nodiscard]] std::optional<Qt::Alignment> calloutAlignment(const Node& node);
// The panel colour: "bgColor" through the block colour hook, else read as a colour text; an
// absent, unreadable or fully transparent colour gives the theme's callout colour.
[[nodiscard]] QColor calloutBackgroundColor(const Node& node);

// Stores the emoji as the icon and puts the caret at the end of the block's text.
bool setCalloutIcon(EditorState& state, const Node& callout, const QString& emoji);

class CalloutBlock : public TextBlockView {
public:
    using TextBlockView::TextBlockView;

    [[nodiscard]] QWidget* createHostedWidget(QWidget* parent) override;
    [[nodiscard]] QRectF hostedWidgetRect() const override;
    [[nodiscard]] CalloutEmojiButton* emojiButton() const { return m_button; }

protected:
    void layout(qreal width) override;
    void paintBackground(QPainter& painter, const PaintContext& context) override;
    [[nodiscard]] QMarginsF textMargins() const override;

private:
    [[nodiscard]] qreal iconBoxWidth() const;

    QPointer<CalloutEmojiButton> m_button;
    QString m_shownIcon;
    std::optional<Qt::LayoutDirection> m_lastDirection;
};

[[nodiscard]] BlockBuilderPtr calloutBlockBuilder();

} // namespace ltt::editor
