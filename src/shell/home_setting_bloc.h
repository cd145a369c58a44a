#pragma once

// The layout state of the signed-in main window: the workspace and document it opens on, whether
// the window counted as small when it opened, and the sidebar's width while its resize handle is
// dragged. The final width of a drag is kept in the appearance settings.

#include <utility> // std::exchange in core/stream.h

#include "core/state_holder.h"
#include "models/enum_codec.h"
#include "models/json.h"
#include "models/user_profile.h"
#include "models/value_record.h"

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace ltt {

LTT_ENUM(MenuResizeType, slide, drag)

// The workspace and its last opened view. Shared by identity: two settings are the same only
// when they are the same object.
struct WorkspaceSetting {
    std::optional<UserWorkspace> workspace;
    Json latestView; // the view's JSON as the back end sent it, or null

    // The first workspace whose `opened` is true (else the first) and the view named by its
    // `last_view_id`; a name that matches no view is logged and gives no view.
    static std::shared_ptr<const WorkspaceSetting> fromUser(const UserProfile& user);

    // {"workspace": …, "latestView": …}, each null when absent.
    Json toJson() const;
    QString toString() const;
};

struct HomeSettingState {
    std::shared_ptr<const WorkspaceSetting> workspaceSetting;
    bool unauthorized = false;
    bool isMenuCollapsed = false;
    bool keepMenuCollapsed = false;
    bool isScreenSmall = false;
    double resizeOffset = 0;
    double resizeStart = 0;
    MenuResizeType resizeType = MenuResizeType::slide;

    LTT_FIELDS(HomeSettingState, workspaceSetting, unauthorized, isMenuCollapsed, keepMenuCollapsed, isScreenSmall,
               resizeOffset, resizeStart, resizeType)

    // `unauthorized` takes no part; the workspace setting compares by identity.
    friend bool operator==(const HomeSettingState& a, const HomeSettingState& b)
    {
        return a.workspaceSetting == b.workspaceSetting && a.isMenuCollapsed == b.isMenuCollapsed
            && a.keepMenuCollapsed == b.keepMenuCollapsed && a.isScreenSmall == b.isScreenSmall
            && a.resizeOffset == b.resizeOffset && a.resizeStart == b.resizeStart && a.resizeType == b.resizeType;
    }
};

namespace home_setting_event {
struct Initial {
    LTT_FIELDS_NAMED("HomeSettingEvent.initial")
    friend bool operator==(const Initial&, const Initial&) = default;
};
struct CheckScreenSize {
    double screenWidthPx = 0;
    LTT_FIELDS_NAMED("HomeSettingEvent.checkScreenSize", screenWidthPx)
    friend bool operator==(const CheckScreenSize&, const CheckScreenSize&) = default;
};
struct EditPanelResized {
    double offset = 0;
    LTT_FIELDS_NAMED("HomeSettingEvent.editPanelResized", offset)
    friend bool operator==(const EditPanelResized&, const EditPanelResized&) = default;
};
struct EditPanelResizeStart {
    LTT_FIELDS_NAMED("HomeSettingEvent.editPanelResizeStart")
    friend bool operator==(const EditPanelResizeStart&, const EditPanelResizeStart&) = default;
};
struct EditPanelResizeEnd {
    LTT_FIELDS_NAMED("HomeSettingEvent.editPanelResizeEnd")
    friend bool operator==(const EditPanelResizeEnd&, const EditPanelResizeEnd&) = default;
};
} // namespace home_setting_event

using HomeSettingEvent = std::variant<home_setting_event::Initial, home_setting_event::CheckScreenSize,
                                      home_setting_event::EditPanelResized, home_setting_event::EditPanelResizeStart,
                                      home_setting_event::EditPanelResizeEnd>;

// What the holder reads of the appearance settings once, and how it keeps the final width.
struct MenuLayoutSettings {
    bool isMenuCollapsed = false;
    double menuOffset = 0;
};
using MenuOffsetSaver = std::function<void(double menuOffset)>;

struct HomeSettingMetrics {
    static constexpr double kSidebarWidth = 210;      // at offset 0
    static constexpr double kMinOffset = -146;        // 64 px wide
    static constexpr double kNotchOffset = -70;       // 140 px wide
    static constexpr double kMaxOffset = 0;
    static constexpr double kSmallScreenWidth = 1024; // narrower than this is small
    static constexpr double kHideSidebarWidth = 768;  // at this width or less there is no sidebar
};

class HomeSettingBloc : public Bloc<HomeSettingEvent, HomeSettingState> {
    Q_OBJECT
public:
    // `saveMenuOffset` writes the offset into the appearance settings and starts their save
    // without waiting for it.
    HomeSettingBloc(const UserProfile& user, MenuLayoutSettings appearance, MenuOffsetSaver saveMenuOffset,
                    double windowWidth, QObject* parent = nullptr);

    static HomeSettingState initialState(const UserProfile& user, MenuLayoutSettings appearance, double windowWidth);

protected:
    void onEvent(const HomeSettingEvent& event) override;

private:
    void resized(double offset);

    MenuOffsetSaver m_saveMenuOffset;
};

} // namespace ltt
