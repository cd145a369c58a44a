/*
 * Exercises the sidebar resize logic and the choice of workspace and last view from a user
 * profile, without building a window. Profiles are made from small JSON pieces, so a test decides
 * exactly which keys exist. Drag tests send a start, a move and sometimes an end event to the bloc
 * in that order, then compare its state, the offsets handed to the save callback and the emitted
 * states. An empty list of emitted states means the event changed nothing.
 */
#include "shell/home_setting_bloc.h"

#include <gtest/gtest.h>

#include <vector>

namespace ltt {
namespace {

using namespace home_setting_event;

// A null argument leaves the user_workspaces key out, which is a different case from an empty
// array. The parse result is dereferenced directly, so the profile built here has to stay
// parseable.
UserProfile userWith(const Json& workspaces)
{
    Json profile = {{"uuid", "u-1"}, {"username", "测试"}, {"email", "a@b.c"}};
    if (!workspaces.is_null())
        profile["user_workspaces"] = workspaces;
    return *UserProfile::fromJson(profile);
}

// Null arguments leave their key out of the JSON, so passing nullptr tests an absent field rather
// than an empty one.
Json workspace(const std::string& id, Json lastViewId, Json views, Json opened = nullptr)
{
    Json w = {{"id", id}, {"name", "w" + id}, {"uuid", "uu" + id}};
    if (!lastViewId.is_null())
        w["last_view_id"] = lastViewId;
    if (!views.is_null())
        w["views"] = views;
    if (!opened.is_null())
        w["opened"] = opened;
    return w;
}

// The two vectors are declared before the bloc because its callbacks write into them through this:
// they are built first and destroyed last.
struct Fixture {
    explicit Fixture(double menuOffset = 0, double width = 1280)
        : bloc(userWith(Json::array({workspace("1", nullptr, nullptr)})), MenuLayoutSettings {false, menuOffset},
               [this](double offset) { saved.push_back(offset); }, width)
    {
        // Connected after the bloc is built, so the list holds only states emitted later and never
        // the initial one.
        QObject::connect(&bloc, &StateHolderBase::stateChanged, [this] { states.push_back(bloc.state()); });
    }
    std::vector<double> saved;
    std::vector<HomeSettingState> states;
    HomeSettingBloc bloc;
};

TEST(HomeSettingBloc, workspaceSettingFollowsTheOpenedWorkspaceAndItsLastView)
{
    const Json views = Json::array({{{"id", 7}, {"name", "a"}}, {{"id", "8"}, {"name", "b"}}});
    // The opened workspace comes second, so taking simply the first one in the list would fail
    // this test.
    const auto user = userWith(Json::array({workspace("1", "7", views), workspace("2", "8", views, true)}));
    const auto setting = WorkspaceSetting::fromUser(user);
    ASSERT_TRUE(setting->workspace);
    EXPECT_EQ(setting->workspace->id, "2");
    EXPECT_EQ(setting->latestView.value("name", std::string()), "b");
    EXPECT_EQ(setting->toJson()["latestView"]["name"], "b");
}

TEST(HomeSettingBloc, workspaceSettingWithoutViewInTheEmptyCases)
{
    const Json views = Json::array({{{"id", "7"}}});
    const std::vector<std::pair<const char*, Json>> cases = {
        {"no workspace list", nullptr},
        {"empty workspace list", Json::array()},
        {"views absent", Json::array({workspace("1", "7", nullptr)})},
        {"last view 0", Json::array({workspace("1", "0", views)})},
        {"last view empty", Json::array({workspace("1", "", views)})},
        {"last view unknown", Json::array({workspace("1", "9", views)})},
    };
    for (const auto& [label, workspaces] : cases) {
        const auto setting = WorkspaceSetting::fromUser(userWith(workspaces));
        EXPECT_TRUE(setting->latestView.is_null()) << label;
        // No case sets the opened flag, so a lone workspace must still be picked. Only a missing
        // or empty list gives no workspace.
        EXPECT_EQ(bool(setting->workspace), workspaces.is_array() && !workspaces.empty()) << label;
        EXPECT_TRUE(setting->toJson()["latestView"].is_null()) << label;
    }
}

TEST(HomeSettingBloc, smallScreenIsDecidedBelow1024AtCreation)
{
    EXPECT_FALSE(Fixture(0, 1024).bloc.state().isScreenSmall);
    EXPECT_TRUE(Fixture(0, 1023).bloc.state().isScreenSmall);
    Fixture f(0, 1280);
    // A width of 600 would count as small at creation, but a later size event neither flips the
    // flag nor emits a state.
    f.bloc.add(CheckScreenSize {600});
    EXPECT_FALSE(f.bloc.state().isScreenSmall);
    EXPECT_TRUE(f.states.empty());
}

TEST(HomeSettingBloc, firstStateTakesTheStoredMenuOffset)
{
    Fixture f(-70);
    EXPECT_EQ(f.bloc.state().resizeOffset, -70);
    EXPECT_EQ(f.bloc.state().resizeStart, 0);
    EXPECT_EQ(f.bloc.state().resizeType, MenuResizeType::slide);
    EXPECT_TRUE(f.states.empty());
}

struct DragCase {
    double startOffset;
    double dragOffset;
    double expected;
};

TEST(HomeSettingBloc, dragSnapsBetweenTheThreeWidths)
{
    // The result depends on the direction as well as the sum: -146 + 30 = -116 snaps up to -70,
    // while 0 - 100 = -100 falls to -146.
    const std::vector<DragCase> cases = {
        {-146, 30, -70},   // widening a narrow sidebar jumps to 140 px
        {0, -100, -146},   // narrowing below the notch drops to 64 px
        {-146, 500, 0},    // clamped to the widest
        {0, -20, -20},     // between the notch and the widest it follows the pointer
        {-70, -1, -146},
        {0, -1000, -146},
    };
    for (const DragCase& c : cases) {
        Fixture f(c.startOffset);
        f.bloc.add(EditPanelResizeStart {});
        f.bloc.add(EditPanelResized {c.dragOffset});
        EXPECT_EQ(f.bloc.state().resizeOffset, c.expected) << c.startOffset << " + " << c.dragOffset;
        EXPECT_EQ(HomeSettingMetrics::kSidebarWidth + f.bloc.state().resizeOffset,
                  HomeSettingMetrics::kSidebarWidth + c.expected);
    }
}

TEST(HomeSettingBloc, identicalDragEventEmitsNothing)
{
    Fixture f(-146);
    f.bloc.add(EditPanelResizeStart {});
    f.bloc.add(EditPanelResized {500});
    ASSERT_EQ(f.bloc.state().resizeOffset, 0);
    // The start event and the first move may already have emitted, so the count is taken here and
    // only its growth is checked.
    const auto emitted = f.states.size();
    f.bloc.add(EditPanelResized {500});
    EXPECT_EQ(f.states.size(), emitted);
}

TEST(HomeSettingBloc, dragEndSavesTheOffsetAndReturnsToSlide)
{
    Fixture f(0);
    f.bloc.add(EditPanelResizeStart {});
    EXPECT_EQ(f.bloc.state().resizeType, MenuResizeType::drag);
    f.bloc.add(EditPanelResized {-30});
    f.bloc.add(EditPanelResizeEnd {});
    EXPECT_EQ(f.saved, std::vector<double>({-30}));
    EXPECT_EQ(f.bloc.state().resizeType, MenuResizeType::slide);
    EXPECT_EQ(f.bloc.state().resizeStart, 0);
}

TEST(HomeSettingBloc, dragEndWithoutDragSavesUnchangedAndEmitsNothing)
{
    Fixture f(-70);
    // The type is already slide and the start already 0, so ending changes no state, yet the save
    // callback still runs once with -70.
    f.bloc.add(EditPanelResizeEnd {});
    EXPECT_EQ(f.saved, std::vector<double>({-70}));
    EXPECT_TRUE(f.states.empty());
}

TEST(HomeSettingBloc, stateEqualityIgnoresUnauthorizedAndComparesTheSettingByIdentity)
{
    Fixture f;
    HomeSettingState a = f.bloc.state();
    HomeSettingState b = a;
    b.unauthorized = true;
    EXPECT_EQ(a, b);
    // The copy has equal contents but a new address, which is enough to make the states differ.
    b.workspaceSetting = std::make_shared<WorkspaceSetting>(*a.workspaceSetting);
    EXPECT_NE(a, b);
}

TEST(HomeSettingBloc, textForms)
{
    EXPECT_EQ(textForm(HomeSettingEvent(CheckScreenSize {800})), "HomeSettingEvent.checkScreenSize(screenWidthPx: 800.0)");
    EXPECT_EQ(textForm(HomeSettingEvent(EditPanelResizeStart {})), "HomeSettingEvent.editPanelResizeStart()");
    EXPECT_EQ(enumTextForm(MenuResizeType::drag), "MenuResizeType.drag");
    const QString state = textForm(Fixture(-70).bloc.state());
    // Only the two ends are compared, because the middle holds the text of the whole workspace
    // setting.
    EXPECT_TRUE(state.startsWith("HomeSettingState(workspaceSetting: WorkspaceSetting(workspace: ")) << state.toStdString();
    EXPECT_TRUE(state.endsWith("resizeOffset: -70.0, resizeStart: 0.0, resizeType: MenuResizeType.slide)"))
        << state.toStdString();
}

} // namespace
} // namespace ltt
