// Find and replace: the literal search, the selected occurrence and navigation, replacing one or
// all, and the panel's rows driven as a user would.

#include "own_text_blocks_fixture.h"

#include "editor/find_and_replace_panel.h"
#include "kit/text_fields.h"

#include <QLineEdit>
#include <QSignalSpy>

namespace ltt::editor::testing {
namespace {

// Tests DocumentSearch on an open article, then the panel that drives it. The search tests run
// findAndHighlight and compare what must stay in step: the list of matches, the selected index and
// the editor's selection. searchOver() ties a search to the fixture's state, while openPanel()
// opens the panel by its shortcut, and the panel brings a search of its own. Replacing one match
// finds the rest again; replacing all does not and leaves the list empty. The last test destroys
// editor and state first and checks what is left.
Json paragraph(const char* text)
{
    return {{"type", "paragraph"}, {"text", text}};
}

class FindAndReplaceTest : public OwnTextBlocksTest {
protected:
    // Opens a new article and binds a new search to its state. Each call replaces m_search, so a
    // reference from an earlier call must not be used any more.
    DocumentSearch& searchOver(const Json& blocks)
    {
        openArticle(blocks);
        m_search = std::make_unique<DocumentSearch>(*state);
        return *m_search;
    }
    // Gives offsets within a block and leaves out which block, so matches from different blocks
    // can look alike.
    [[nodiscard]] std::vector<std::pair<int, int>> ranges() const
    {
        std::vector<std::pair<int, int>> out;
        for (const SearchMatch& m : m_search->matches())
            out.emplace_back(m.start, m.end);
        return out;
    }
    // Puts a caret in the first block and waits until it has a place on screen before pressing
    // Ctrl+F. Returns null when no panel opened.
    FindAndReplacePanel* openPanel()
    {
        select(Selection::collapsed(Path{0}, 0));
        test::spinUntil([&] { return editor().caretRect().has_value(); });
        key(Qt::Key_F, Qt::ControlModifier);
        FindPanelSurface* surface = openFindPanel();
        return surface ? surface->findChild<FindAndReplacePanel*>() : nullptr;
    }
    void TearDown() override
    {
        // The search goes while the state it works on is still there, before the base class takes
        // its turn.
        m_search.reset();
        OwnTextBlocksTest::TearDown();
    }

    std::unique_ptr<DocumentSearch> m_search;
};

TEST_F(FindAndReplaceTest, theQueryMatchesLiterallyWithinBlocksAndIgnoresCaseUnlessAsked)
{
    // In the first block a.b covers 0 to 3, axb 4 to 7 and A.B 8 to 11. A pattern search would
    // take axb too, and joined blocks would give another match where "end a." meets "b text".
    DocumentSearch& search = searchOver(Json::array({paragraph("a.b axb A.B"), paragraph("end a."), paragraph("b text")}));
    search.findAndHighlight(QStringLiteral("a.b"));
    EXPECT_EQ(ranges(), (std::vector<std::pair<int, int>> {{0, 3}, {8, 11}})) << "never axb, never across blocks";
    EXPECT_EQ(state->selection(), Selection::single(Path{0}, 0, 3));
    EXPECT_EQ(state->selectionReason(), SelectionReason::searchHighlight);
    EXPECT_EQ(state->selectionExtraInfo().value(kSelectionExtraInfoDisableToolbar, false), true);

    search.setCaseSensitive(true);
    // Runs the stored query again under the new setting; A.B at 8 to 11 drops out.
    search.findAndHighlight(search.query());
    EXPECT_EQ(ranges(), (std::vector<std::pair<int, int>> {{0, 3}}));

    search.findAndHighlight(QString());
    EXPECT_TRUE(search.matches().empty());
    EXPECT_FALSE(state->selection().has_value()) << "an empty query leaves no selection";
}

TEST_F(FindAndReplaceTest, navigationWrapsAroundAndTheLabelCountsFromOne)
{
    // Indexes 0 and 1 lie in the first block, 2 in the second. The index counts from zero and the
    // label from one, so index 1 reads "2 of 3".
    DocumentSearch& search = searchOver(Json::array({paragraph("x x"), paragraph("x")}));
    search.findAndHighlight(QStringLiteral("x"));
    EXPECT_EQ(search.selectedIndex(), 0);
    search.navigateToMatch();
    EXPECT_EQ(findResultLabel(search.selectedIndex(), int(search.matches().size())), QStringLiteral("2 of 3"));
    search.navigateToMatch();
    search.navigateToMatch();
    EXPECT_EQ(search.selectedIndex(), 0) << "next on the last selects the first";
    search.navigateToMatch(true);
    EXPECT_EQ(search.selectedIndex(), 2) << "previous on the first selects the last";
    EXPECT_EQ(state->selection(), Selection::single(Path{1}, 0, 1));

    search.findAndHighlight(QStringLiteral("none"));
    search.navigateToMatch();
    EXPECT_FALSE(state->selection().has_value()) << "nothing to move to";
    EXPECT_EQ(findResultLabel(search.selectedIndex(), 0), translate(QStringLiteral("findAndReplace.noResult")));
}

TEST_F(FindAndReplaceTest, replacingOneReselectsTheSameIndexAndReplacingAllRunsNoNewSearch)
{
    DocumentSearch& search = searchOver(Json::array({paragraph("ab ab ab")}));
    search.findAndHighlight(QStringLiteral("ab"));
    // Moves to index 1, the middle match at 3 to 5.
    search.navigateToMatch();
    search.replaceCurrentMatch(QString());
    EXPECT_EQ(textAt(Path{0}), QStringLiteral("ab ab ab")) << "an empty replacement does nothing";
    // The remaining matches are then 0 to 2 and 7 to 9. Index 1 is kept, so the selection lands on
    // the match after the replaced one.
    search.replaceCurrentMatch(QStringLiteral("XYZ"));
    EXPECT_EQ(textAt(Path{0}), QStringLiteral("ab XYZ ab"));
    EXPECT_EQ(search.selectedIndex(), 1) << "the former third is now the second";
    EXPECT_EQ(state->selection(), Selection::single(Path{0}, 7, 9));

    // This call destroys the search that the reference above points to, so the rest goes through
    // m_search.
    searchOver(Json::array({paragraph("ab-ab"), paragraph("xab")}));
    m_search->findAndHighlight(QStringLiteral("ab"));
    // Created after the search, so that only signals from the replacement are counted.
    QSignalSpy told(m_search.get(), &DocumentSearch::matchesChanged);
    // The matches are 0 to 2 and 3 to 5. Going forwards, the first change would give "long-ab" and
    // the second would then hit "g-" at 3 to 5; going backwards, a change never shifts the matches
    // still to do.
    m_search->replaceAllMatches(QStringLiteral("long"));
    EXPECT_EQ(textAt(Path{0}), QStringLiteral("long-long")) << "from the last to the first, offsets stay right";
    EXPECT_EQ(textAt(Path{1}), QStringLiteral("xlong"));
    EXPECT_TRUE(m_search->matches().empty());
    EXPECT_EQ(told.count(), 0) << "no new search, and nobody told";
}

TEST_F(FindAndReplaceTest, thePanelSearchesAsTheUserTypesAndEnterInTheReplaceFieldOnlyMovesOn)
{
    openArticle(Json::array({paragraph("one cat, two cat, red cat")}));
    FindAndReplacePanel* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->replaceRow(), nullptr) << "it opens with the find row alone";
    FindRow* find = panel->findRow();
    ASSERT_TRUE(test::spinUntil([&] { return find->input()->hasFocus(); }));
    QTest::keyClicks(find->input(), QStringLiteral("cat"));
    EXPECT_EQ(find->resultText(), QStringLiteral("1 of 3"));
    QTest::keyClick(find->input(), Qt::Key_Return);
    EXPECT_EQ(find->resultText(), QStringLiteral("2 of 3"));
    QTest::mouseClick(find->previousButton(), Qt::LeftButton);
    EXPECT_EQ(find->resultText(), QStringLiteral("1 of 3"));

    find->input()->clear();
    // DocumentSearch clears its matches for an empty query, so the panel must not pass an emptied
    // field on to it.
    EXPECT_EQ(panel->search().matches().size(), 3u) << "an emptied field keeps the occurrences";
    EXPECT_TRUE(state->selection().has_value());
    // Typing the word again selects the first match, which is why Enter in the replace field below
    // arrives at "2 of 3".
    QTest::keyClicks(find->input(), QStringLiteral("cat"));

    QTest::mouseClick(find->replaceToggle(), Qt::LeftButton);
    ReplaceRow* replace = panel->replaceRow();
    ASSERT_NE(replace, nullptr);
    QTest::keyClicks(replace->input(), QStringLiteral("dog"));
    QTest::keyClick(replace->input(), Qt::Key_Return);
    EXPECT_EQ(textAt(Path{0}), QStringLiteral("one cat, two cat, red cat")) << "Enter replaces nothing";
    EXPECT_EQ(find->resultText(), QStringLiteral("2 of 3"));
    // Replaces the second match. Two remain and index 1 is kept, so the label becomes "2 of 2".
    QTest::mouseClick(replace->replaceButton(), Qt::LeftButton);
    EXPECT_EQ(textAt(Path{0}), QStringLiteral("one cat, two dog, red cat"));
    EXPECT_EQ(find->resultText(), QStringLiteral("2 of 2"));
    QTest::mouseClick(replace->replaceAllButton(), Qt::LeftButton);
    EXPECT_EQ(textAt(Path{0}), QStringLiteral("one dog, two dog, red dog"));

    QTest::mouseClick(find->caseToggle(), Qt::LeftButton);
    EXPECT_TRUE(panel->search().caseSensitive());
    // Taken before the close, because openFindPanel() returns null afterwards. The pointer turns
    // null on deletion, so the last check accepts a deleted panel as well as one that is only
    // hidden so far.
    QPointer<FindPanelSurface> surface(openFindPanel());
    QTest::mouseClick(find->closeButton(), Qt::LeftButton);
    EXPECT_EQ(openFindPanel(), nullptr);
    EXPECT_TRUE(surface.isNull() || !surface->isVisible()) << "the panel is gone from the window";
}

// The panel lives in the window's overlay: a page that deletes its editor and state (another
// document opened) must take the panel along, and a search left over must not reach the state.
TEST_F(FindAndReplaceTest, thePanelGoesWithItsEditorAndASearchOutlivingItsStateChangesNothing)
{
    QWidget window;
    window.resize(900, 700);
    window.show();
    openArticle(Json::array({paragraph("cat and cat")}));
    page->setParent(&window);
    // Qt hides a widget when it gets a new parent, so the page has to be shown again.
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_NE(openPanel(), nullptr);
    QPointer<FindPanelSurface> surface(openFindPanel());
    page.reset();
    EXPECT_EQ(openFindPanel(), nullptr) << "the panel closed with its editor";
    // Carries out pending deleteLater calls by hand, as no event loop is running here to do it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(surface.isNull());

    // A state apart from the fixture's, so that it can be destroyed while the search lives on.
    auto own = std::make_unique<EditorState>(documentOf(Json::array({paragraph("cat")})));
    DocumentSearch search(*own);
    search.findAndHighlight(QStringLiteral("cat"));
    ASSERT_EQ(search.matches().size(), 1u);
    own.reset();
    // From here each call must notice that the state is gone. The match found before shows there
    // was something to act on, and even a new search must end with an empty list.
    search.navigateToMatch();
    search.replaceCurrentMatch(QStringLiteral("dog"));
    search.replaceAllMatches(QStringLiteral("dog"));
    search.findAndHighlight(QStringLiteral("cat"));
    EXPECT_TRUE(search.matches().empty());
}

} // namespace
} // namespace ltt::editor::testing
