#pragma once

// The left pane of the one-click generation dialog: description, goal and audience with their
// counters, the fixed collaboration mode, the member count slider, the member strategy switch
// and the capability chips of the built-in catalogue. The texts and choices live here as long
// as the dialog, so a failed attempt leaves them as they were.

#include "studio/studios/generation/studio_generation_form.h"
#include "studio/studios/studio.h"
#include "studio/studios/ui/generation/studio_form_theme.h"

#include <QWidget>

#include <optional>
#include <vector>

class QPlainTextEdit;
class QSlider;
class QVBoxLayout;

namespace ltt {
class AppChip;
class AppText;
class ToggleSwitch;
} // namespace ltt

namespace ltt::studio {

class StudioGenerationFormView : public QWidget {
    Q_OBJECT
public:
    explicit StudioGenerationFormView(StudioFormTheme theme, QWidget* parent = nullptr);

    StudioGenerationForm form() const;
    // Replaces the three texts (a preset fills them); the choices stay.
    void setTexts(const QString& description, const QString& goal, const QString& audience);
    // The message under the description field; none hides it.
    void setDescriptionError(std::optional<QString> message);
    void setCapabilitiesLoading(bool loading);
    void setAvailableCapabilities(std::vector<SystemCapability> capabilities);
    void toggleCapability(const SystemCapability& capability);
    void setMemberCount(int count);
    void setUseExistingVirtualHumans(bool on);

    // Parts a test drives and reads.
    QPlainTextEdit* descriptionEdit() const { return m_description; }
    QPlainTextEdit* goalEdit() const { return m_goal; }
    QPlainTextEdit* audienceEdit() const { return m_audience; }
    AppText* descriptionCounter() const { return m_descriptionCounter; }
    AppText* goalCounter() const { return m_goalCounter; }
    AppText* descriptionError() const { return m_descriptionError; }
    AppText* memberBadge() const { return m_memberBadge; }
    QSlider* memberSlider() const { return m_slider; }
    ToggleSwitch* strategySwitch() const { return m_switch; }
    AppText* strategySubtitle() const { return m_strategySubtitle; }
    const std::vector<AppChip*>& capabilityChips() const { return m_chips; }
    AppText* selectedCountBadge() const { return m_selectedBadge; }
    // "spinner", "chips" or "empty".
    QString capabilityContent() const;

Q_SIGNALS:
    void changed();

private:
    QWidget* section(const QString& label, bool required, QWidget* body);
    QPlainTextEdit* textField(const QString& hint, int lines, int characterLimit, AppText** counter, int counterLimit);
    void updateCounters();
    void rebuildCapabilities();
    void refreshChips();
    void refreshStrategy();

    StudioFormTheme m_theme;
    QPlainTextEdit* m_description;
    QPlainTextEdit* m_goal;
    QPlainTextEdit* m_audience;
    AppText* m_descriptionCounter = nullptr;
    AppText* m_goalCounter = nullptr;
    AppText* m_audienceCounter = nullptr;
    AppText* m_descriptionError;
    AppText* m_memberBadge;
    QSlider* m_slider;
    ToggleSwitch* m_switch;
    QWidget* m_strategyCard;
    AppText* m_strategySubtitle;
    QWidget* m_capabilityBox;
    QVBoxLayout* m_capabilityColumn;
    AppText* m_selectedBadge;
    std::vector<AppChip*> m_chips;

    int m_memberCount = StudioGenerationFormRules::kMemberDefault;
    bool m_useExisting = false;
    QStringList m_selected;
    std::vector<SystemCapability> m_capabilities;
    bool m_loading = false;
};

} // namespace ltt::studio
