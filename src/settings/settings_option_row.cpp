/*
 * Lays out one settings row: title and description stacked on the left, the caller's controls
 * after them, and a reset button last if a handler was given. The row only arranges the controls
 * and does not keep the list.
 */
#include "settings/settings_option_row.h"

#include "core/translator.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/kit_widget.h"
#include "kit/theme.h"
#include "settings/settings_metrics.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ltt::settings {

using M = SettingsMetrics;

SettingsOptionRow::SettingsOptionRow(const QString& title, const QString& description, std::vector<QWidget*> options,
                                     std::function<void()> onReset, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* texts = new QVBoxLayout();
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(0);
    AppText::Options titleLook;
    titleLook.fontSize = M::kRowTitleSize;
    titleLook.fontWeight = 500;
    titleLook.overflow = TextOverflow::ellipsis;
    m_title = new AppText(title, titleLook, this);
    texts->addWidget(m_title);
    AppText::Options descriptionLook;
    descriptionLook.fontSize = M::kRowDescriptionSize;
    descriptionLook.fontWeight = 400;
    descriptionLook.overflow = TextOverflow::ellipsis;
    m_description = new AppText(description, descriptionLook, this);
    auto* descriptionBox = new QVBoxLayout();
    descriptionBox->setContentsMargins(0, 0, 0, 4);
    descriptionBox->addWidget(m_description);
    texts->addLayout(descriptionBox);
    // The stretch gives the texts all spare width, which pushes the controls to the right edge;
    // texts that are still too long end in an ellipsis.
    row->addLayout(texts, 1);

    for (QWidget* option : options) {
        // The row becomes the Qt parent and so deletes the control with itself. Entries must not
        // be null; their order is the order on screen.
        option->setParent(this);
        row->addWidget(option, 0, Qt::AlignVCenter);
    }
    // An empty handler means no button, and m_reset stays null.
    if (onReset) {
        row->addSpacing(6);
        AppIconButton::Options look;
        look.tooltip = translate(QStringLiteral("settings.appearance.resetSetting"));
        look.iconSize = 14;
        m_reset = new AppIconButton(M::kResetButton, QStringLiteral("assets/icons/16x/restore.svg"), std::move(onReset),
                                    look, this);
        row->addWidget(m_reset, 0, Qt::AlignVCenter);
    }

    // Only the description is recoloured here, now and on each theme change.
    const auto paint = [this] { m_description->setColor(applicationTheme().hintColor); };
    paint();
    onThemeChanged(this, paint);
}

} // namespace ltt::settings

#include "moc_settings_option_row.cpp"
