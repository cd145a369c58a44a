/*
 * Checks how transactions are applied to an EditorState, undone and redone, and what they do to
 * selections and events. Tests mostly follow one path: take a state, record changes on a
 * transaction from it, move that into apply(), then compare the document as serialised text, so
 * that any leftover difference shows. The cases reach from single operations and grouped typing to
 * refused transactions, writes kept out of the history and an awaited apply. Many tests address
 * the blocks of a shared fixture document by index, so reordering that fixture changes what they
 * test.
 */
#include "editor/core/block_types.h"
#include "editor/core/editor_state.h"

#include "fixture_document.h"
#include "printers.h"

#include <QCoroTask>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

namespace ltt::editor {
namespace {

// Each call makes a new state, so no history or selection carries over between cases. The tests
// count on the fixture's order, for example a divider at [10], an image at [12] and a table at
// [13].
std::unique_ptr<EditorState> fixtureState()
{
    return std::make_unique<EditorState>(fixtures::everyBlockDocument());
}

// The path must name a node in the current document. After an apply the same path may lead to
// another node, so tests that follow one node through a change keep its id instead.
const Node& at(const EditorState& state, const Path& path)
{
    const Node* node = state.document().nodeAtPath(path);
    EXPECT_NE(node, nullptr) << path.toString().toStdString();
    return *node;
}

// build only records changes on the transaction; the loop in the test applies them, and so each
// case goes through the same undo and redo checks.
struct OperationCase {
    const char* name;
    std::function<void(const EditorState&, Transaction&)> build;
};

// Each case is dumped before and after the apply. Undo must bring back the first text and redo the
// second.
TEST(TransactionTest, everyOperationIsUndoneByteForByteAndRedoneExactly)
{
    const std::vector<OperationCase> cases = {
        {"insert nodes", [](const EditorState&, Transaction& t) {
             std::vector<NodePtr> nodes;
             nodes.push_back(paragraphNode(QStringLiteral("new")));
             nodes.push_back(dividerNode());
             // The path means child 1 of the block at [3], so the two new nodes land at [3, 1] and
             // [3, 2].
             t.insertNodes({3, 1}, std::move(nodes));
         }},
        {"delete a node with children", [](const EditorState& s, Transaction& t) { t.deleteNode(at(s, {3})); }},
        {"delete a table", [](const EditorState& s, Transaction& t) { t.deleteNodesAt({13}, 1); }},
        {"update attributes with null", [](const EditorState& s, Transaction& t) {
             // One update mixes a null with a key the block did not have, so undo must both
             // restore the old align and take the new key away.
             t.updateNode(at(s, {2}), Json{{"align", nullptr}, {"newKey", Json::array({1, 2})}});
         }},
        {"update the text through attributes", [](const EditorState& s, Transaction& t) {
             // The text is changed here through the "delta" attribute instead of a text operation,
             // and undo must restore it just as exactly.
             t.updateNode(at(s, {0}), Json{{"delta", Json::parse(R"([{"insert":"New"}])")}});
         }},
        {"format node keeps children", [](const EditorState& s, Transaction& t) {
             t.formatNode(at(s, {3}), blocks::kNumberedList, Json{{"bgColor", "x"}});
         }},
        {"format node to heading with text", [](const EditorState& s, Transaction& t) {
             // Type, level and text change in one step, so a single undo has to bring back the
             // three of them.
             t.formatNode(at(s, {2}), blocks::kHeading, Json{{"level", 2}, {"delta", Json::parse(R"([{"insert":"H"}])")}});
         }},
        {"insert text", [](const EditorState& s, Transaction& t) { t.insertText(at(s, {2}), 8, QStringLiteral("中😀")); }},
        {"delete text across runs", [](const EditorState& s, Transaction& t) { t.deleteText(at(s, {2}), 3, 20); }},
        {"replace text", [](const EditorState& s, Transaction& t) { t.replaceText(at(s, {2}), 6, 4, QStringLiteral("BOLD")); }},
        {"format text", [](const EditorState& s, Transaction& t) {
             t.formatText(at(s, {2}), 0, 30, Json{{"bold", nullptr}, {"font_color", "0xff000000"}});
         }},
        {"toggle over blocks", [](const EditorState& s, Transaction& t) {
             // The selection starts at offset 1 of block 0 and ends at offset 3 of block 2. Block
             // 1 lies wholly inside it, the outer two only in part.
             t.toggleAttribute(Selection{{{0}, 1}, {{2}, 3}}, "italic");
         }},
        {"delete selection across nested blocks", [](const EditorState& s, Transaction& t) {
             // The ends lie at different depths, one in a top-level block and one in the first
             // child of the next block.
             t.deleteSelection(Selection{{{2}, 4}, {{3, 0}, 3}});
         }},
        {"delete selection from an image", [](const EditorState& s, Transaction& t) {
             // This starts on an image, which has no text to cut, passes over the table at [13]
             // and ends inside the text of block 14.
             t.deleteSelection(Selection{{{12}, 0}, {{14}, 2}});
         }},
        {"several changes in one", [](const EditorState& s, Transaction& t) {
             // The reference is taken before the insertion at the same place, and the later
             // changes go on using it. They must reach this paragraph and not the new heading,
             // although the insertion pushes the paragraph from [2] to [3].
             const Node& paragraph = at(s, {2});
             t.insertNode({2}, headingNode(3, Delta(QStringLiteral("h"))));
             t.insertText(paragraph, 0, QStringLiteral(">"));
             t.deleteNode(paragraph);
         }},
    };
    for (const OperationCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto state = fixtureState();
        const std::string before = state->document().toJson().dump();
        Transaction t = state->transaction();
        c.build(*state, t);
        ASSERT_TRUE(state->apply(std::move(t)));
        const std::string after = state->document().toJson().dump();
        // Without this, a case that changes nothing would pass the undo and redo checks below.
        EXPECT_NE(after, before);
        ASSERT_TRUE(state->undo());
        EXPECT_EQ(state->document().toJson().dump(), before);
        ASSERT_TRUE(state->redo());
        EXPECT_EQ(state->document().toJson().dump(), after);
    }
}

// The clock is set by the test, so the result does not depend on how fast it runs. Five letters
// 120 ms apart must form one undo step, and a letter after a long pause another.
TEST(TransactionTest, typingIsOneUndoStepAndTheCaretComesBack)
{
    auto state = std::make_unique<EditorState>(blankDocument());
    qint64 now = 1000;
    state->setHistoryClock([&] { return now; });
    // The loop reads the caret from the selection, so one has to be set before the first letter.
    state->updateSelection(Selection::collapsed({0}, 0));
    for (QChar c : QStringLiteral("hello")) {
        const Position caret = state->selection()->end;
        Transaction t = state->transaction();
        t.insertText(at(*state, {0}), caret.offset, QString(c));
        // The caret moves on with each letter, and the next round reads its offset from there: 0,
        // 1, 2 and so on up to 5.
        t.setSelectionAfter(Selection::collapsed({0}, caret.offset + 1));
        ASSERT_TRUE(state->apply(std::move(t)));
        now += 120;
    }
    // A pause starts a new step.
    now += 2000;
    // The clock started at 1000 and the letters fell at 1000 to 1480. It now shows 3600, so the
    // "!" comes 2120 ms after the last letter.
    Transaction t = state->transaction();
    t.insertText(at(*state, {0}), 5, QStringLiteral("!"));
    t.setSelectionAfter(Selection::collapsed({0}, 6));
    state->apply(std::move(t));

    // One step holds "hello" and the other "!". Undo must also restore the caret that belonged to
    // each step: 5 before the "!", and 0 before the first letter.
    EXPECT_EQ(state->undoDepth(), 2);
    state->undo();
    EXPECT_EQ(at(*state, {0}).plainText(), QStringLiteral("hello"));
    EXPECT_EQ(state->selection(), Selection::collapsed({0}, 5));
    state->undo();
    EXPECT_EQ(at(*state, {0}).plainText(), QString());
    EXPECT_EQ(state->selection(), Selection::collapsed({0}, 0));
    EXPECT_FALSE(state->canUndo());
    // One redo brings back the whole word but not the "!", which is a step of its own.
    state->redo();
    EXPECT_EQ(at(*state, {0}).plainText(), QStringLiteral("hello"));
    EXPECT_EQ(state->selection(), Selection::collapsed({0}, 5));
}

TEST(TransactionTest, typingElsewhereStartsANewStep)
{
    auto state = fixtureState();
    // The clock stands still in this test, so the second step can't come from a pause; it must
    // come from the new place of the typing.
    qint64 now = 0;
    state->setHistoryClock([&] { return now; });
    state->updateSelection(Selection::collapsed({0}, 5));
    Transaction a = state->transaction();
    a.insertText(at(*state, {0}), 5, QStringLiteral("a")).setSelectionAfter(Selection::collapsed({0}, 6));
    state->apply(std::move(a));
    state->updateSelection(Selection::collapsed({1}, 0));  // the caret moved
    Transaction b = state->transaction();
    b.insertText(at(*state, {1}), 0, QStringLiteral("b")).setSelectionAfter(Selection::collapsed({1}, 1));
    state->apply(std::move(b));
    EXPECT_EQ(state->undoDepth(), 2);
}

// Three transactions give three events, read by index: one that only selects, one with an update
// that has no values, and one that edits.
TEST(TransactionTest, eventsSayWhatChangedAndWhetherTheDocumentDid)
{
    auto state = fixtureState();
    std::vector<TransactionEvent> events;
    QObject::connect(state.get(), &EditorState::transactionApplied,
                     [&](const TransactionEvent& e) { events.push_back(e); });

    Transaction selectOnly = state->transaction();
    selectOnly.setSelectionAfter(Selection::collapsed({2}, 1));
    state->apply(std::move(selectOnly));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_FALSE(events[0].documentChanged);
    EXPECT_TRUE(events[0].change.isEmpty());
    // A change of the selection alone must not become an undo step.
    EXPECT_FALSE(state->canUndo());

    // An update without values is still a change that the host saves.
    Transaction empty = state->transaction();
    empty.updateNode(at(*state, {18}), Json::object());
    state->apply(std::move(empty));
    EXPECT_TRUE(events[1].documentChanged);
    EXPECT_TRUE(events[1].change.updated(at(*state, {18}).id()));

    // The ids are read before the edit, because afterwards another block stands at [3].
    const NodeId paragraph = at(*state, {2}).id();
    const NodeId bullet = at(*state, {3}).id();
    Transaction edit = state->transaction();
    edit.insertText(at(*state, {2}), 0, QStringLiteral("x")).deleteNode(at(*state, {3}));
    state->apply(std::move(edit));
    const TransactionEvent& e = events[2];
    EXPECT_TRUE(e.documentChanged);
    EXPECT_EQ(e.change.updatedNodes, std::vector<NodeId>{paragraph});
    EXPECT_EQ(e.change.removedNodes, std::vector<NodeId>{bullet});
    // Removing a child counts as a change to its parent's order, so the root is listed although it
    // was not updated itself.
    EXPECT_EQ(e.change.reorderedParents, std::vector<NodeId>{state->document().root().id()});
    // The caret after the inserted character moved with the text.
    EXPECT_EQ(state->selection(), Selection::collapsed({2}, 2));
}

// Two valid changes come before one that must fail, as the divider at [10] has no text. The
// unchanged dump shows that neither of the first two stays in the document.
TEST(TransactionTest, aFailingChangeLeavesTheDocumentUntouched)
{
    auto state = fixtureState();
    const std::string before = state->document().toJson().dump();
    Transaction t = state->transaction();
    t.insertText(at(*state, {0}), 0, QStringLiteral("x"));
    t.deleteNode(at(*state, {3}));
    // The divider is looked up before anything is applied, so [10] is still its place here despite
    // the deletion recorded above.
    t.insertText(at(*state, {10}), 0, QStringLiteral("divider has no text"));
    const ApplyResult result = state->apply(std::move(t));
    EXPECT_FALSE(result);
    EXPECT_FALSE(result.error().isEmpty());
    EXPECT_EQ(state->document().toJson().dump(), before);
    EXPECT_FALSE(state->canUndo());
}

TEST(TransactionTest, aMovedNodeKeepsItsIdSubtreeAndPositionsThroughUndoAndRedo)
{
    auto state = fixtureState();
    const std::string before = state->document().toJson().dump();
    const Node& moved = at(*state, {1});
    const NodeId id = moved.id();
    const Json subtree = moved.toJson();
    // If the block has a child, the caret goes into that child to show that positions deeper in
    // the subtree follow as well; otherwise it goes into the block itself.
    const Path inside = moved.childCount() > 0 ? Path{1, 0} : Path{1};
    state->updateSelection(Selection::collapsed(inside, 1));
    QSignalSpy spy(state.get(), &EditorState::transactionApplied);
    Transaction t = state->transaction();
    t.moveNode(moved, {3});  // read with the node out: it lands after the block now at [2]
    ASSERT_TRUE(state->apply(std::move(t)));
    EXPECT_EQ(at(*state, {3}).id(), id);
    EXPECT_EQ(at(*state, {3}).toJson(), subtree);
    std::vector<int> mapped{3};
    // Only the first index changes with the move. A caret at [1, 0] is expected at [3, 0], and one
    // at [1] at [3].
    mapped.insert(mapped.end(), inside.indexes().begin() + 1, inside.indexes().end());
    EXPECT_EQ(*state->selection(), Selection::collapsed(Path(mapped), 1)) << "the caret follows the node";
    const auto event = spy.last().first().value<TransactionEvent>();
    EXPECT_TRUE(event.change.moved(id));
    // A move is reported as a move, not as a removal and an insertion, so a listener can tell that
    // the node is still the same one.
    EXPECT_TRUE(event.change.insertedNodes.empty() && event.change.removedNodes.empty());
    // A position before the moved block stays as it was, while block 2 takes the freed place and
    // becomes [1].
    EXPECT_EQ(event.map.map(Position{{0}, 2}), (Position{{0}, 2}));
    EXPECT_EQ(event.map.map(Position{{2}, 0}), (Position{{1}, 0})) << "a later sibling moves up";

    ASSERT_TRUE(state->undo());
    EXPECT_EQ(state->document().toJson().dump(), before);
    // The id must survive undo and redo too; a copy with the same content would pass the dump
    // comparison but fail here.
    EXPECT_EQ(at(*state, {1}).id(), id);
    ASSERT_TRUE(state->redo());
    EXPECT_EQ(at(*state, {3}).id(), id);
}

TEST(TransactionTest, aMoveToNowhereOrIntoItselfIsRefusedWhole)
{
    auto state = fixtureState();
    const std::string before = state->document().toJson().dump();
    // The targets are an index far past the end of the root, a path that begins with the moved
    // block's own index, and an empty path. The text inserted first must not stay in the document
    // either.
    for (const Path& to : {Path{99}, Path{0, 99}, Path{}}) {
        Transaction t = state->transaction();
        t.insertText(at(*state, {0}), 0, QStringLiteral("x"));
        t.moveNode(at(*state, {0}), to);
        EXPECT_FALSE(state->apply(std::move(t))) << to.toString().toStdString();
        EXPECT_EQ(state->document().toJson().dump(), before);
    }
    EXPECT_FALSE(state->canUndo());
}

TEST(TransactionTest, aTransactionMadeBeforeAnotherChangeIsRefused)
{
    auto state = fixtureState();
    // Both transactions are taken from the same document. Applying one makes the other out of
    // date, even though the path [0] it deletes still exists and now names the new divider.
    Transaction stale = state->transaction();
    stale.deleteNodesAt({0});
    Transaction first = state->transaction();
    first.insertNode({0}, dividerNode());
    ASSERT_TRUE(state->apply(std::move(first)));
    EXPECT_FALSE(state->apply(std::move(stale)));
    // The fixture's first block, a heading, has moved from [0] to [1] and is still there.
    EXPECT_EQ(at(*state, {1}).type(), blocks::kHeading);
}

TEST(TransactionTest, liveNodesRefuseDirectWritesButTakeTheUntrackedOne)
{
    auto state = fixtureState();
    // The cast is only there to reach the writing methods, since the document hands out const
    // nodes.
    Node* image = const_cast<Node*>(&at(*state, {12}));
    EXPECT_FALSE(image->setAttribute("url", "x"));
    EXPECT_FALSE(image->appendChild(paragraphNode()));
    EXPECT_EQ(image->attribute("url"), Json("https://cdn.example.com/p.png"));
    Node* generator = const_cast<Node*>(&at(*state, {19}));
    generator->writeAttributeUntracked("prompt", "a cat");
    // The value is read from the serialised document and not from the node, which shows that the
    // untracked write is part of what would be stored.
    EXPECT_EQ(state->document().toJson()["document"]["children"][19]["data"]["prompt"], Json("a cat"));
}

// The text arrives in three writes kept out of the history, followed by one recorded step. Undoing
// that step must take back the streamed text too.
TEST(TransactionTest, streamedWritesOutsideTheHistoryUndoWithTheFinalStep)
{
    auto state = fixtureState();
    const NodeId ai = at(*state, {18}).id();
    const std::string before = state->document().toJson().dump();
    QString text;
    for (const char* chunk : {"Hel", "lo ", "world"}) {
        text += QString::fromUtf8(chunk);
        Transaction t = state->transaction();
        // Each write carries the text so far and not just the new piece: "Hel", "Hello ", "Hello
        // world". The node is looked up by its id in each round, against the current document.
        t.updateNode(*state->document().nodeById(ai), Json{{"resultText", toStd(text)}, {"isProcessing", true}});
        t.setRecordInHistory(false);
        state->apply(std::move(t));
    }
    EXPECT_FALSE(state->canUndo());
    Transaction done = state->transaction();
    done.updateNode(*state->document().nodeById(ai), Json{{"isProcessing", false}, {"isCompleted", true}});
    state->apply(std::move(done));
    EXPECT_EQ(state->undoDepth(), 1);
    state->undo();
    // The recorded step named only isProcessing and isCompleted, yet resultText must be back at
    // its old value as well.
    EXPECT_EQ(state->document().toJson().dump(), before);
}

TEST(TransactionTest, anUndoThatNoLongerFitsIsRefusedWholeAndDropsTheHistory)
{
    auto state = fixtureState();
    // The heading is followed by id because the divider inserted at the front moves it from [1] to
    // [2].
    const NodeId heading = at(*state, {1}).id();
    Transaction first = state->transaction();
    first.insertNode({0}, dividerNode());
    state->apply(std::move(first));
    Transaction typed = state->transaction();
    typed.insertText(*state->document().nodeById(heading), 0, QStringLiteral("x"));
    state->apply(std::move(typed));
    Transaction outside = state->transaction();
    // The heading is deleted without a history entry, so the step that typed into it still stands
    // in the history but has no node left to act on.
    outside.deleteNode(*state->document().nodeById(heading)).setRecordInHistory(false);
    state->apply(std::move(outside));

    const std::string before = state->document().toJson().dump();
    EXPECT_FALSE(state->undo());
    EXPECT_EQ(state->document().toJson().dump(), before);
    // The insertion of the divider is an older step, but it can't be undone any more either: the
    // refused undo empties the history instead of skipping one step.
    EXPECT_FALSE(state->canUndo());
}

TEST(TransactionTest, selectionAndTrackedRangesFollowStructuralChanges)
{
    auto state = fixtureState();
    state->updateSelection(Selection{{{5}, 1}, {{6}, 2}});
    // The returned number is the handle with which the range is read again later; it is kept apart
    // from the state's own selection.
    const int tracked = state->trackSelection(Selection{{{9}, 0}, {{9}, 6}});
    Transaction t = state->transaction();
    t.insertNode({0}, dividerNode()).insertNode({0}, dividerNode());
    state->apply(std::move(t));
    // Two blocks inserted at the front add 2 to the first index of each path: 5 and 6 become 7 and
    // 8, and the tracked 9 becomes 11. The offsets stay as they were.
    EXPECT_EQ(state->selection(), (Selection{{{7}, 1}, {{8}, 2}}));
    EXPECT_EQ(state->trackedSelection(tracked), (Selection{{{11}, 0}, {{11}, 6}}));

    Transaction none = state->transaction();
    // Clearing differs from leaving the selection unset: the earlier transaction set none, and the
    // selection was kept and moved along.
    none.updateNode(at(*state, {0}), Json{{"a", 1}}).clearSelectionAfter();
    state->apply(std::move(none));
    EXPECT_FALSE(state->hasSelection());
}

TEST(TransactionTest, applyCanBeAwaitedAndSelectionUpdatesCarryReasonAndExtraInfo)
{
    auto state = fixtureState();
    QSignalSpy spy(state.get(), &EditorState::selectionChanged);
    state->updateSelection(Selection::collapsed({2}, 0), SelectionReason::searchHighlight,
                           Json{{kSelectionExtraInfoDisableToolbar, true}});
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(state->selectionReason(), SelectionReason::searchHighlight);
    EXPECT_TRUE(state->selectionExtraInfo()[kSelectionExtraInfoDisableToolbar].get<bool>());

    state->raiseKeepFocus();
    state->raiseKeepFocus();
    state->lowerKeepFocus();
    // Focus requests are counted. After two raises and one lower, one request is left; the second
    // lower ends it, and a third one must still leave the focus released.
    EXPECT_TRUE(state->keepsFocus());
    state->lowerKeepFocus();
    state->lowerKeepFocus();
    EXPECT_FALSE(state->keepsFocus());

    // A coroutine awaits the apply and reads the document in order after it.
    QString seen;
    // The lambda has a name so that it outlives the coroutine, which reads its captured references
    // through it.
    auto edit = [&]() -> QCoro::Task<> {
        Transaction t = state->transaction();
        t.insertText(at(*state, {0}), 0, QStringLiteral("A"));
        const ApplyResult result = co_await state->apply(std::move(t));
        seen = result ? at(*state, {0}).plainText() : QString();
    };
    edit();
    // No event loop runs between the call and this check, so the coroutine must have gone through
    // its co_await and finished before edit() returned.
    EXPECT_EQ(seen, QStringLiteral("ATitle"));
}

} // namespace
} // namespace ltt::editor
