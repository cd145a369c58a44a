#include "editor/convert/markdown_view.h"

#include "editor/convert/html_to_pdf_converter.h"

#include <QFontMetricsF>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>

#include <cmath>
#include <memory>
#include <utility>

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

// Beyond this many characters a copy laid out to measure one width costs milliseconds: the
// layouts of a finished creation of 20 000 characters ask its text for five widths in the turn
// that shows it, at 100, 180 and 320 pixels for their own size hints, which cost the most.
constexpr int kLongestTextCopied = 4'000;

// A first guess of the height `document` takes at `width`, from the advance of its characters,
// for a width it is not laid out at: replaced by the measured height once it is laid out there.
int estimatedHeight(const QTextDocument& document, int width)
{
    const QFontMetricsF metrics(document.defaultFont());
    const qreal margin = document.documentMargin();
    const qreal narrow = std::max<qreal>(metrics.averageCharWidth(), 1);
    const qreal wide = std::max<qreal>(metrics.horizontalAdvance(QChar(0x4E2D)), narrow);
    const qreal usable = std::max<qreal>(width - 2 * margin, wide);
    qreal lines = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        qreal advance = 0;
        for (const QChar c : block.text())
            advance += c.unicode() >= 0x2E80 ? wide : narrow;
        lines += std::max<qreal>(1, std::ceil(advance / usable));
    }
    return int(std::ceil(lines * metrics.lineSpacing() + 2 * margin));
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
    // A page's layouts ask for the same few widths again and again while it is shown and sized,
    // and each answer lays out the whole text: a finished creation of 20 000 characters was laid
    // out sixteen times over, for 70 ms, in the turn that showed it.
    QTextDocument* shown = document();
    if (shown != m_measured || shown->defaultFont() != m_measuredFont || shown->documentMargin() != m_measuredMargin
        || shown->indentWidth() != m_measuredIndent) {
        m_heights.clear();
        if (shown != m_measured) {
            QObject::disconnect(m_measuredChanges);
            m_measuredChanges = connect(shown, &QTextDocument::contentsChanged, this, [this] { m_heights.clear(); });
            m_measured = shown;
        }
        m_measuredFont = shown->defaultFont();
        m_measuredMargin = shown->documentMargin();
        m_measuredIndent = shown->indentWidth();
    }
    for (const auto& [measuredWidth, height] : m_heights)
        if (measuredWidth == width)
            return height;
    int height = 0;
    if (shown->textWidth() == qreal(width)) {
        // The view lays its own text out at this width: that layout answers, where a copy would
        // lay the whole text out a second time in the same turn.
        height = int(std::ceil(shown->size().height()));
    } else if (shown->characterCount() > kLongestTextCopied) {
        // Not kept: the width may be the one the view is given next, and measured then.
        m_guessed = true;
        return estimatedHeight(*shown, width);
    } else {
        std::unique_ptr<QTextDocument> doc(shown->clone(const_cast<MarkdownView*>(this)));
        doc->setTextWidth(width);
        height = int(std::ceil(doc->size().height()));
    }
    constexpr std::size_t kWidthsKept = 4;
    if (m_heights.size() == kWidthsKept)
        m_heights.erase(m_heights.begin());
    m_heights.emplace_back(width, height);
    return height;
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
    // The layout placed the view by a guess, which the width it now has lets it measure.
    if (std::exchange(m_guessed, false))
        updateGeometry();
    if (!m_grows)
        return;
    const int wanted = heightForWidth(width());
    if (wanted != height())
        setFixedHeight(wanted);
}

} // namespace ltt::convert

#include "moc_markdown_view.cpp"
