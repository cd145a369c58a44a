#include "editor/convert/markdown_view.h"

#include "editor/convert/html_to_pdf_converter.h"

#include <QImage>
#include <QTextDocument>

#include <cmath>
#include <memory>

namespace ltt::convert {

namespace {

// A blank picture, not an empty answer: given nothing, the text engine reads the file the address
// names itself.
QVariant noPicture()
{
    static const QImage blank = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        return image;
    }();
    return blank;
}

} // namespace

MarkdownView::MarkdownView(bool grows, QWidget* parent) : QTextBrowser(parent), m_grows(grows)
{
    setFrameShape(QFrame::NoFrame);
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(grows ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, grows ? QSizePolicy::Fixed : QSizePolicy::Expanding);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::LinksAccessibleByMouse);
}

void MarkdownView::showMarkdown(const QString& markdown)
{
    m_markdown = markdown;
    showRenderedHtml(markdownToHtml(markdown, false));
}

void MarkdownView::showRenderedHtml(const QString& html)
{
    setHtml(html);
    updateGeometry();
}

QVariant MarkdownView::loadResource(int, const QUrl&)
{
    return noPicture();
}

int MarkdownView::documentHeightForWidth(int width) const
{
    std::unique_ptr<QTextDocument> doc(document()->clone(const_cast<MarkdownView*>(this)));
    doc->setTextWidth(width);
    return int(std::ceil(doc->size().height()));
}

int MarkdownView::heightForWidth(int width) const
{
    return documentHeightForWidth(width);
}

QSize MarkdownView::sizeHint() const
{
    const int w = width() > 0 ? width() : 400;
    return m_grows ? QSize(w, heightForWidth(w)) : QTextBrowser::sizeHint();
}

QSize MarkdownView::minimumSizeHint() const
{
    return m_grows ? QSize(0, heightForWidth(width() > 0 ? width() : 400)) : QSize(0, 48);
}

void MarkdownView::resizeEvent(QResizeEvent* event)
{
    QTextBrowser::resizeEvent(event);
    if (!m_grows)
        return;
    const int wanted = heightForWidth(width());
    if (wanted != height())
        setFixedHeight(wanted);
}

} // namespace ltt::convert

#include "moc_markdown_view.cpp"
