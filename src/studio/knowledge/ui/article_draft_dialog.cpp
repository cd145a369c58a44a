/*
 * Shows one artifact's text in a dialog and, for a draft with several versions, lets the user move
 * between them by chip, swipe or wheel. The dialog owns the selection as m_current and
 * m_currentIndex, which must agree before refreshHeader redraws what depends on them. A chip tap
 * goes from the bar to selectVersion, which then slides the pager; a swipe slides the pager first
 * and reaches the dialog through showPage. setUp rebuilds the whole content for another artifact.
 * Comparing closes the dialog and navigates away, while inserting runs as a coroutine.
 */
#include "studio/knowledge/ui/article_draft_dialog.h"

#include "core/logging.h"
#include "editor/ai/article_from_content.h"
#include "kit/modal_panel.h"
#include "kit/scroll_frame.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "kit/toasts.h"
#include "shell/navigation_history.h"
#include "studio/knowledge/artifact_detail_text.h"
#include "studio/knowledge/knowledge_payloads.h"
#include "studio/knowledge/knowledge_summary.h"
#include "studio/knowledge/ui/knowledge_widgets.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVariantAnimation>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

namespace ltt::studio {

namespace {

namespace C = knowledge_colors;

constexpr int kMarkMs = 250;
constexpr int kDotMs = 200;


MarkdownSizes singleSizes()
{
    return {20, 16, 14, 13, 12, 1.3, 1.6};
}

MarkdownSizes pagerSizes()
{
    return {18, 16, 13, 12, 11, 1.3, 1.6};
}

std::optional<ArticleDraftPayload> draftPayload(const KnowledgeArtifact& artifact)
{
    // A payload that does not read is logged and becomes an empty optional, so the callers fall
    // back to an unknown author and no collaboration card instead of losing the dialog.
    try {
        return ArticleDraftPayload::fromJson(artifact.data);
    } catch (const PayloadReadError& error) {
        logWarn(QStringLiteral("draft %1 does not read: %2").arg(artifact.id, QString::fromUtf8(error.what())));
        return std::nullopt;
    }
}

QWidget* markdownBox(const QString& markdown, MarkdownSizes sizes, const KnowledgePalette& palette)
{
    auto* box = new KnowledgeBox({palette.dark ? QColor(0x2C, 0x2C, 0x2E) : QColor(Qt::white),
                                  withAlpha(palette.secondaryText, 0.2), 12, 16});
    box->setObjectName(QStringLiteral("draftMarkdownBox"));
    box->add(new KnowledgeMarkdownView(markdown, sizes, palette));
    return box;
}

QWidget* glyphText(const QString& iconPath, const QColor& iconColour, const QString& text, const QColor& colour,
                   double size, int weight = 400)
{
    auto* item = new QWidget;
    auto* row = bareRow(item, 6);
    // The glyph is 2 larger than the text beside it, so a 12 text gets a 14 glyph; a fractional
    // size is cut to whole pixels for the widget.
    auto* glyph = new SvgIcon(iconPath, size + 2, iconColour, IconBlendMode::srcIn);
    glyph->setFixedSize(int(size + 2), int(size + 2));
    row->addWidget(glyph);
    auto* label = detailText(text, colour, {size, weight});
    label->setWordWrap(false);
    row->addWidget(label);
    return item;
}

// One version chip: a dot and the name; the mark slides in and out.
class VersionChip : public QWidget {
public:
    // The chip keeps its own copy of the version and hands that copy to onTap, so it does not
    // depend on the list it was built from.
    VersionChip(KnowledgeArtifact version, const KnowledgePalette& palette, int screenWidth,
                std::function<void(const KnowledgeArtifact&)> onTap)
        : m_version(std::move(version)), m_palette(palette), m_onTap(std::move(onTap)),
          m_animation(new QVariantAnimation(this))
    {
        setObjectName(QStringLiteral("versionChip"));
        setCursor(Qt::PointingHandCursor);
        auto* row = bareRow(this, 6);
        // The left margin of 22 makes room for the dot, which paintEvent draws around x 12 with
        // radius 4: it ends at 16, 6 before the name.
        row->setContentsMargins(22, 6, 12, 6);
        m_name = detailText(m_version.name, palette.primaryText, {scaleForWidth(12, screenWidth)});
        m_name->setWordWrap(false);
        row->addWidget(m_name);
        m_animation->setDuration(kMarkMs);
        // The animation only moves m_mark between 0 and 1; paintEvent derives the chip's colours
        // from it.
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            m_mark = v.toDouble();
            update();
        });
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    const KnowledgeArtifact& version() const { return m_version; }
    bool isCurrent() const { return m_current; }
    void setCurrent(bool current)
    {
        // The bar calls this on its chips at each header refresh, so an unchanged state must
        // return here or the animation would restart without need.
        if (current == m_current)
            return;
        m_current = current;
        QFont font = m_name->font();
        font.setWeight(current ? QFont::DemiBold : QFont::Normal);
        m_name->setFont(font);
        m_animation->stop();
        // Starting from the present mark rather than from 0 or 1 lets a change in mid-slide
        // continue without a jump: a chip unmarked at 0.4 fades from 0.4 to 0.
        m_animation->setStartValue(m_mark);
        m_animation->setEndValue(current ? 1.0 : 0.0);
        if (isVisible()) {
            m_animation->start();
        } else {
            // A chip that is not on screen takes its final look at once, so a newly built bar
            // opens with the current version already marked.
            m_mark = current ? 1.0 : 0.0;
            update();
        }
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor accent = m_palette.accentBlue;
        const QColor border = lerpColor(withAlpha(m_palette.secondaryText, 0.25), accent, m_mark);
        p.setPen(QPen(border, 1));
        p.setBrush(withAlpha(accent, 0.10 * m_mark));
        // The half-pixel inset keeps the 1 wide outline wholly inside the widget; drawn on the
        // edge itself, half of it would be clipped.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
        const QPointF centre(12, height() / 2.0);
        p.setPen(QPen(lerpColor(m_palette.secondaryText, accent, m_mark), 1));
        p.setBrush(withAlpha(accent, m_mark));
        p.drawEllipse(centre, 4, 4);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // The tap counts on release and only inside the chip, so sliding off before letting go
        // cancels it.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_onTap)
            m_onTap(m_version);
    }

private:
    KnowledgeArtifact m_version;
    KnowledgePalette m_palette;
    std::function<void(const KnowledgeArtifact&)> m_onTap;
    QVariantAnimation* m_animation;
    QLabel* m_name;
    double m_mark = 0;
    bool m_current = false;
};

// The dots under the pager: the marked one 24 wide, the rest 8; widths slide over 200 ms.
class PageDots : public QWidget {
public:
    PageDots(int count, QColor accent, QColor idle) : m_count(count), m_accent(accent), m_idle(idle),
          m_animation(new QVariantAnimation(this))
    {
        setObjectName(QStringLiteral("pageDots"));
        setFixedHeight(8);
        m_animation->setDuration(kDotMs);
        // The animated value is a progress from 0 to 1 shared by the dots, not a width; dotWidth
        // turns it into each dot's size.
        m_animation->setStartValue(0.0);
        m_animation->setEndValue(1.0);
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            m_t = v.toDouble();
            update();
        });
    }
    void mark(int index)
    {
        if (index == m_to)
            return;
        // The old target becomes the start, so only the dot being left and the dot being reached
        // change their width.
        m_from = m_to;
        m_to = index;
        // Progress restarts at 0 for a visible slide; while hidden it goes straight to 1, so the
        // first mark made during construction needs no animation.
        m_t = 0;
        if (isVisible())
            m_animation->start();
        else
            m_t = 1;
        update();
    }
    double dotWidth(int i) const
    {
        // The dot left shrinks from 24 to 8 while the new one grows from 8 to 24. Halfway both are
        // 16, so the row's total width stays the same and the other dots don't shift outwards. On
        // the first mark m_from is -1 and only one dot grows.
        const double from = i == m_from ? 24 : 8;
        const double to = i == m_to ? 24 : 8;
        return from + (to - from) * m_t;
    }
    // One wide dot, the others narrow, and gaps of 6: three dots need 24 + 8 + 8 + 12 = 52, which
    // is 3 * 8 + 16 + 2 * 6.
    QSize sizeHint() const override { return {m_count * 8 + 16 + (m_count - 1) * 6, 8}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        double total = (m_count - 1) * 6;
        for (int i = 0; i < m_count; ++i)
            total += dotWidth(i);
        // The total is measured with the widths of this moment, so the row stays centred during a
        // slide too.
        double x = (width() - total) / 2;
        for (int i = 0; i < m_count; ++i) {
            const double w = dotWidth(i);
            // The colour switches to the new dot at once; only the widths slide.
            p.setBrush(i == m_to ? m_accent : m_idle);
            p.drawRoundedRect(QRectF(x, 0, w, 8), 4, 4);
            x += w + 6;
        }
    }

private:
    int m_count;
    QColor m_accent;
    QColor m_idle;
    QVariantAnimation* m_animation;
    // -1 stands for no dot: until the first mark the dots are all narrow and idle.
    int m_from = -1;
    int m_to = -1;
    double m_t = 1;
};

} // namespace

// --- version bar -----------------------------------------------------------------------------

VersionHistoryBar::VersionHistoryBar(const std::vector<KnowledgeArtifact>& versions, const KnowledgePalette& palette,
                                     int screenWidth, QWidget* parent)
    : QWidget(parent), m_palette(palette)
{
    setObjectName(QStringLiteral("versionHistoryBar"));
    auto* row = bareRow(this, 12);
    const int padding = dialogContentPadding(screenWidth);
    // The extra unit at the bottom leaves room for the separator that paintEvent draws along the
    // lower edge.
    row->setContentsMargins(padding, 10, padding, 11);
    row->addWidget(glyphText(knowledgeIconPath("history"), palette.accentBlue, QStringLiteral("版本历史"), palette.primaryText,
                             scaleForWidth(13, screenWidth), 600));
    auto* chips = new QWidget;
    auto* chipRow = bareRow(chips, 8);
    for (const KnowledgeArtifact& version : versions) {
        // A tap is only passed on as a signal. The bar does not mark the chip itself but waits for
        // setCurrent, so the dialog's selection decides what is shown.
        auto* chip = new VersionChip(version, palette, screenWidth,
                                     [this](const KnowledgeArtifact& v) { Q_EMIT chipTapped(v); });
        chipRow->addWidget(chip);
        m_chips.push_back(chip);
    }
    chipRow->addStretch();
    auto* scroll = makeTransparentScrollArea();
    scroll->setWidget(chips);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chips->setAutoFillBackground(false);
    chips->adjustSize();
    // Vertical scrolling is off, so the area must be tall enough for the chips by itself: their
    // hint plus 8.
    scroll->setFixedHeight(chips->sizeHint().height() + 8);
    row->addWidget(scroll, 1);
}

void VersionHistoryBar::setCurrent(const QString& id)
{
    m_currentId = id;
    for (QWidget* chip : m_chips) {
        // The cast holds because the constructor puts nothing but VersionChip objects into
        // m_chips; adding another widget type there would break it.
        auto* versionChip = static_cast<VersionChip*>(chip);
        // An id that matches no chip unmarks them all.
        versionChip->setCurrent(versionChip->version().id == id);
    }
}

void VersionHistoryBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), withAlpha(m_palette.accentBlue, 0.04));
    p.setPen(QPen(withAlpha(m_palette.secondaryText, 0.15), 1));
    p.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
}

// --- pager -----------------------------------------------------------------------------------

VersionPager::VersionPager(const std::vector<KnowledgeArtifact>& versions, const KnowledgePalette& palette,
                           int screenWidth, QWidget* parent)
    : QWidget(parent), m_palette(palette), m_viewport(new QWidget), m_slide(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("versionPager"));
    auto* column = bareColumn(this, 12);
    const double small = scaleForWidth(12, screenWidth);
    column->addWidget(glyphText(knowledgeIconPath("swipe"), C::blue,
                                QStringLiteral("滑动切换版本 (") + QString::number(versions.size())
                                    + QStringLiteral("个版本)"),
                                palette.primaryText, 12, 600));
    m_viewport->setObjectName(QStringLiteral("versionPages"));
    column->addWidget(m_viewport);
    for (const KnowledgeArtifact& version : versions) {
        // The pages are children of the viewport without a layout, because placePages sets their
        // geometry by hand to slide them sideways. They are built at once, one per version and in
        // the same order, so a page index is also a version index.
        auto* page = new QWidget(m_viewport);
        page->setObjectName(QStringLiteral("versionPage"));
        page->setProperty("artifactId", version.id);
        auto* pageColumn = bareColumn(page, 10);
        auto* meta = new QWidget;
        auto* metaRow = bareRow(meta, 8);
        metaRow->addWidget(glyphText(knowledgeIconPath("clock"), palette.secondaryText, relativeTimeText(version.createdAt),
                                     palette.secondaryText, small));
        metaRow->addStretch();
        if (version.authorNickname)
            metaRow->addWidget(glyphText(knowledgeIconPath("person"), palette.secondaryText, *version.authorNickname,
                                         palette.secondaryText, small));
        pageColumn->addWidget(meta);
        pageColumn->addWidget(markdownBox(artifactDraftText(version), pagerSizes(), palette));
        pageColumn->addStretch();
        m_pages.push_back(page);
    }
    m_dots = new PageDots(int(versions.size()), palette.accentBlue, withAlpha(palette.secondaryText, 0.3));
    column->addWidget(m_dots);

    m_slide->setDuration(kSlideMs);
    QEasingCurve easeInOut(QEasingCurve::BezierSpline);
    // These control points are the usual ease-in-out curve: slow at both ends, fastest in the
    // middle.
    easeInOut.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    m_slide->setEasingCurve(easeInOut);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        // The offset is measured in pages, not pixels: 1.5 shows the right half of page 1 and the
        // left half of page 2.
        m_offset = v.toDouble();
        placePages();
    });
    setCursor(Qt::OpenHandCursor);
}

void VersionPager::setMarkedDot(int index)
{
    // Marks the dot without moving the pages; the dialog calls it from refreshHeader, once its own
    // index has changed.
    m_marked = index;
    static_cast<PageDots*>(m_dots)->mark(index);
}

void VersionPager::jumpTo(int page)
{
    if (page < 0 || page >= pageCount())
        return;
    // A running slide has to stop first, or its next step would overwrite the offset set here.
    m_slide->stop();
    m_page = page;
    m_offset = page;
    placePages();
}

void VersionPager::animateTo(int page)
{
    if (page < 0 || page >= pageCount())
        return;
    // m_page names the target as soon as the slide starts, while m_offset still holds what is on
    // screen. A further swipe during the slide therefore counts from the target.
    m_page = page;
    m_slide->stop();
    // Starting at the present offset lets the slide take over smoothly from a drag or from an
    // interrupted slide.
    m_slide->setStartValue(m_offset);
    m_slide->setEndValue(double(page));
    m_slide->start();
}

bool VersionPager::isSliding() const
{
    return m_slide->state() == QAbstractAnimation::Running;
}

void VersionPager::swipeTo(int page)
{
    if (page < 0 || page >= pageCount())
        return;
    // Only this path emits swiped. jumpTo and animateTo stay silent, so a move ordered by the
    // dialog does not come back to it as a user's swipe.
    animateTo(page);
    Q_EMIT swiped(page);
}

void VersionPager::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The offset in pages stays valid at any width, so a resize only needs the pixel positions
    // computed again.
    placePages();
}

void VersionPager::placePages()
{
    // At least 1, so that pages are never measured or placed with a width of zero before the first
    // layout.
    const int w = std::max(1, m_viewport->width());
    int tallest = 0;
    for (QWidget* page : m_pages) {
        const int h = page->hasHeightForWidth() ? page->heightForWidth(w) : page->sizeHint().height();
        // The pages share the height of the tallest one, so turning to a shorter text does not
        // change the dialog's layout.
        tallest = std::max(tallest, h);
    }
    // Set only on a change: a new minimum height asks for another layout pass, which can lead back
    // here through resizeEvent.
    if (m_viewport->minimumHeight() != tallest)
        m_viewport->setMinimumHeight(tallest);
    // With a width of 400 and an offset of 0.25, page 0 stands at -100 and page 1 at 300.
    for (std::size_t i = 0; i < m_pages.size(); ++i)
        m_pages[i]->setGeometry(int(std::round((double(i) - m_offset) * w)), 0, w, std::max(tallest, m_viewport->height()));
}

void VersionPager::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(e);
    // A press holds a sliding page where it is, and the drag goes on from that offset.
    m_slide->stop();
    m_dragStart = e->position();
    m_dragFrom = m_offset;
    e->accept();
}

void VersionPager::mouseMoveEvent(QMouseEvent* e)
{
    if (!m_dragStart)
        return;
    const double dx = e->position().x() - m_dragStart->x();
    // Dragging left raises the offset: from page 1, 100 pixels left on a width of 400 gives 1.25.
    // The clamp stops the drag at the first and last page.
    m_offset = std::clamp(m_dragFrom - dx / std::max(1, m_viewport->width()), 0.0, double(pageCount() - 1));
    placePages();
}

void VersionPager::mouseReleaseEvent(QMouseEvent* e)
{
    if (!m_dragStart)
        return;
    const double dx = e->position().x() - m_dragStart->x();
    // Ends the drag, so later moves and releases are ignored until the next press.
    m_dragStart.reset();
    // A fifth of a page is enough to turn it; less springs back.
    const double moved = -dx / std::max(1, m_viewport->width());
    // The distance is judged from m_page and turns at most one page. On a width of 400, 100 pixels
    // are 0.25 and turn it, while 60 are 0.15 and do not. At either end the target stays m_page,
    // so the page springs back.
    int target = m_page;
    if (moved > 0.2)
        target = std::min(pageCount() - 1, m_page + 1);
    else if (moved < -0.2)
        target = std::max(0, m_page - 1);
    if (target != m_page)
        swipeTo(target);
    else
        animateTo(m_page);
}

void VersionPager::wheelEvent(QWheelEvent* e)
{
    // A purely vertical turn goes to the base class, which ignores it, so the scroll area around
    // the pager can scroll the text.
    const int dx = e->angleDelta().x();
    if (dx == 0)
        return QWidget::wheelEvent(e);
    // Touchpads send many small steps, so they are summed until they reach 120, one notch of an
    // ordinary wheel: four steps of 30 turn one page. While a page slides the sum grows but turns
    // nothing.
    m_wheel += dx;
    if (std::abs(m_wheel) >= 120 && !isSliding()) {
        // A positive sum goes back, a negative one forward. The sum is cleared even when there is
        // no page in that direction.
        const int target = m_wheel > 0 ? m_page - 1 : m_page + 1;
        m_wheel = 0;
        if (target >= 0 && target < pageCount())
            swipeTo(target);
    }
    e->accept();
}

// --- collaboration -----------------------------------------------------------------------------

QWidget* collaborationInfoCard(const KnowledgeArtifact& artifact, const KnowledgePalette& palette)
{
    const std::optional<ArticleDraftPayload> draft = draftPayload(artifact);
    // Null means there is nothing to show, and refreshHeader then leaves the slot empty, without
    // the spacing.
    if (!draft || !(draft->memberName || draft->rounds || draft->qualityScore || draft->collaborationStrategy))
        return nullptr;
    auto* card = new KnowledgeBox({withAlpha(C::violet, 0.05), withAlpha(C::violet, 0.15), 12, 16});
    card->setObjectName(QStringLiteral("collaborationInfoCard"));
    card->add(glyphText(knowledgeIconPath("group"), C::violet, QStringLiteral("协作信息"), C::violet, 14, 600));
    auto* tags = new WrapRow(8);
    tags->setObjectName(QStringLiteral("collaborationTags"));
    const KnowledgeTagStyle style {11, 600, 12, 8, 4, 0.10, 0.20};
    if (draft->memberName)
        tags->add(new KnowledgeTag(*draft->memberName + QStringLiteral("协作"), C::violet, style));
    // Zero rounds get no tag, though the key is present.
    if (draft->rounds && *draft->rounds > 0)
        tags->add(new KnowledgeTag(QString::number(*draft->rounds) + QStringLiteral("轮协作"), C::green, style));
    // One decimal is always written, so a score of 8 reads "8.0分".
    if (draft->qualityScore)
        tags->add(new KnowledgeTag(QString::number(*draft->qualityScore, 'f', 1) + QStringLiteral("分"), C::amber, style));
    card->add(tags, 12);
    return card;
}

// --- dialog ----------------------------------------------------------------------------------

ArticleDraftDialog::ArticleDraftDialog(const KnowledgeArtifact& artifact, const KnowledgePalette& palette,
                                       std::vector<KnowledgeArtifact> artifacts, QWidget* page, bool isArticleDraft,
                                       QSize screen, QWidget* parent)
    : ArtifactDialogFrame(artifact.type, palette, screen, parent), m_palette(palette), m_page(page),
      m_isArticleDraft(isArticleDraft), m_navigate(&navigateWithHistory)
{
    setObjectName(QStringLiteral("articleDraftDialog"));
    setUp(artifact, std::move(artifacts));
}

ArticleDraftDialog::~ArticleDraftDialog() = default;

void ArticleDraftDialog::setArtifact(const KnowledgeArtifact& artifact, std::vector<KnowledgeArtifact> artifacts)
{
    // The same artifact again changes nothing: the dialog keeps its page and the list passed along
    // is not used.
    if (artifact.id == m_current.id)
        return;
    setUp(artifact, std::move(artifacts));
}

void ArticleDraftDialog::setUp(const KnowledgeArtifact& artifact, std::vector<KnowledgeArtifact> artifacts)
{
    // takeAt hands over the layout item, which must be deleted here, but not its widget. The
    // widget is hidden at once and deleted later, so it is off the screen immediately while code
    // of its own that may still be running can finish.
    while (QLayoutItem* item = column()->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    // These point into the content just dropped. They are set again only for a draft with several
    // versions, so they must be cleared here for the other cases.
    m_bar = nullptr;
    m_pager = nullptr;
    m_current = artifact;
    // Only drafts count as versions, so for an artifact of another type the index stays -1 and no
    // version is marked.
    m_versions = articleDraftsOf(artifacts);
    m_currentIndex = -1;
    for (std::size_t i = 0; i < m_versions.size(); ++i) {
        if (m_versions[i].id == artifact.id) {
            m_currentIndex = int(i);
            break;
        }
    }

    m_header = new ArtifactDialogHeader(artifact.type, m_palette, screenWidth());
    column()->addWidget(m_header);
    if (m_isArticleDraft && hasMultipleVersions()) {
        m_bar = new VersionHistoryBar(m_versions, m_palette, screenWidth());
        connect(m_bar, &VersionHistoryBar::chipTapped, this,
                [this](const KnowledgeArtifact& version) { selectVersion(version); });
        column()->addWidget(m_bar);
    }
    m_body = buildBody();
    column()->addWidget(m_body, 1);
    // Comes after the header, the bar and the body are built, because it fills the header, marks
    // the chip and the dot, and uses the slot made in buildBody.
    refreshHeader();
    if (m_pager && m_currentIndex >= 0) {
        m_pager->jumpTo(m_currentIndex);
        // The pages have their width only once laid out: the first frame puts them in place again.
        QPointer<VersionPager> pager(m_pager);
        // The index is copied for the delayed call, and the guarded pointer covers a pager that
        // another setUp has replaced by then.
        const int index = m_currentIndex;
        QTimer::singleShot(0, this, [pager, index] {
            if (pager)
                pager->jumpTo(index);
        });
    }
}

QWidget* ArticleDraftDialog::buildBody()
{
    auto* content = new QWidget;
    auto* layout = bareColumn(content, 0);
    // An empty place above the text. refreshHeader exchanges the card in it on a version change,
    // without rebuilding the pages below.
    m_collaborationSlot = new QVBoxLayout;
    m_collaborationSlot->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_collaborationSlot);
    // The previous card belonged to the old body; forgetting it here keeps refreshHeader from
    // touching a widget that is on its way out.
    m_collaboration = nullptr;
    // An artifact that is no draft shows its own text even when the task has versions: paging
    // through drafts would leave the header naming one thing and the body showing another.
    if (m_isArticleDraft && hasMultipleVersions()) {
        m_pager = new VersionPager(m_versions, m_palette, screenWidth());
        m_pager->setMarkedDot(m_currentIndex);
        connect(m_pager, &VersionPager::swiped, this, [this](int page) { showPage(page); });
        layout->addWidget(m_pager);
    } else {
        layout->addWidget(markdownBox(artifactDraftText(m_current), singleSizes(), m_palette));
    }
    return dialogScrollBody(content, screenWidth(), m_palette);
}

void ArticleDraftDialog::refreshHeader()
{
    const QString subtitle = m_isArticleDraft && hasMultipleVersions() && m_currentIndex >= 0
                                 ? QStringLiteral("版本 ") + versionLabel()
                                 : QString();
    const std::optional<ArticleDraftPayload> draft = draftPayload(m_current);
    const QString author = draft && draft->memberName ? *draft->memberName : QStringLiteral("未知作者");

    m_actions.clear();
    // Unlike the bar and the pager, this button does not ask for m_isArticleDraft, so another kind
    // of artifact offers the comparison as well.
    if (hasMultipleVersions())
        m_actions.push_back(new DialogActionButton(knowledgeIconPath("compare"), QStringLiteral("对比"), m_palette.accentBlue,
                                                   screenWidth(), [this] { (void)compareDraftVersions(); }));
    m_actions.push_back(new DialogActionButton(knowledgeIconPath("insert"), QStringLiteral("插入爆文"), m_palette.secondaryText,
                                               screenWidth(), [this] { (void)runInsert(); }));
    m_actions.push_back(dialogCloseButton([this] { closeModalPanel(this); }, m_palette, screenWidth()));
    m_header->show(m_current.name, subtitle,
                   new ArtifactMetaLine(m_current.createdAt, m_current.finalDeductionPower, author, false, m_palette,
                                        screenWidth()),
                   m_actions);

    if (m_collaboration) {
        m_collaboration->hide();
        m_collaboration->deleteLater();
        m_collaboration = nullptr;
    }
    // Removes the old spacing along with the card's item; otherwise each refresh would add another
    // 16 above the text.
    while (QLayoutItem* item = m_collaborationSlot->takeAt(0))
        delete item;
    if (QWidget* card = collaborationInfoCard(m_current, m_palette)) {
        m_collaboration = card;
        m_collaborationSlot->addWidget(card);
        m_collaborationSlot->addSpacing(16);
    }
    if (m_bar)
        m_bar->setCurrent(m_current.id);
    if (m_pager)
        m_pager->setMarkedDot(m_currentIndex);
}

QString ArticleDraftDialog::versionLabel() const
{
    // The qualified name reaches the function in the namespace; without it the call would find
    // this method, which takes no arguments.
    return studio::versionLabel(int(m_versions.size()), m_currentIndex);
}

QStringList ArticleDraftDialog::actionLabels() const
{
    QStringList labels;
    for (QWidget* action : m_actions)
        labels << action->property("label").toString();
    return labels;
}

void ArticleDraftDialog::showPage(int index)
{
    // Also returns for the page already current, so a repeated signal does not rebuild the header.
    if (index < 0 || index >= int(m_versions.size()) || index == m_currentIndex)
        return;
    // Index and artifact change together before the refresh, which reads both. The pager needs no
    // order here, as it is already sliding to this page.
    m_currentIndex = index;
    m_current = m_versions[std::size_t(index)];
    refreshHeader();
}

void ArticleDraftDialog::selectVersion(const KnowledgeArtifact& version)
{
    // The version is looked up by id and the dialog's own entry is used, not the one passed in; an
    // unknown id changes nothing.
    int position = -1;
    for (std::size_t i = 0; i < m_versions.size(); ++i) {
        if (m_versions[i].id == version.id) {
            position = int(i);
            break;
        }
    }
    if (position == -1 || position == m_currentIndex)
        return;
    m_current = m_versions[std::size_t(position)];
    m_currentIndex = position;
    refreshHeader();
    QPointer<VersionPager> pager(m_pager);
    // The slide starts on the next pass of the event loop, after the header and card have changed.
    // animateTo does not emit swiped, so showPage is not called for it.
    QTimer::singleShot(0, this, [pager, position] {
        if (pager)
            pager->animateTo(position);
    });
}

bool ArticleDraftDialog::compareDraftVersions()
{
    // Checked here too, since the method can be called without the button that refreshHeader
    // offers only for several versions.
    if (m_versions.size() < 2) {
        showErrorToast(this, QStringLiteral("需要至少两个版本才能进行对比"));
        return false;
    }
    try {
        QVariantList files;
        for (const KnowledgeArtifact& version : m_versions)
            files.append(draftDiffFile(version));
        // An equal copy, not one of the list's entries: the comparison page matches it by value.
        const QVariantMap left = draftDiffFile(m_current);
        const QVariantMap extra {{QStringLiteral("files"), files},
                                 {QStringLiteral("initialLeftFile"), left},
                                 {QStringLiteral("title"), QStringLiteral("文件对比")}};
        // The page, or this dialog when there is none, and the callback are taken before the panel
        // closes, so the navigation reads no member afterwards. The guarded pointer turns null if
        // its widget is gone by then.
        const QPointer<QWidget> context(m_page ? m_page.data() : static_cast<QWidget*>(this));
        const Navigate navigate = m_navigate;
        closeModalPanel(this);
        if (navigate)
            navigate(context ? context.data() : nullptr, QStringLiteral("/diff_comparison"), extra);
        return true;
    } catch (const std::exception& error) {
        // An error while the maps are built arrives before the close, so the dialog is still there
        // to show the toast.
        showErrorToast(this, QStringLiteral("对比失败: ") + QString::fromUtf8(error.what()));
        return false;
    }
}

QCoro::Task<bool> ArticleDraftDialog::insertDraftAsArticle()
{
    // Title and text are local copies taken together, so choosing another version while the
    // insertion waits cannot mix two drafts.
    const QString title = m_current.name;
    const QString draft = artifactDraftText(m_current);
    co_return co_await workspace::createArticleFromMarkdown(this, draft, title);
}

QCoro::Task<void> ArticleDraftDialog::runInsert()
{
    // A second press while an insertion is still running is ignored, so it does not start another
    // one.
    if (m_inserting)
        co_return;
    QPointer<ArticleDraftDialog> self(this);
    m_inserting = true;
    QCoro::Task<bool> inserting = insertDraftAsArticle();
    (void)co_await std::move(inserting);
    // The dialog may have been destroyed during the wait, so the flag is reset only through the
    // guarded pointer.
    if (self)
        self->m_inserting = false;
}

} // namespace ltt::studio

#include "moc_article_draft_dialog.cpp"
