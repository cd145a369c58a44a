/*
 * Shows the list of settings pages and reports which one was tapped. One static table supplies the
 * entries, and each entry paints its own selected and hover look. A tap only calls the callback;
 * the highlight moves when setSelectedPage() is called, so the owner of the selected page has to
 * pass it back.
 */
#include "settings/settings_page_menu.h"

#include "core/translator.h"
#include "kit/app_text.h"
#include "kit/kit_widget.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "settings/settings_metrics.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace ltt::settings {

using M = SettingsMetrics;

const std::vector<SettingsMenuItem>& settingsMenuEntries()
{
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid. Labels are stored as keys and translated when an entry is constructed.
    static const std::vector<SettingsMenuItem> entries {
        {SettingsPage::appearance, QStringLiteral("settings.menu.appearance"), QStringLiteral("assets/icons/settings/appearance.svg")},
        {SettingsPage::files, QStringLiteral("settings.menu.files"), QStringLiteral("assets/icons/settings/files.svg")},
        {SettingsPage::user, QStringLiteral("settings.menu.user"), QStringLiteral("assets/icons/settings/user.svg")},
        {SettingsPage::upgrade, QStringLiteral("settings.menu.upgrades"), QStringLiteral("assets/icons/settings/upgrade.svg")},
    };
    return entries;
}

SettingsMenuEntry::SettingsMenuEntry(const SettingsMenuItem& item, std::function<void(SettingsPage)> onSelect,
                                     QWidget* parent)
    : PressableWidget(parent), m_item(item), m_onSelect(std::move(onSelect))
{
    setObjectName(QStringLiteral("settingsMenuEntry:") + enumName(item.page));
    setFixedHeight(M::kMenuEntryHeight);
    setClickCursor(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(12);
    m_icon = new SvgIcon(item.icon, M::kMenuIcon, std::nullopt, IconBlendMode::srcIn, this);
    m_icon->setFixedSize(M::kMenuIcon, M::kMenuIcon);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    AppText::Options look;
    look.fontSize = M::kMenuLabelSize;
    look.fontWeight = M::kMenuLabelWeight;
    look.overflow = TextOverflow::ellipsis;
    m_label = new AppText(translate(item.labelKey), look, this);
    row->addWidget(m_label, 1, Qt::AlignVCenter);
    applyLook();
    onThemeChanged(this, [this] { applyLook(); });
}

void SettingsMenuEntry::setSelected(bool selected)
{
    // Spares unchanged entries a recolour and repaint, as setSelectedPage() calls this on each
    // one.
    if (selected == m_selected)
        return;
    m_selected = selected;
    applyLook();
}

QColor SettingsMenuEntry::foregroundColor() const
{
    return m_selected ? applicationTheme().primaryColor : appColors().text;
}

void SettingsMenuEntry::applyLook()
{
    const QColor foreground = foregroundColor();
    m_label->setColor(foreground);
    // Unselected, the icon takes the secondary text colour while the label keeps the normal one;
    // selected, both take the primary colour.
    m_icon->setColor(m_selected ? foreground : appColors().secondaryText);
    update();
}

void SettingsMenuEntry::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF box = QRectF(rect());
    if (m_selected) {
        p.setBrush(withAlpha(applicationTheme().primaryColor, isDarkTheme() ? 0.18 : 0.10));
        p.drawRoundedRect(box, M::kMenuTileRadius, M::kMenuTileRadius);
    }
    // On a selected entry the hover fill lies over the selected fill and the two add up: in the
    // light theme 0.10 and 0.14 give 1 - 0.90 × 0.86, about 0.23 opacity.
    if (isHovered()) {
        p.setBrush(applicationTheme().colorScheme.secondary);
        if (m_selected)
            p.setBrush(withAlpha(applicationTheme().primaryColor, isDarkTheme() ? 0.24 : 0.14));
        p.drawRoundedRect(box, M::kMenuHoverRadius, M::kMenuHoverRadius);
    }
}

SettingsPageMenu::SettingsPageMenu(SettingsPage selectedPage, std::function<void(SettingsPage)> onSelect, QWidget* parent)
    : QWidget(parent)
{
    setFixedWidth(M::kMenuWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const SettingsMenuItem& item : settingsMenuEntries()) {
        // Each entry gets its own copy of the callback.
        auto* entry = new SettingsMenuEntry(item, onSelect, this);
        m_entries.push_back(entry);
        column->addWidget(entry);
        column->addSpacing(M::kMenuGap);
    }
    column->addStretch(1);
    // Must follow the loop, since it works on the entries created there.
    setSelectedPage(selectedPage);
}

void SettingsPageMenu::setSelectedPage(SettingsPage page)
{
    // A page without an entry, such as shortcuts, leaves nothing highlighted.
    for (SettingsMenuEntry* entry : m_entries)
        entry->setSelected(entry->page() == page);
}

SettingsMenuEntry* SettingsPageMenu::entry(SettingsPage page) const
{
    for (SettingsMenuEntry* entry : m_entries) {
        if (entry->page() == page)
            return entry;
    }
    return nullptr;
}

void SettingsMenuEntry::onTap()
{
    // An empty callback is allowed; the tap then does nothing.
    if (m_onSelect)
        m_onSelect(m_item.page);
}

} // namespace ltt::settings

#include "moc_settings_page_menu.cpp"
