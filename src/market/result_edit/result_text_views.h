#pragma once

// The content pieces of a finished result: its text rendered as Markdown or shown raw, the
// model's reasoning apart, the parts of an instant creation's text with its generated pictures.

#include "creation/instant/creation_output.h"
#include "editor/convert/markdown_view.h"
#include "models/json.h"

#include <QString>
#include <QLabel>
#include <QWidget>

#include <functional>
#include <memory>

class QVBoxLayout;

namespace ltt::workspace {
class ImageCacheManager;
}

namespace ltt::market {

// Markdown (GFM tables and strike-through) as the HTML the result views show; raw HTML in the
// text is not rendered.
[[nodiscard]] QString resultMarkdownHtml(const QString& markdown);

// Rendered Markdown that grows with its text, selectable; a link opens through openResultLink.
class MarkdownResultText : public convert::MarkdownView {
    Q_OBJECT
public:
    explicit MarkdownResultText(const QString& markdown, QWidget* parent = nullptr);
    void setMarkdown(const QString& markdown);

protected:
    // A double click belongs to the host (the output card edits on it).
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void applyTheme();
    void applyStyle();
};

// The text as it is, selectable.
class RawResultText : public QLabel {
    Q_OBJECT
public:
    explicit RawResultText(const QString& text, QWidget* parent = nullptr);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

// One of the two: Markdown or raw.
[[nodiscard]] QWidget* resultTextView(const QString& text, bool markdown, QWidget* parent);

// The reasoning under "推理思考:" with an arrow that folds it to "已折叠思考过程".
class ReasoningBlock : public QWidget {
    Q_OBJECT
public:
    ReasoningBlock(const QString& reasoning, bool expanded, bool markdown, std::function<void()> onToggle,
                   QWidget* parent = nullptr);
    bool isExpanded() const { return m_expanded; }

private:
    bool m_expanded;
};

// One generated picture: generating, the picture (through the image cache), or its failure.
class GeneratedImageItem : public QWidget {
    Q_OBJECT
public:
    GeneratedImageItem(QString key, QString prompt, std::optional<creation::GeneratedImageInfo> info,
                       std::shared_ptr<workspace::ImageCacheManager> cache, QWidget* parent = nullptr);
    // "generating", "success", "failed"
    QString look() const { return m_look; }

private:
    QCoro::Task<void> loadPicture(QString url);

    QString m_look;
    std::shared_ptr<workspace::ImageCacheManager> m_cache;
    QLabel* m_picture = nullptr;
};

// The parts of a creation's text in order: text as Markdown or raw, picture markers as their
// generated pictures, anything else as nothing.
class CreationPartsView : public QWidget {
    Q_OBJECT
public:
    CreationPartsView(Json parts, bool markdown, std::shared_ptr<workspace::ImageCacheManager> cache,
                      QWidget* parent = nullptr);
    void setMarkdown(bool markdown);
    void setImages(creation::GeneratedImageMap images);
    const creation::GeneratedImageMap& images() const { return m_images; }

private:
    void rebuild();

    Json m_parts;
    bool m_markdown;
    creation::GeneratedImageMap m_images;
    std::shared_ptr<workspace::ImageCacheManager> m_cache;
    QVBoxLayout* m_column;
};

} // namespace ltt::market
