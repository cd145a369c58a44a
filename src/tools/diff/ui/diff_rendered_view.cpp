#include "tools/diff/ui/diff_rendered_view.h"

#include "core/logging.h"
#include "editor/convert/html_to_pdf_converter.h"
#include "kit/app_text.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "settings/url_opener.h"
#include "tools/diff/ui/comparison_palette.h"
#include "tools/diff/ui/diff_compare_metrics.h"
#include "tools/diff/ui/text_layout_pacer.h"

#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTextDocument>
#include <QThread>
#include <QUrl>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace ltt::diff {

namespace {

using RV = DiffCompareMetrics;

constexpr int kHeadingSizes[] = {20, 18, 16, 14, 13, 12};

// The small "原文" mark at the end of a pane's header, like the compare view's.
class OriginalPill : public QWidget {
public:
    OriginalPill(const QColor& accent, QWidget* parent) : QWidget(parent), m_accent(accent)
    {
        setFixedSize(QFontMetrics(font()).horizontalAdvance(QStringLiteral("原文")) + 2 * RV::kPillHorizontalPadding + 6,
                     RV::kPillHeight);
        setFont(uiFont(RV::kPillFontSize, 500));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(m_accent, RV::kPillFillOpacity));
        painter.drawRoundedRect(rect(), RV::kPillRadius, RV::kPillRadius);
        painter.setPen(m_accent);
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("原文"));
    }

private:
    QColor m_accent;
};

QWidget* paneHeader(const QString& name, const ComparisonPalette& palette, QWidget* parent)
{
    auto* header = new QWidget(parent);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(RV::kHeaderPadding, RV::kHeaderPadding, RV::kHeaderPadding, RV::kHeaderPadding);
    row->setSpacing(RV::kHeaderGap);
    row->addWidget(new SvgIcon(QStringLiteral("assets/icons/24x/file_txt.svg"), RV::kIconSize, palette.secondaryText,
                               IconBlendMode::srcIn, header),
                   0, Qt::AlignVCenter);
    auto* titles = new QVBoxLayout();
    titles->setSpacing(2);
    AppText::Options nameStyle;
    nameStyle.fontSize = RV::kNameFontSize;
    nameStyle.fontWeight = 600;
    nameStyle.maxLines = 2;
    nameStyle.overflow = TextOverflow::ellipsis;
    nameStyle.color = palette.text;
    auto* title = new AppText(name, nameStyle, header);
    title->setObjectName(QStringLiteral("paneName"));
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titles->addWidget(title);
    AppText::Options captionStyle;
    captionStyle.fontSize = RV::kCaptionFontSize;
    captionStyle.color = palette.secondaryText;
    titles->addWidget(new AppText(QStringLiteral("原文视图"), captionStyle, header));
    row->addLayout(titles, 1);
    row->addWidget(new OriginalPill(palette.blue, header), 0, Qt::AlignVCenter);
    return header;
}

// Asks for no picture at all, wherever it runs: the view's own refusal (MarkdownView) is not
// reached from a worker thread, and given nothing the text engine would read the file an
// address names itself.
class RenderedDocument : public QTextDocument {
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int, const QUrl&) override
    {
        static const QImage blank = [] {
            QImage image(1, 1, QImage::Format_ARGB32);
            image.fill(Qt::transparent);
            return image;
        }();
        return blank;
    }
};

// Runs on a worker thread; the document is handed to `target`'s thread before it is returned.
QTextDocument* makeRenderedDocument(const QString& markdown, bool dark, const QFont& font, QThread* target)
{
    const ComparisonPalette& palette = comparisonPalette(dark);
    auto* document = new RenderedDocument();
    document->setUndoRedoEnabled(false);
    document->setDefaultFont(font);
    document->setDefaultStyleSheet(renderedTextStyleSheet(dark));
    // Raw HTML inside an artifact's text is left out: it would be neither safe nor Markdown.
    QString html = convert::markdownToHtml(markdown, false);
    // Qt's rich text draws no left border on a block quote: a one-cell table with a coloured cell
    // beside the quote stands in for the bar.
    html.replace(QStringLiteral("<blockquote>"),
                 QStringLiteral("<table cellspacing=\"0\" cellpadding=\"0\"><tr><td width=\"3\" bgcolor=\"%1\"></td>"
                                "<td style=\"padding-left:10px;color:%2;\">")
                     .arg(palette.blue.name(), palette.secondaryText.name()));
    html.replace(QStringLiteral("</blockquote>"), QStringLiteral("</td></tr></table>"));
    document->setHtml(html);
    // The text engine makes its layout when first asked for it, and one made for a document
    // without a page width lays out a first stretch unwrapped, on the UI thread when the view
    // asks. Made here without a width, it waits for the view's.
    document->setPageSize(QSizeF(0, 0));
    (void)document->documentLayout();
    document->moveToThread(target);
    return document;
}

} // namespace

bool openExternalLink(const QString& address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const bool web = url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
                     && !url.host().isEmpty();
    if (web && settings::openUrl(url))
        return true;
    // The address may carry a token in its query: the console gets it without.
    writeConsoleLine(QStringLiteral("无法打开链接: ") + redactUrl(address.left(500)));
    return false;
}

QString renderedTextStyleSheet(bool dark)
{
    const ComparisonPalette& palette = comparisonPalette(dark);
    QString css = QStringLiteral("body{font-size:%1px;color:%2;}").arg(ComparisonMetrics::kBodyTextSize).arg(palette.text.name());
    for (int level = 1; level <= 6; ++level)
        css += QStringLiteral("h%1{font-size:%2px;font-weight:700;}").arg(level).arg(kHeadingSizes[level - 1]);
    const QString mono = QStringLiteral("'SF Mono', Monaco, monospace");
    css += QStringLiteral("code{font-family:%1;background-color:%2;}").arg(mono, palette.codeBackground.name());
    css += QStringLiteral("pre{font-family:%1;background-color:%2;}").arg(mono, palette.codeBackground.name());
    css += QStringLiteral("a{color:%1;}").arg(palette.blue.name());
    return css;
}

RenderedTextPane::RenderedTextPane(const QString& markdown, bool dark, QWidget* parent)
    : convert::MarkdownView(false, parent), m_dark(dark)
{
    const ComparisonPalette& palette = comparisonPalette(dark);
    setObjectName(QStringLiteral("renderedTextPane"));
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setViewportMargins(16, 12, 8, 12);
    viewport()->setAutoFillBackground(false);
    QPalette colours = this->palette();
    colours.setColor(QPalette::Text, palette.text);
    colours.setColor(QPalette::Base, palette.card);
    setPalette(colours);
    m_build = QtConcurrent::run(makeRenderedDocument, markdown, dark, uiFont(ComparisonMetrics::kBodyTextSize), thread());
    auto* watcher = new QFutureWatcher<QTextDocument*>(this);
    // The watcher is the pane's: a pane gone before the document is ready never hears of it.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        QTextDocument* document = m_build.result();
        document->setParent(this);
        setDocument(document);
        new TextLayoutPacer(document);
        m_building = false;
        updateGeometry();
        Q_EMIT documentShown();
    });
    watcher->setFuture(m_build);
    connect(this, &QTextBrowser::anchorClicked, this, [](const QUrl& url) {
        if (!url.isEmpty())
            openExternalLink(url.toString());
    });
}

RenderedTextPane::~RenderedTextPane()
{
    // A document still being made goes to nobody: it is waited for and dropped.
    if (m_building && m_build.isValid()) {
        m_build.waitForFinished();
        delete m_build.result();
    }
}

void RenderedTextPane::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(viewport());
        painter.fillRect(viewport()->rect(), comparisonPalette(m_dark).card);
    }
    QTextBrowser::paintEvent(event);
}

DiffRenderedView::DiffRenderedView(bool dark, const DiffFileInfo& left, const DiffFileInfo& right, QWidget* parent)
    : QWidget(parent), m_dark(dark)
{
    const ComparisonPalette& palette = comparisonPalette(dark);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // The rule between the panes is painted in this gap.
    row->setSpacing(1);
    for (const DiffFileInfo* file : {&left, &right}) {
        auto* column = new QWidget(this);
        auto* stack = new QVBoxLayout(column);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(0);
        stack->addWidget(paneHeader(file->name, palette, column));
        auto* rule = new QWidget(column);
        rule->setFixedHeight(1);
        rule->setAutoFillBackground(true);
        QPalette ruleColour = rule->palette();
        ruleColour.setColor(QPalette::Window, palette.divider);
        rule->setPalette(ruleColour);
        stack->addWidget(rule);
        auto* cardHolder = new QWidget(column);
        auto* cardMargins = new QVBoxLayout(cardHolder);
        cardMargins->setContentsMargins(12, 12, 12, 12);
        auto* pane = new RenderedTextPane(file->content, dark, cardHolder);
        cardMargins->addWidget(pane);
        stack->addWidget(cardHolder, 1);
        row->addWidget(column, 1);
        (file == &left ? m_left : m_right) = pane;
        if (file == &left)
            m_leftColumn = column;
    }
}

bool DiffRenderedView::isBuilding() const
{
    return m_left->isBuilding() || m_right->isBuilding();
}

void DiffRenderedView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const ComparisonPalette& palette = comparisonPalette(m_dark);
    painter.fillRect(rect(), palette.background);
    painter.fillRect(QRect(m_leftColumn->geometry().right() + 1, 0, 1, height()), palette.divider);
}

} // namespace ltt::diff

#include "moc_diff_rendered_view.cpp"
