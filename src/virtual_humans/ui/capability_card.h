#pragma once

// One ability as a tile of the ability grid: name, status, description and a prompt preview;
// outside batch mode a status button and an action menu, in batch mode a check box. Taps and
// actions go to the owner through callbacks; only copying is the card's own (the copy dialog,
// then a fresh first page and both notifications).

#include "models/soft_capability.h"
#include "virtual_humans/ui/card_entry_animation.h"

#include <QWidget>

#include <functional>
#include <memory>

class QVariantAnimation;

namespace ltt {
class AppButton;
class AppIconButton;
class AppPopover;
class AppText;
class Checkbox;
} // namespace ltt

namespace ltt::virtual_humans {

class SoftCapabilityCubit;
class CapabilityCardEffect;

struct CapabilityCardInputs {
    SoftCapability ability;
    bool selected = false;
    bool batchMode = false;
    std::function<void()> onTap;
    std::function<void()> onEdit;
    std::function<void()> onDelete;
    std::function<void(CapabilityStatus)> onStatusChange;
    std::function<void()> onMembersChanged;
    std::function<void()> onAbilitiesChanged;
};

class CapabilityCard : public QWidget {
    Q_OBJECT
public:
    CapabilityCard(CapabilityCardInputs inputs, std::shared_ptr<SoftCapabilityCubit> holder, QWidget* parent = nullptr);

    const SoftCapability& ability() const { return m_inputs.ability; }
    // "N字符" of the prompt's code points, or "" without a prompt.
    QString promptLengthText() const;
    bool showsDescription() const;
    bool showsPromptPreview() const;
    bool showsActionRow() const;
    bool showsCheckbox() const;
    bool showsStatusBadge() const;
    AppButton* statusButton() const { return m_statusButton; }
    AppIconButton* menuButton() const { return m_menuButton; }
    Checkbox* checkbox() const { return m_checkbox; }
    // The menu's entries by value: "edit", "duplicate", "delete" ("duplicate" runs the copy flow).
    void chooseMenuAction(const QString& value);
    void openMenu();
    double hoverScale() const;
    // The values of its entrance (CardEntryAnimation) it paints with.
    void setEntryValues(const CardEntryValues& values);
    const CardEntryValues& entryValues() const { return m_entryValues; }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    void copyAbility();
    QWidget* buildMenu();

    CapabilityCardInputs m_inputs;
    std::shared_ptr<SoftCapabilityCubit> m_holder;
    CapabilityCardEffect* m_effect;
    QVariantAnimation* m_hover;
    CardEntryValues m_entryValues;
    double m_hoverScale = 1.0;
    AppText* m_description = nullptr;
    QWidget* m_preview = nullptr;
    QWidget* m_actions = nullptr;
    QWidget* m_badge = nullptr;
    AppButton* m_statusButton = nullptr;
    AppIconButton* m_menuButton = nullptr;
    AppPopover* m_menu = nullptr;
    Checkbox* m_checkbox = nullptr;
};

} // namespace ltt::virtual_humans
