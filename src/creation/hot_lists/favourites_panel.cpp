/*
 * Shows the user's favourites as a scrolling list of cards, or a progress, error or empty body in
 * its place. The panel fetches nothing: setFavourites brings the list and its flags, new rows are
 * set when the list differs, and showBody picks what is visible. Scrolling near the end calls
 * onLoadMore, and a card's delete action calls onDelete with the id. Row heights come from
 * FavouriteCard::heightFor, which repeats the sums of the card's layout, so the two must change
 * together. On a card, setHovered shows or hides the veil and the actions, and resizeEvent keeps
 * them in place.
 */
#include "creation/hot_lists/favourites_panel.h"

#include "creation/hot_lists/hot_page_parts.h"
#include "creation/hot_lists/topic_menu.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/kit_widget.h"
#include "kit/lazy_rows.h"
#include "kit/popover.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "shell/hot_list_card.h"
#include "shell/navigation_history.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>

#include <map>

namespace ltt::hotlists {

namespace {

using FavM = FavouritesMetrics;

constexpr int kTitleSize = 14;
constexpr int kTimeSize = 12;
constexpr int kRemarkSize = 16;

// Height of the text wrapped at the width. The 10'000 is just ample room for the measurement, not
// a height that is returned. Empty text or a width with no room counts as one line.
int textHeight(const QString& text, const QFont& font, int width)
{
    if (text.isEmpty() || width <= 0)
        return QFontMetrics(font).height();
    return QFontMetrics(font).boundingRect(QRect(0, 0, width, 10'000), Qt::TextWordWrap, text).height();
}

// The layer over a card under the pointer: the card's colour, faint at the top and full over
// the lower part, where the actions sit.
class FavouriteVeil : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The same inset and radius as the card drawn by FavouriteCard, so the veil covers the
        // card and leaves its shadow free. Change it together with cardRect.
        const QRectF box = QRectF(rect()).adjusted(2, FavM::kCardGap, -2, -FavM::kCardGap);
        QPainterPath clip;
        clip.addRoundedRect(box, FavM::kCardRadius, FavM::kCardRadius);
        const QColor veil = appColors().card;
        QLinearGradient fade(box.topLeft(), box.bottomLeft());
        fade.setColorAt(0, withAlpha(veil, 0.10));
        fade.setColorAt(0.55, withAlpha(veil, 0.92));
        fade.setColorAt(1, withAlpha(veil, 1.0));
        painter.fillPath(clip, fade);
    }
};

// A card stands for its favourite's id; a repeated id (the back end may send one twice) gets
// its occurrence appended.
std::vector<QString> cardKeys(const std::vector<HotCollectionPtr>& favourites)
{
    std::vector<QString> keys;
    std::map<QString, int> seen;
    // The count starts at 0 and goes up after use: ids a, b, a give a#0, b#0, a#1. Favourites
    // appended later leave the earlier keys as they were.
    for (const HotCollectionPtr& favourite : favourites)
        keys.push_back(favourite->id + QLatin1Char('#') + QString::number(seen[favourite->id]++));
    return keys;
}

QColor actionRestingColor()
{
    return isDarkTheme() ? QColor(0xE0, 0xE0, 0xE0) : QColor(0x21, 0x21, 0x21);
}

} // namespace

QString formatCollectionTime(const QString& text)
{
    // Text with an offset is converted, so 08:30 with a Z suffix reads 16:30 in a UTC+8 zone. Text
    // without one is taken as local time and keeps its hour.
    const QDateTime time = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
    if (!time.isValid())
        return {};
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

FavouriteCard::FavouriteCard(HotCollectionPtr favourite, std::function<void(const QString&)> onDelete, QWidget* parent)
    : QWidget(parent), m_favourite(std::move(favourite)), m_onDelete(std::move(onDelete))
{
    setObjectName(QStringLiteral("FavouriteCard"));
    auto* column = new QVBoxLayout(this);
    // The vertical margins include the gap outside the painted card, so the contents start a full
    // padding inside its edge. heightFor adds the same amounts.
    column->setContentsMargins(FavM::kCardPadding, FavM::kCardGap + FavM::kCardPadding, FavM::kCardPadding, FavM::kCardGap + FavM::kCardPadding);
    column->setSpacing(0);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(new HotSourceLogo(m_favourite->platform, m_favourite->platform, FavM::kLogo, this), 0, Qt::AlignTop);
    auto* title = new QLabel(m_favourite->title, this);
    title->setObjectName(QStringLiteral("favouriteTitle"));
    title->setWordWrap(true);
    title->setTextInteractionFlags(Qt::TextSelectableByMouse);
    title->setFont(uiFont(kTitleSize, 700));
    top->addWidget(title, 1);
    column->addLayout(top);
    column->addSpacing(8);
    auto* time = new QLabel(formatCollectionTime(m_favourite->createdAt), this);
    time->setObjectName(QStringLiteral("favouriteTime"));
    time->setFont(uiFont(kTimeSize));
    column->addWidget(time);
    column->addSpacing(8);
    // Stays null when there is no remark; applyTheme below checks for that.
    QLabel* remark = nullptr;
    if (!m_favourite->remark.isEmpty()) {
        remark = new QLabel(m_favourite->remark, this);
        remark->setObjectName(QStringLiteral("favouriteRemark"));
        remark->setWordWrap(true);
        remark->setFont(uiFont(kRemarkSize));
        column->addWidget(remark);
    }
    column->addStretch(1);

    // The hover layer: over the card, under the actions, seen only while the pointer is in.
    m_overlay = new FavouriteVeil(this);
    // Mouse events pass through to the labels, so the title can still be selected while the veil
    // lies over it.
    m_overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_overlay->hide();
    const auto action = [this](const char* icon, int size, const QString& tip, std::function<void()> tap) {
        AppIconButton::Options options;
        options.iconSize = size;
        options.tooltip = tip;
        options.hoverIconColor = QColor(FavM::kActionHover);
        options.iconColor = actionRestingColor();
        auto* button = new AppIconButton(size + 8, QString::fromLatin1(icon), std::move(tap), options, this);
        button->setToolTip(tip);
        // Hidden to match m_hovered, which starts false: setHovered returns early when the state
        // is unchanged, so it would not hide them itself.
        button->hide();
        return button;
    };
    m_view = action("assets/icons/24x/show.svg", 28, QStringLiteral("浏览详情"), [this] {
        navigateWithHistory(this, QStringLiteral("/my/hot_detail"),
                            QVariantMap {{QStringLiteral("item"), QVariant::fromValue(m_favourite)}});
    });
    m_view->setObjectName(QStringLiteral("favouriteView"));
    // Gets an empty tap action, as the topic menu attached below provides what it offers.
    m_ai = action("assets/icons/24x/ai_icon.svg", 28, QStringLiteral("AI 创作"), {});
    m_ai->setObjectName(QStringLiteral("favouriteAi"));
    // Reports the id and leaves the card as it is; the row goes once setFavourites brings a list
    // without it.
    m_delete = action("assets/icons/16x/delete.svg", 24, QStringLiteral("删除收藏"), [this] {
        if (m_onDelete)
            m_onDelete(m_favourite->id);
    });
    m_delete->setObjectName(QStringLiteral("favouriteDelete"));
    m_menu = attachTopicMenu(m_ai, TopicMenuMetrics::kCardEntryHeight, [this](AICreationType type) {
        handOffTopic(this, type, m_favourite->title);
    });

    const auto applyTheme = [this, title, time, remark] {
        QPalette text = title->palette();
        text.setColor(QPalette::WindowText, appColors().text);
        title->setPalette(text);
        if (remark)
            remark->setPalette(text);
        QPalette grey = time->palette();
        grey.setColor(QPalette::WindowText, appColors().hint);
        time->setPalette(grey);
        update();
    };
    applyTheme();
    onThemeChanged(this, applyTheme);
}

// Works out the height before a card exists. At width 320 the inner width is 296 and the title
// wraps at 296 - 24 - 8 = 264. With a title 40 high, a time line of 15 and no remark, the sum is
// 40 + 40 + 31 = 111, and the minimum of 16 + 96 = 112 wins.
int FavouriteCard::heightFor(const HotCollection& favourite, int width)
{
    const int inner = width - 2 * FavM::kCardPadding;
    int height = 2 * FavM::kCardGap + 2 * FavM::kCardPadding;
    height += std::max(FavM::kLogo, textHeight(favourite.title, uiFont(kTitleSize, 700), inner - FavM::kLogo - 8));
    height += 8 + QFontMetrics(uiFont(kTimeSize)).height() + 8;
    if (!favourite.remark.isEmpty())
        height += textHeight(favourite.remark, uiFont(kRemarkSize), inner);
    // Room for the actions at the bottom of the hover layer.
    return std::max(height, 2 * FavM::kCardGap + 96);
}

// The painted card within the widget. The 2 px at the sides are just what the widest shadow layer
// needs, and the gap above and below separates neighbouring cards.
QRectF FavouriteCard::cardRect() const
{
    return QRectF(rect()).adjusted(2, FavM::kCardGap, -2, -FavM::kCardGap);
}

void FavouriteCard::enterEvent(QEnterEvent*)
{
    setHovered(true);
}

void FavouriteCard::leaveEvent(QEvent*)
{
    setHovered(false);
}

void FavouriteCard::setHovered(bool hovered)
{
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    m_overlay->setGeometry(rect());
    m_overlay->setVisible(hovered);
    // The veil is raised first and the buttons after it, so they end up on top; the other way
    // round it would cover them.
    m_overlay->raise();
    for (AppIconButton* button : {m_view, m_ai, m_delete}) {
        button->setVisible(hovered);
        button->raise();
    }
    update();
}

void FavouriteCard::resizeEvent(QResizeEvent*)
{
    m_overlay->setGeometry(rect());
    placeActions();
}

// Centres the three actions as a row near the card's bottom. Widths of 36, 36 and 32 with two gaps
// of 12 make 128, so the row starts 64 left of the middle.
void FavouriteCard::placeActions()
{
    const QRect card = cardRect().toRect();
    const int total = m_view->width() + m_ai->width() + m_delete->width() + 2 * FavM::kActionGap;
    int x = card.center().x() - total / 2;
    const int bottom = card.bottom() - FavM::kCardPadding;
    for (AppIconButton* button : {m_view, m_ai, m_delete}) {
        // The buttons share a bottom line except the delete button, which stands 2 px higher: at
        // heights of 36 and 32 this puts their centres level.
        button->move(x, bottom - button->height() + (button == m_delete ? -2 : 0));
        x += button->width() + FavM::kActionGap;
    }
}

void FavouriteCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = cardRect();
    // A 2 px elevation: a soft shadow under the card.
    for (int i = 1; i <= 3; ++i) {
        painter.setPen(Qt::NoPen);
        // Integer division fades the layers outwards: 22, 11 and 7 in the light theme, 40, 20 and
        // 13 in the dark one. They overlap, so the shadow is strongest next to the card.
        painter.setBrush(QColor(0, 0, 0, isDarkTheme() ? 40 / i : 22 / i));
        painter.drawRoundedRect(card.adjusted(-i + 1, -i + 2, i - 1, i), FavM::kCardRadius + i, FavM::kCardRadius + i);
    }
    // The pen is still off from the loop, so the card gets no outline.
    painter.setBrush(appColors().card);
    painter.drawRoundedRect(card, FavM::kCardRadius, FavM::kCardRadius);
}

FavouritesPanel::FavouritesPanel(Actions actions, QWidget* parent) : QWidget(parent), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("FavouritesPanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(FavM::kPadding, FavM::kPadding, FavM::kPadding, FavM::kPadding);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new SvgIcon(QStringLiteral("assets/icons/24x/bookmark.svg"), FavM::kHeaderIcon, QColor(FavM::kDeepOrange),
                                  IconBlendMode::srcIn, this));
    AppText::Options titleOptions;
    titleOptions.fontSize = 16;
    titleOptions.fontWeight = 700;
    auto* title = new AppText(QStringLiteral("我的收藏"), titleOptions, this);
    header->addWidget(title, 1);
    column->addLayout(header);

    m_progress = makeCenteredProgress(this);
    m_error = makeCenteredMessage(QStringLiteral("数据加载失败，请刷新页面重试"), this);
    m_empty = new QWidget(this);
    m_empty->setObjectName(QStringLiteral("favouritesEmpty"));
    auto* emptyColumn = new QVBoxLayout(m_empty);
    emptyColumn->addStretch(1);
    auto* emptyIcon = new SvgIcon(QStringLiteral("assets/icons/24x/inbox.svg"), FavM::kEmptyIcon, std::nullopt, IconBlendMode::srcIn, m_empty);
    emptyColumn->addWidget(emptyIcon, 0, Qt::AlignHCenter);
    emptyColumn->addSpacing(16);
    AppText::Options emptyOptions;
    emptyOptions.fontSize = 14;
    emptyOptions.textAlign = Qt::AlignCenter;
    auto* emptyText = new AppText(QStringLiteral("暂无收藏，快去收藏热点新闻吧！"), emptyOptions, m_empty);
    emptyColumn->addWidget(emptyText, 0, Qt::AlignHCenter);
    emptyColumn->addStretch(1);
    m_list = new LazyRows(this);
    m_list->setObjectName(QStringLiteral("favouritesList"));
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { scrolled(); });
    m_moreProgress = new QWidget(this);
    auto* moreRow = new QVBoxLayout(m_moreProgress);
    moreRow->setContentsMargins(0, 8, 0, 8);
    moreRow->addWidget(new Spinner(16, 2, std::nullopt, m_moreProgress), 0, Qt::AlignCenter);
    // The four bodies have equal stretch, but hidden widgets take no space in a layout, so the one
    // showBody leaves visible fills the panel.
    for (QWidget* body : {m_progress, m_error, m_empty, static_cast<QWidget*>(m_list)})
        column->addWidget(body, 1);
    column->addWidget(m_moreProgress);

    const auto applyTheme = [title, emptyIcon, emptyText] {
        title->setColor(appColors().text);
        emptyIcon->setColor(appColors().hint);
        emptyText->setColor(appColors().hint);
    };
    applyTheme();
    onThemeChanged(this, applyTheme);
    // Until setFavourites is first called, the list is empty and the flags are false, so this
    // shows the empty body.
    showBody();
}

void FavouritesPanel::setFavourites(std::vector<HotCollectionPtr> favourites, bool loading, bool failed, bool more)
{
    // Compared before the move below replaces the old list. When just the flags change, the rows
    // are left alone.
    const bool sameList = favourites == m_favourites;
    m_favourites = std::move(favourites);
    m_loading = loading;
    m_failed = failed;
    m_more = more;
    // m_listBuilt lets the first call set the rows even if the new list is empty and so equals the
    // initial one.
    if (!sameList || !m_listBuilt) {
        m_listBuilt = true;
        // The callbacks hold their own copy, so their indexes keep matching the row count they
        // were set with after m_favourites is replaced.
        const auto shown = m_favourites;
        m_list->setRows(int(shown.size()),
                        [shown](int index, int width) { return FavouriteCard::heightFor(*shown[std::size_t(index)], width); },
                        [this, shown](int index, QWidget* parent) {
                            return new FavouriteCard(shown[std::size_t(index)], m_actions.onDelete, parent);
                        },
                        true, [keys = cardKeys(shown)](int index) { return keys[std::size_t(index)]; });
    }
    showBody();
}

// Leaves exactly one of the four bodies visible. Any favourites at all mean the list, even after a
// failure, so a failed later page does not wipe what is there. With no favourites, loading comes
// before failed, so a retry shows progress instead of the old error.
void FavouritesPanel::showBody()
{
    const bool empty = m_favourites.empty();
    m_progress->setVisible(m_loading && empty);
    m_error->setVisible(!m_loading && m_failed && empty);
    m_list->setVisible(!empty);
    m_empty->setVisible(empty && !m_loading && !m_failed);
    m_moreProgress->setVisible(m_loading && !empty);
}

// Asks isHidden and not isVisible, because isVisible is also false while the window itself is not
// shown.
QString FavouritesPanel::shownState() const
{
    if (!m_list->isHidden())
        return QStringLiteral("list");
    if (!m_progress->isHidden())
        return QStringLiteral("progress");
    if (!m_error->isHidden())
        return QStringLiteral("error");
    return QStringLiteral("empty");
}

bool FavouritesPanel::showsMoreProgress() const
{
    return !m_moreProgress->isHidden();
}

void FavouritesPanel::scrolled()
{
    const QScrollBar* bar = m_list->verticalScrollBar();
    // With a maximum of 1000 this holds from 800 on. The scroll bar reports many values in that
    // stretch, so repeated requests are held back by m_loading, which the owner must set through
    // setFavourites once a load begins.
    if (bar->value() >= bar->maximum() - FavM::kLoadMoreWithin && !m_loading && m_more && m_actions.onLoadMore)
        m_actions.onLoadMore();
}

} // namespace ltt::hotlists

#include "moc_favourites_panel.cpp"
