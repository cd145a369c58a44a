#pragma once

// The cards an "ai_image_generator" block shows besides its form: the generating card, which
// owns the poll loop of the block's task, and the result card, which previews the finished
// picture through the image cache manager and offers download, regenerate and insert. Also the
// look the block's cards share.

#include "editor/ai/ai_image_generation.h"
#include "editor/core/node.h"

#include <QColor>
#include <QFrame>
#include <QImage>
#include <QPointer>
#include <QSize>

#include <memory>
#include <optional>

class QLabel;
class QLayout;
class QToolButton;
class QVBoxLayout;

namespace ltt::editor {
class EditorState;
}

namespace ltt::editor::ai {

class AIImagePollLoop;
class AIImageService;

// The colours of the image block's cards, from the theme in force.
struct AIImageCardPalette {
    QColor background;    // the card's fill
    QColor border;        // its frame and the neutral chips' borders
    QColor text;          // titles, labels
    QColor secondaryText; // captions, the size and ratio lines
    QColor hint;          // the prompt's placeholder
    QColor error;         // the error line and error icons
    QColor accent;        // the chosen engine's colour (size chips, badges, switch)

    [[nodiscard]] static AIImageCardPalette current(AIImageEngineType engine);
};

// The colour an engine's chips, badges and buttons take: orange for huoshan, blue for stepfun.
[[nodiscard]] QColor aiImageEngineAccent(AIImageEngineType engine);
// The far end of the engine's gradient.
[[nodiscard]] QColor aiImageEngineAccentEnd(AIImageEngineType engine);

struct AIImageCardMetrics {
    static constexpr int kRadius = 10;
    static constexpr int kPadding = 16;
    static constexpr int kSpacing = 12;
    static constexpr int kHeaderIcon = 28;
    static constexpr int kGeneratingMinHeight = 150;
    static constexpr int kFormMinHeight = 120;
    static constexpr int kActionHeight = 32;
    static constexpr int kActionIcon = 16;
    static constexpr int kSizeChipMinWidth = 110;
    static constexpr int kPreviewMaxHeight = 360;
};

// A card's frame: rounded, filled and bordered in the palette's colours.
class AIImageCardFrame : public QFrame {
    Q_OBJECT
public:
    explicit AIImageCardFrame(int minimumHeight, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The attributes of the block's node; null once the node is gone.
[[nodiscard]] const Json& aiImageNodeAttributes(const QPointer<EditorState>& state, NodeId node);
// A label in the cards' font at a size and weight, in a colour.
[[nodiscard]] QLabel* aiImageCardLabel(const QString& text, const QColor& color, double size, int weight, QWidget* parent);
// Takes every item out of the layout, its own layouts' items too, and deletes their widgets later.
void clearAIImageCardLayout(QLayout* layout);

// The card's column: its padding and spacing.
[[nodiscard]] QVBoxLayout* aiImageCardColumn(QWidget* card);
// The header's cross, tooltip "关闭", that removes the block.
[[nodiscard]] QToolButton* aiImageCloseButton(const QPointer<EditorState>& state, NodeId node, const QColor& color);

// The height a card's layout needs at a width, at least `minimum`.
[[nodiscard]] int aiImageCardHeight(const QLayout* layout, int width, int minimum);

// The header row: the icon on a small gradient square and the title, cut with an ellipsis.
[[nodiscard]] QWidget* aiImageCardHeader(const QString& title, QWidget* trailing, QWidget* parent);

class AIImageGeneratingCard : public AIImageCardFrame {
    Q_OBJECT
public:
    AIImageGeneratingCard(QPointer<EditorState> state, NodeId node, std::shared_ptr<AIImageService> service,
                          QWidget* parent = nullptr);
    ~AIImageGeneratingCard() override;

    [[nodiscard]] AIImagePollLoop* pollLoop() const { return m_poll; }

private:
    AIImagePollLoop* m_poll = nullptr;
};

class AIImageResultCard : public AIImageCardFrame {
    Q_OBJECT
public:
    AIImageResultCard(QPointer<EditorState> state, NodeId node, std::shared_ptr<AIImageService> service,
                      QWidget* parent = nullptr);
    ~AIImageResultCard() override;

    [[nodiscard]] bool isLoading() const { return m_loading; }
    [[nodiscard]] const std::optional<QString>& errorText() const { return m_errorText; }
    [[nodiscard]] const std::optional<QSize>& imageSize() const { return m_imageSize; }

    int heightForWidth(int width) const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }

Q_SIGNALS:
    // The card's height may have changed (the picture arrived).
    void contentChanged();

private:
    void loadPicture();
    void showBody();

    QPointer<EditorState> m_state;
    NodeId m_node;
    std::shared_ptr<AIImageService> m_service;
    QVBoxLayout* m_body = nullptr;
    QWidget* m_preview = nullptr;
    bool m_loading = true;
    std::optional<QString> m_errorText;
    std::optional<QSize> m_imageSize;
};

} // namespace ltt::editor::ai
