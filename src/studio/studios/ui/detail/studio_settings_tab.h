/*
 * Declares the widgets with which a studio's settings are shown and changed. The tab keeps the
 * current Studio and a guarded pointer to the cubit, and hands its sections what they work on:
 * each of the two sections declared here takes its own Studio by value and a function that yields
 * the cubit when one is needed. Results travel upwards through callbacks, from the member dialog's
 * onSave through the control's onChange, and from the sections to onStudioUpdated or
 * onStudioDeleted.
 */
#pragma once

// The detail page's settings tab: the basic settings with the maximum of members, the system
// capabilities, and the danger zone that clears the members or deletes the studio. Its sections
// find the page's AIStudioCubit through the tab.

#include "studio/studios/studio.h"

#include "studio/studios/ui/detail/detail_parts.h"

#include <qcorotask.h>

#include <QPointer>
#include <QWidget>

#include <functional>

class QSlider;

namespace ltt {
class AppButton;
class AppIconButton;
class AppText;
} // namespace ltt

namespace ltt::studio {

class AIStudioCubit;
class SystemCapabilitySection;

class IconInfoRow : public QWidget {
    Q_OBJECT
public:
    IconInfoRow(const QString& title, const QString& value, const QString& icon, QWidget* parent = nullptr);
};

// The dialog's starting value: the maximum held within 1..50.
int clampedMaxMembers(qint64 maxMembers);

class MaxMembersDialog : public DetailDialogSurface {
    Q_OBJECT
public:
    // currentMax is 64-bit while the selection is an int; clampedMaxMembers brings the one to the
    // other, so a stored 0 starts at 1 and a stored 80 at 50.
    MaxMembersDialog(qint64 currentMax, int memberCount, std::function<void(int)> onSave, QWidget* parent = nullptr);

    int selection() const { return m_selection; }
    void select(int value);
    bool showsWarning() const;
    AppButton* saveButton() const { return m_save; }
    QSlider* slider() const { return m_slider; }
    // The preset chip of `value` (5, 10, 15, 20, 30), or null.
    QWidget* preset(int value) const;
    QSize sizeHint() const override;

private:
    void refresh();

    int m_memberCount;
    int m_selection;
    std::function<void(int)> m_onSave;
    QSlider* m_slider;
    AppText* m_value;
    QWidget* m_warning;
    AppButton* m_save;
    // Pairs each preset value with its chip. A selection between the presets, such as 12, has no
    // entry, and preset() then gives null.
    std::vector<std::pair<int, QWidget*>> m_presets;
};

class MaxMembersControl : public QWidget {
    Q_OBJECT
public:
    MaxMembersControl(qint64 currentMax, int memberCount, std::function<void(int)> onChange, QWidget* parent = nullptr);
    AppIconButton* button() const { return m_button; }
    MaxMembersDialog* open();

private:
    qint64 m_currentMax;
    int m_memberCount;
    std::function<void(int)> m_onChange;
    AppIconButton* m_button;
};

class BasicSettingsSection : public QWidget {
    Q_OBJECT
public:
    BasicSettingsSection(Studio studio, std::function<AIStudioCubit*()> page,
                         std::function<void(const Studio&)> onStudioUpdated, QWidget* parent = nullptr);

    void editStudio();
    // A QCoro task starts running at the call and goes on when its Task object is dropped. A
    // caller that doesn't await it must discard it explicitly, because of the nodiscard.
    [[nodiscard]] QCoro::Task<> updateMaxMembers(int value);
    AppButton* editButton() const { return m_edit; }
    MaxMembersControl* maxMembersControl() const { return m_control; }

private:
    Studio m_studio;
    // A function rather than a stored pointer, so the cubit is looked up at each use and a section
    // holds no address that could outlive it.
    std::function<AIStudioCubit*()> m_page;
    std::function<void(const Studio&)> m_onStudioUpdated;
    AppButton* m_edit;
    MaxMembersControl* m_control;
};

class DangerZoneSection : public QWidget {
    Q_OBJECT
public:
    DangerZoneSection(Studio studio, std::function<AIStudioCubit*()> page, std::function<void()> onStudioDeleted,
                      QWidget* parent = nullptr);

    // Open the confirmations; their red buttons run the flows below.
    QWidget* confirmClear();
    QWidget* confirmDelete();
    [[nodiscard]] QCoro::Task<> deleteStudioAndLeave();
    [[nodiscard]] QCoro::Task<> clearAllStudioMembers();
    QWidget* clearRow() const { return m_clearRow; }
    QWidget* deleteRow() const { return m_deleteRow; }

private:
    Studio m_studio;
    std::function<AIStudioCubit*()> m_page;
    std::function<void()> m_onStudioDeleted;
    QWidget* m_clearRow;
    QWidget* m_deleteRow;
};

class StudioSettingsTab : public QWidget {
    Q_OBJECT
public:
    StudioSettingsTab(Studio studio, AIStudioCubit* page, std::function<void(const Studio&)> onStudioUpdated,
                      std::function<void()> onStudioDeleted, QWidget* parent = nullptr);

    // The page's newer copy of the studio (after a reload).
    void setStudio(Studio studio);
    const Studio& studio() const { return m_studio; }
    BasicSettingsSection* basicSettings() const { return m_basic; }
    SystemCapabilitySection* capabilities() const { return m_capabilities; }
    DangerZoneSection* dangerZone() const { return m_danger; }

private:
    void rebuild();
    void takeUpdated(const Studio& studio);

    Studio m_studio;
    // Not owned. The QPointer turns null when the cubit is destroyed, so test it before use, and
    // again after a suspension.
    QPointer<AIStudioCubit> m_page;
    std::function<void(const Studio&)> m_onStudioUpdated;
    std::function<void()> m_onStudioDeleted;
    QWidget* m_column;
    // The three sections are null until they have been built, and the accessors above hand that
    // null on.
    BasicSettingsSection* m_basic = nullptr;
    SystemCapabilitySection* m_capabilities = nullptr;
    DangerZoneSection* m_danger = nullptr;
};

} // namespace ltt::studio
