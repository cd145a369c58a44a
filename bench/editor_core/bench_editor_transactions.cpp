// Typing into a large document must cost the same as typing into a small one.

#include "sample_document.h"

#include "editor/core/editor_state.h"

#include <benchmark/benchmark.h>

namespace {

using namespace ltt::editor;

void insertCharacterAndUndo(benchmark::State& run)
{
    const int blocks = int(run.range(0));
    EditorState state(bench::sampleDocument(blocks));
    const Path middle{blocks / 2 + 1};
    const NodeId target = state.document().nodeAtPath(middle)->id();
    state.updateSelection(Selection::collapsed(middle, 10));
    for (auto _ : run) {
        const Node& node = *state.document().nodeById(target);
        Transaction transaction = state.transaction();
        transaction.insertText(node, 10, QStringLiteral("x"));
        transaction.setSelectionAfter(Selection::collapsed(middle, 11));
        state.apply(std::move(transaction));
        state.undo();
    }
    run.SetLabel(std::to_string(blocks) + " blocks");
}
BENCHMARK(insertCharacterAndUndo)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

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
    const Path middle{blocks / 2};
    for (auto _ : run) {
        Transaction transaction = state.transaction();
        transaction.insertNode(middle, paragraphNode(QStringLiteral("new")));
        state.apply(std::move(transaction));
        state.undo();
    }
}
BENCHMARK(insertAndDeleteBlock)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
