/*
 * Turns a finished result into widgets: rendered or raw text, a reasoning block that is either
 * open or folded, and a column that mixes text with generated pictures. The reasoning block and
 * the column both get their text widgets from resultTextView. The column keeps its parts, its
 * Markdown flag and its image map, and builds its children anew when the flag or the map changes.
 * A picture item settles its look once in its constructor; the bitmap follows from a coroutine
 * that may still be waiting when the item is gone.
 */
#include "market/result_edit/result_text_views.h"

#include "editor/convert/html_to_pdf_converter.h"
#include "kit/buttons.h"
#include "kit/kit_widget.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "market/result_edit/result_actions.h"
#include "market/result_edit/result_view_metrics.h"
#include "workspace/ui/resource_image_loader.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTextDocument>
#include <QVBoxLayout>


namespace ltt::market {

namespace {

using M = ResultViewMetrics;

const QString kReasoningIcon = QStringLiteral("assets/icons/ai/reasoning.svg");
const QString kExpandedIcon = QStringLiteral("assets/icons/16x/arrow_up.svg");
const QString kCollapsedIcon = QStringLiteral("assets/icons/16x/arrow_down.svg");
const QString kFailedIcon = QStringLiteral("assets/icons/24x/danger-circle.svg");
const QString kPictureErrorIcon = QStringLiteral("assets/icons/cloud/image-off.svg");

// The sizes come out as 14px body text at 140% line height and headings from 22px down to 14px.
// The link colour is read from the theme at the time of the call, so the sheet has to be built
// again after a theme change.
QString resultTextStyleSheet()
{
    QString css = QStringLiteral("body{font-size:%1px;} p,li{line-height:%2%;}")
                      .arg(M::kTextSize)
                      .arg(qRound(M::kLineHeight * 100));
    // Level 1 reads index 0 and level 5 index 4, so the upper bound must match the five entries of
    // kHeadingSizes.
    for (int level = 1; level <= 5; ++level)
        css += QStringLiteral("h%1{font-size:%2px;font-weight:700;line-height:%3%;}")
                   .arg(level)
                   .arg(M::kHeadingSizes[level - 1])
                   .arg(qRound(M::kLineHeight * 100));
    css += QStringLiteral("a{color:%1;}").arg(applicationTheme().primaryColor.name());
    return css;
}

// Sets two roles because labels draw with WindowText while text browsers draw with Text. The other
// palette roles stay as they were.
void paintTextColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

QLabel* captionLabel(const QString& text, QWidget* parent)
{
    auto* caption = new QLabel(text, parent);
    caption->setTextFormat(Qt::PlainText);
    caption->setWordWrap(true);
    caption->setFont(uiFont(M::kCaptionSize));
    caption->setTextInteractionFlags(Qt::TextSelectableByMouse);
    paintTextColor(caption, appColors().secondaryText);
    return caption;
}

// The grey box of a picture that is not there (yet).
class PicturePlaceholder : public QWidget {
public:
    explicit PicturePlaceholder(QWidget* parent) : QWidget(parent) { setFixedHeight(M::kImageHeight); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(appColors().hint, 0.15));
        painter.drawRoundedRect(rect(), 8, 8);
    }
};

} // namespace

QString resultMarkdownHtml(const QString& markdown)
{
    // HTML inside a generated text is left out, never rendered.
    return convert::markdownToHtml(markdown, false);
}

MarkdownResultText::MarkdownResultText(const QString& markdown, QWidget* parent) : convert::MarkdownView(true, parent)
{
    setObjectName(QStringLiteral("markdownResultText"));
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QTextBrowser{background:transparent;}"));
    document()->setDocumentMargin(0);
    document()->setIndentWidth(M::kListIndent);
    connect(this, &QTextBrowser::anchorClicked, this, [](const QUrl& url) { openResultLink(url.toString()); });
    setMarkdown(markdown);
    onThemeChanged(this, [this] { applyTheme(); });
}

// The style goes first because a document's default style sheet only affects HTML that is set
// after it.
void MarkdownResultText::setMarkdown(const QString& markdown)
{
    applyStyle();
    showMarkdown(markdown);
}

// Shows the same text again, since the link colour is resolved when the HTML is read and a mere
// repaint would keep the old one.
void MarkdownResultText::applyTheme()
{
    applyStyle();
    showMarkdown(markdown());
}

void MarkdownResultText::applyStyle()
{
    document()->setDefaultFont(uiFont(M::kTextSize));
    document()->setDefaultStyleSheet(resultTextStyleSheet());
    paintTextColor(this, appColors().text);
}

// Leaving out the base class also drops its selecting of a word; ignoring the event lets Qt offer
// it to the parent widget.
void MarkdownResultText::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->ignore();
}

void RawResultText::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->ignore();
}

RawResultText::RawResultText(const QString& text, QWidget* parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("rawResultText"));
    // The format is fixed before the text arrives, so markup in it is shown literally and not
    // guessed to be rich text.
    setTextFormat(Qt::PlainText);
    setText(text);
    setWordWrap(true);
    setFont(uiFont(M::kTextSize));
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    paintTextColor(this, appColors().text);
    onThemeChanged(this, [this] { paintTextColor(this, appColors().text); });
}

// The mode is fixed for the life of the widget, so switching it means creating another one. A
// non-null parent owns what is returned.
QWidget* resultTextView(const QString& text, bool markdown, QWidget* parent)
{
    if (markdown)
        return new MarkdownResultText(text, parent);
    return new RawResultText(text, parent);
}

// The block does not fold itself: the arrow only calls onToggle, and m_expanded has no setter, so
// another fold state needs a new block. While folded, the reasoning text is not put into any
// widget.
ReasoningBlock::ReasoningBlock(const QString& reasoning, bool expanded, bool markdown, std::function<void()> onToggle,
                               QWidget* parent)
    : QWidget(parent), m_expanded(expanded)
{
    setObjectName(QStringLiteral("reasoningBlock"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    auto* icon = new SvgIcon(kReasoningIcon, 16, M::amber(), IconBlendMode::srcIn, this);
    icon->setFixedSize(16, 16);
    header->addWidget(icon);
    auto* title = new QLabel(QString::fromUtf8("推理思考:"), this);
    title->setFont(uiFont(M::kTextSize, 600));
    paintTextColor(title, M::amber());
    header->addWidget(title);
    header->addStretch();
    AppIconButtonOptions arrow;
    arrow.iconSize = 16;
    arrow.tooltip = expanded ? QString::fromUtf8("折叠") : QString::fromUtf8("展开");
    auto* toggle = new AppIconButton(24, expanded ? kExpandedIcon : kCollapsedIcon, std::move(onToggle), arrow, this);
    toggle->setObjectName(QStringLiteral("reasoningToggle"));
    header->addWidget(toggle);
    column->addLayout(header);
    if (expanded) {
        QWidget* text = resultTextView(reasoning, markdown, this);
        paintTextColor(text, appColors().secondaryText);
        text->setContentsMargins(10, 0, 0, 0);
        column->addWidget(text);
    } else {
        auto* chip = new QLabel(QString::fromUtf8("已折叠思考过程"), this);
        chip->setObjectName(QStringLiteral("reasoningFolded"));
        chip->setFont(uiFont(12));
        paintTextColor(chip, appColors().secondaryText);
        column->addWidget(chip);
    }
}

// Status and URL together choose the look. Without info the status counts as pending, which gives
// "generating"; a success with a URL gives "success" and starts the load, while a success without
// one also ends up as "generating". Nothing changes the look later, so a new status needs a new
// item.
GeneratedImageItem::GeneratedImageItem(QString key, QString prompt, std::optional<creation::GeneratedImageInfo> info,
                                       std::shared_ptr<workspace::ImageCacheManager> cache, QWidget* parent)
    : QWidget(parent), m_cache(std::move(cache))
{
    setObjectName(QStringLiteral("generatedImage_") + key);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    const creation::GeneratedImageStatus status = info ? info->status : creation::GeneratedImageStatus::pending;
    if (status == creation::GeneratedImageStatus::success && info->url) {
        m_look = QStringLiteral("success");
        m_picture = new QLabel(this);
        m_picture->setFixedHeight(M::kImageHeight);
        m_picture->setAlignment(Qt::AlignCenter);
        // As a direct child of the label, the spinner is among the widgets loadPicture removes
        // once the load has ended.
        auto* spinner = new Spinner(20, 2, std::nullopt, m_picture);
        spinner->move(0, 0);
        column->addWidget(m_picture);
        // Not awaited: the coroutine starts at once and runs on by itself, so m_picture has to be
        // set before this call.
        loadPicture(*info->url);
    } else if (status == creation::GeneratedImageStatus::failed) {
        m_look = QStringLiteral("failed");
        auto* box = new QWidget(this);
        box->setObjectName(QStringLiteral("generatedImageFailed"));
        box->setAutoFillBackground(true);
        QPalette palette = box->palette();
        palette.setColor(QPalette::Window, withAlpha(M::failure(), 0.08));
        box->setPalette(palette);
        auto* lines = new QVBoxLayout(box);
        lines->setContentsMargins(12, 12, 12, 12);
        auto* row = new QHBoxLayout;
        auto* icon = new SvgIcon(kFailedIcon, 18, M::failure(), IconBlendMode::srcIn, box);
        icon->setFixedSize(18, 18);
        row->addWidget(icon);
        auto* text = new QLabel(QString::fromUtf8("图片生成失败"), box);
        paintTextColor(text, M::failure());
        row->addWidget(text);
        row->addStretch();
        lines->addLayout(row);
        if (info && info->errorMessage && !info->errorMessage->isEmpty()) {
            auto* message = new QLabel(QString::fromUtf8("错误信息: ") + *info->errorMessage, box);
            message->setTextFormat(Qt::PlainText);
            message->setWordWrap(true);
            message->setFont(uiFont(12));
            lines->addWidget(message);
        }
        column->addWidget(box);
    } else {
        // A marker without a known picture (every AI-market result) keeps this look.
        m_look = QStringLiteral("generating");
        auto* box = new PicturePlaceholder(this);
        auto* lines = new QVBoxLayout(box);
        lines->setAlignment(Qt::AlignCenter);
        auto* spinner = new Spinner(24, 2, std::nullopt, box);
        lines->addWidget(spinner, 0, Qt::AlignHCenter);
        auto* text = new QLabel(QString::fromUtf8("正在生成图片..."), box);
        text->setFont(uiFont(M::kTextSize, 700));
        lines->addWidget(text, 0, Qt::AlignHCenter);
        column->addWidget(box);
    }
    if (!prompt.isEmpty())
        column->addWidget(captionLabel(prompt, this));
}

// Swaps the spinner for the picture, or for an error icon if the load fails. The URL is taken by
// value so that the coroutine keeps its own copy across the wait, during which
// CreationPartsView::rebuild may delete this item.
QCoro::Task<void> GeneratedImageItem::loadPicture(QString url)
{
    QPointer<GeneratedImageItem> self(this);
    if (!m_cache)
        co_return;
    QCoro::Task<Result<QImage>> loading =
        workspace::ResourceImageLoader::load(m_cache, url, QSize(0, M::kImageHeight * 2));
    const Result<QImage> image = co_await std::move(loading);
    // The guard is tested first because after a deletion even reading m_picture would touch freed
    // memory.
    if (!self || !m_picture)
        co_return;
    qDeleteAll(m_picture->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    // The ok() test has to come first: operator-> on a failed Result throws from std::get.
    if (!image.ok() || image->isNull()) {
        m_picture->setPixmap(renderSvgIcon(kPictureErrorIcon, QSize(32, 32), appColors().hint, IconBlendMode::srcIn));
        co_return;
    }
    // Scaling by height keeps the aspect ratio, so an 800 by 400 image becomes 400 by 200.
    m_picture->setPixmap(QPixmap::fromImage(image->scaledToHeight(M::kImageHeight, Qt::SmoothTransformation)));
}

CreationPartsView::CreationPartsView(Json parts, bool markdown, std::shared_ptr<workspace::ImageCacheManager> cache,
                                     QWidget* parent)
    : QWidget(parent), m_parts(std::move(parts)), m_markdown(markdown), m_cache(std::move(cache))
{
    setObjectName(QStringLiteral("creationPartsView"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(M::kBlockSpacing);
    // Needs m_column in place. No images are known yet, so every picture marker starts as
    // generating.
    rebuild();
}

// An unchanged flag returns early, since a rebuild would recreate the picture items and start
// their loads again.
void CreationPartsView::setMarkdown(bool markdown)
{
    if (markdown == m_markdown)
        return;
    m_markdown = markdown;
    rebuild();
}

void CreationPartsView::setImages(creation::GeneratedImageMap images)
{
    m_images = std::move(images);
    rebuild();
}

void CreationPartsView::rebuild()
{
    // Only the parts go: nothing of this view is on the call stack while it rebuilds.
    while (QLayoutItem* item = m_column->takeAt(0)) {
        // Deleting a layout item leaves its widget alive, so the widget is deleted separately; for
        // a spacer widget() is null and this delete does nothing.
        delete item->widget();
        delete item;
    }
    for (const Json& part : m_parts.is_array() ? m_parts : Json::array()) {
        if (part.is_string()) {
            m_column->addWidget(resultTextView(QString::fromStdString(part.get<std::string>()), m_markdown, this));
        } else if (part.is_object() && jsonString(part, "type") == u"image_prompt") {
            const QString key = jsonString(part, "key");
            std::optional<creation::GeneratedImageInfo> info;
            // The info is copied out of the map, so the item does not depend on entries that a
            // later setImages replaces. A key that is not found leaves info empty, which shows as
            // generating.
            if (const creation::GeneratedImageInfo* found = m_images.find(key))
                info = *found;
            m_column->addSpacing(16);
            m_column->addWidget(new GeneratedImageItem(key, jsonString(part, "prompt"), info, m_cache, this));
            m_column->addSpacing(16);
        }
    }
}

} // namespace ltt::market

#include "moc_result_text_views.cpp"
