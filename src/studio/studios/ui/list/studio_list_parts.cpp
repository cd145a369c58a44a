/*
 * Builds the widgets a studio list shows besides its cards: a loading view, an error view with a
 * retry button, an empty state and a paging footer. Each constructor lays out its children once,
 * applies the palette colours and registers for palette changes, so a theme switch recolours the
 * existing widgets instead of rebuilding them. Taps leave through callbacks handed in at
 * construction. Data comes in through setMessage and showState, which write texts and switch
 * visibility without keeping a copy of the state.
 */
#include "studio/studios/ui/list/studio_list_parts.h"

#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/studio_palette.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "studio/studios/studio_states.h"
#include "studio/studios/ui/generation/auto_generate_studio_entry_card.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace ltt::studio::list {

namespace {

const QString kErrorIcon = QStringLiteral("assets/icons/studio/error.svg");
const QString kRefreshIcon = QStringLiteral("assets/icons/studio/refresh.svg");
const QString kStudiosIcon = QStringLiteral("assets/icons/studio/users.svg");
const QString kAddIcon = QStringLiteral("assets/icons/16x/add.svg");

// The label is created without a parent; the layout it is added to gives it one. Text that needs
// more than `lines` lines ends in an ellipsis.
AppText* centredText(const QString& text, double size, int weight, int lines = 1)
{
    AppText::Options o;
    o.fontSize = size;
    o.fontWeight = weight;
    o.maxLines = lines;
    o.overflow = TextOverflow::ellipsis;
    o.textAlign = Qt::AlignCenter;
    return new AppText(text, o);
}

// A circle tinted with `tint` and the icon in it.
class IconBadge : public QWidget {
public:
    // The tint is a function, not a colour, because it is asked again at every paint: after a
    // palette change a repaint is enough and no colour has to be pushed in.
    IconBadge(QString icon, int size, double iconShare, std::function<QColor()> tint, QWidget* parent = nullptr)
        : QWidget(parent), m_icon(std::move(icon)), m_share(iconShare), m_tint(std::move(tint))
    {
        setFixedSize(size, size);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor tint = m_tint();
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(tint, 0.1));
        p.drawEllipse(rect());
        // The icon's side is cut to whole pixels and then centred. A badge of 120 with a share of
        // 0.42 gives 50.4, so 50, placed 35 from the left and top; a badge of 80 with 0.5 gives
        // 40, placed at 20.
        const int icon = int(width() * m_share);
        const QPointF at((width() - icon) / 2.0, (height() - icon) / 2.0);
        // Passing the device pixel ratio lets the icon be rendered for the screen's real
        // resolution, so it need not be scaled up on a high-density display.
        p.drawPixmap(at, renderSvgIcon(m_icon, QSize(icon, icon), tint, IconBlendMode::srcIn, devicePixelRatioF()));
    }

private:
    QString m_icon;
    double m_share;
    std::function<QColor()> m_tint;
};

// A one pixel high rule that takes whatever width its layout offers. It reads the divider colour
// while painting, so it holds no colour that could go stale.
class HairLine : public QWidget {
public:
    explicit HairLine(QWidget* parent = nullptr) : QWidget(parent)
    {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), studioPalette().divider); }
};

SvgIcon* tintedIcon(const QString& icon, double size, QColor colour)
{
    return new SvgIcon(icon, size, colour, IconBlendMode::srcIn);
}

AppButtonOptions filledLook(const QString& text)
{
    AppButtonOptions look;
    look.text = text;
    look.backgroundColor = accentBlue();
    return look;
}

// Also handed to IconBadge as its tint function, so the choice between the dark and the light red
// is made at paint time.
QColor errorRed()
{
    return studioPalette().dark ? QColor(255, 69, 58) : QColor(255, 59, 48);
}

} // namespace

// The stretches above and below keep the spinner and the text together in the middle at any
// height. Only the text takes its colour from the palette, so a local lambda does the work of a
// restyle method.
StudioListLoadingView::StudioListLoadingView(QWidget* parent)
    : QWidget(parent), m_text(centredText(QStringLiteral("正在加载工作室..."), 14, 400))
{
    auto* column = new QVBoxLayout(this);
    column->addStretch();
    column->addWidget(new Spinner(StudioListMetrics::kLoadingSpinner, 3, accentBlue()), 0, Qt::AlignHCenter);
    column->addSpacing(16);
    column->addWidget(m_text);
    column->addStretch();
    const auto restyle = [this] { m_text->setColor(studioPalette().secondaryText); };
    restyle();
    onStudioPaletteChanged(this, restyle);
}

// The message starts empty and may run to six lines; setMessage fills it before the view is
// brought forward.
StudioListErrorView::StudioListErrorView(std::function<void()> onRetry, QWidget* parent)
    : QWidget(parent)
    , m_title(centredText(QStringLiteral("加载失败"), 20, 700))
    , m_message(centredText({}, 14, 400, 6))
{
    auto* outer = new QHBoxLayout(this);
    auto* box = new QWidget;
    // The box has the only stretch factor in the row, so it takes the width first, up to 400.
    // Beyond that the surplus goes to the two outer stretches: in a row of 1000 about 300 stays
    // free on either side, while in a narrow one the box simply shrinks.
    box->setMaximumWidth(StudioListMetrics::kErrorWidth);
    auto* column = new QVBoxLayout(box);
    column->setSpacing(0);
    column->addStretch();
    column->addWidget(new IconBadge(kErrorIcon, StudioListMetrics::kErrorBadge, 0.5, errorRed), 0, Qt::AlignHCenter);
    column->addSpacing(24);
    column->addWidget(m_title);
    column->addSpacing(8);
    m_message->setObjectName(QStringLiteral("errorText"));
    column->addWidget(m_message);
    column->addSpacing(24);
    AppButtonOptions retry;
    retry.text = QStringLiteral("重试");
    retry.icon = tintedIcon(kRefreshIcon, 16, Qt::white);
    retry.backgroundColor = accentBlue();
    m_retry = new AppButton(ButtonSize::medium, ButtonType::primary, retry);
    m_retry->setOnTap(std::move(onRetry));
    column->addWidget(m_retry, 0, Qt::AlignHCenter);
    column->addStretch();
    outer->addStretch();
    outer->addWidget(box, 1);
    outer->addStretch();
    restyle();
    onStudioPaletteChanged(this, [this] { restyle(); });
}

void StudioListErrorView::setMessage(const QString& message)
{
    m_message->setText(message);
}

QString StudioListErrorView::message() const
{
    return m_message->text();
}

void StudioListErrorView::restyle()
{
    const StudioPalette& palette = studioPalette();
    m_title->setColor(palette.text);
    m_message->setColor(palette.secondaryText);
}

// Both ways to create a studio are only forwarded: the generate card gets its callback in the
// initialiser list, the manual button further down, once its look has been put together.
StudioEmptyState::StudioEmptyState(std::function<void()> onGenerate, std::function<void()> onCreateManually,
                                   QWidget* parent)
    : QWidget(parent)
    , m_title(centredText(QStringLiteral("还没有工作室"), 22, 700))
    , m_line(centredText(QStringLiteral("开始创建您的第一个 AI 工作室"), 15, 400))
    , m_hint(centredText(QStringLiteral("您可以使用 AI 快速创建，或手动创建工作室"), 13, 400))
    , m_or(centredText(QStringLiteral("或"), 13, 400))
    , m_badge(new IconBadge(kStudiosIcon, StudioListMetrics::kEmptyBadge, 0.42, [] { return accentBlue(); }))
    , m_generate(new AutoGenerateStudioEntryCard(std::move(onGenerate)))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 24, 0, 24);
    column->setSpacing(0);
    column->addWidget(m_badge, 0, Qt::AlignHCenter);
    column->addSpacing(24);
    column->addWidget(m_title);
    column->addSpacing(8);
    column->addWidget(m_line);
    column->addSpacing(6);
    column->addWidget(m_hint);
    column->addSpacing(32);
    m_generate->setFixedSize(StudioListMetrics::kEmptyCardWidth, StudioListMetrics::kEmptyCardHeight);
    column->addWidget(m_generate, 0, Qt::AlignHCenter);
    column->addSpacing(24);

    // The rule is as wide as the card above it. Both lines have stretch 1 and share what the word
    // and the two gaps leave: with a word 20 wide, (400 - 20 - 32) / 2 = 174 each.
    auto* divider = new QWidget;
    divider->setFixedWidth(StudioListMetrics::kEmptyCardWidth);
    auto* rule = new QHBoxLayout(divider);
    rule->setContentsMargins(0, 0, 0, 0);
    rule->setSpacing(16);
    rule->addWidget(new HairLine, 1, Qt::AlignVCenter);
    rule->addWidget(m_or);
    rule->addWidget(new HairLine, 1, Qt::AlignVCenter);
    column->addWidget(divider, 0, Qt::AlignHCenter);
    column->addSpacing(24);

    AppButtonOptions manual;
    manual.text = QStringLiteral("手动创建工作室");
    manual.icon = tintedIcon(kAddIcon, 16, accentBlue());
    manual.textColor = accentBlue();
    manual.borderColor = withAlpha(accentBlue(), 0.5);
    m_manual = new AppButton(ButtonSize::medium, ButtonType::outline, manual);
    m_manual->setOnTap(std::move(onCreateManually));
    column->addWidget(m_manual, 0, Qt::AlignHCenter);
    // Runs last because it touches the labels and the badge, which must exist by then; the same
    // function then serves every later palette change.
    restyle();
    onStudioPaletteChanged(this, [this] { restyle(); });
}

void StudioEmptyState::restyle()
{
    const StudioPalette& palette = studioPalette();
    m_title->setColor(palette.text);
    m_line->setColor(palette.secondaryText);
    m_hint->setColor(withAlpha(palette.secondaryText, 0.8));
    m_or->setColor(palette.secondaryText);
    // The badge stores no colour, so it is only told to repaint and fetches its tint itself.
    m_badge->update();
}

// The spinner, the button and the closing line all sit in the column from the start. showState
// decides which of them is visible, so call it before the footer is first shown.
StudioPagingFooter::StudioPagingFooter(std::function<void()> onLoadMore, QWidget* parent)
    : QWidget(parent)
    , m_page(centredText({}, 13, 400))
    , m_total(centredText({}, 13, 400))
    , m_shown(centredText({}, 13, 400))
    , m_spinner(new Spinner(StudioListMetrics::kFooterSpinner, 2, accentBlue()))
    , m_loadMore(new AppButton(ButtonSize::medium, ButtonType::primary, filledLook(QStringLiteral("加载更多"))))
    , m_allLoaded(centredText(QStringLiteral("已加载全部工作室"), 13, 400))
{
    m_loadMore->setOnTap(std::move(onLoadMore));
    auto* column = new QVBoxLayout(this);
    // The top margin keeps the texts clear of the border that paintEvent draws along the upper
    // edge.
    column->setContentsMargins(0, 24, 0, 8);
    column->setSpacing(16);
    auto* line = new QHBoxLayout;
    line->setSpacing(16);
    line->addStretch();
    line->addWidget(m_page);
    line->addWidget(m_total);
    line->addWidget(m_shown);
    line->addStretch();
    column->addLayout(line);
    column->addWidget(m_spinner, 0, Qt::AlignHCenter);
    column->addWidget(m_loadMore, 0, Qt::AlignHCenter);
    column->addWidget(m_allLoaded);
    restyle();
    onStudioPaletteChanged(this, [this] { restyle(); });
}

// Exactly one of the three lower widgets is visible after each call. A running load wins: with
// isLoadingMore set the spinner shows whatever hasMore says. Otherwise hasMore picks the button,
// and its absence the closing line. Hiding the button during a load also keeps the user from
// asking for the next page twice.
void StudioPagingFooter::showState(const StudioListState& state)
{
    // The back end counts pages from 0; the user counts the first page as 1.
    m_page->setText(QStringLiteral("第 %1 页").arg(state.page + 1));
    m_total->setText(QStringLiteral("共 %1 个工作室").arg(state.total));
    m_shown->setText(QStringLiteral("当前显示 %1 个").arg(state.items.size()));
    m_spinner->setVisible(state.isLoadingMore);
    m_loadMore->setVisible(!state.isLoadingMore && state.hasMore);
    m_allLoaded->setVisible(!state.isLoadingMore && !state.hasMore);
}

QStringList StudioPagingFooter::summary() const
{
    return {m_page->text(), m_total->text(), m_shown->text()};
}

// Asks whether the spinner would show if the footer did. Plain isVisible() would answer false
// whenever the footer or its window is hidden, whatever showState had chosen.
bool StudioPagingFooter::showsSpinner() const
{
    return m_spinner->isVisibleTo(this);
}

bool StudioPagingFooter::showsAllLoaded() const
{
    return m_allLoaded->isVisibleTo(this);
}

void StudioPagingFooter::restyle()
{
    const QColor secondary = studioPalette().secondaryText;
    for (AppText* text : {m_page, m_total, m_shown, m_allLoaded})
        text->setColor(secondary);
    // The labels got their colours above; this repaint is for the top border, which is painted
    // with the palette's current divider.
    update();
}

void StudioPagingFooter::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(QRect(0, 0, width(), 1), studioPalette().divider);
}

} // namespace ltt::studio::list

#include "moc_studio_list_parts.cpp"
