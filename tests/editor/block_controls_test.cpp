// The own blocks' small controls, each driven through its callbacks.

#include "editor/block_controls.h"

#include "core/service_registry.h"
#include "kit/app_text.h"
#include "support/spin.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace ltt::editor {
namespace {

// Drives the editor's small controls one at a time by sending them mouse clicks and key presses
// and recording what their callbacks receive. This picker stands in for the real file dialog: the
// upload button finds it through the service registry, so it must be registered before the click,
// and it returns a fixed list while noting what it was asked. The other controls need no service
// and report straight to lambdas held by the test.
class ScriptedFilePicker : public FilePickerService {
public:
    explicit ScriptedFilePicker(QStringList answer) : m_answer(std::move(answer)) {}
    QStringList pickImageFiles(const QStringList& extensions, bool multiple) override
    {
        askedExtensions = extensions;
        askedMultiple = multiple;
        ++calls;
        return m_answer;
    }
    QStringList askedExtensions;
    bool askedMultiple = false;
    int calls = 0;

private:
    QStringList m_answer;
};

class BlockControlsTest : public ::testing::Test {
protected:
    // The registry is shared by the whole process, so a picker left in it would still answer in
    // later tests.
    void TearDown() override { ServiceRegistry::instance().reset(); }
};

TEST_F(BlockControlsTest, theUploadButtonHandsOverThePickedFilesAndAnEmptyListOnCancel)
{
    // The empty list plays the cancelled dialog; the callback must run for it too, exactly once,
    // and not stay silent.
    for (const QStringList& answer : {QStringList {}, QStringList {QStringLiteral("/tmp/a.png"), QStringLiteral("/tmp/b.gif")}}) {
        auto picker = std::make_shared<ScriptedFilePicker>(answer);
        // The second pass registers the same service type again, so the first picker is removed
        // beforehand.
        ServiceRegistry::instance().reset();
        ServiceRegistry::instance().registerSingleton<FilePickerService>(picker);
        std::vector<QStringList> received;
        ImageUploadButton button([&](const QStringList& paths) { received.push_back(paths); });
        button.show();
        QTest::mouseClick(&button, Qt::LeftButton);
        ASSERT_EQ(received.size(), 1u) << "called once";
        EXPECT_EQ(received.front(), answer);
        // The comparison includes the order of the extensions, not just which ones are offered.
        EXPECT_EQ(picker->askedExtensions, (QStringList {"jpg", "png", "jpeg", "gif", "webp", "bmp"}));
        EXPECT_TRUE(picker->askedMultiple);
    }
}

TEST_F(BlockControlsTest, aLanguageListMarksOnlyTheSelectedRowAndTapsAnswerTheIndex)
{
    const QStringList labels {QStringLiteral("Auto"), QStringLiteral("Bash"), QStringLiteral("C")};
    // -2 is neither a row nor the -1 that means no selection, so a callback that never ran cannot
    // pass for an answer.
    int chosen = -2;
    CodeLanguageList none(labels, -1, [&](int index) { chosen = index; });
    for (CodeLanguageRow* row : none.rows())
        EXPECT_FALSE(row->showsCheckMark());
    CodeLanguageList second(labels, 1, [&](int index) { chosen = index; });
    second.show();
    EXPECT_TRUE(second.rows()[1]->showsCheckMark());
    EXPECT_FALSE(second.rows()[0]->showsCheckMark());
    QTest::mouseClick(second.rows()[2], Qt::LeftButton);
    EXPECT_EQ(chosen, 2);
}

TEST_F(BlockControlsTest, theCloudSearchFieldShowsItsClearIconOnlyWhileEdited)
{
    // Both lists are declared before the window, so they outlive the field whose callbacks write
    // to them.
    QStringList changed;
    QStringList submitted;
    QWidget window;
    // The window is the field's parent and deletes it, hence the plain new.
    auto* field = new CloudSearchField([&](const QString& t) { changed << t; }, [&](const QString& t) { submitted << t; },
                                       &window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_FALSE(field->showsClearIcon());
    EXPECT_FALSE(field->clearIcon()->isVisible());
    window.activateWindow();
    field->lineEdit()->setFocus();
    // Focus arrives through the event loop, so the test waits for it; otherwise the keys could be
    // typed before the field is being edited.
    ASSERT_TRUE(test::spinUntil([&] { return field->lineEdit()->hasFocus(); }));
    EXPECT_FALSE(field->clearIcon()->isVisible()) << "focused but not edited";
    QTest::keyClicks(field->lineEdit(), QStringLiteral("cat"));
    EXPECT_TRUE(field->clearIcon()->isVisible());
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    // Typing sends one key at a time, so only the last report is compared. The submit list is
    // compared whole, which shows that Return submits once.
    EXPECT_EQ(changed.last(), QStringLiteral("cat"));
    EXPECT_EQ(submitted, QStringList {QStringLiteral("cat")});
}

TEST_F(BlockControlsTest, theImageMenuAndAlignBarCallTheirActions)
{
    QStringList calls;
    // The button is created without a parent, so the test owns it.
    std::unique_ptr<AppIconButton> copy(ImageCopyButton([&] { calls << QStringLiteral("copy"); }));
    std::unique_ptr<AppIconButton> remove(ImageDeleteButton([&] { calls << QStringLiteral("delete"); }));
    ImageAlignBar bar([&](const QString& align) { calls << align; });
    bar.show();
    copy->show();
    remove->show();
    QTest::mouseClick(copy.get(), Qt::LeftButton);
    // The bar's buttons are found by object name, and each name is also the text that its callback
    // reports. They are clicked out of their usual order to show that the report follows the
    // button.
    for (const char* name : {"right", "left", "center"})
        QTest::mouseClick(bar.findChild<AppIconButton*>(QString::fromLatin1(name)), Qt::LeftButton);
    QTest::mouseClick(remove.get(), Qt::LeftButton);
    EXPECT_EQ(calls, (QStringList {"copy", "right", "left", "center", "delete"}));
    EXPECT_EQ(bar.findChildren<MenuSeparator*>().size(), 2);

    ImageLoadErrorView error;
    // The view has a fixed height of 52, while its text only has to be present, so the wording may
    // change.
    EXPECT_EQ(error.height(), 52);
    EXPECT_FALSE(error.findChild<AppText*>(QStringLiteral("loadErrorText"))->text().isEmpty());
}

} // namespace
} // namespace ltt::editor
