#pragma once

// A settings page's drop-down: a button with the current choice whose pop-up, below it and
// centred, holds what the builder makes. The builder gets the way to close the pop-up.

#include "kit/buttons.h"

#include <QWidget>

#include <functional>

namespace ltt {
class AppPopover;
class PopoverController;
}

namespace ltt::settings {

// The drop-down's anchor: the label and a downward chevron on the input fill. It has no tap
// of its own; the pop-up opens at the press.
class DropdownAnchor : public KitButtonBase {
    Q_OBJECT
public:
    explicit DropdownAnchor(const QString& label, QWidget* parent = nullptr);
    AppText* label() const { return m_label; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    AppText* m_label;
};

class SettingsDropdownButton : public QWidget {
    Q_OBJECT
public:
    using PopupBuilder = std::function<QWidget*(std::function<void()> closePopup)>;

    SettingsDropdownButton(const QString& label, PopupBuilder popupBuilder, QWidget* parent = nullptr);

    QString label() const;
    void setLabel(const QString& label);
    DropdownAnchor* button() const { return m_button; }
    AppPopover* popover() const { return m_popover; }
    bool isOpen() const;
    void closePopup();

private:
    DropdownAnchor* m_button;
    AppPopover* m_popover;
    PopoverController* m_controller;
};

} // namespace ltt::settings
