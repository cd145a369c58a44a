#pragma once

// "能力管理中心" of a studio member: the member's abilities under two tabs, "能力管理" (the member
// ability panel with status chips) and "能力挂载" (the mount panel with search, the mounted-only
// switch and a refresh). The centre owns one list holder and one mount holder for the member,
// hands both to the bodies, replaces them when the member's virtual human changes, and closes
// them at its end. Tab, chip, search text and switch survive tab switches and member changes.

#include "kit/svg_icon.h"
#include "models/enum_codec.h"
#include "models/soft_capability.h"
#include "virtual_humans/capability_member.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QHBoxLayout;
class QVBoxLayout;
class QVariantAnimation;

namespace ltt {
class AppChip;
class AppIconButton;
class AppText;
class SearchBox;
} // namespace ltt

namespace ltt::virtual_humans {

class CapabilityMountPanel;
struct CapabilityMountPanelInputs;
class MemberCapabilityPanel;
class SoftCapabilityCubit;
class StudioSoftCapabilityCubit;
class CenterBodyEffect;
class CapabilityModeTabButton;

LTT_ENUM(CapabilityManagementMode, management, enable)

struct CapabilityModeTab {
    CapabilityManagementMode mode;
    QString label;
    QString description;
    IconAsset icon;
};

// "能力管理" and "能力挂载", in this order.
const std::vector<CapabilityModeTab>& capabilityModeTabs();

struct MemberAbilityCubits {
    std::shared_ptr<SoftCapabilityCubit> list;
    std::shared_ptr<StudioSoftCapabilityCubit> mounts;
};

// Both holders of a member, already loading: the list selected for the member's virtual human
// under its display name, the mounts for the studio and that virtual human.
MemberAbilityCubits initMemberAbilityCubits(const CapabilityMember& member, const CapabilityStudio& studio);

class CapabilityManagementCenter : public QWidget {
    Q_OBJECT
public:
    CapabilityManagementCenter(CapabilityMember member, CapabilityStudio studio, std::function<void()> onMembersChanged,
                               QWidget* parent = nullptr);
    ~CapabilityManagementCenter() override;

    // The member detail shows another member: another virtual human gets fresh holders.
    void setMember(CapabilityMember member);
    void switchManagementMode(CapabilityManagementMode mode);
    void chooseStatus(std::optional<CapabilityStatus> status);
    void setSearchText(const QString& text);
    void toggleMountedOnly();
    void refreshMounts();

    CapabilityManagementMode mode() const { return m_mode; }
    std::optional<CapabilityStatus> statusFilter() const { return m_status; }
    QString searchText() const { return m_search; }
    bool mountedOnly() const { return m_mountedOnly; }
    const CapabilityMember& member() const { return m_member; }
    const std::shared_ptr<SoftCapabilityCubit>& listHolder() const { return m_cubits.list; }
    const std::shared_ptr<StudioSoftCapabilityCubit>& mountHolder() const { return m_cubits.mounts; }
    // The header badge's text, "" while it is absent.
    QString badgeText() const;
    // The body's entry: 0 hidden, 1 in place.
    double entryProgress() const;
    bool isEntryRunning() const;
    MemberCapabilityPanel* memberPanel() const;
    CapabilityMountPanel* mountPanel() const;
    QWidget* tabButton(CapabilityManagementMode mode) const;
    // "全部", "已启用", "已禁用" on the management tab.
    std::vector<AppChip*> statusChips() const { return m_chips; }
    SearchBox* searchField() const { return m_searchField; }
    AppChip* mountedSwitch() const { return m_mountedSwitch; }
    AppIconButton* refreshButton() const { return m_refresh; }

private:
    void buildToolbar();
    void buildBody();
    void updateHeader();
    void updateToolbar();
    void subscribeHolders();
    void reinitMemberAbilityCubits(CapabilityMember member);
    void closeHolders();
    void applyEntry(double progress);
    CapabilityMountPanelInputs mountInputs() const;

    CapabilityMember m_member;
    CapabilityStudio m_studio;
    std::function<void()> m_onMembersChanged;
    MemberAbilityCubits m_cubits;
    CapabilityManagementMode m_mode = CapabilityManagementMode::management;
    std::optional<CapabilityStatus> m_status;
    QString m_search;
    bool m_mountedOnly = false;

    AppText* m_badge;
    QWidget* m_badgeBox;
    std::vector<CapabilityModeTabButton*> m_tabs;
    QHBoxLayout* m_toolbarRow;
    QWidget* m_toolbar;
    std::vector<AppChip*> m_chips;
    SearchBox* m_searchField = nullptr;
    AppChip* m_mountedSwitch = nullptr;
    AppIconButton* m_refresh = nullptr;
    QWidget* m_bodyHolder;
    QVBoxLayout* m_bodyColumn;
    QWidget* m_body = nullptr;
    CenterBodyEffect* m_effect = nullptr;
    double m_progress = 0.0;
    QVariantAnimation* m_entry;
};

} // namespace ltt::virtual_humans
