/*
 * Shows the search results behind a creation in two forms: a strip of numbered cards and a drawer
 * listing the full set. The strip builds its cards once from the contexts it is given, and adds a
 * further card that only runs the caller's callback. The drawer builds one row per context; a
 * tapped row opens its link and then has the drawer emit closeRequested, leaving the actual
 * closing to whoever listens. Cards and rows paint themselves and read the theme colours during
 * painting, so a theme change needs nothing more than a repaint.
 */
#include "creation/instant/ui/creation_sources_strip.h"

#include "creation/instant/media_formats.h"
#include "creation/instant/ui/creation_view_parts.h"
#include "creation/instant/ui/media_links.h"
#include "kit/app_text.h"
#include "kit/kit_widget.h"
#include "kit/scroll_frame.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "kit/wrap_layout.h"

#include <QPainter>
#include <QUrl>
#include <QVBoxLayout>

namespace ltt::creation {

namespace {

using CardMetrics = SourceCardMetrics;

// The product's accent blue of the drawer's band, the same in both themes.
QColor drawerBlue()
{
    return QColor(0x25, 0x63, 0xEB);
}

// The hover colour is a second pass over the card colour, so a translucent one tints the box and
// does not replace it. The painter is left with no pen and must be given one before text is drawn.
void paintSourceCardBox(QPainter& p, const QWidget& card, bool hovered)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(applicationTheme().cardColor);
    p.drawRoundedRect(QRectF(card.rect()), CardMetrics::kRadius, CardMetrics::kRadius);
    if (hovered) {
        p.setBrush(appColors().hover);
        p.drawRoundedRect(QRectF(card.rect()), CardMetrics::kRadius, CardMetrics::kRadius);
    }
}

// One row of the drawer: the name as title, the snippet below, each at most two lines.
class DrawerSourceRow : public PressableWidget {
public:
    DrawerSourceRow(SearchContext context, std::function<void()> afterTap, QWidget* parent)
        : PressableWidget(parent), m_context(std::move(context)), m_afterTap(std::move(afterTap))
    {
        setClickCursor(this);
        // Has to hold two title lines and two snippet lines below a top margin of 10. paintEvent
        // does not check the bottom edge, so larger fonts or more lines need a larger height here.
        setFixedHeight(88);
        onThemeChanged(this, [this] { update(); });
    }

protected:
    void onTap() override
    {
        (void)openLinkStrict(m_context.url);
        // Runs whatever openLinkStrict returned, so the drawer is asked to close even if the link
        // did not open. The callback is not tested first and must not be empty.
        m_afterTap();
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        if (isHovered())
            p.fillRect(rect(), appColors().hover);
        // Leaves 16 on each side: a row 360 wide has 328 for text.
        const int width = this->width() - 32;
        int y = 10;
        const QFont title = uiFont(15, 500);
        p.setFont(title);
        p.setPen(appColors().text);
        for (const QString& line : elidedLines(m_context.name, title, width, 2)) {
            p.drawText(QRect(16, y, width, QFontMetrics(title).height()), Qt::AlignLeft | Qt::AlignVCenter, line);
            y += QFontMetrics(title).height();
        }
        // y carries on from the last title line, so the snippet moves up when the title needs just
        // one line.
        const QFont snippet = uiFont(13);
        p.setFont(snippet);
        p.setPen(appColors().secondaryText);
        for (const QString& line : elidedLines(m_context.snippet, snippet, width, 2)) {
            p.drawText(QRect(16, y, width, QFontMetrics(snippet).height()), Qt::AlignLeft | Qt::AlignVCenter, line);
            y += QFontMetrics(snippet).height();
        }
    }

private:
    SearchContext m_context;
    std::function<void()> m_afterTap;
};

} // namespace

QString sourceSiteName(const QString& url)
{
    // Strict parsing does not tolerate stray blanks, hence the trim. An address without a scheme
    // parses as a bare path with an empty host, so it too yields "unknown".
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    return parsed.isValid() && !parsed.host().isEmpty() ? parsed.host() : QStringLiteral("unknown");
}

// The position is the number printed in the footer; the strip counts it from 1.
SourceCard::SourceCard(SearchContext context, int position, QWidget* parent)
    : PressableWidget(parent), m_context(std::move(context)), m_position(position)
{
    setFixedSize(CardMetrics::kWidth, CardMetrics::kHeight);
    setClickCursor(this);
    onThemeChanged(this, [this] { update(); });
}

QString SourceCard::footerText() const
{
    return QString::number(m_position) + QStringLiteral(" - ") + sourceSiteName(m_context.url);
}

QSize SourceCard::sizeHint() const
{
    return {CardMetrics::kWidth, CardMetrics::kHeight};
}

void SourceCard::onTap()
{
    // A card opens its page without asking first, as the product does; only web addresses are
    // handed on, and the status is not shown.
    (void)openLinkStrict(m_context.url);
}

void SourceCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintSourceCardBox(p, *this, isHovered());
    const int inner = width() - 2 * CardMetrics::kPadding;
    const QFont nameFont = uiFont(CardMetrics::kNameSize);
    const QFontMetrics nameMetrics(nameFont);
    const QFont footerFont = uiFont(CardMetrics::kFooterSize);
    const QFontMetrics footerMetrics(footerFont);
    const int footerTop = height() - CardMetrics::kPadding - footerMetrics.height();
    const int lines = std::min(CardMetrics::kNameLines, std::max(1, (footerTop - CardMetrics::kPadding - 4) / nameMetrics.height()));
    p.setFont(nameFont);
    p.setPen(appColors().text);
    int y = CardMetrics::kPadding;
    for (const QString& line : elidedLines(m_context.name, nameFont, inner, lines)) {
        p.drawText(QRect(CardMetrics::kPadding, y, inner, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += nameMetrics.height();
    }
    const QColor grey = appColors().hint;
    p.setFont(footerFont);
    p.setPen(grey);
    const QString prefix = QString::number(m_position) + QStringLiteral(" - ");
    int x = CardMetrics::kPadding;
    const int prefixWidth = footerMetrics.horizontalAdvance(prefix);
    // drawText clips to its rectangle, so one spare pixel keeps rounding from cutting the prefix;
    // x still advances by the measured width alone.
    p.drawText(QRect(x, footerTop, prefixWidth + 1, footerMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, prefix);
    x += prefixWidth;
    const QString site = footerMetrics.elidedText(sourceSiteName(m_context.url), Qt::ElideRight, CardMetrics::kSiteWidth);
    p.drawText(QRect(x, footerTop, CardMetrics::kSiteWidth, footerMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, site);
    // The icon follows the text as drawn, not the reserved column: a site name 60 wide puts it 64
    // after the name's start, while a long one is elided to at most kSiteWidth first.
    x += footerMetrics.horizontalAdvance(site) + 4;
    p.drawPixmap(x, footerTop + (footerMetrics.height() - CardMetrics::kFooterIcon) / 2,
                 renderSvgIcon(QStringLiteral("assets/icons/creation/source_link.svg"),
                               QSize(CardMetrics::kFooterIcon, CardMetrics::kFooterIcon), grey, IconBlendMode::srcIn,
                               devicePixelRatioF()));
}

MoreSourcesCard::MoreSourcesCard(int count, std::function<void()> onMore, QWidget* parent)
    : PressableWidget(parent), m_count(count), m_onMore(std::move(onMore))
{
    setFixedSize(CardMetrics::kWidth, CardMetrics::kHeight);
    setClickCursor(this);
    onThemeChanged(this, [this] { update(); });
}

QString MoreSourcesCard::text() const
{
    return QStringLiteral("查看更多 ") + QString::number(m_count);
}

QSize MoreSourcesCard::sizeHint() const
{
    return {CardMetrics::kWidth, CardMetrics::kHeight};
}

void MoreSourcesCard::onTap()
{
    // The callback is optional; without one a tap does nothing.
    if (m_onMore)
        m_onMore();
}

void MoreSourcesCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintSourceCardBox(p, *this, isHovered());
    p.setFont(uiFont(CardMetrics::kNameSize));
    p.setPen(appColors().text);
    p.drawText(rect().adjusted(CardMetrics::kPadding, 0, -CardMetrics::kPadding, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
}

CreationSourcesStrip::CreationSourcesStrip(std::vector<SearchContext> contexts, std::function<void()> onMore, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(CardMetrics::kGap);
    column->addWidget(new CreationSectionHeader(QStringLiteral("assets/icons/creation/sources.svg"), QStringLiteral("来源"), this));
    auto* cards = new QWidget(this);
    auto* wrap = new WrapLayout(CardMetrics::kGap, CardMetrics::kGap, cards);
    // The two limits are independent. Three sources give three cards, five give five cards plus
    // the card reading 5, and twelve give eight cards plus the card reading 12: the number is the
    // total, not the remainder.
    const int shown = std::min<int>(int(contexts.size()), CardMetrics::kMaxCards);
    for (int i = 0; i < shown; ++i)
        wrap->addWidget(new SourceCard(contexts[std::size_t(i)], i + 1, cards));
    if (int(contexts.size()) > CardMetrics::kMoreAbove) {
        m_more = new MoreSourcesCard(int(contexts.size()), std::move(onMore), cards);
        wrap->addWidget(m_more);
    }
    column->addWidget(cards);
}

std::vector<SourceCard*> CreationSourcesStrip::cards() const
{
    std::vector<SourceCard*> found;
    // The cards are grandchildren, held by the inner wrap widget, so this relies on findChildren
    // searching recursively. MoreSourcesCard is not derived from SourceCard and is left out.
    for (SourceCard* card : findChildren<SourceCard*>())
        found.push_back(card);
    return found;
}

AllResourcesDrawer::AllResourcesDrawer(std::vector<SearchContext> contexts, QWidget* parent) : QWidget(parent)
{
    setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* band = new QWidget(this);
    band->setFixedHeight(kBandHeight);
    // A plain QWidget fills itself with its palette's Window colour only when this is on. The band
    // colour does not depend on the theme, so it is set just once.
    band->setAutoFillBackground(true);
    QPalette palette = band->palette();
    palette.setColor(QPalette::Window, drawerBlue());
    band->setPalette(palette);
    auto* bandLayout = new QVBoxLayout(band);
    AppText::Options look;
    look.fontSize = 24;
    look.color = QColor(Qt::white);
    look.textAlign = Qt::AlignCenter;
    bandLayout->addWidget(new AppText(QStringLiteral("所有资源"), look, band));
    column->addWidget(band);
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // The reference is non-const so that each context can be moved into its row; the vector's
    // elements must not be read after this loop.
    for (SearchContext& context : contexts) {
        auto* row = new DrawerSourceRow(std::move(context), [this] { Q_EMIT closeRequested(); }, list);
        rows->addWidget(row);
        m_rows.push_back(row);
    }
    // Takes up the spare height, keeping a short list at the top instead of spreading its rows.
    rows->addStretch(1);
    column->addWidget(new ScrollFrame(list, std::nullopt, this), 1);
    onThemeChanged(this, [this] { update(); });
}

void AllResourcesDrawer::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), applicationTheme().colorScheme.surface);
}

} // namespace ltt::creation

#include "moc_creation_sources_strip.cpp"
