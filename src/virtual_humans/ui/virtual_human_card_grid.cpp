/*
 * Draws the personas as a grid of tappable cards, with two fixed cards for creating one by hand or
 * by AI placed ahead of them. The grid turns the persona list into card contents, each paired with
 * an int: a negative entry constant for the fixed cards, the list index for a persona. That int
 * comes back through the card's tapped signal, is handed to the owner's callbacks, and decides in
 * setVirtualHumans which card is drawn as selected. A tap changes no selection here; the owner has
 * to call setVirtualHumans with the new index.
 */
#include "virtual_humans/ui/virtual_human_card_grid.h"

#include "kit/app_text.h"
#include "kit/kit_widget.h"
#include "kit/lottie_view.h"
#include "kit/painting.h"
#include "kit/theme.h"
#include "virtual_humans/ai_virtual_human_bloc.h"
#include "virtual_humans/ui/virtual_human_metrics.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace ltt::virtual_humans {

namespace {

using M = VirtualHumanMetrics;

const QString kProfileAnimation = QStringLiteral("assets/images/lottie/ai_virtual_profile.json");
const QString kWaitingAnimation = QStringLiteral("assets/images/lottie/ai_creation_waiting.json");

// The "系统" / "专属" tag in a card's corner.
class CardBadge : public QWidget {
public:
    CardBadge(QString text, QColor color, QWidget* parent) : QWidget(parent), m_text(std::move(text)), m_color(color)
    {
        // Mouse events pass through the tag, so a press on it counts as a press on the card.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // The width is measured with the same font that paintEvent uses; change both together or
        // the text no longer fits. The extra 12 leaves 6 on either side of the centred text.
        const QFontMetrics metrics(uiFont(11, 500));
        setFixedSize(metrics.horizontalAdvance(m_text) + 12, 20);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_color);
        p.drawRoundedRect(QRectF(rect()), 6, 6);
        p.setPen(Qt::white);
        p.setFont(uiFont(11, 500));
        p.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
    QColor m_color;
};

} // namespace

VirtualHumanCard::VirtualHumanCard(Content content, int value, QWidget* parent)
    : QWidget(parent), m_content(std::move(content)), m_value(value)
{
    setObjectName(QStringLiteral("virtualHumanCard"));
    setClickCursor(this);
    m_borderAnimation = new QVariantAnimation(this);
    m_borderAnimation->setDuration(M::kBorderAnimationMs);
    // The animation only moves m_border between 0 and 1; the pen's width and its opacity are both
    // derived from that one value when painting.
    connect(m_borderAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_border = v.toDouble();
        update();
    });

    auto* column = new QVBoxLayout(this);
    const int inset = M::kCardMargin + 10;
    column->setContentsMargins(inset, inset, inset, inset);
    column->setSpacing(4);
    m_animation = new LottieView(m_content.animation, this);
    m_animation->setContentSize(m_content.animationSize);
    m_animation->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_animation->setMinimumSize(10, 10);
    column->addWidget(m_animation, 1);
    AppTextOptions titleLook;
    titleLook.fontSize = 14;
    titleLook.fontWeight = 600;
    titleLook.overflow = TextOverflow::ellipsis;
    titleLook.textAlign = Qt::AlignHCenter | Qt::AlignVCenter;
    column->addWidget(new AppText(m_content.title, titleLook, this));
    AppTextOptions subtitleLook;
    subtitleLook.fontSize = 12;
    subtitleLook.overflow = TextOverflow::ellipsis;
    subtitleLook.textAlign = Qt::AlignHCenter | Qt::AlignVCenter;
    auto* subtitle = new AppText(m_content.subtitle, subtitleLook, this);
    subtitle->setColor(appColors().secondaryText);
    onThemeChanged(subtitle, [subtitle] { subtitle->setColor(appColors().secondaryText); });
    column->addWidget(subtitle);
    // The badge stays out of the layout so that it can float over the animation; resizeEvent gives
    // it its place.
    if (!m_content.badge.isEmpty())
        m_badge = new CardBadge(m_content.badge, m_content.badgeColor, this);
    onThemeChanged(this, [this] { update(); });
}

void VirtualHumanCard::setSelected(bool selected)
{
    // Runs before the early return because a new card already counts as unselected: its first
    // setSelected(false) would otherwise never tell the animation to stay still.
    m_animation->setPlaying(selected);
    if (m_selected == selected)
        return;
    m_selected = selected;
    m_borderAnimation->stop();
    // Starts from the width reached so far, so a card deselected halfway shrinks from there, say
    // from 0.4 to 0, instead of jumping to the full border first.
    m_borderAnimation->setStartValue(m_border);
    m_borderAnimation->setEndValue(selected ? 1.0 : 0.0);
    m_borderAnimation->start();
}

double VirtualHumanCard::borderWidth() const
{
    return m_border * M::kSelectedBorder;
}

void VirtualHumanCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors& c = appColors();
    BoxDecoration box = shadowBoxDecoration(c.card, withAlpha(Qt::black, isDarkTheme() ? 0.3 : 0.08));
    box.radius = M::kCardRadius;
    box.blur = 8;
    const QRectF area = QRectF(rect()).adjusted(M::kCardMargin, M::kCardMargin, -M::kCardMargin, -M::kCardMargin);
    paintBoxDecoration(p, area, box);
    if (m_border > 0) {
        const double w = borderWidth();
        p.setPen(QPen(withAlpha(c.primary, m_border), w));
        p.setBrush(Qt::NoBrush);
        // A pen is centred on its path, so the outline is moved in by half the width to stay
        // within the card's edge. At a width of 2 the rectangle shrinks by 1 on each side, and the
        // corner radius by 1 as well, which keeps the curves parallel.
        p.drawRoundedRect(area.adjusted(w / 2, w / 2, -w / 2, -w / 2), M::kCardRadius - w / 2, M::kCardRadius - w / 2);
    }
}

void VirtualHumanCard::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    if (m_badge) {
        m_badge->move(width() - M::kCardMargin - 8 - m_badge->width(), M::kCardMargin + 8);
        m_badge->raise();
    }
}

void VirtualHumanCard::mousePressEvent(QMouseEvent* e)
{
    m_pressed = e->button() == Qt::LeftButton;
    e->accept();
}

void VirtualHumanCard::mouseReleaseEvent(QMouseEvent* e)
{
    // A tap needs the left button pressed on this card and released inside it; dragging off before
    // letting go cancels it.
    const bool tap = m_pressed && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    m_pressed = false;
    if (tap)
        Q_EMIT tapped(m_value);
}

VirtualHumanCardGrid::VirtualHumanCardGrid(Callbacks callbacks, QWidget* parent)
    : QWidget(parent), m_callbacks(std::move(callbacks))
{
    setObjectName(QStringLiteral("virtualHumanCardGrid"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Lets a parent layout ask heightForWidth, since the cards keep their aspect ratio and the
    // height follows from the width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void VirtualHumanCardGrid::setVirtualHumans(const VirtualHumanList& list, int selectedIndex)
{
    // m_built tells a grid that has no cards yet from one built for an empty list. Without it a
    // first, empty list would equal the initial m_list and the two fixed cards would never appear.
    if (!m_built || list != m_list) {
        for (VirtualHumanCard* card : m_cards)
            card->deleteLater();
        m_cards.clear();
        m_list = list;
        m_built = true;
        std::vector<std::pair<VirtualHumanCard::Content, int>> contents;
        contents.push_back({{kProfileAnimation, std::nullopt, QStringLiteral("虚拟人"), QStringLiteral("订制我的虚拟人"), {}, {}},
                            kCreateEntry});
        contents.push_back({{kWaitingAnimation, std::nullopt, QStringLiteral("AI生成"), QStringLiteral("一句话生成虚拟人"), {}, {}},
                            kGenerateEntry});
        for (std::size_t i = 0; i < list.size(); ++i) {
            const VirtualHuman& v = *list[i];
            // Without a positive width and height the size stays unset, and the animation is
            // fitted to the card.
            std::optional<QSize> size;
            if (v.width > 0 && v.height > 0)
                size = QSize(int(v.width), int(v.height));
            const bool system = v.isSystem();
            contents.push_back({{v.animation.isEmpty() ? QString::fromLatin1(kDefaultAnimationAsset) : v.animation, size,
                                 v.name, v.title, system ? QStringLiteral("系统") : QStringLiteral("专属"),
                                 system ? systemBadgeColor() : ownBadgeColor()},
                                int(i)});
        }
        for (auto& [content, value] : contents) {
            auto* card = new VirtualHumanCard(std::move(content), value, this);
            connect(card, &VirtualHumanCard::tapped, this, [this](int v) { tapped(v); });
            // Widgets added to a parent that is already on screen stay hidden until shown.
            card->show();
            m_cards.push_back(card);
        }
        updateGeometry();
        placeCards();
    }
    // Runs after a rebuild too, so new cards get their selection and animation state in the same
    // call.
    for (VirtualHumanCard* card : m_cards)
        card->setSelected(card->value() == selectedIndex);
}

void VirtualHumanCardGrid::tapped(int value)
{
    // The fixed cards call their own callback and then onSelect as well, so onSelect must expect
    // the negative entry values besides list indices.
    if (value == kCreateEntry && m_callbacks.onCreate)
        m_callbacks.onCreate();
    if (value == kGenerateEntry && m_callbacks.onGenerate)
        m_callbacks.onGenerate();
    if (m_callbacks.onSelect)
        m_callbacks.onSelect(value);
}

int VirtualHumanCardGrid::heightForWidth(int width) const
{
    // Rounds up so that a partly filled row counts in full: with two columns, 5 cards give (5 + 2
    // - 1) / 2 = 3 rows.
    const int rows = int(m_cards.size() + M::kColumns - 1) / M::kColumns;
    // Uses the same cell size as placeCards; if the two differ, the last row is cut off or leaves
    // a gap.
    return int(std::ceil(rows * (width / double(M::kColumns)) / M::kCardAspect));
}

QSize VirtualHumanCardGrid::sizeHint() const
{
    return QSize(320, heightForWidth(320));
}

void VirtualHumanCardGrid::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    placeCards();
}

void VirtualHumanCardGrid::placeCards()
{
    const double cellWidth = width() / double(M::kColumns);
    const double cellHeight = cellWidth / M::kCardAspect;
    for (std::size_t i = 0; i < m_cards.size(); ++i) {
        const int column = int(i) % M::kColumns;
        const int row = int(i) / M::kColumns;
        // Each cell is rounded from its exact position, so fractions don't add up across the grid.
        // At a width of 321 with two columns a cell is 160.5 wide and the second column starts
        // from 160.5.
        m_cards[i]->setGeometry(QRectF(column * cellWidth, row * cellHeight, cellWidth, cellHeight).toRect());
    }
}

} // namespace ltt::virtual_humans

#include "moc_virtual_human_card_grid.cpp"
