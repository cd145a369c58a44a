/*
 * Builds a drop-down from an anchor button and an AppPopover, and routes every request to close
 * the pop-up through one queued call. The content comes from the caller's builder, which receives
 * a callback leading to closePopup(). The label text is kept only in the anchor's AppText, so
 * label() and setLabel() go straight to it.
 */
#include "settings/settings_dropdown_button.h"

#include "kit/kit_widget.h"
#include "kit/popover.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "settings/settings_metrics.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>

namespace ltt::settings {

using M = SettingsMetrics;

DropdownAnchor::DropdownAnchor(const QString& label, QWidget* parent) : KitButtonBase(parent)
{
    setClickCursor(this);
    setMinimumWidth(88);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 8, 6);
    row->setSpacing(4);
    AppText::Options look;
    look.overflow = TextOverflow::ellipsis;
    m_label = new AppText(label, look, this);
    row->addWidget(m_label, 1, Qt::AlignVCenter);
    auto* chevron = new SvgIcon(QStringLiteral("assets/icons/kit/chevron_down.svg"), 14, std::nullopt, IconBlendMode::srcIn, this);
    chevron->setFixedSize(14, 14);
    // Run once for the first colour and again on theme changes, because the icon holds the colour
    // it was given.
    const auto paint = [chevron] { chevron->setColor(appColors().secondaryText); };
    paint();
    onThemeChanged(chevron, paint);
    row->addWidget(chevron, 0, Qt::AlignVCenter);
    // A repaint is enough here, since paintEvent() reads the theme colours each time it runs.
    onThemeChanged(this, [this] { update(); });
}

void DropdownAnchor::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(appColors().border, 1));
    p.setBrush(isHovered() ? applicationTheme().colorScheme.secondary : applicationTheme().inputFill);
    // A pen 1 wide straddles its path, so the half-pixel inset keeps the whole stroke inside: at
    // width 88 the path runs from 0.5 to 87.5 and the stroke from 0 to 88.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    if (hasKeyboardFocus())
        paintFocusRing(p, QRectF(rect()), 6);
}

SettingsDropdownButton::SettingsDropdownButton(const QString& label, PopupBuilder popupBuilder, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_button = new DropdownAnchor(label);
    m_controller = new PopoverController(this);
    AppPopover::Options options;
    options.controller = m_controller;
    options.direction = PopoverDirection::bottomWithCenterAligned;
    // The order is minimum width, maximum width, minimum height, maximum height.
    options.constraints = BoxConstraints {M::kPopupMinWidth, M::kPopupMaxWidth, 0, M::kPopupMaxHeight};
    options.margin = QMargins(6, 6, 6, 6);
    options.windowPadding = QMargins(8, 8, 8, 8);
    options.clickHandler = PopoverClickHandler::listener;
    // The builder's content may keep the close callback; once the drop-down is gone, calling it
    // does nothing.
    QPointer<SettingsDropdownButton> self = this;
    m_popover = new AppPopover(
        m_button,
        [self, popupBuilder = std::move(popupBuilder)]() -> QWidget* {
            return popupBuilder ? popupBuilder([self] {
                if (self)
                    self->closePopup();
            })
                                : nullptr;
        },
        options, this);
    row->addWidget(m_popover);
}

QString SettingsDropdownButton::label() const
{
    return m_button->label()->text();
}

void SettingsDropdownButton::setLabel(const QString& label)
{
    m_button->label()->setText(label);
    // The new text can change the button's size hint, so the layout is told to ask again.
    m_button->updateGeometry();
}

bool SettingsDropdownButton::isOpen() const
{
    return m_popover->isOpen();
}

void SettingsDropdownButton::closePopup()
{
    // Closed on the next turn: the tap that asks for it is still being delivered to the content.
    QPointer<AppPopover> popover = m_popover;
    // Qt drops the queued call if this widget is destroyed first. Until it runs, isOpen() can
    // still answer true.
    QMetaObject::invokeMethod(
        this,
        [popover] {
            if (popover)
                popover->dismiss();
        },
        Qt::QueuedConnection);
}

} // namespace ltt::settings

#include "moc_settings_dropdown_button.cpp"
