// The user's stored shortcut choices applied to the editor pages' lists when they start.

#include "editor_pages_fixture.h"

#include "editor/view/standard_shortcuts.h"
#include "settings/shortcut_catalogue.h"

#include <QFile>

namespace ltt::editor::testing {
namespace {

// Lets a case write a shortcut file, start a page and compare the resulting commands with the
// defaults noted in SetUp. The shortcut objects are shared and changed in place, which is why
// TearDown writes the noted commands back by key.
class StoredShortcutsTest : public EditorPagesTest {
protected:
    void TearDown() override
    {
        // The records are the process's: what a case changed goes back to the defaults.
        for (const CommandShortcutPtr& shortcut : standardCommandShortcuts()) {
            if (auto it = m_defaults.find(shortcut->key()); it != m_defaults.end())
                shortcut->setCommand(it->second);
        }
    }
    void SetUp() override
    {
        EditorPagesTest::SetUp();
        for (const CommandShortcutPtr& shortcut : standardCommandShortcuts())
            m_defaults[shortcut->key()] = shortcut->command();
    }

    // Has to run before open(), because the page reads the stored choices when it starts. The
    // entries go under "commandShortcuts", and the file is flushed and closed when the QFile
    // leaves scope.
    void storeShortcuts(const Json& entries)
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("shortcuts"));
        QFile file(m_dir.filePath(QStringLiteral("shortcuts/shortcuts.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(Json{{"commandShortcuts", entries}}.dump()));
    }

    // Keyed by shortcut key, so comparing two results does not depend on the order of the page's
    // list.
    std::map<QString, QString> commands() const
    {
        std::map<QString, QString> out;
        for (const CommandShortcutPtr& shortcut : page->commandShortcuts())
            out[shortcut->key()] = shortcut->command();
        return out;
    }

    std::map<QString, QString> m_defaults;
};

TEST_F(StoredShortcutsTest, aStoredCommandEqualToTheDefaultLeavesTheListUnchanged)
{
    const CommandShortcutPtr undo = standardCommandShortcuts().front();
    storeShortcuts(Json::array({{{"key", toStd(undo->key())}, {"command", toStd(undo->command())}}}));
    open(PageKind::article, Json::array({{{"type", "paragraph"}, {"text", "a"}}}));
    // The stored choices are applied some time after the page opens; comparing before this flag is
    // set could pass merely because nothing had been applied yet.
    ASSERT_TRUE(test::spinUntil([&] { return page->storedShortcutsApplied(); }));
    EXPECT_EQ(commands(), m_defaults);
}

TEST_F(StoredShortcutsTest, aStoredCommandOtherThanTheDefaultReplacesItForBothPages)
{
    const CommandShortcutPtr undo = standardCommandShortcuts().front();
    // The second entry names a key that no shortcut has. It must be skipped without adding
    // anything, so the expected map differs from the defaults only in the command of the first
    // shortcut.
    storeShortcuts(Json::array({{{"key", toStd(undo->key())}, {"command", "ctrl+alt+z"}},
                                {{"key", "noSuchShortcut"}, {"command", "ctrl+q"}}}));
    open(PageKind::video, Json::array({{{"type", "paragraph"}, {"text", "a"}}}));
    ASSERT_TRUE(test::spinUntil([&] { return page->storedShortcutsApplied(); }));
    std::map<QString, QString> expected = m_defaults;
    expected[undo->key()] = QStringLiteral("ctrl+alt+z");
    EXPECT_EQ(commands(), expected);
    EXPECT_EQ(settings::ShortcutCatalogue::instance().defaults().empty(), false);
}

} // namespace
} // namespace ltt::editor::testing
