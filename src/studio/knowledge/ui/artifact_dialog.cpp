/*
 * Builds the dialog that shows one knowledge artifact and runs its entrance. artifactDialogFor
 * asks detailCardFor for a card: with one, ArtifactDetailDialog stacks a header and the card's
 * body inside ArtifactDialogFrame; without one, ArticleDraftDialog takes over. The frame paints
 * the shadow in a margin it keeps around a child box, and that child is what the entrance fades
 * and scales, so the frame's own size stays put. Sizes derive from the window size read once at
 * creation, which is why a card has to be told the screen width before it builds its widgets. The
 * text, icon and button helpers keep the parts alike, and dialogFill gives box, header and scroll
 * body one common colour.
 */
#include "studio/knowledge/ui/artifact_dialog.h"

#include "editor/convert/html_to_pdf_converter.h"
#include "editor/convert/link_host_chip.h"
#include "kit/modal_panel.h"
#include "kit/scroll_frame.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "studio/knowledge/artifact_detail_text.h"
#include "studio/knowledge/ui/article_draft_dialog.h"
#include "studio/knowledge/ui/artifact_detail_cards.h"
#include "studio/knowledge/ui/knowledge_widgets.h"

#include <QAbstractTextDocumentLayout>
#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTextDocument>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <cmath>

namespace ltt::studio {

namespace {

using DM = ArtifactDialogMetrics;
namespace C = knowledge_colors;

// The box, the right end of the header gradient and the scroll body each paint this colour
// themselves. They must agree, or edges would show where they meet.
QColor dialogFill(const KnowledgePalette& palette)
{
    return palette.dark ? QColor(0x2C, 0x2C, 0x2E) : QColor(Qt::white);
}

// Returns CSS for QTextDocument's rich text. Every theme-dependent colour is written into the
// string, so the sheet has to be built again for another palette.
QString markdownStyleSheet(const MarkdownSizes& s, const KnowledgePalette& palette)
{
    const QColor code = palette.dark ? QColor(0x0A, 0x84, 0xFF) : QColor(0x00, 0x7A, 0xFF);
    const QColor codeFill = palette.dark ? QColor(0x3A, 0x3A, 0x3C) : QColor(0xF1, 0xF1, 0xF4);
    const QColor quoteFill = palette.dark ? QColor(0x3A, 0x3A, 0x3C) : QColor(0xF5, 0xF6, 0xFA);
    // Line heights arrive as factors and the sheet states them in percent: 1.6 becomes 160%.
    // Rounding matters because 1.4 * 100 need not come out as exactly 140 in floating point.
    const auto percent = [](double lineHeight) { return qRound(lineHeight * 100); };
    QString css = QStringLiteral("body{font-size:%1px;color:%2;} p,li{line-height:%3%;}")
                      .arg(s.paragraph)
                      .arg(palette.primaryText.name())
                      .arg(percent(s.lineHeight));
    const double headings[] = {s.h1, s.h2, s.h3};
    // Levels count from 1 and the array from 0, hence level - 1. With the default sizes the first
    // pass gives h1 at 20px, weight 700 and 140% line height; h2 and h3 use weight 600.
    for (int level = 1; level <= 3; ++level)
        css += QStringLiteral("h%1{font-size:%2px;font-weight:%3;line-height:%4%;}")
                   .arg(level)
                   .arg(headings[level - 1])
                   .arg(level == 1 ? 700 : 600)
                   .arg(percent(s.headingLineHeight));
    // The number fills %1 first, then the two-string arg fills %2 and %3 in one go.
    css += QStringLiteral("code{font-size:%1px;color:%2;background-color:%3;}")
               .arg(s.code)
               .arg(code.name(), codeFill.name());
    // Code blocks stay light on dark in both themes, so these two colours do not consult the
    // palette.
    css += QStringLiteral("pre{background-color:#1E1E1E;color:#E5E5EA;}");
    css += QStringLiteral("blockquote{font-style:italic;color:%1;background-color:%2;}")
               .arg(palette.secondaryText.name(), quoteFill.name());
    css += QStringLiteral("a{color:%1;}").arg(palette.accentBlue.name());
    return css;
}

// A square box of the type colour at 10 % holding the type's icon.
QWidget* typeIconBox(KnowledgeArtifactType type, int screenWidth)
{
    const QColor colour = artifactTypeColour(type);
    auto* box = new KnowledgeBox({withAlpha(colour, 0.10), QColor(), DM::kIconBoxRadius, DM::kIconBoxPadding});
    box->setObjectName(QStringLiteral("artifactTypeIconBox"));
    // What is drawn is the SVG chosen by artifactTypeIcon; the code point is merely recorded as a
    // property that can be read back from the widget.
    box->setProperty("iconCode", artifactTypeIconCode(type));
    const int size = qRound(scaleForWidth(DM::kTypeIconSize, screenWidth));
    auto* icon = new SvgIcon(artifactTypeIcon(type), size, colour, IconBlendMode::srcIn);
    icon->setFixedSize(size, size);
    box->add(icon);
    // Fixed in both directions, so the box stays around its icon when the title next to it wraps
    // onto more lines.
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return box;
}

// The glyph is 2 px larger than the text: a size of 12 gives a 14 px icon. Fractions are cut for
// the widget's size, so 12.6 also gives 14.
QWidget* iconWithText(const QString& icon, const QString& text, const QColor& colour, double size, int weight = 400)
{
    auto* item = new QWidget;
    auto* row = bareRow(item, 4);
    auto* glyph = new SvgIcon(icon, size + 2, colour, IconBlendMode::srcIn);
    glyph->setFixedSize(int(size + 2), int(size + 2));
    row->addWidget(glyph);
    row->addWidget(detailText(text, colour, {size, weight}));
    return item;
}

// A borderless button that paints a background only while hovered. It acts on release instead of
// press, so the user can still back out by dragging off it before letting go.
class CloseTextButton : public QWidget {
public:
    CloseTextButton(std::function<void()> onTap, const KnowledgePalette& palette, int screenWidth)
        : m_onTap(std::move(onTap)), m_palette(palette)
    {
        setObjectName(QStringLiteral("artifactDialogClose"));
        setCursor(Qt::PointingHandCursor);
        auto* row = bareRow(this, 4);
        row->setContentsMargins(10, 6, 10, 6);
        const double size = scaleForWidth(14, screenWidth);
        auto* icon = new SvgIcon(QStringLiteral("assets/icons/knowledge/close.svg"), size + 2, palette.secondaryText,
                                 IconBlendMode::srcIn);
        icon->setFixedSize(int(size + 2), int(size + 2));
        row->addWidget(icon);
        row->addWidget(detailText(QStringLiteral("关闭"), palette.secondaryText, {size, 500}));
        // ArtifactDetailDialog::actionLabels reads this property, which lets it treat this class
        // and DialogActionButton alike without knowing either type.
        setProperty("label", QStringLiteral("关闭"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_hovered)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(m_palette.secondaryText, 0.12));
        p.drawRoundedRect(QRectF(rect()), 8, 8);
    }
    void enterEvent(QEnterEvent*) override { m_hovered = true, update(); }
    void leaveEvent(QEvent*) override { m_hovered = false, update(); }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // Qt sends the release to the widget that received the press, even when the pointer has
        // since left it, so the position has to be tested. The callback stays the last statement
        // because it may close the dialog this button belongs to.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
    KnowledgePalette m_palette;
    bool m_hovered = false;
};

} // namespace

// Types without a case of their own fall to the default, so a new enum value gets the general code
// without a compile error here.
int artifactTypeIconCode(KnowledgeArtifactType type)
{
    using T = KnowledgeArtifactType;
    switch (type) {
    case T::requirementAnalysis: return 0xF013D;
    case T::collaborationPlan: return 0xF26A;
    case T::webSourceList: return 0xF85A;
    case T::analysisReport: return 0xEE95;
    case T::articleDraft: return 0xEE93;
    case T::webPageContent: return 0xF02B2;
    case T::scratchpad: return 0xF653;
    default: return 0xEF03;
    }
}

// A null context, or a window whose size is still empty, yields 1280 x 800. Without that fallback
// the dialog and its scaled fonts would be computed from a width of zero.
QSize dialogScreenSize(const QWidget* context)
{
    const QWidget* window = context ? context->window() : nullptr;
    return window && !window->size().isEmpty() ? window->size() : QSize(1280, 800);
}

// --- Markdown --------------------------------------------------------------------------------

KnowledgeMarkdownView::KnowledgeMarkdownView(const QString& markdown, MarkdownSizes sizes,
                                             const KnowledgePalette& palette, bool grows, QWidget* parent)
    : convert::MarkdownView(grows, parent)
{
    setObjectName(QStringLiteral("knowledgeMarkdown"));
    // Viewport and widget are both left unpainted so that the fill of the dialog shows through
    // behind the text.
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QTextBrowser{background:transparent;}"));
    document()->setDocumentMargin(0);
    document()->setDefaultFont(uiFont(sizes.paragraph));
    // QTextDocument applies its default style sheet to HTML set afterwards and leaves existing
    // content alone, so this has to come before showMarkdown. The font and margin are set ahead of
    // the text as well, which avoids laying it out twice.
    document()->setDefaultStyleSheet(markdownStyleSheet(sizes, palette));
    QPalette colours = this->palette();
    // The sheet colours the body text; the palette entry covers text that no CSS rule reaches.
    colours.setColor(QPalette::Text, palette.primaryText);
    setPalette(colours);
    showMarkdown(markdown);
    connect(this, &QTextBrowser::anchorClicked, this, [](const QUrl& url) { convert::openLinkInBrowser(url.toString()); });
}

QLabel* detailText(const QString& text, const QColor& colour, DetailTextStyle style)
{
    auto* label = new QLabel(text);
    // QLabel guesses the format by default and would render text that looks like HTML as markup.
    // Artifact names and other content must appear literally, angle brackets included.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont font = uiFont(style.size, style.weight);
    font.setItalic(style.italic);
    font.setUnderline(style.underline);
    label->setFont(font);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, colour);
    label->setPalette(colours);
    if (style.selectable)
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

// --- controls --------------------------------------------------------------------------------

DialogActionButton::DialogActionButton(const QString& icon, const QString& label, const QColor& colour, int screenWidth,
                                       std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), m_label(label), m_colour(colour), m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("dialogActionButton"));
    // Read back by ArtifactDetailDialog::actionLabels; a control placed among the header's actions
    // without it would be listed as an empty string.
    setProperty("label", label);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(qRound(scaleForWidth(32, screenWidth)));
    auto* row = bareRow(this, 6);
    row->setContentsMargins(12, 0, 12, 0);
    const double iconSize = scaleForWidth(14, screenWidth);
    auto* glyph = new SvgIcon(icon, iconSize, colour, IconBlendMode::srcIn);
    // Rounded up so that a fractional icon size is not clipped: 14.7 gets a 15 px widget.
    glyph->setFixedSize(int(std::ceil(iconSize)), int(std::ceil(iconSize)));
    row->addWidget(glyph);
    auto* text = detailText(label, colour, {scaleForWidth(12, screenWidth), 500});
    // detailText turns wrapping on, but the button's height is fixed and has room for one line.
    text->setWordWrap(false);
    row->addWidget(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The mouse handler comes through here too, so calling it from code has the same effect as a
// click. An empty callback makes it do nothing.
void DialogActionButton::click()
{
    if (m_onTap)
        m_onTap();
}

void DialogActionButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(withAlpha(m_colour, 0.3), 1));
    p.setBrush(withAlpha(m_colour, m_hovered ? 0.16 : 0.08));
    // A 1 px pen is centred on its path, so insetting by half a pixel keeps the whole outline
    // inside the widget and lands it on full pixels.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

void DialogActionButton::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    update();
}

void DialogActionButton::leaveEvent(QEvent*)
{
    m_hovered = false;
    update();
}

void DialogActionButton::mouseReleaseEvent(QMouseEvent* e)
{
    // Testing the position lets the user cancel by releasing outside the button.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        click();
}

ArtifactMetaLine::ArtifactMetaLine(const QDateTime& createdAt, qint64 points, std::optional<QString> author,
                                   bool stacked, const KnowledgePalette& palette, int screenWidth, QWidget* parent)
    : QWidget(parent), m_palette(palette)
{
    setObjectName(QStringLiteral("artifactMetaLine"));
    // The two layouts are different pointer types, and the conditional needs one side cast to the
    // common base before it compiles.
    QBoxLayout* layout = stacked ? static_cast<QBoxLayout*>(new QVBoxLayout(this)) : new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(stacked ? 4 : 8);
    const double size = scaleForWidth(12, screenWidth);
    layout->addWidget(iconWithText(QStringLiteral("assets/icons/knowledge/clock.svg"), relativeTimeText(createdAt),
                                   palette.secondaryText, size));
    // An absent author leaves the item out entirely, whereas an empty string would still show the
    // person icon. ArtifactDetailDialog passes nullopt.
    if (author)
        layout->addWidget(iconWithText(QStringLiteral("assets/icons/knowledge/person.svg"), *author,
                                       palette.secondaryText, size));
    layout->addWidget(iconWithText(QStringLiteral("assets/icons/knowledge/points.svg"),
                                   QString::number(points) + QStringLiteral(" 积分"), C::amber, size, 600));
    // Maximum keeps the line from growing past its contents, so the tinted background hugs the
    // text instead of running across the header.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void ArtifactMetaLine::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(m_palette.secondaryText, 0.08));
    p.drawRoundedRect(QRectF(rect()), 8, 8);
}

QWidget* dialogCloseButton(std::function<void()> onTap, const KnowledgePalette& palette, int screenWidth)
{
    return new CloseTextButton(std::move(onTap), palette, screenWidth);
}

// Wraps the content in padding and a scroll frame. The trailing stretch takes up spare height, so
// short content stays at the top instead of being spread over the body.
QWidget* dialogScrollBody(QWidget* content, int screenWidth, const KnowledgePalette& palette)
{
    const int padding = dialogContentPadding(screenWidth);
    auto* holder = new QWidget;
    auto* column = bareColumn(holder, 0);
    column->setContentsMargins(padding, padding, padding, padding);
    column->addWidget(content);
    column->addStretch();
    auto* frame = new ScrollFrame(holder);
    frame->setObjectName(QStringLiteral("artifactDialogBody"));
    // The scroll view turned its holder's fill on, which on a see-through holder is never
    // painted yet still counts as opaque: the box under it was skipped and the screen kept
    // whatever the page had drawn there.
    if (auto* area = qobject_cast<QScrollArea*>(frame->scrollArea()); area && area->widget())
        area->widget()->setAutoFillBackground(false);
    // Captured by value below because the callback can run after this function has returned, when
    // the palette reference may no longer be valid.
    const QColor fill = dialogFill(palette);
    fillScrollFrameBackground(frame, [fill] { return fill; });
    return frame;
}

// --- header ----------------------------------------------------------------------------------

ArtifactDialogHeader::ArtifactDialogHeader(KnowledgeArtifactType type, const KnowledgePalette& palette, int screenWidth,
                                           QWidget* parent)
    : QWidget(parent), m_type(type), m_palette(palette), m_screenWidth(screenWidth)
{
    // Sets up the fixed structure with empty labels and empty places for the meta line and the
    // actions; show() has to be called to fill them. Compact widths stack the information above
    // the actions, wider ones put the actions at the right.
    setObjectName(QStringLiteral("artifactDialogHeader"));
    const int padding = dialogContentPadding(screenWidth);
    const bool compact = isCompactWidth(screenWidth);
    QBoxLayout* layout = compact ? static_cast<QBoxLayout*>(new QVBoxLayout(this)) : new QHBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding + 1);
    layout->setSpacing(compact ? DM::kActionsGapCompact : 16);

    auto* information = new QWidget;
    auto* infoColumn = bareColumn(information, 0);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(12);
    titleRow->addWidget(typeIconBox(type, screenWidth), 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    m_title = detailText(QString(), palette.primaryText, {scaleForWidth(DM::kTitleSize, screenWidth), 700});
    m_title->setObjectName(QStringLiteral("artifactDialogTitle"));
    titles->addWidget(m_title);
    m_subtitle = detailText(QString(), palette.secondaryText, {scaleForWidth(12, screenWidth)});
    m_subtitle->setObjectName(QStringLiteral("artifactDialogSubtitle"));
    titles->addWidget(m_subtitle);
    // The stretch gives the titles all the width the icon leaves, which is what long names wrap
    // against.
    titleRow->addLayout(titles, 1);
    infoColumn->addLayout(titleRow);
    infoColumn->addSpacing(DM::kMetaGap);
    // A layout of its own for a single widget, so show() can swap the meta line without disturbing
    // what surrounds it.
    m_metaSlot = new QVBoxLayout;
    m_metaSlot->setContentsMargins(0, 0, 0, 0);
    infoColumn->addLayout(m_metaSlot);
    layout->addWidget(information, 1);

    m_actions = new QWidget;
    m_actions->setObjectName(QStringLiteral("artifactDialogActions"));
    auto* actionsRow = bareRow(m_actions, 8);
    actionsRow->setAlignment(compact ? Qt::AlignLeft : Qt::AlignRight | Qt::AlignTop);
    layout->addWidget(m_actions, 0, compact ? Qt::AlignLeft : Qt::AlignTop);
}

// Takes over metaLine and the actions, which become children of the header through its layouts. It
// can be called repeatedly, but metaLine must be a new widget each time, since the previous one is
// deleted before the new one is added. The name hides QWidget::show(), so the plain call needs the
// base class spelled out.
void ArtifactDialogHeader::show(const QString& title, const QString& subtitle, QWidget* metaLine,
                                const std::vector<QWidget*>& actions)
{
    m_title->setText(title);
    m_subtitle->setText(subtitle);
    // An empty subtitle is hidden, not just blank, so it takes neither a line nor the spacing
    // above it.
    m_subtitle->setVisible(!subtitle.isEmpty());
    while (QLayoutItem* item = m_metaSlot->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_metaSlot->addWidget(metaLine, 0, Qt::AlignLeft);
    auto* row = m_actions->layout();
    // Taking an item out leaves its widget alive and parented. Buttons that are also in the new
    // list are therefore kept and added again in the new order, and only the others are dropped.
    // deleteLater lets a button whose own click led here finish handling its event first.
    while (QLayoutItem* item = row->takeAt(0)) {
        if (QWidget* old = item->widget(); old && std::find(actions.begin(), actions.end(), old) == actions.end())
            old->deleteLater();
        // Frees the layout's bookkeeping item; the widget it referred to is not touched.
        delete item;
    }
    for (QWidget* action : actions)
        row->addWidget(action);
}

void ArtifactDialogHeader::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF band = rect();
    QLinearGradient gradient(band.topLeft(), band.bottomRight());
    // Opaque ends: a see-through tint over the dark fill bands visibly.
    gradient.setColorAt(0, lerpColor(dialogFill(m_palette), artifactTypeColour(m_type), 0.08));
    gradient.setColorAt(1, dialogFill(m_palette));
    QPainterPath path;
    // Rounds just the top corners. The shape extends one radius below the band and is then cut
    // back to it: for a band 100 px high it is 120 px, so the lower curves fall between 100 and
    // 120 and are clipped away.
    path.addRoundedRect(band.adjusted(0, 0, 0, DM::kRadius), DM::kRadius, DM::kRadius);
    QPainterPath clip;
    clip.addRect(band);
    p.fillPath(path.intersected(clip), gradient);
    p.setPen(QPen(withAlpha(m_palette.secondaryText, 0.15), 1));
    p.drawLine(QPointF(0, band.bottom() + 0.5), QPointF(band.right(), band.bottom() + 0.5));
}

// --- frame -----------------------------------------------------------------------------------

namespace {

// Paints the dialog's fill and border. Being a child of the frame and not the frame itself, it can
// be resized and faded during the entrance while the shadow's margin remains.
class DialogBox : public QWidget {
public:
    explicit DialogBox(const KnowledgePalette& palette) : m_palette(palette) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(m_palette.dark ? QColor(0x49, 0x45, 0x4F) : QColor(0xE2, 0xE4, 0xEA), 1));
        p.setBrush(dialogFill(m_palette));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), DM::kRadius, DM::kRadius);
    }

private:
    KnowledgePalette m_palette;
};

} // namespace

ArtifactDialogFrame::ArtifactDialogFrame(KnowledgeArtifactType, const KnowledgePalette& palette, QSize screen,
                                         QWidget* parent)
    : QWidget(parent), m_palette(palette), m_screen(screen), m_boxSize(artifactDialogSize(screen)),
      m_box(new DialogBox(palette))
{
    setObjectName(QStringLiteral("artifactDialog"));
    // The margin around the box has to be see-through, so that the shadow blends over whatever
    // lies behind the dialog.
    setAttribute(Qt::WA_TranslucentBackground);
    m_box->setParent(this);
    // The 1 px margins at the top and sides keep the header and body off the border that DialogBox
    // draws. The bottom margin works out at 10, half the corner radius.
    m_column = bareColumn(m_box, 0);
    // The body stops short of the rounded bottom corners, which its square fill would cover.
    m_column->setContentsMargins(1, 1, 1, int(DM::kRadius / 2));
}

// Adds the shadow margin on both sides: a box of 800 x 600 asks for 832 x 632. boxRect() takes the
// same margin off again, so the two must change together.
QSize ArtifactDialogFrame::sizeHint() const
{
    return m_boxSize + QSize(2 * DM::kShadowRoom, 2 * DM::kShadowRoom);
}

// Derived from the current rect and not from m_boxSize, so the box follows when the frame is given
// a size other than its hint.
QRect ArtifactDialogFrame::boxRect() const
{
    return rect().adjusted(DM::kShadowRoom, DM::kShadowRoom, -DM::kShadowRoom, -DM::kShadowRoom);
}

void ArtifactDialogFrame::resizeEvent(QResizeEvent*)
{
    m_box->setGeometry(boxRect());
}

void ArtifactDialogFrame::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Uses the box's actual geometry, not boxRect(), so the shadow follows the box while it is
    // being scaled. It sits 6 px lower, half of kShadowOffsetY.
    const QRectF box = QRectF(m_box->geometry()).translated(0, DM::kShadowOffsetY / 2.0);
    // A soft shadow from a few widening, fading outlines.
    for (int i = DM::kShadowRoom; i > 0; i -= 2) {
        p.setBrush(QColor(0, 0, 0, m_palette.dark ? 10 : 5));
        p.drawRoundedRect(box.adjusted(-i / 2.0, -i / 4.0, i / 2.0, i / 2.0), DM::kRadius + i / 2.0,
                          DM::kRadius + i / 2.0);
    }
}

// --- the type dialogs ------------------------------------------------------------------------

ArtifactDetailCard::ArtifactDetailCard(KnowledgeArtifact artifact, KnowledgePalette palette, QWidget* page)
    : m_artifact(std::move(artifact)), m_palette(std::move(palette)), m_page(page)
{
}

// Virtual in the base class, because the dialog holds its card through a unique_ptr to
// ArtifactDetailCard.
ArtifactDetailCard::~ArtifactDetailCard() = default;

// Cards without controls of their own inherit this empty list; the dialog appends the close button
// itself, so an override should not add one.
std::vector<QWidget*> ArtifactDetailCard::buildActions(QWidget*, const KnowledgeArtifact&, const KnowledgePalette&)
{
    return {};
}

ArtifactDetailDialog::ArtifactDetailDialog(std::unique_ptr<ArtifactDetailCard> card, QSize screen, QWidget* parent)
    : ArtifactDialogFrame(card->artifact().type, card->palette(), screen, parent), m_card(std::move(card))
{
    // Has to precede buildActions and buildBody: until it is set, screenWidth() returns the
    // default of 1000 whatever the real window is.
    m_card->setScreenWidth(screen.width());
    const KnowledgeArtifact& a = m_card->artifact();
    const KnowledgePalette& palette = m_card->palette();
    m_header = new ArtifactDialogHeader(a.type, palette, screen.width());
    m_actions = m_card->buildActions(this, a, palette);
    // Appended after the card's own controls, which puts closing last in the header.
    m_actions.push_back(dialogCloseButton([this] { closeModalPanel(this); }, palette, screen.width()));
    m_header->show(a.name, QString(),
                   new ArtifactMetaLine(a.createdAt, a.finalDeductionPower, std::nullopt,
                                        isCompactWidth(screen.width()), palette, screen.width()),
                   m_actions);
    column()->addWidget(m_header);
    // The stretch of 1 hands the body all the height the header does not need.
    column()->addWidget(m_card->buildBody(a, palette), 1);

    // Starts invisible, so nothing flashes up before the first animation frame. The box takes
    // ownership of the effect through setGraphicsEffect, and the fade then drives it by pointer.
    auto* effect = new QGraphicsOpacityEffect(box());
    effect->setOpacity(0);
    box()->setGraphicsEffect(effect);
    m_fade = new QVariantAnimation(this);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    m_fade->setDuration(DM::kFadeMs);
    QEasingCurve easeOut(QEasingCurve::BezierSpline);
    // One cubic segment from (0,0) to (1,1), the curve CSS calls ease-out: quick at first, then
    // settling. A spline has to end at (1,1) to be valid.
    easeOut.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    m_fade->setEasingCurve(easeOut);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this, effect](const QVariant& v) {
        m_opacity = v.toDouble();
        effect->setOpacity(m_opacity);
    });
    m_grow = new QVariantAnimation(this);
    m_grow->setStartValue(DM::kScaleFrom);
    m_grow->setEndValue(1.0);
    m_grow->setDuration(DM::kScaleMs);
    // This curve overshoots its end value before settling, so the scale passes 1.0 for a moment. A
    // fifth of the way through, the curve stands at 1.25, which gives 0.9 + 0.1 * 1.25 = 1.025.
    QEasingCurve elastic(QEasingCurve::OutElastic);
    elastic.setPeriod(DM::kElasticPeriod);
    elastic.setAmplitude(1.0);
    m_grow->setEasingCurve(elastic);
    connect(m_grow, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_scale = v.toDouble();
        applyEntrance();
    });
    connect(m_grow, &QVariantAnimation::finished, this, [this] {
        // The box must end at its full size however the last frame fell.
        m_scale = 1.0;
        applyEntrance();
    });
}

ArtifactDetailDialog::~ArtifactDetailDialog() = default;

// m_actions holds the same pointers, in the same order, that the constructor gave to the header.
QStringList ArtifactDetailDialog::actionLabels() const
{
    QStringList labels;
    for (QWidget* action : m_actions)
        labels << action->property("label").toString();
    return labels;
}

// False before the first show. Both animations start together, so after 200 ms it is the growth
// that keeps this true until 300 ms.
bool ArtifactDetailDialog::isEntering() const
{
    return m_fade->state() == QAbstractAnimation::Running || m_grow->state() == QAbstractAnimation::Running;
}

void ArtifactDetailDialog::showEvent(QShowEvent* event)
{
    ArtifactDialogFrame::showEvent(event);
    // Qt sends a show event each time a hidden widget appears again; the flag limits the entrance
    // to the first one.
    if (m_started)
        return;
    m_started = true;
    m_fade->start();
    m_grow->start();
}

void ArtifactDetailDialog::resizeEvent(QResizeEvent* event)
{
    // The base class sets the box to its full size, so the scale must be applied after it. This
    // keeps a resize during the entrance from jumping to full size, and lays the box out at 0.9
    // before the animation has begun.
    ArtifactDialogFrame::resizeEvent(event);
    applyEntrance();
}

// Scales by changing the geometry, not by a transform, so the contents are laid out anew at every
// step. A full box of 800 x 600 at 0.9 becomes 720 x 540, moved in by 40 px left and right and 30
// px top and bottom.
void ArtifactDetailDialog::applyEntrance()
{
    const QRect full = boxRect();
    const QSize scaled(qRound(full.width() * m_scale), qRound(full.height() * m_scale));
    QRect rect(QPoint(0, 0), scaled);
    rect.moveCenter(full.center());
    box()->setGeometry(rect);
}

QWidget* artifactDialogFor(const std::vector<KnowledgeArtifact>& artifacts, const KnowledgeArtifact& artifact,
                           QWidget* page, const KnowledgePalette& palette)
{
    // The page serves to find the window's size here and is also passed on to whichever dialog is
    // built.
    const QSize screen = dialogScreenSize(page);
    // A null card is the normal answer for types without a dialog of their own, not an error. The
    // detail dialog is created without a parent, so the caller has to take ownership of it.
    if (std::unique_ptr<ArtifactDetailCard> card = detailCardFor(artifact, palette, page))
        return new ArtifactDetailDialog(std::move(card), screen);
    return new ArticleDraftDialog(artifact, palette, artifacts, page,
                                  artifact.type == KnowledgeArtifactType::articleDraft, screen);
}

} // namespace ltt::studio

#include "moc_artifact_dialog.cpp"
