/*
 * Builds the avatar's drop-down card from a user row, pressable entries and dividers, and draws
 * their looks from the current theme. The card hands its one callback to each entry, and a tap
 * calls it with that entry's id. Hover and theme changes both end in applyLook(), which pushes
 * fresh colours into the label and icon and repaints. The card and dividers read the theme while
 * painting, so they only need an update.
 */
#include "shell/user_menu.h"

#include "kit/app_text.h"
#include "kit/avatars.h"
#include "kit/kit_widget.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace ltt {

namespace {

// Shared by the card, which creates the entry, and isLogout(), which gives it its own hover look;
// the two must agree.
const QString kLogoutId = QStringLiteral("logout");
const QColor kMaterialRed(0xF4, 0x43, 0x36);
const QColor kMaterialGrey(0x9E, 0x9E, 0x9E);

class MenuDivider : public QWidget {
public:
    explicit MenuDivider(QWidget* parent) : QWidget(parent)
    {
        // With a height of 9 the line is drawn at y = 4, leaving 4 px free above and below; in the
        // 300 px card it is 300 - 2 * 16 = 268 px long.
        setFixedHeight(9);
        onThemeChanged(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(UserMenuMetrics::kDividerMargin, height() / 2,
                               width() - 2 * UserMenuMetrics::kDividerMargin, 1),
                         appColors().divider);
    }
};

} // namespace

UserMenuItem::UserMenuItem(Info info, QWidget* parent) : PressableWidget(parent), m_info(std::move(info))
{
    // The argument has been moved into m_info, so from here on only the member may be read.
    setObjectName(QStringLiteral("userMenuItem:") + m_info.id);
    setAttribute(Qt::WA_Hover);
    setClickCursor(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(m_info.padding);
    row->setSpacing(0);
    // No colour is given yet; applyLook() at the end of the constructor sets it, and needs both
    // the icon and the label to exist.
    m_icon = new SvgIcon(m_info.icon, UserMenuMetrics::kIcon, std::nullopt, IconBlendMode::srcIn, this);
    m_icon->setFixedSize(UserMenuMetrics::kIcon, UserMenuMetrics::kIcon);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    row->addSpacing(16);
    AppText::Options label;
    label.fontSize = UserMenuMetrics::kLabelSize;
    m_label = new AppText(m_info.label, label, this);
    // The stretch of 1 gives the label the spare width, which pushes the chevron to the right
    // edge.
    row->addWidget(m_label, 1, Qt::AlignVCenter);
    if (m_info.showChevron) {
        m_chevron = new SvgIcon(QStringLiteral("assets/icons/kit/chevron_right.svg"), UserMenuMetrics::kChevron,
                                kMaterialGrey, IconBlendMode::srcIn, this);
        m_chevron->setFixedSize(UserMenuMetrics::kChevron + 2, UserMenuMetrics::kChevron + 2);
        row->addWidget(m_chevron, 0, Qt::AlignVCenter);
    }
    applyLook();
    onThemeChanged(this, [this] { applyLook(); });
}

bool UserMenuItem::isLogout() const
{
    return m_info.id == kLogoutId;
}

QColor UserMenuItem::backgroundColor() const
{
    // The sign-out entry never gets a hover fill; it shows the hover by turning its label and icon
    // red instead.
    if (!isHovered() || isLogout())
        return Qt::transparent;
    return isDarkTheme() ? withAlpha(Qt::black, 0.4) : withAlpha(kMaterialGrey, 0.1);
}

QColor UserMenuItem::labelColor() const
{
    if (isLogout() && isHovered())
        return kMaterialRed;
    return appColors().text;
}

void UserMenuItem::applyLook()
{
    // The child widgets hold their own copies of the colours, so a repaint alone would leave the
    // old ones after a hover or theme change.
    m_label->setColor(labelColor());
    m_icon->setColor(isLogout() && isHovered() ? kMaterialRed : appColors().secondaryText);
    update();
}

void UserMenuItem::paintEvent(QPaintEvent*)
{
    const QColor background = backgroundColor();
    if (background.alpha() == 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(background);
    // The fill stays 6 px clear of the left and right edges: 288 px wide in an entry 300 px wide.
    painter.drawRoundedRect(QRectF(rect()).adjusted(6, 0, -6, 0), 6, 6);
}

UserMenuCard::UserMenuCard(const UserProfile& profile, std::function<void(const QString&)> onChoose, bool withHelp,
                           QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("UserMenuCard"));
    setFixedWidth(UserMenuMetrics::kWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 8);
    column->setSpacing(0);

    auto* userRow = new QWidget(this);
    auto* userLayout = new QHBoxLayout(userRow);
    userLayout->setContentsMargins(12, 12, 12, 12);
    userLayout->setSpacing(8);
    auto* avatar = new UserAvatar(profile.iconUrl, profile.username, true, userRow);
    avatar->setFixedSize(48, 48);
    userLayout->addWidget(avatar, 0, Qt::AlignVCenter);
    AppText::Options name;
    name.fontSize = 15;
    name.fontWeight = 600;
    name.maxLines = 2;
    name.overflow = TextOverflow::ellipsis;
    auto* nameText = new AppText(profile.username, name, userRow);
    nameText->setObjectName(QStringLiteral("userMenuName"));
    userLayout->addWidget(nameText, 1, Qt::AlignVCenter);
    column->addWidget(userRow);
    column->addWidget(new MenuDivider(this));

    // Captures by reference, which holds because it is called only inside this constructor. The
    // callback is copied into each entry, so the entries do not depend on the constructor's
    // argument afterwards. The entries are parented to the card itself, where items() looks for
    // them.
    auto add = [&](QString icon, QString label, QString id, bool chevron = true, QMargins padding = {16, 8, 16, 8}) {
        UserMenuItem::Info info {std::move(icon), std::move(label), std::move(id), onChoose, padding, chevron};
        column->addWidget(new UserMenuItem(std::move(info), this));
    };
    add(QStringLiteral("assets/icons/24x/charge_lighting.svg"), QStringLiteral("积分充值"), QStringLiteral("recharge"));
    column->addWidget(new MenuDivider(this));
    if (withHelp)
        add(QStringLiteral("assets/icons/24x/question-circle.svg"), QStringLiteral("使用手册"), QStringLiteral("help"));
    add(QStringLiteral("assets/icons/24x/settings.svg"), QStringLiteral("系统设置"), QStringLiteral("settings"));
    column->addWidget(new MenuDivider(this));
    // Sign-out opens no further page, so it has no chevron, and its padding is 12 px above and
    // below instead of 8.
    add(QStringLiteral("assets/icons/24x/power-switch.svg"), QStringLiteral("退出登录"), kLogoutId, false,
        QMargins(16, 12, 16, 12));

    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(28);
    shadow->setOffset(0, 6);
    shadow->setColor(QColor(0, 0, 0, 56));
    setGraphicsEffect(shadow);
    onThemeChanged(this, [this] { update(); });
}

std::vector<UserMenuItem*> UserMenuCard::items() const
{
    // The search stays among the card's direct children, so an entry placed inside a wrapper
    // widget would not be found by items() or item().
    const auto found = findChildren<UserMenuItem*>(QString(), Qt::FindDirectChildrenOnly);
    return {found.begin(), found.end()};
}

UserMenuItem* UserMenuCard::item(const QString& id) const
{
    for (UserMenuItem* item : items()) {
        if (item->id() == id)
            return item;
    }
    // An id without an entry gives null, for example "help" when the card was built without it.
    return nullptr;
}

void UserMenuCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(appColors().border, 1));
    painter.setBrush(appColors().card);
    // A 1 px pen is centred on its path, so the half-pixel inset keeps the whole border inside the
    // widget and on full pixels.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), UserMenuMetrics::kRadius,
                            UserMenuMetrics::kRadius);
}

void UserMenuItem::hoverChanged()
{
    applyLook();
}

void UserMenuItem::onTap()
{
    // An entry made without a callback ignores the tap.
    if (m_info.onTap)
        m_info.onTap(m_info.id);
}

} // namespace ltt

#include "moc_user_menu.cpp"
