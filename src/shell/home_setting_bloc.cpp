/*
 * Turns the signed-in user and the saved sidebar offset into a starting layout state, then moves
 * that state through a sidebar drag. A drag is one start event, a run of resized events and one
 * end event. The start freezes the current offset as a base, each resized event is measured from
 * that base, and the end hands the offset reached to the saver. State changes go through update(),
 * and the other events leave it alone.
 */
#include "shell/home_setting_bloc.h"

#include "core/logging.h"

#include <algorithm>

namespace ltt {

std::shared_ptr<const WorkspaceSetting> WorkspaceSetting::fromUser(const UserProfile& user)
{
    // Each return below hands out this object, so callers get a non-null setting; what may be
    // missing is the workspace or the view inside it.
    auto setting = std::make_shared<WorkspaceSetting>();
    setting->workspace = user.currentWorkspace();
    if (!setting->workspace || !setting->workspace->views.is_array() || !setting->workspace->hasLastView())
        return setting;
    const QString wanted = *setting->workspace->lastViewId;
    for (const Json& view : setting->workspace->views) {
        if (view.is_object() && jsonIdText(view, "id") == wanted) {
            setting->latestView = view;
            return setting;
        }
    }
    logError(QStringLiteral("【HomeSettingBloc】工作区 %1 中找不到最近打开的文档 %2")
                 .arg(setting->workspace->id, wanted));
    return setting;
}

Json WorkspaceSetting::toJson() const
{
    return Json {{"workspace", workspace ? workspace->toJson() : Json()}, {"latestView", latestView}};
}

QString WorkspaceSetting::toString() const
{
    return QStringLiteral("WorkspaceSetting(workspace: %1, latestView: %2)")
        .arg(valueText(workspace), latestView.is_null() ? QStringLiteral("null") : valueText(latestView));
}

HomeSettingBloc::HomeSettingBloc(const UserProfile& user, MenuLayoutSettings appearance, MenuOffsetSaver saveMenuOffset,
                                 double windowWidth, QObject* parent)
    : Bloc(initialState(user, appearance, windowWidth), parent), m_saveMenuOffset(std::move(saveMenuOffset))
{
    add(home_setting_event::Initial {});
}

HomeSettingState HomeSettingBloc::initialState(const UserProfile& user, MenuLayoutSettings appearance, double windowWidth)
{
    HomeSettingState state;
    state.workspaceSetting = WorkspaceSetting::fromUser(user);
    state.isMenuCollapsed = appearance.isMenuCollapsed;
    // Strictly below the limit: 1023 is small, 1024 is not.
    state.isScreenSmall = windowWidth < HomeSettingMetrics::kSmallScreenWidth;
    state.resizeOffset = appearance.menuOffset;
    return state;
}

void HomeSettingBloc::onEvent(const HomeSettingEvent& event)
{
    using namespace home_setting_event;
    std::visit(
        [this](const auto& e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, EditPanelResizeStart>) {
                update([](HomeSettingState& s) {
                    s.unauthorized = false;
                    // Offsets in resized events count from the start of the drag, so the base has
                    // to stay fixed while resizeOffset moves.
                    s.resizeStart = s.resizeOffset;
                    s.resizeType = MenuResizeType::drag;
                });
            } else if constexpr (std::is_same_v<E, EditPanelResized>) {
                resized(e.offset);
            } else if constexpr (std::is_same_v<E, EditPanelResizeEnd>) {
                // The offset saved is the one already clamped and snapped by resized().
                if (m_saveMenuOffset)
                    m_saveMenuOffset(state().resizeOffset);
                update([](HomeSettingState& s) {
                    s.unauthorized = false;
                    s.resizeType = MenuResizeType::slide;
                });
            }
            // initial and checkScreenSize change nothing: whether the window is small is
            // decided once, when the window opens.
        },
        event);
}

void HomeSettingBloc::resized(double offset)
{
    double v = std::clamp(state().resizeStart + offset, HomeSettingMetrics::kMinOffset, HomeSettingMetrics::kMaxOffset);
    // Once the pointer is past a limit the clamped value stops changing, so further travel that
    // way ends here.
    if (v == state().resizeOffset)
        return;
    // Snapping: widening a narrow sidebar jumps to the notch, narrowing below it drops to the
    // narrowest width, so the sidebar never rests between its three widths while dragged.
    if (v > HomeSettingMetrics::kMinOffset && v < HomeSettingMetrics::kNotchOffset && offset > 0)
        v = HomeSettingMetrics::kNotchOffset;
    // With a base of 0, an offset of -30 stays at -30, while -100 falls below the notch at -70 and
    // drops to -146. With a base of -146, an offset of 20 gives -126 and jumps up to -70.
    if (v < HomeSettingMetrics::kNotchOffset && offset < 0)
        v = HomeSettingMetrics::kMinOffset;
    update([v](HomeSettingState& s) {
        s.unauthorized = false;
        s.resizeOffset = v;
    });
}

} // namespace ltt

#include "moc_home_setting_bloc.cpp"
