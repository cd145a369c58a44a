/*
 * Builds a settings page of one row, whose drop-down button opens a list of theme modes. The
 * shared cubit is the single holder of the mode: a tap on an entry goes through choose() into the
 * cubit, and the page's subscription brings the new state back as the button's label. The list
 * reads the state when it is built, so its check mark shows the mode of that moment and does not
 * move while the list is open.
 */
#include "settings/appearance_page.h"

#include "core/translator.h"
#include "kit/app_text.h"
#include "kit/kit_widget.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "settings/settings_dropdown_button.h"
#include "settings/settings_metrics.h"
#include "settings/settings_option_row.h"
#include "settings/settings_page_scroll.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace ltt::settings {

using M = SettingsMetrics;

QString themeModeLabel(ThemeMode mode)
{
    // The enumerator's name is the last part of the translation key, so renaming an enumerator
    // also changes the key looked up here.
    return translate(QStringLiteral("settings.appearance.themeMode.") + enumName(mode));
}

const std::vector<ThemeMode>& themeModeChoices()
{
    // A function-local static is built once and lives until the program ends, so the returned
    // reference stays valid for callers.
    static const std::vector<ThemeMode> order {ThemeMode::light, ThemeMode::dark, ThemeMode::system};
    return order;
}

ThemeModeEntry::ThemeModeEntry(ThemeMode mode, bool current, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), m_mode(mode), m_current(current), m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("themeModeEntry:") + enumName(mode));
    setFixedHeight(M::kPopupEntryHeight);
    setClickCursor(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(8);
    AppText::Options look;
    look.fontWeight = 500;
    look.overflow = TextOverflow::ellipsis;
    // The stretch of 1 gives the label all the width left over, which pushes the check mark to the
    // right edge.
    row->addWidget(new AppText(themeModeLabel(mode), look, this), 1, Qt::AlignVCenter);
    if (current) {
        auto* check = new SvgIcon(QStringLiteral("assets/icons/16x/check.svg"), M::kCheckIcon, std::nullopt,
                                  IconBlendMode::srcIn, this);
        check->setFixedSize(M::kCheckIcon, M::kCheckIcon);
        // The direct call colours the icon now, and the registration repeats it for later theme
        // changes.
        const auto paint = [check] { check->setColor(applicationTheme().primaryColor); };
        paint();
        onThemeChanged(check, paint);
        row->addWidget(check, 0, Qt::AlignVCenter);
    }
}

void ThemeModeEntry::paintEvent(QPaintEvent*)
{
    if (!m_hovered)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(applicationTheme().colorScheme.secondary);
    p.drawRoundedRect(QRectF(rect()), 6, 6);
}

void ThemeModeEntry::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    update();
}

void ThemeModeEntry::leaveEvent(QEvent*)
{
    m_hovered = false;
    // Leaving drops the press too, so a release that arrives after a leave does not count as a
    // tap.
    m_pressed = false;
    update();
}

void ThemeModeEntry::mousePressEvent(QMouseEvent* e)
{
    // Pressing another button overwrites the flag with false and so cancels a left press under
    // way.
    m_pressed = e->button() == Qt::LeftButton;
    e->accept();
}

void ThemeModeEntry::mouseReleaseEvent(QMouseEvent* e)
{
    e->accept();
    // The flag is cleared before the callback runs, so one press gives at most one tap. The
    // callback comes last because it ends in closing the pop-up that holds this entry.
    if (std::exchange(m_pressed, false) && rect().contains(e->position().toPoint()) && m_onTap)
        m_onTap();
}

AppearancePage::AppearancePage(std::shared_ptr<AppearanceSettingsCubit> appearance, QWidget* parent)
    : QWidget(parent), m_appearance(std::move(appearance))
{
    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_button = new SettingsDropdownButton(themeModeLabel(m_appearance->state().themeMode),
                                          [this](std::function<void()> close) { return buildPopup(std::move(close)); });
    const QString label = translate(QStringLiteral("settings.appearance.themeMode.label"));
    m_row = new SettingsOptionRow(label,
                                  translate(QStringLiteral("settings.files.change")) + QLatin1Char(' ') + label
                                      + QStringLiteral(" : Ctrl+Shift+L"),
                                  {m_button}, [this] { m_appearance->setThemeMode(ThemeMode::system); }, content);
    column->addWidget(m_row);
    column->addStretch(1);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new SettingsPageScroll(content, this));

    // The label follows the cubit rather than the tap, so a reset from the row or a change made
    // elsewhere shows as well.
    m_appearance->subscribe(this, [this](const AppearanceSettingsState& state) {
        m_button->setLabel(themeModeLabel(state.themeMode));
    });
}

QWidget* AppearancePage::buildPopup(std::function<void()> closePopup)
{
    auto* list = new QWidget();
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const ThemeMode current = m_appearance->state().themeMode;
    // Each entry keeps its own copy of closePopup, since the parameter is gone by the time of a
    // tap. With dark as the current mode, the entries are light, dark with the check mark, and
    // system.
    for (ThemeMode mode : themeModeChoices())
        column->addWidget(new ThemeModeEntry(mode, mode == current, [this, mode, closePopup] { choose(mode, closePopup); }, list));
    return list;
}

void AppearancePage::choose(ThemeMode mode, const std::function<void()>& closePopup)
{
    // Picking the current mode leaves the cubit alone but still closes the pop-up.
    if (mode != m_appearance->state().themeMode)
        m_appearance->setThemeMode(mode);
    // Closing stays the last step because closePopup refers to the copy held by the tapped entry's
    // own callback.
    closePopup();
}

} // namespace ltt::settings

#include "moc_appearance_page.cpp"
