// The planned-creation screens open the real task editor through the installed opener.

#include "tasks/planned/planned_creation_install.h"
#include "tasks/planned/task_editor_opener.h"

#include "creation/input/ui/image_generation_settings_dialog.h"
#include "shell/kit/buttons.h"
#include "shell/kit/modal_panel.h"
#include "support/backend_test.h"
#include "support/spin.h"
#include "tasks/editor/task_editor_dialog.h"
#include "tasks/editor/task_editor_sections.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace ltt::tasks::planned {
namespace {

using ltt::test::spinUntil;

class PlannedTaskEditorTest : public ltt::test::BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        signInDemoUser();
        m_window.resize(1200, 1000);
        m_window.show();
        installPlannedCreationPage();
    }
    void TearDown() override
    {
        for (ModalPanel* panel : ModalPanel::openPanels())
            panel->close();
        setTaskEditorOpener({});
        BackendTest::TearDown();
    }

    TaskEditorDialog* openedDialog()
    {
        TaskEditorDialog* dialog = nullptr;
        const bool opened = spinUntil([&] {
            for (ModalPanel* panel : ModalPanel::openPanels()) {
                if (auto* shown = qobject_cast<TaskEditorDialog*>(panel->content()))
                    dialog = shown;
            }
            return dialog && !dialog->isLoadingShown();
        });
        return opened ? dialog : nullptr;
    }

    QWidget m_window;
};

TEST_F(PlannedTaskEditorTest, aNewTaskForADayIsEditedInTheEditorAndHandedBackAsATask)
{
    platforms::PlatformEntity account;
    account.id = QStringLiteral("acc-1");
    account.platform = QStringLiteral("toutiao");
    account.platformUsername = QStringLiteral("头条号");
    auto writer = std::make_shared<virtual_humans::VirtualHuman>();
    writer->id = QStringLiteral("vh-1");
    writer->name = QStringLiteral("林晓");
    const QDate day = QDate::currentDate().addDays(2);
    std::vector<PlannedTask> created;
    openNewTaskEditor(&m_window, NewTaskEditorRequest {QDateTime(day, QTime(0, 0)), QStringLiteral("周末"), {account}, {writer},
                                                       [&created](const PlannedTask& task) { created.push_back(task); }});

    TaskEditorDialog* dialog = openedDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->header()->deleteButton(), nullptr);
    EXPECT_EQ(dialog->sections()->titleField()->text(), QStringLiteral("周末"));
    QTest::keyClicks(dialog->sections()->titleField(), " hike");
    ASSERT_TRUE(dialog->footer()->submitButton()->isEnabled());
    QTest::mouseClick(dialog->footer()->submitButton(), Qt::LeftButton);

    ASSERT_TRUE(spinUntil([&] { return !created.empty(); }));
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created.front().title, QStringLiteral("周末 hike"));
    EXPECT_EQ(created.front().scheduledTime.toLocalTime().date(), day);
    EXPECT_EQ(created.front().virtualHumanId, QStringLiteral("vh-1"));
    EXPECT_TRUE(spinUntil([&] { return ModalPanel::openPanels().empty(); }));
}

} // namespace
} // namespace ltt::tasks::planned
