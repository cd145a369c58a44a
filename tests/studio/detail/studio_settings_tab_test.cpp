/*
 * Tests the settings tab alone, without the detail page around it: the member maximum, clearing
 * the members and the system capability switches. `openTab` builds the tab on the shared page
 * holder and records its callbacks in `m_updated` and `m_deleted`. A test changes or refuses a
 * route first, opens the tab, acts on one section and then compares toasts, callbacks and recorded
 * requests. Routes have to be set before `openTab`, because the capabilities start loading with
 * the tab.
 */
#include "detail_fixture.h"

#include "kit/toggle_switch.h"
#include "studio/capabilities/capability_api.h"
#include "studio/studios/ui/detail/studio_settings_tab.h"
#include "studio/studios/ui/detail/system_capability_section.h"

#include <QSlider>

namespace ltt::studio::test {
namespace {

using backend::Json;

class StudioSettingsTabTest : public DetailTest {
protected:
    StudioSettingsTab* openTab()
    {
        // The first callback collects each updated studio and the second counts deletions. Both
        // write to the fixture, so the tab must not outlive it.
        m_tab = new StudioSettingsTab(studio(), m_page.get(), [this](const Studio& s) { m_updated.push_back(s); },
                                      [this] { ++m_deleted; }, m_window.get());
        m_tab->resize(900, 800);
        m_tab->show();
        return m_tab;
    }
    void waitForCapabilities()
    {
        // Both conditions are needed: a finished load with no rows, as after a refusal, would
        // leave nothing to click.
        ASSERT_TRUE(ltt::test::spinUntil([&] {
            return !m_tab->capabilities()->isLoading() && !m_tab->capabilities()->rows().empty();
        }));
    }
    std::string enablesPath() const { return studioPath("/system-capabilities"); }

    // Not deleted here; the window given to the tab on construction is its parent.
    StudioSettingsTab* m_tab = nullptr;
    std::vector<Studio> m_updated;
    int m_deleted = 0;
};

// Needs no studio or back end: the dialog takes the current maximum, the member count and a save
// callback.
TEST(MaxMembersDialogs, openAtTheClampedMaximumAndRefuseFewerThanTheMembers)
{
    // The opening value is clamped to 1 to 50, so 80 opens at 50 and 0 at 1.
    EXPECT_EQ(MaxMembersDialog(80, 0, {}).selection(), 50);
    EXPECT_EQ(MaxMembersDialog(0, 0, {}).selection(), 1);

    std::vector<int> saved;
    MaxMembersDialog dialog(20, 12, [&](int v) { saved.push_back(v); });
    // With 12 members, 10 can still be selected; the dialog keeps the value but warns and disables
    // saving.
    dialog.slider()->setValue(10);
    EXPECT_EQ(dialog.selection(), 10);
    EXPECT_TRUE(dialog.showsWarning());
    EXPECT_FALSE(dialog.saveButton()->isEnabled());
    const auto texts = dialog.findChildren<AppText*>();
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const AppText* t) {
        return t->text() == QStringLiteral("最大成员数不能少于当前成员数 (12)");
    }));
    // Equal to the member count is allowed: 12 clears the warning and enables saving again.
    dialog.select(12);
    EXPECT_FALSE(dialog.showsWarning());
    EXPECT_TRUE(dialog.saveButton()->isEnabled());
    // A preset has to move the slider as well, so that both controls show the same value.
    QTest::mouseClick(dialog.preset(30), Qt::LeftButton);
    EXPECT_EQ(dialog.selection(), 30);
    EXPECT_EQ(dialog.slider()->value(), 30);
}

TEST_F(StudioSettingsTabTest, aNewMaximumSendsTheStudiosOwnSettingsWithOnlyTheMaximumChanged)
{
    // These values are put on the back end so that the request can be checked for keeping them.
    // The change has to come before the load below, since the tab gets its studio from what was
    // loaded.
    changeStoredStudio([](Json& s) {
        s["settings"]["allow_member_invites"] = true;
        s["settings"]["custom_settings"] = {{"tone", "calm"}};
    });
    finish(m_page->detailCubit().loadStudio(QString::fromLatin1(kStudioId)));
    openTab();
    finish(m_tab->basicSettings()->updateMaxMembers(12));
    const auto puts = sent("PUT", studioPath());
    ASSERT_EQ(puts.size(), 1u);
    // The whole body is compared, so a dropped setting or an extra key fails the test, not just a
    // wrong maximum.
    EXPECT_EQ(puts[0].json(), Json::parse(R"({"settings": {"auto_task_assignment": true, "enable_notifications": true,
        "allow_member_invites": true, "max_members": 12, "custom_settings": {"tone": "calm"}}})"));
    EXPECT_TRUE(toastTexts().contains(QStringLiteral("最大成员数已更新为 12 人")));
    // The new maximum has to reach both the listener and the tab's own copy; otherwise the tab
    // would go on showing the old value.
    ASSERT_EQ(m_updated.size(), 1u);
    EXPECT_EQ(m_updated[0].settings.maxMembers, 12);
    EXPECT_EQ(m_tab->studio().settings.maxMembers, 12);
}

TEST_F(StudioSettingsTabTest, aRefusedMaximumToastsTheRefusalOnceAndClearsIt)
{
    refuse("PUT", studioPath(), "M");
    openTab();
    finish(m_tab->basicSettings()->updateMaxMembers(12));
    // The back end's "M" arrives wrapped twice, each layer putting its own text in front.
    EXPECT_TRUE(toastTexts().contains(QStringLiteral("更新最大成员数失败：Exception: 更新工作室失败: Exception: M")));
    // The error is cleared from the shared state after the toast, so it cannot be taken for a new
    // failure later.
    EXPECT_FALSE(m_page->managementCubit().state().errorMessage);
    EXPECT_TRUE(m_updated.empty());
}

TEST_F(StudioSettingsTabTest, clearingMembersAsksFirstThenEmptiesTheStudioAndReloads)
{
    openTab();
    // Only opens the question; the DELETE on the members path follows from the confirming click.
    QWidget* confirmation = m_tab->dangerZone()->confirmClear();
    click(buttonWithText(confirmation, QStringLiteral("确认清空")));
    ASSERT_TRUE(ltt::test::spinUntil([&] { return toastTexts().contains(QStringLiteral("所有成员已清空")); }));
    EXPECT_EQ(sent("DELETE", studioPath("/members")).size(), 1u);
    // The toast alone does not prove the reload, so the held studio is awaited until it has no
    // members.
    ASSERT_TRUE(ltt::test::spinUntil([&] {
        return m_page->detailCubit().state().studio && m_page->detailCubit().state().studio->members.empty();
    }));
}

TEST_F(StudioSettingsTabTest, switchingOnPostsTheFiveKeysAndOffDeletesTheEnableRecord)
{
    openTab();
    waitForCapabilities();
    SystemCapabilitySection* section = m_tab->capabilities();
    ASSERT_EQ(section->capabilities().size(), 2u);
    // The id is copied, so it stays usable while the section changes its state.
    const QString search = section->capabilities()[0].id;
    EXPECT_FALSE(section->isEnabled(search));
    // The switch takes effect through the back end, so the enabled state is awaited and not read
    // straight after the click.
    click(section->rows()[0]->toggle());
    ASSERT_TRUE(ltt::test::spinUntil([&] { return section->isEnabled(search); }));
    const auto posts = sent("POST", enablesPath());
    ASSERT_EQ(posts.size(), 1u);
    // The two unset options must go out as explicit nulls, not be left out, for the body to have
    // all five keys.
    EXPECT_EQ(posts[0].json(), (Json {{"system_capability_id", search.toStdString()}, {"is_enabled", true},
                                      {"priority", 0}, {"config_override", nullptr}, {"usage_limits", nullptr}}));
    // Switching off addresses the enable record and not the capability. Its id is copied now
    // because the record is no longer there after the second click.
    const QString enableId = section->enablesByCapabilityId().at(search).id;

    click(section->rows()[0]->toggle());
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !section->isEnabled(search); }));
    const auto deletes = sent("DELETE", enablesPath() + "/" + enableId.toStdString());
    EXPECT_EQ(deletes.size(), 1u);

    // Off without a record sends nothing.
    m_backend.clearRequests();
    const QString crawl = section->capabilities()[1].id;
    // There is no enable record to delete, so the call has to finish without contacting the back
    // end.
    finish(section->toggleCapability(crawl, std::nullopt, false));
    EXPECT_TRUE(m_backend.requests().empty());
}

TEST_F(StudioSettingsTabTest, aRefusedCatalogueShowsTheNoticeAndItsToast)
{
    refuse("GET", CapabilityAPI::kBuiltInSystemPath, "M");
    openTab();
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !m_tab->capabilities()->isLoading() && m_tab->capabilities()->notice(); }));
    EXPECT_TRUE(toastTexts().contains(QStringLiteral("加载系统能力失败：Exception: 获取内置系统能力失败: Exception: M")));
    // When the catalogue fails, the studio's enables are not asked for at all.
    EXPECT_TRUE(sent("GET", enablesPath()).empty());
}

} // namespace
} // namespace ltt::studio::test
