// Leaving the studio pages while their first answer is held back: the late answer, as it comes or
// refused, reaches no page and asks the back end for nothing more.

#include "detail_fixture.h"

#include "studio/capabilities/capability_api.h"
#include "studio/studios/ui/detail/studio_settings_tab.h"
#include "studio/studios/ui/detail/system_capability_section.h"
#include "support/left_mid_call.h"

namespace ltt::studio::test {
namespace {

// Adds nothing to the fixture; the empty subclass gives these tests a suite name of their own.
class LeavingMidCallTest : public DetailTest {};

// Each row starts a page or holder whose first GET is held back, drops it while the call is
// pending, then lets the answer out. The test passes when the answer did come, no toast was shown
// and no further request was recorded.
TEST_F(LeavingMidCallTest, aLateAnswerReachesNoPageAndAsksForNothingMore)
{
    const std::string studios = StudioApiServiceImpl::kStudiosPath;
    // A row holds a label for the trace, the method and path to hold, and a factory. The factories
    // return `shared_ptr<void>`, so widgets and a plain holder fit one table and each is still
    // destroyed through its real type.
    const std::vector<ltt::test::LeftMidCall> rows = {
        {"system abilities", "GET", CapabilityAPI::kBuiltInSystemPath,
         [this] { return std::shared_ptr<void>(std::make_shared<SystemCapabilitySection>(studio(), m_window.get())); }},
        {"studio settings", "GET", CapabilityAPI::kBuiltInSystemPath,
         [this] {
             // The tab is held by the shared pointer although the window is passed in too, so the
             // pointer has to be released before the window is destroyed.
             auto tab = std::make_shared<StudioSettingsTab>(studio(), m_page.get(), [](const Studio&) {}, [] {}, m_window.get());
             tab->show();
             return std::shared_ptr<void>(tab);
         }},
        {"studio holder", "GET", studios + "/:id",
         [] {
             // This row has no widget: the load is started by hand and its task is dropped, so
             // only the holder's own lifetime is under test.
             auto holder = std::make_shared<AIStudioCubit>(std::make_shared<StudioApiServiceImpl>(),
                                                           std::make_shared<VirtualHumanApiService>());
             (void)holder->detailCubit().loadStudio(QString::fromLatin1(kStudioId));
             return std::shared_ptr<void>(holder);
         }},
    };
    for (const ltt::test::LeftMidCall& row : rows) {
        // Three rows with two outcomes make six runs; a failure names its run, for example "studio
        // settings, refused".
        for (const bool refused : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (refused ? ", refused" : ", answered"));
            const ltt::test::AfterLeaving after = ltt::test::leaveWhileHeld(m_backend, row, refused);
            EXPECT_TRUE(after.answered);
            EXPECT_TRUE(after.toasts.isEmpty()) << after.toasts.join(QLatin1Char('|')).toStdString();
            // The message tests for empty again because `front()` on an empty container is
            // undefined.
            EXPECT_TRUE(after.requests.empty()) << (after.requests.empty() ? std::string() : after.requests.front());
        }
    }
}

} // namespace
} // namespace ltt::studio::test
