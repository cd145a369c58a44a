#pragma once

// The view of a "code" block: a dark, rounded panel with the language picker at its top and the
// editable code below it, coloured by the highlighter's spans once they arrive.

#include "editor/view/standard_blocks.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

namespace ltt {
class AppPopover;
class FlatTextButton;
class PopoverController;
}

namespace ltt::editor {

struct CodeBlockMetrics {
    static constexpr qreal kRadius = 8;
    static constexpr qreal kInsetLeft = 30;
    static constexpr qreal kInsetRight = 30;
    static constexpr qreal kInsetBottom = 36;
    static constexpr int kPickerWidth = 100;
    static constexpr int kPickerHeight = 28;
    static constexpr int kPickerGap = 4;
    static constexpr qreal kFontSize = 14;
    static constexpr QRgb kPanel = 0xFF222226;
    static constexpr QRgb kText = 0xFFD4D4D4;
    static constexpr QRgb kSelection = 0x356FC9E7;
};

// The language control: "Auto" or the language with its first letter in capitals, opening the
// list of the picker's languages.
class CodeLanguagePicker : public QWidget {
    Q_OBJECT
public:
    CodeLanguagePicker(EditorWidget* editor, NodeId node, QWidget* parent = nullptr);
    // Reads the block's language again.
    void refresh();
    [[nodiscard]] QString label() const;
    [[nodiscard]] AppPopover* popover() const { return m_popover; }
    [[nodiscard]] FlatTextButton* anchor() const { return m_anchor; }

private:
    [[nodiscard]] QWidget* buildList();
    void choose(const QString& language);

    QPointer<EditorWidget> m_editor;
    NodeId m_node;
    FlatTextButton* m_anchor = nullptr;
    PopoverController* m_controller = nullptr;
    AppPopover* m_popover = nullptr;
};

class CodeBlock : public TextBlockView {
public:
    CodeBlock(const Node& node, BlockContext& context, const BlockBuilder& builder);
    ~CodeBlock() override;

    [[nodiscard]] QWidget* createHostedWidget(QWidget* parent) override;
    [[nodiscard]] QRectF hostedWidgetRect() const override;
    // The highlighted formats in use; none while the text is plain.
    [[nodiscard]] bool isHighlighted() const { return m_formats != nullptr && !m_formats->isEmpty(); }

protected:
    void layout(qreal width) override;
    void paintBackground(QPainter& painter, const PaintContext& context) override;
    [[nodiscard]] TextAreaOptions textOptions() const override;
    [[nodiscard]] QMarginsF textMargins() const override;

private:
    void requestHighlight();

    std::shared_ptr<QList<QTextLayout::FormatRange>> m_formats;
    QString m_highlightedKey;   // language and text the formats (or the request) are for
    bool m_requesting = false;
    std::shared_ptr<CodeBlock*> m_alive;
    std::optional<Qt::LayoutDirection> m_lastDirection;
    QPointer<CodeLanguagePicker> m_picker;
};

// The builder the pages draw "code" blocks with.
[[nodiscard]] BlockBuilderPtr codeBlockBuilder();

} // namespace ltt::editor
