#pragma once

// The mount tab of a studio member's ability centre: the member's abilities with their mount
// state in this studio, a button to mount or unmount each, paging as the list nears its end,
// and the detail dialog of one ability. Searching and the mounted-only filter are the centre's
// inputs; the list, the records and every call are the mount holder's. A failure the holder
// records is shown once as an error toast and then cleared.

#include "models/soft_capability.h"
#include "virtual_humans/ui/capability_sheet.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <vector>

class QStackedWidget;
class QVBoxLayout;

namespace ltt {
class AppButton;
class AppChip;
class AppText;
class ScrollFrame;
} // namespace ltt

namespace ltt::virtual_humans {

class SoftCapabilityCubit;
class StudioSoftCapabilityCubit;
struct StudioSoftCapabilityState;

// The held abilities that pass the search (lower case, not trimmed: name, description, category,
// tags) and, when asked, have an enabled mount record; in held order.
std::vector<SoftCapability> mountPanelCapabilities(const StudioSoftCapabilityState& state, const QString& searchText,
                                                   bool onlyMounted);

// "已挂载" or "未挂载".
class MountStatusBadge : public QWidget {
    Q_OBJECT
public:
    explicit MountStatusBadge(bool mounted, QWidget* parent = nullptr);
    QString text() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool m_mounted;
};

struct CapabilityMountPanelInputs {
    QString studioId;
    QString studioName;
    QString virtualHumanId;
    QString virtualHumanName;
    QString searchText;
    bool onlyMounted = false;
    std::function<void()> onMembersChanged;
};

class CapabilityMountEntry;

class CapabilityMountPanel : public QWidget {
    Q_OBJECT
public:
    enum class View { loading, empty, noMatch, list };

    // `listHolder` (the member's ability list) may be none.
    CapabilityMountPanel(CapabilityMountPanelInputs inputs, std::shared_ptr<StudioSoftCapabilityCubit> holder,
                         std::shared_ptr<SoftCapabilityCubit> listHolder, QWidget* parent = nullptr);

    // Takes a changed search text and mounted-only flag; another virtual human starts the holder
    // over for it.
    void setInputs(CapabilityMountPanelInputs inputs);
    // Mounts (`mount` true) or unmounts the ability; the success toast and the members-changed
    // notification follow a success.
    QCoro::Task<> toggleCapabilityMount(SoftCapability ability, bool mount);
    void openDetail(const SoftCapability& ability);
    // The chip of the empty view: the management page, creating at once.
    void openCreatePage();

    View view() const { return m_view; }
    const std::vector<CapabilityMountEntry*>& entries() const { return m_entries; }
    CapabilityMountEntry* entry(const QString& abilityId) const;
    AppChip* createChip() const { return m_createChip; }
    QString emptyExplanation() const;
    // "没有更多了", or "" while the footer shows the ring or nothing.
    QString footerText() const;
    bool showsFooterRing() const;
    ScrollFrame* scrollFrame() const { return m_scroll; }

private:
    void onState();
    void rebuild();
    void watchScrolling();

    CapabilityMountPanelInputs m_inputs;
    std::shared_ptr<StudioSoftCapabilityCubit> m_holder;
    std::shared_ptr<SoftCapabilityCubit> m_listHolder;
    View m_view = View::loading;
    QStackedWidget* m_stack;
    AppText* m_emptyExplanation;
    AppChip* m_createChip;
    ScrollFrame* m_scroll;
    QWidget* m_listBox;
    QVBoxLayout* m_listColumn;
    QWidget* m_footerRing;
    AppText* m_footerText;
    std::vector<CapabilityMountEntry*> m_entries;
};

// One ability of the mount list: category mark, name, description, badge and the button.
class CapabilityMountEntry : public QWidget {
    Q_OBJECT
public:
    CapabilityMountEntry(SoftCapability ability, bool mounted, bool busy, std::function<void()> onToggle,
                         std::function<void()> onOpen, QWidget* parent = nullptr);
    const SoftCapability& ability() const { return m_ability; }
    bool isMounted() const { return m_mounted; }
    AppButton* toggleButton() const { return m_button; }
    MountStatusBadge* badge() const { return m_badge; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    SoftCapability m_ability;
    bool m_mounted;
    std::function<void()> m_onOpen;
    AppButton* m_button;
    MountStatusBadge* m_badge;
};

// An ability's mount details; its mount button closes it first, then acts towards the other
// state than the one at opening.
class CapabilityMountDetailDialog : public CapabilitySheet {
    Q_OBJECT
public:
    CapabilityMountDetailDialog(SoftCapability ability, bool mounted, std::function<void()> onToggle,
                                QWidget* parent = nullptr);
    // The category and " • 已挂载" or " • 未挂载".
    QString subtitle() const;
    AppButton* closeButton() const { return m_close; }
    AppButton* toggleButton() const { return m_toggle; }

private:
    AppText* m_subtitle;
    AppButton* m_close;
    AppButton* m_toggle;
};

} // namespace ltt::virtual_humans
