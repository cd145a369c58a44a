/*
 * Shows the shipped icons as a grid of square tiles and reports the one picked. The dialog builds
 * its tiles once, giving each a callback that holds its icon name; a left click released over the
 * tile runs that callback, which closes the panel and then passes the name to onChoose. The empty
 * name travels the same path as the removal: it makes the first tile, matches a user without an
 * icon, and is what the caller receives.
 */
#include "settings/user_icon_dialog.h"

#include "core/translator.h"
#include "kit/app_text.h"
#include "kit/avatars.h"
#include "kit/buttons.h"
#include "kit/kit_widget.h"
#include "kit/modal_panel.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "settings/settings_metrics.h"
#include "settings/settings_page_scroll.h"
#include "settings/user_icons.h"

#include <QGridLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace ltt::settings {

using M = SettingsMetrics;

namespace {

// The side that lets kIconColumns tiles, the gaps between them and the padding on both sides fit
// the area's width. Integer division drops the remainder, so the grid can end a few pixels short
// but never runs over.
int tileSize()
{
    const int inner = M::kIconDialogArea - 2 * M::kIconPadding - (M::kIconColumns - 1) * M::kIconSpacing;
    return inner / M::kIconColumns;
}

} // namespace

UserIconTile::UserIconTile(QString icon, QString userName, bool highlighted, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), m_icon(std::move(icon)), m_userName(std::move(userName)), m_highlighted(highlighted),
      m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("userIconTile:") + m_icon);
    setFixedSize(tileSize(), tileSize());
    setClickCursor(this);
    // The avatar is 12 less than the tile on each axis and sits at 6, 6, which leaves an even
    // margin of 6 all round for the outline drawn in paintEvent.
    if (m_icon.isEmpty()) {
        auto* avatar = new UserAvatar(QString(), m_userName, true, this);
        avatar->setFixedSize(tileSize() - 12, tileSize() - 12);
        avatar->move(6, 6);
    }
    onThemeChanged(this, [this] { update(); });
}

void UserIconTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The box is inset by half a pixel here and by one more when drawn, so the 2 wide highlight
    // pen, which reaches 1 to each side of the path, stays inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = m_icon.isEmpty() ? M::kRemoveTileRadius : M::kIconTileRadius;
    const QColor accent = applicationTheme().primaryColor;
    p.setPen(m_highlighted ? QPen(accent, 2) : QPen(Qt::NoPen));
    if (m_icon.isEmpty())
        p.setBrush(Qt::white);
    else if (m_highlighted)
        p.setBrush(withAlpha(accent, 0.15));
    else if (m_hovered)
        p.setBrush(applicationTheme().colorScheme.secondary);
    else
        p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box.adjusted(1, 1, -1, -1), radius, radius);
    if (!m_icon.isEmpty()) {
        // A tile of side 60 would get an icon of 50 with a margin of 5 on each side.
        const int side = width() - 10;
        const QRect iconBox((width() - side) / 2, (height() - side) / 2, side, side);
        p.drawPixmap(iconBox, renderSvgIcon(QStringLiteral("emoji/") + m_icon, iconBox.size(), {}, IconBlendMode::none,
                                            devicePixelRatioF()));
    } else if (m_hovered && !m_highlighted) {
        // The fill of the removal tile stays white, so hovering shows as a thin outline instead,
        // unless the highlight outline is already there.
        p.setPen(QPen(withAlpha(accent, 0.5), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(1, 1, -1, -1), radius, radius);
    }
}

void UserIconTile::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    update();
}

void UserIconTile::leaveEvent(QEvent*)
{
    m_hovered = false;
    m_pressed = false;
    update();
}

void UserIconTile::mousePressEvent(QMouseEvent* e)
{
    m_pressed = e->button() == Qt::LeftButton;
    e->accept();
}

void UserIconTile::mouseReleaseEvent(QMouseEvent* e)
{
    e->accept();
    // The exchange disarms the tile before the callback runs, so one press gives at most one tap,
    // and a release without a left press or outside the tile gives none. m_onTap comes last
    // because it closes the panel this tile belongs to.
    if (std::exchange(m_pressed, false) && rect().contains(e->position().toPoint()) && m_onTap)
        m_onTap();
}

UserIconDialog::UserIconDialog(UserIconChoice choice, QWidget* parent) : QWidget(parent), m_choice(std::move(choice))
{
    setObjectName(QStringLiteral("UserIconDialog"));
    setAttribute(Qt::WA_TranslucentBackground);
    if (m_choice.icons.isEmpty())
        m_choice.icons = shippedUserIconNames();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 16);
    column->setSpacing(0);
    AppText::Options titleLook;
    titleLook.fontSize = 16;
    titleLook.fontWeight = 500;
    column->addWidget(new AppText(translate(QStringLiteral("settings.user.selectAnIcon")), titleLook, this));
    column->addSpacing(8);

    auto* grid = new QWidget();
    auto* cells = new QGridLayout(grid);
    cells->setContentsMargins(M::kIconPadding, M::kIconPadding, M::kIconPadding, M::kIconPadding);
    cells->setSpacing(M::kIconSpacing);
    cells->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    if (m_choice.icons.isEmpty()) {
        // Nothing was shipped: the list never arrives, as while it loads.
        cells->addWidget(new Spinner(24, 2, std::nullopt, grid), 0, 0, 1, M::kIconColumns, Qt::AlignCenter);
    } else {
        QStringList all = m_choice.icons;
        all.prepend(QString());
        for (int i = 0; i < all.size(); ++i) {
            const QString icon = all[i];
            // With no current icon both strings are empty, so the removal tile gets the highlight.
            const bool highlighted = icon == m_choice.currentIcon;
            auto* tile = new UserIconTile(icon, m_choice.userName, highlighted, [this, icon] { choose(icon); }, grid);
            m_tiles.push_back(tile);
            cells->addWidget(tile, i / M::kIconColumns, i % M::kIconColumns);
        }
    }
    auto* area = new SettingsPageScroll(grid, this);
    area->setFixedSize(M::kIconDialogArea, M::kIconDialogArea);
    column->addWidget(area);
    onThemeChanged(this, [this] { update(); });
}

// While the spinner stands in for the grid there are no tiles, so even "" gives null.
UserIconTile* UserIconDialog::tile(const QString& icon) const
{
    for (UserIconTile* tile : m_tiles) {
        if (tile->icon() == icon)
            return tile;
    }
    return nullptr;
}

void UserIconDialog::choose(const QString& icon)
{
    // The current icon is no change, except that the removal tile is always a request.
    const bool change = icon.isEmpty() || icon != m_choice.currentIcon;
    // Copied out first, so that the call below does not read m_choice once the panel has been
    // closed.
    const auto onChoose = m_choice.onChoose;
    closeModalPanel(this);
    if (change && onChoose)
        onChoose(icon);
}

void UserIconDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(applicationTheme().colorScheme.surface);
    p.drawRoundedRect(QRectF(rect()), M::kDialogRadius, M::kDialogRadius);
}

ModalPanel* openUserIconDialog(const QWidget* context, UserIconChoice choice)
{
    return openModalPanel(new UserIconDialog(std::move(choice)), context);
}

} // namespace ltt::settings

#include "moc_user_icon_dialog.cpp"
