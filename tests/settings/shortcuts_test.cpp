/*
 * Follows shortcut choices both ways: from the JSON file through the cubit into the catalogue, and
 * from the page's recording dialog back into the file. The helpers read and write that file
 * directly, so a test sees what is really on disk. Loading and saving finish later than the call
 * that starts them, so tests spin until a status, a button or the file text shows the result. A
 * stored file has to be in place before the cubit or page that should load it is built.
 */
#include "settings_fixture.h"

#include "editor/view/shortcuts.h"
#include "kit/buttons.h"
#include "kit/text_fields.h"
#include "settings/key_recording_dialog.h"
#include "settings/shortcut_catalogue.h"
#include "settings/shortcuts_cubit.h"
#include "settings/shortcuts_page.h"
#include "settings/shortcuts_service.h"

#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace ltt::settings {
namespace {

using editor::CommandResult;
using editor::CommandShortcut;
using editor::CommandShortcutPtr;

// Both callbacks are stubs: the handler reports success without touching its editor, and the text
// callback returns an empty string. Key and command are what the tests compare.
CommandShortcutPtr shortcut(const char* key, const char* command)
{
    return CommandShortcut::make(QString::fromUtf8(key), QString::fromUtf8(command),
                                 [](editor::EditorWidget&) { return CommandResult::handled; }, [] { return QString(); });
}

// A small catalogue: two code-block shortcuts and three general ones.
CommandShortcutGroups smallGroups()
{
    // "ctrl+v" stands in both groups on purpose, because conflicts are looked for within one
    // group. The order is deliberately not alphabetical either, so the sorted state and the list
    // order of a reset can be told apart.
    return {{shortcut("paste code", "ctrl+v"), shortcut("indent code", "tab")},
            {shortcut("copy the selected content", "ctrl+c"), shortcut("paste the content", "ctrl+v"),
             shortcut("undo", "ctrl+z")}};
}

// Searches all groups in list order and returns the first match. The cast is there only to call
// shortcuts() through a const reference; the loop just reads.
QString commandOf(const ShortcutCatalogue& catalogue, const QString& key)
{
    for (const CommandShortcutPtr& s : const_cast<ShortcutCatalogue&>(catalogue).shortcuts())
        if (s->key() == key)
            return s->command();
    // A marker instead of an empty string, because a stored entry without "command" leaves a
    // shortcut whose command really is empty.
    return QStringLiteral("<none>");
}

// Keeps the catalogue as a member, so each test gets freshly built shortcuts and a command changed
// in one test can't reach the next.
class Shortcuts : public test::SettingsTest {
protected:
    QString filePath() const { return dataFolder() + QStringLiteral("/shortcuts/shortcuts.json"); }

    void writeStored(const QByteArray& text)
    {
        // QFile creates the file but not its parent folders. The ASSERT below leaves only this
        // helper, so the calling test goes on after a failed open.
        QDir().mkpath(dataFolder() + QStringLiteral("/shortcuts"));
        QFile file(filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QByteArray stored() const
    {
        // "<missing>" separates a file that isn't there from one that exists and is empty.
        QFile file(filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    std::shared_ptr<ShortcutsCubit> loadedCubit(ShortcutCatalogue& catalogue)
    {
        // Returns as soon as the status is anything but updating, so a failed load comes back as
        // well and the caller has to check which it got. The wait uses EXPECT because ASSERT can't
        // be used in a function that returns a value.
        auto cubit = std::make_shared<ShortcutsCubit>(std::make_shared<ShortcutsService>(dataFolderSource()), catalogue);
        EXPECT_TRUE(test::spinUntil([&] { return cubit->state().status != ShortcutsStatus::updating; }));
        return cubit;
    }

    ShortcutCatalogue m_catalogue {smallGroups()};
};

TEST_F(Shortcuts, AMissingFileIsCreatedEmptyAndLoadsWithoutChanges)
{
    auto cubit = loadedCubit(m_catalogue);
    EXPECT_EQ(cubit->state().status, ShortcutsStatus::success);
    // Empty rather than "<missing>": the load itself created the file.
    EXPECT_EQ(stored(), QByteArray());
    EXPECT_EQ(commandOf(m_catalogue, QStringLiteral("undo")), QStringLiteral("ctrl+z"));
    // Sorted by key, in place.
    QStringList keys;
    for (const CommandShortcutPtr& s : cubit->state().commandShortcutEvents)
        keys << s->key();
    // The catalogue starts with "paste code", and the two groups are mixed here, so this order can
    // only come from sorting by key.
    EXPECT_EQ(keys, (QStringList {QStringLiteral("copy the selected content"), QStringLiteral("indent code"),
                                  QStringLiteral("paste code"), QStringLiteral("paste the content"), QStringLiteral("undo")}));
    EXPECT_TRUE(textForm(cubit->state()).contains(QStringLiteral("status: ShortcutsStatus.success, error: )")));
}

TEST_F(Shortcuts, StoredChoicesApplyToTheFirstMatchingKeyAndUnknownKeysStayInTheFile)
{
    // One entry changes a command, one names a key the catalogue lacks, and one has no "command".
    const QByteArray text = R"({"commandShortcuts":[{"key":"undo","command":"ctrl+alt+z"},{"key":"gone","command":"f1"},{"key":"indent code"}]})";
    writeStored(text);
    auto cubit = loadedCubit(m_catalogue);
    ASSERT_EQ(cubit->state().status, ShortcutsStatus::success);
    EXPECT_EQ(commandOf(m_catalogue, QStringLiteral("undo")), QStringLiteral("ctrl+alt+z"));
    EXPECT_EQ(commandOf(m_catalogue, QStringLiteral("indent code")), QString()); // no "command" reads as ""
    // Loading doesn't rewrite the file, so the unknown "gone" entry survives.
    EXPECT_EQ(stored(), text);
}

TEST_F(Shortcuts, AResetWritesEveryDefaultInListOrderAsCompactJson)
{
    writeStored(R"({"commandShortcuts":[{"key":"undo","command":"ctrl+alt+z"}]})");
    auto cubit = loadedCubit(m_catalogue);
    // Proves the override was active; otherwise the final "ctrl+z" would hold even if the reset
    // did nothing.
    ASSERT_EQ(commandOf(m_catalogue, QStringLiteral("undo")), QStringLiteral("ctrl+alt+z"));

    (void)cubit->resetToDefault();
    ASSERT_TRUE(test::spinUntil([&] { return cubit->state().status == ShortcutsStatus::success; }));
    // All five shortcuts are written, not just the changed one, and in catalogue order rather than
    // the sorted order of the state.
    EXPECT_EQ(stored(), QByteArray(R"({"commandShortcuts":[{"key":"paste code","command":"ctrl+v"},)"
                                   R"({"key":"indent code","command":"tab"},)"
                                   R"({"key":"copy the selected content","command":"ctrl+c"},)"
                                   R"({"key":"paste the content","command":"ctrl+v"},)"
                                   R"({"key":"undo","command":"ctrl+z"}]})"));
    EXPECT_EQ(commandOf(m_catalogue, QStringLiteral("undo")), QStringLiteral("ctrl+z"));
}

struct BrokenFileCase {
    // Becomes the suffix of the test name, so it has to be unique and made of letters and digits.
    const char* name;
    QByteArray text;
};

class BrokenShortcutsFile : public Shortcuts, public ::testing::WithParamInterface<BrokenFileCase> {};

TEST_P(BrokenShortcutsFile, FailsTheLoadAndKeepsTheCommands)
{
    writeStored(GetParam().text);
    auto cubit = loadedCubit(m_catalogue);
    EXPECT_EQ(cubit->state().status, ShortcutsStatus::failure);
    EXPECT_EQ(cubit->state().error, translate(QStringLiteral("settings.shortcuts.couldNotLoadErrorMsg")));
    EXPECT_EQ(commandOf(m_catalogue, QStringLiteral("undo")), QStringLiteral("ctrl+z"));
}

// Each case breaks another level: text that doesn't parse, an object without the list, an entry
// without its key, and a root that is an array. A missing "command" is not among them, since that
// loads as an empty one.
INSTANTIATE_TEST_SUITE_P(Files, BrokenShortcutsFile,
                         ::testing::Values(BrokenFileCase {"notJson", "{commandShortcuts"},
                                           BrokenFileCase {"noList", R"({"shortcuts":[]})"},
                                           BrokenFileCase {"entryWithoutKey", R"({"commandShortcuts":[{"command":"f2"}]})"},
                                           BrokenFileCase {"array", "[]"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Shortcuts, ConflictsAreLookedForInTheEditedShortcutsGroupOnly)
{
    const auto& list = m_catalogue.shortcuts();
    // The last return spells out the pointer type because both returns must deduce the same one; a
    // plain nullptr would not compile.
    const auto find = [&](const char* key) {
        for (const CommandShortcutPtr& s : list)
            if (s->key() == QLatin1String(key))
                return s;
        return CommandShortcutPtr();
    };
    // General against general: a conflict naming the other.
    EXPECT_EQ(findShortcutConflict(m_catalogue, list, *find("undo"), QStringLiteral("ctrl+c")), find("copy the selected content"));
    // A combination only the code block uses is free for a general shortcut, and the other way round.
    EXPECT_EQ(findShortcutConflict(m_catalogue, list, *find("undo"), QStringLiteral("tab")), nullptr);
    // "ctrl+c" is taken, but by a shortcut of the other group.
    EXPECT_EQ(findShortcutConflict(m_catalogue, list, *find("indent code"), QStringLiteral("ctrl+c")), nullptr);
    // Code block against code block.
    EXPECT_EQ(findShortcutConflict(m_catalogue, list, *find("indent code"), QStringLiteral("ctrl+v")), find("paste code"));
}

TEST_F(Shortcuts, RecordingDialogTakesTheKeysSavesOnEnterAndRefusesAConflict)
{
    auto* page = host(new ShortcutsPage(dataFolderSource(), m_catalogue));
    // The button is null until the load has filled the page.
    ASSERT_TRUE(test::spinUntil([&] { return page->commandButton(QStringLiteral("undo")) != nullptr; }));
    click(page->commandButton(QStringLiteral("undo")));
    auto* dialog = topPanel() ? topPanel()->findChild<KeyRecordingDialog*>() : nullptr;
    ASSERT_NE(dialog, nullptr);
    test::spinFor(20);
    EXPECT_EQ(dialog->fieldText(), QStringLiteral("ctrl+z"));

    QTest::keyClick(dialog, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(dialog->fieldText(), QStringLiteral("ctrl+c"));
    // Enter isn't recorded as a key but tries to save. "ctrl+c" belongs to another general
    // shortcut, so the dialog stays open and names it.
    QTest::keyClick(dialog, Qt::Key_Return);
    EXPECT_EQ(dialog->errorText(), translate(QStringLiteral("settings.shortcuts.shortcutIsAlreadyUsed"), {},
                                             {{QStringLiteral("conflict"), QStringLiteral("copy the selected content")}}));
    EXPECT_FALSE(topPanel()->isClosed());
    EXPECT_EQ(stored(), QByteArray());

    // Recording another combination also clears the error of the refused one.
    QTest::keyClick(dialog, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(dialog->fieldText(), QStringLiteral("ctrl+shift+z"));
    EXPECT_TRUE(dialog->errorText().isEmpty());
    QTest::keyClick(dialog, Qt::Key_Return);
    EXPECT_EQ(topPanel(), nullptr);
    // The panel is gone at once, while the write arrives later and has to be waited for.
    ASSERT_TRUE(test::spinUntil([&] { return stored().contains("ctrl+shift+z"); }));
    EXPECT_EQ(commandOf(m_catalogue, QStringLiteral("undo")), QStringLiteral("ctrl+shift+z"));
    ASSERT_TRUE(test::spinUntil([&] { return page->commandButton(QStringLiteral("undo")) != nullptr; }));
    EXPECT_EQ(page->commandButton(QStringLiteral("undo"))->label()->text(), QStringLiteral("ctrl+shift+z"));
}

TEST_F(Shortcuts, EnterWithTheUnchangedCommandAndEscapeCloseWithoutWriting)
{
    auto* page = host(new ShortcutsPage(dataFolderSource(), m_catalogue));
    ASSERT_TRUE(test::spinUntil([&] { return page->commandButton(QStringLiteral("undo")) != nullptr; }));

    click(page->commandButton(QStringLiteral("undo")));
    auto* dialog = topPanel()->findChild<KeyRecordingDialog*>();
    // The field still holds "ctrl+z", so Enter has nothing to save.
    QTest::keyClick(dialog, Qt::Key_Return);
    EXPECT_EQ(topPanel(), nullptr);

    click(page->commandButton(QStringLiteral("undo")));
    dialog = topPanel()->findChild<KeyRecordingDialog*>();
    QTest::keyClick(dialog, Qt::Key_F5);
    EXPECT_EQ(dialog->fieldText(), QStringLiteral("f5"));
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_EQ(topPanel(), nullptr);
    // Gives an unwanted write time to reach the disk before its absence is checked.
    test::spinFor(50);
    EXPECT_EQ(stored(), QByteArray());
    EXPECT_EQ(commandOf(m_catalogue, QStringLiteral("undo")), QStringLiteral("ctrl+z"));
}

TEST_F(Shortcuts, AFailedLoadShowsTheMessageAndRetries)
{
    writeStored("not json");
    auto* page = host(new ShortcutsPage(dataFolderSource(), m_catalogue));
    ASSERT_TRUE(test::spinUntil([&] { return page->cubit()->state().status == ShortcutsStatus::failure; }));
    EXPECT_EQ(page->body()->objectName(), QStringLiteral("shortcutsBody:failure"));
    // Empty text loads as "no changes", so the retry can only succeed by reading the file again.
    writeStored("");
    auto* retry = page->body()->findChild<AppIconButton*>();
    ASSERT_NE(retry, nullptr);
    click(retry);
    ASSERT_TRUE(test::spinUntil([&] { return page->cubit()->state().status == ShortcutsStatus::success; }));
}

} // namespace
} // namespace ltt::settings
