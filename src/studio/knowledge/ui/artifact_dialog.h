#pragma once

// The detail dialog of a knowledge artifact: the common frame (a box sized for the screen, the
// header band with the type's icon, the name, the meta line and the actions ending in "关闭"),
// its entrance, and the controls the type-specific bodies and the draft dialog share. Which body
// an artifact gets is artifactDialogFor's choice.

#include "editor/convert/markdown_view.h"
#include "studio/knowledge/ui/knowledge_style.h"
#include "studio/tasks/global_task.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QVariantAnimation;
class QVBoxLayout;

namespace ltt::studio {

struct ArtifactDialogMetrics {
    static constexpr double kRadius = 20;
    static constexpr int kShadowRoom = 16; // around the box, for its shadow
    static constexpr int kShadowOffsetY = 12;
    static constexpr double kTitleSize = 20;
    static constexpr double kTypeIconSize = 20;
    static constexpr double kIconBoxRadius = 12;
    static constexpr int kIconBoxPadding = 8;
    static constexpr int kMetaGap = 12;
    static constexpr int kActionsGapCompact = 16;
    static constexpr int kFadeMs = 200;
    static constexpr int kScaleMs = 300;
    static constexpr double kScaleFrom = 0.9;
    static constexpr double kElasticPeriod = 0.4;
};

// The Material Icons code point of a type's header icon (0xEF03 for types without their own).
[[nodiscard]] int artifactTypeIconCode(KnowledgeArtifactType type);

// The size of the window that shows `context` (the dialogs size themselves by it).
[[nodiscard]] QSize dialogScreenSize(const QWidget* context);

// Font sizes of a Markdown body.
struct MarkdownSizes {
    double h1 = 20;
    double h2 = 18;
    double h3 = 16;
    double paragraph = 14;
    double code = 13;
    double headingLineHeight = 1.4;
    double lineHeight = 1.6;
};

// Markdown rendered as the AI results are, selectable, in the palette's colours. It grows with
// its text unless it is to scroll inside its own box.
class KnowledgeMarkdownView : public convert::MarkdownView {
    Q_OBJECT
public:
    KnowledgeMarkdownView(const QString& markdown, MarkdownSizes sizes, const KnowledgePalette& palette,
                          bool grows = true, QWidget* parent = nullptr);
};

// Wrapping plain text in a colour; `selectable` lets the user copy it.
struct DetailTextStyle {
    double size = 12;
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool selectable = false;
};
QLabel* detailText(const QString& text, const QColor& colour, DetailTextStyle style = {});

// The small outlined button of the headers' actions ("对比", "插入爆文"): icon 14 and label 12
// scaled, 32 scaled high.
class DialogActionButton : public QWidget {
    Q_OBJECT
public:
    DialogActionButton(const QString& icon, const QString& label, const QColor& colour, int screenWidth,
                       std::function<void()> onTap, QWidget* parent = nullptr);
    const QString& label() const { return m_label; }
    void click();

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    QString m_label;
    QColor m_colour;
    std::function<void()> m_onTap;
    bool m_hovered = false;
};

// The clock with the age, the author when given, and the points in amber; side by side, or
// stacked 4 apart when `stacked`.
class ArtifactMetaLine : public QWidget {
    Q_OBJECT
public:
    ArtifactMetaLine(const QDateTime& createdAt, qint64 points, std::optional<QString> author, bool stacked,
                     const KnowledgePalette& palette, int screenWidth, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    KnowledgePalette m_palette;
};

// The header band: the type icon box, the name (and a line under it), the meta line, then the
// actions beside (wide) or below (compact).
class ArtifactDialogHeader : public QWidget {
    Q_OBJECT
public:
    ArtifactDialogHeader(KnowledgeArtifactType type, const KnowledgePalette& palette, int screenWidth,
                         QWidget* parent = nullptr);
    // Replaces what the header shows.
    void show(const QString& title, const QString& subtitle, QWidget* metaLine, const std::vector<QWidget*>& actions);
    QLabel* titleLabel() const { return m_title; }
    QLabel* subtitleLabel() const { return m_subtitle; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    KnowledgeArtifactType m_type;
    KnowledgePalette m_palette;
    int m_screenWidth;
    QLabel* m_title;
    QLabel* m_subtitle;
    QVBoxLayout* m_metaSlot;
    QWidget* m_actions;
};

// The box of both dialogs: artifactDialogSize of the screen, corner radius 20, a border and a
// shadow; a column of header, optional bar and body.
class ArtifactDialogFrame : public QWidget {
    Q_OBJECT
public:
    ArtifactDialogFrame(KnowledgeArtifactType type, const KnowledgePalette& palette, QSize screen,
                        QWidget* parent = nullptr);
    QSize boxSize() const { return m_boxSize; }
    QRect boxRect() const;
    int screenWidth() const { return m_screen.width(); }
    QVBoxLayout* column() const { return m_column; }
    QWidget* box() const { return m_box; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    KnowledgePalette m_palette;
    QSize m_screen;
    QSize m_boxSize;
    QWidget* m_box;
    QVBoxLayout* m_column;
};

// The "关闭" text button with its icon.
QWidget* dialogCloseButton(std::function<void()> onTap, const KnowledgePalette& palette, int screenWidth);
// The body's scroll view inside the content padding.
QWidget* dialogScrollBody(QWidget* content, int screenWidth, const KnowledgePalette& palette);

// What a type-specific dialog shows of its artifact: a scrolling body and the controls placed
// before "关闭". It holds the page that opened the dialog, which reaches the window's holders.
class ArtifactDetailCard {
public:
    ArtifactDetailCard(KnowledgeArtifact artifact, KnowledgePalette palette, QWidget* page);
    virtual ~ArtifactDetailCard();

    const KnowledgeArtifact& artifact() const { return m_artifact; }
    const KnowledgePalette& palette() const { return m_palette; }
    QWidget* page() const { return m_page; }
    int screenWidth() const { return m_screenWidth; }
    void setScreenWidth(int width) { m_screenWidth = width; }

    [[nodiscard]] virtual QWidget* buildBody(const KnowledgeArtifact& artifact, const KnowledgePalette& palette) = 0;
    [[nodiscard]] virtual std::vector<QWidget*> buildActions(QWidget* dialog, const KnowledgeArtifact& artifact,
                                                             const KnowledgePalette& palette);

private:
    KnowledgeArtifact m_artifact;
    KnowledgePalette m_palette;
    QPointer<QWidget> m_page;
    int m_screenWidth = 1000;
};

// The frame around one ArtifactDetailCard, fading in over 200 ms and growing from 0.9 with an
// elastic 300 ms when shown.
class ArtifactDetailDialog : public ArtifactDialogFrame {
    Q_OBJECT
public:
    ArtifactDetailDialog(std::unique_ptr<ArtifactDetailCard> card, QSize screen, QWidget* parent = nullptr);
    ~ArtifactDetailDialog() override;

    ArtifactDetailCard* card() const { return m_card.get(); }
    const KnowledgeArtifact& artifact() const { return m_card->artifact(); }
    ArtifactDialogHeader* header() const { return m_header; }
    // The labels of the header's controls, in order ("插入爆文", "关闭").
    QStringList actionLabels() const;
    double entranceOpacity() const { return m_opacity; }
    double entranceScale() const { return m_scale; }
    bool isEntering() const;

protected:
    void showEvent(QShowEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void applyEntrance();

    std::unique_ptr<ArtifactDetailCard> m_card;
    ArtifactDialogHeader* m_header = nullptr;
    std::vector<QWidget*> m_actions;
    QVariantAnimation* m_fade = nullptr;
    QVariantAnimation* m_grow = nullptr;
    double m_opacity = 0;
    double m_scale = ArtifactDialogMetrics::kScaleFrom;
    bool m_started = false;
};

// The content of an artifact's dialog: one of the six type dialogs, else ArticleDraftDialog
// (marked as a draft for articleDraft).
[[nodiscard]] QWidget* artifactDialogFor(const std::vector<KnowledgeArtifact>& artifacts, const KnowledgeArtifact& artifact,
                                         QWidget* page, const KnowledgePalette& palette);

} // namespace ltt::studio
