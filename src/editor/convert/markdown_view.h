#pragma once

// Rendered Markdown of AI answers, drafts and crawled text. Raw HTML inside the text is left out,
// and no picture is loaded for any address: a local path, a file: or data: address or a remote one
// named by outside text would otherwise be read whole, on the UI thread, by the text engine.

#include <QFont>
#include <QPointer>
#include <QString>
#include <QTextBrowser>

#include <utility>
#include <vector>

namespace ltt::convert {

class MarkdownView : public QTextBrowser {
    Q_OBJECT
public:
    // A view that grows with its text lays it out at its width and asks for the height that takes;
    // one that does not scrolls inside its own box.
    explicit MarkdownView(bool grows = true, QWidget* parent = nullptr);

    // Shows `markdown`, rendered; the text can be selected with the pointer and links open
    // through anchorClicked only.
    void showMarkdown(const QString& markdown);
    // Shows HTML made by this code base from outside text (escaped or rendered from Markdown).
    void showRenderedHtml(const QString& html);
    const QString& markdown() const { return m_markdown; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return m_grows; }
    int heightForWidth(int width) const override;
    // The height the text takes at `width`: the shown layout's at the width it is laid out at,
    // otherwise measured on a copy of the document that asks this view for its pictures (a copy
    // without a view would read the files they name). Measured once per width until the text, its
    // font, margin or indent change. A long text is not copied: at a width it is not laid out at,
    // its height is guessed from its characters' advance, and a view that grows takes its
    // measured height when it is given that width.
    [[nodiscard]] int documentHeightForWidth(int width) const;

    QVariant loadResource(int type, const QUrl& name) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QString m_markdown;
    bool m_grows;
    // What the heights were measured on, and the last few widths with their heights.
    mutable QPointer<QTextDocument> m_measured;
    mutable QMetaObject::Connection m_measuredChanges;
    mutable QFont m_measuredFont;
    mutable qreal m_measuredMargin = -1;
    mutable qreal m_measuredIndent = -1;
    mutable std::vector<std::pair<int, int>> m_heights;
    // Whether a height was guessed since the last resize.
    mutable bool m_guessed = false;
};

} // namespace ltt::convert
