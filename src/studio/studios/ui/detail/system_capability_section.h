#pragma once

// The settings tab's "系统能力管理": the built-in capabilities with one switch each for the
// studio. The section's own map of enable records decides the switches; it never writes the
// studio record (other views see the change once the studio is loaded again).

#include "studio/studios/studio.h"

#include <qcorotask.h>

#include <QWidget>

#include <map>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace ltt {
class AppIconButton;
class ToggleSwitch;
}

namespace ltt::studio {

class SystemCapabilityRow : public QWidget {
    Q_OBJECT
public:
    SystemCapabilityRow(const SystemCapability& capability, bool enabled, std::optional<QString> enableId,
                        std::function<void(bool)> onToggle, QWidget* parent = nullptr);
    ToggleSwitch* toggle() const { return m_switch; }
    QString capabilityId() const { return m_capabilityId; }

private:
    QString m_capabilityId;
    ToggleSwitch* m_switch;
};

class SystemCapabilitySection : public QWidget {
    Q_OBJECT
public:
    // Starts its first load at once, without waiting for it.
    explicit SystemCapabilitySection(Studio studio, QWidget* parent = nullptr);

    // Loads again only when the studio differs from the one shown.
    void setStudio(Studio studio);

    [[nodiscard]] QCoro::Task<> loadStudioSystemCapabilities();
    // For the capability of `capabilityId`: on sends a new enable record, off removes the
    // record `enableId` (nothing to send without one).
    [[nodiscard]] QCoro::Task<> toggleCapability(QString capabilityId, std::optional<QString> enableId, bool value);

    bool isLoading() const { return m_isLoading; }
    const std::vector<SystemCapability>& capabilities() const { return m_capabilities; }
    const std::map<QString, StudioSystemCapabilityEnable>& enablesByCapabilityId() const { return m_enables; }
    bool isEnabled(const QString& capabilityId) const;
    std::vector<SystemCapabilityRow*> rows() const { return m_rows; }
    AppIconButton* refreshButton() const { return m_refresh; }
    // The notice shown with an empty catalogue, or null.
    QWidget* notice() const { return m_notice; }

private:
    void rebuild();

    Studio m_studio;
    bool m_isLoading = false;
    std::vector<SystemCapability> m_capabilities;
    std::map<QString, StudioSystemCapabilityEnable> m_enables;

    AppIconButton* m_refresh;
    QVBoxLayout* m_bodyLayout;
    QWidget* m_body = nullptr;
    QWidget* m_notice = nullptr;
    std::vector<SystemCapabilityRow*> m_rows;
};

} // namespace ltt::studio
