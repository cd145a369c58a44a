// The emoji picker panel: the recent page first, search, tabs, sizes, and Escape leaving it.

#include "core/key_value_storage.h"
#include "editor/emoji_picker.h"
#include "support/spin.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace ltt::editor {
namespace {

// Drives the emoji picker through its popup, with a separate settings file for each test. The
// popup takes a callback for a chosen emoji, one for leaving, and the shared store. Its view is
// not there at once, so the tests get it from open(), which waits for it. A changed configuration
// drops that view and loads another, after which the earlier pointer must not be used. The
// configuration test at the end needs no window.
class EmojiPickerTest : public ::testing::Test {
protected:
    void SetUp() override { m_store = std::make_shared<KeyValueStorage>(m_dir.filePath(QStringLiteral("settings.ini"))); }

    // Shows the popup and runs the event loop until the picker has a view. Returns null if the
    // wait ends without one.
    EmojiCategoryView* open(EmojiPickerPopup& popup)
    {
        popup.resize(300, 250);
        popup.show();
        test::spinUntil([&] { return popup.picker()->view() != nullptr; });
        return popup.picker()->view();
    }

    QTemporaryDir m_dir;
    std::shared_ptr<KeyValueStorage> m_store;
};

TEST_F(EmojiPickerTest, aNewUserSeesTheEmptyRecentPageAndPicksRecordTheirUse)
{
    std::vector<Emoji> chosen;
    EmojiPickerPopup popup([&](const Emoji& emoji) { chosen.push_back(emoji); }, {}, m_store);
    EmojiCategoryView* view = open(popup);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->currentTab(), 0);
    EXPECT_TRUE(view->shownEmojis().empty());
    EXPECT_EQ(view->shownMessage(), buildEmojiPickerConfig().noRecentsText);

    view->selectTab(2);
    const std::vector<Emoji> animals = view->shownEmojis();
    ASSERT_FALSE(animals.empty());
    EXPECT_EQ(animals.front().name, QStringLiteral("Dog Face"));
    // A field can hold focus only in an active window, and a test platform may never activate the
    // popup, so an inactive window ends the wait as well.
    EXPECT_TRUE(test::spinUntil([&] { return view->searchField()->hasFocus() || !popup.isActiveWindow(); }));

    view->searchField()->setText(QStringLiteral("dog face"));
    ASSERT_TRUE(view->isSearching());
    ASSERT_FALSE(view->shownEmojis().empty());
    EXPECT_EQ(view->shownEmojis().front().emoji, QStringLiteral("🐶"));
    view->searchField()->setText(QStringLiteral("no such emoji name"));
    EXPECT_EQ(view->shownMessage(), buildEmojiPickerConfig().noEmojiFoundText);
    view->searchField()->clear();
    EXPECT_EQ(view->currentTab(), 2) << "clearing the search returns to the selected tab";
}

TEST_F(EmojiPickerTest, choosingAnEmojiCallsBackAtOnceAndPutsItInTheRecentList)
{
    std::vector<Emoji> chosen;
    EmojiPickerPopup popup([&](const Emoji& emoji) { chosen.push_back(emoji); }, {}, m_store);
    EmojiCategoryView* view = open(popup);
    // The recent page is still empty for a new user, so the pick comes from the next tab.
    view->selectTab(1);
    const Emoji first = view->shownEmojis().front();
    auto* cells = view->findChild<QWidget*>(QStringLiteral("emojiGrid"));
    ASSERT_NE(cells, nullptr);
    // Five pixels in from the grid's corner lies in the first cell, hence the comparison with the
    // first emoji shown.
    QTest::mouseClick(cells, Qt::LeftButton, {}, QPoint(5, 5));
    // No events are processed between the click and this check, so the callback must come from
    // within the click itself.
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen.front(), first);
    EXPECT_TRUE(test::spinUntil([&] { return popup.picker()->view() && !popup.picker()->recent().empty(); }));
    EXPECT_EQ(popup.picker()->recent().front(), (RecentEmoji {first, 1}));
    EXPECT_FALSE(m_store->value(QStringLiteral("recent")).isEmpty());
}

TEST_F(EmojiPickerTest, escapeCallsTheExitCallbackAndOtherKeysReachTheSearchField)
{
    int exits = 0;
    EmojiPickerPopup popup({}, [&] { ++exits; }, m_store);
    EmojiCategoryView* view = open(popup);
    QTest::keyClick(view->searchField(), Qt::Key_A);
    EXPECT_EQ(view->searchField()->text(), QStringLiteral("a"));
    EXPECT_EQ(exits, 0);
    // Sent to the search field like the letter before it, so Escape must work while the user is
    // typing there.
    QTest::keyClick(view->searchField(), Qt::Key_Escape);
    EXPECT_EQ(exits, 1);
}

TEST_F(EmojiPickerTest, anEqualConfigurationKeepsTheViewAndAnotherOneLoadsAgain)
{
    EmojiPickerPopup popup({}, {}, m_store);
    EmojiCategoryView* view = open(popup);
    ASSERT_NE(view, nullptr);
    EmojiPicker* picker = popup.picker();
    ASSERT_TRUE(picker->isLoaded());

    picker->setConfig(buildEmojiPickerConfig());
    EXPECT_TRUE(picker->isLoaded());
    // Gives a load that was queued by mistake the chance to run; without this the next check could
    // pass too early.
    QCoreApplication::processEvents();
    EXPECT_EQ(picker->view(), view) << "an equal configuration starts no load";

    EmojiPickerConfig other = buildEmojiPickerConfig();
    other.bgColor = QColor(0x12, 0x34, 0x56);
    picker->setConfig(other);
    EXPECT_FALSE(picker->isLoaded()) << "a changed configuration shows the progress before the load ends";
    EXPECT_EQ(picker->view(), nullptr);
    // Two changes before the load runs share it.
    other.bgColor = QColor(0x65, 0x43, 0x21);
    picker->setConfig(other);
    ASSERT_TRUE(test::spinUntil([&] { return picker->isLoaded() && picker->view() != nullptr; }));
    // The later colour has to win: a load that held on to the first one would end with an unequal
    // configuration.
    EXPECT_EQ(picker->config(), other);
    EXPECT_EQ(picker->view()->currentTab(), 0) << "the new view opens on the recent page";
}

TEST(EmojiPickerConfigTest, sizesFollowTheWidthAndTheTextFormListsTheFields)
{
    const EmojiPickerConfig config = buildEmojiPickerConfig();
    // Seven emoji share the width, up to a size of 32: 300 / 7 is about 42 and is capped, while
    // 196 / 7 = 28 stays as it is.
    EXPECT_EQ(emojiSizeFor(300, config), 32);
    EXPECT_EQ(emojiSizeFor(196, config), 28);
    // Two separately built defaults compare equal by value, which is what lets setConfig recognise
    // an unchanged configuration.
    EXPECT_EQ(config, buildEmojiPickerConfig());
    EXPECT_TRUE(config.toString().startsWith(QStringLiteral("EmojiPickerConfig(emojiNumberPerRow: 7, emojiSizeMax: 32")));
    EXPECT_TRUE(config.toString().endsWith(QStringLiteral("buttonMode: ButtonMode.MATERIAL)")));
}

} // namespace
} // namespace ltt::editor
