// Every kind of transaction, each applied and undone in the middle of a document of 100 and of
// 10 000 blocks: a change must cost what it changes, whatever the document's length.

#include "sample_document.h"

#include "editor/core/editor_state.h"

#include <benchmark/benchmark.h>

namespace {

using namespace ltt::editor;
using ltt::Json;

void insertCharacterAndUndo(benchmark::State& run)
{
    const int blocks = int(run.range(0));
    EditorState state(bench::sampleDocument(blocks));
    // The + 1 makes the target a paragraph at both sizes. Of 100 blocks it is 51, and 51 % 20 =
    // 11; of 10 000 it is 5001, and 5001 % 20 = 1. Without it, block 5000 would be a heading.
    const Path middle{blocks / 2 + 1};
    const NodeId target = state.document().nodeAtPath(middle)->id();
    state.updateSelection(Selection::collapsed(middle, 10));
    for (auto _ : run) {
        // The lookup by id is part of each timed round, as are building the transaction, applying
        // it and undoing it.
        const Node& node = *state.document().nodeById(target);
        Transaction transaction = state.transaction();
        transaction.insertText(node, 10, QStringLiteral("x"));
        transaction.setSelectionAfter(Selection::collapsed(middle, 11));
        state.apply(std::move(transaction));
        // Takes the character out again, so each round starts from the same text and offset 10
        // stays valid.
        state.undo();
    }
    run.SetLabel(std::to_string(blocks) + " blocks");
}
BENCHMARK(insertCharacterAndUndo)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

// One iteration is twenty separate transactions, so the time reported is for twenty characters.
// They go in at offsets 0 to 19, in front of the paragraph's own text, with the caret following at
// i + 1.
void typeSentence(benchmark::State& run)
{
    const int blocks = int(run.range(0));
    EditorState state(bench::sampleDocument(blocks));
    const Path middle{blocks / 2 + 1};
    const NodeId target = state.document().nodeAtPath(middle)->id();
    for (auto _ : run) {
        for (int i = 0; i < 20; ++i) {
            Transaction transaction = state.transaction();
            transaction.insertText(*state.document().nodeById(target), i, QStringLiteral("y"));
            transaction.setSelectionAfter(Selection::collapsed(middle, i + 1));
            state.apply(std::move(transaction));
        }
        // Restoring the paragraph is kept out of the time. The loop runs until nothing is left to
        // undo, so it does not depend on how many undo steps the twenty edits became.
        run.PauseTiming();
        while (state.canUndo())
            state.undo();
        run.ResumeTiming();
    }
}
BENCHMARK(typeSentence)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

void insertAndDeleteBlock(benchmark::State& run)
{
    const int blocks = int(run.range(0));
    EditorState state(bench::sampleDocument(blocks));
    // A plain half is enough here, as the new block goes in at that index and no existing
    // paragraph is edited.
    const Path middle{blocks / 2};
    for (auto _ : run) {
        Transaction transaction = state.transaction();
        transaction.insertNode(middle, paragraphNode(QStringLiteral("new")));
        state.apply(std::move(transaction));
        // The deletion in the name is this undo, which removes the block just inserted.
        state.undo();
    }
}
BENCHMARK(insertAndDeleteBlock)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Applies what `change` adds to a transaction for the document's middle paragraph, and undoes it.
template<typename Change>
void applyAndUndo(benchmark::State& run, Change change)
{
    const int blocks = int(run.range(0));
    EditorState state(bench::sampleDocument(blocks));
    const Path middle{blocks / 2 + 1};
    const NodeId target = state.document().nodeAtPath(middle)->id();
    for (auto _ : run) {
        Transaction transaction = state.transaction();
        // The node is looked up afresh in each round, and the callback gets both it and its path,
        // because some changes address a node and others a position.
        change(transaction, *state.document().nodeById(target), middle);
        // When apply fails, undo is not attempted. Either failure ends the benchmark with an
        // error, so a change that did nothing cannot pass for a fast one.
        if (!state.apply(std::move(transaction)) || !state.undo()) {
            run.SkipWithError("the change was refused");
            return;
        }
    }
    run.SetLabel(std::to_string(blocks) + " blocks");
}

void deleteBlockAndUndo(benchmark::State& run)
{
    applyAndUndo(run, [](Transaction& t, const Node& node, const Path&) { t.deleteNode(node); });
}
BENCHMARK(deleteBlockAndUndo)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

void deleteThreeBlocksAtAndUndo(benchmark::State& run)
{
    // Of 100 blocks this removes 51 to 53, where 52 is a code block (52 % 20 = 12). Of 10 000 it
    // removes 5001 to 5003, all paragraphs.
    applyAndUndo(run, [](Transaction& t, const Node&, const Path& at) { t.deleteNodesAt(at, 3); });
}
BENCHMARK(deleteThreeBlocksAtAndUndo)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

void moveBlockAndUndo(benchmark::State& run)
{
    // The target index is half the block's own: 51 goes to 25 and 5001 to 2500. The distance
    // therefore grows with the document.
    applyAndUndo(run, [](Transaction& t, const Node& node, const Path& at) { t.moveNode(node, Path{at.last() / 2}); });
}
BENCHMARK(moveBlockAndUndo)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

void updateBlockAndUndo(benchmark::State& run)
{
    applyAndUndo(run, [](Transaction& t, const Node& node, const Path&) { t.updateNode(node, Json{{"align", "center"}}); });
}
BENCHMARK(updateBlockAndUndo)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

void formatBlockAndUndo(benchmark::State& run)
{
    // Changes the block's type as well as its attributes: the paragraph becomes a level 2 heading
    // until the undo.
    applyAndUndo(run, [](Transaction& t, const Node& node, const Path&) { t.formatNode(node, blocks::kHeading, Json{{"level", 2}}); });
}
BENCHMARK(formatBlockAndUndo)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

void boldWordAndUndo(benchmark::State& run)
{
    applyAndUndo(run, [](Transaction& t, const Node& node, const Path&) { t.formatText(node, 2, 6, Json{{"bold", true}}); });
}
BENCHMARK(boldWordAndUndo)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

void deleteSelectionAcrossBlocksAndUndo(benchmark::State& run)
{
    // The selection runs from offset 3 of the middle block to offset 4 two blocks further on, so
    // it covers one whole block between two partly selected ones. Both ends are paragraphs at
    // either size: 51 and 53, or 5001 and 5003.
    applyAndUndo(run, [](Transaction& t, const Node&, const Path& at) {
        t.deleteSelection(Selection{Position{at, 3}, Position{Path{at.last() + 2}, 4}});
    });
}
BENCHMARK(deleteSelectionAcrossBlocksAndUndo)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
