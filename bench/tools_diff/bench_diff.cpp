// The character diff of the two seeded 10 000-line texts of the shared benchmark inputs (the folder
// in LTT_BENCH_DIFF_DIR), in the variants that bench/diff_reference.mjs times on the reference
// engine. Outside the timing every script is applied back to both texts, and the untimed
// variants' scripts, as diffed and as cleaned, are written next to the inputs for that script to
// compare operation for operation.

#include "tools/diff/diff_alignment.h"
#include "tools/diff/diff_engine.h"

#include <QFile>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

using namespace ltt::diff;

// Failed checks over all variants; main turns any into a non-zero exit code.
int g_failures = 0;

QString inputsDir()
{
    return QString::fromLocal8Bit(qgetenv("LTT_BENCH_DIFF_DIR"));
}

// An unreadable file gives an empty text, which haveInputs treats as missing.
QString readInput(const QString& name)
{
    QFile file(inputsDir() + QLatin1Char('/') + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Read from disk on the first call and kept, so later calls inside the timed loops cost no file
// access.
const QString& leftInput()
{
    static const QString text = readInput(QStringLiteral("a.txt"));
    return text;
}

const QString& rightInput()
{
    static const QString text = readInput(QStringLiteral("b.txt"));
    return text;
}

const DiffEngine& untimedEngine()
{
    static const DiffEngine engine(0.0);
    return engine;
}

// Prints and counts instead of stopping, so the remaining variants still run.
void fail(const char* variant, const char* what)
{
    std::printf("error: %s: %s\n", variant, what);
    ++g_failures;
}

// Rebuilds both texts from the script: whatever is not an insertion belongs to the left, whatever
// is not a deletion to the right. Keeping "a", deleting "b" and inserting "c" must give "ab" and
// "ac".
void checkApplied(const char* variant, const DiffOperations& ops)
{
    QString left;
    QString right;
    for (const auto& op : ops) {
        if (op.kind != DiffOperation::Kind::Insert)
            left += op.text;
        if (op.kind != DiffOperation::Kind::Delete)
            right += op.text;
    }
    if (left != leftInput() || right != rightInput())
        fail(variant, "the script does not rebuild both texts");
}

// One operation a line: its kind as the reference numbers it (-1, 0, 1) and its length in UTF-16
// units. With both texts rebuilt, equal lists mean equal scripts.
void writeScript(const QString& name, const DiffOperations& ops)
{
    QFile file(inputsDir() + QStringLiteral("/ours-") + name + QStringLiteral(".ops"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        fail(qPrintable(name), "cannot write the script");
        return;
    }
    QByteArray out;
    for (const auto& op : ops) {
        // A deletion of three units is written as "-1 3", an insertion of one as "1 1", kept text
        // of 40 as "0 40".
        const int kind = op.kind == DiffOperation::Kind::Delete ? -1 : op.kind == DiffOperation::Kind::Insert ? 1 : 0;
        out += QByteArray::number(kind) + ' ' + QByteArray::number(op.text.size()) + '\n';
    }
    file.write(out);
}

// Called before the timing loop, so the first reading of the files is not measured. On false the
// benchmark is already marked as skipped and the caller must return.
bool haveInputs(benchmark::State& state)
{
    if (!leftInput().isEmpty() && !rightInput().isEmpty())
        return true;
    state.SkipWithError("no a.txt and b.txt in LTT_BENCH_DIFF_DIR");
    return false;
}

// Times diff() alone, then checks and writes the script of the last iteration. The order matters:
// cleanupSemantic changes ops in place, so the raw script has to be checked and written before it,
// and the cleaned one is checked again because cleaning must still rebuild both texts. The
// variant's name becomes part of the file names, such as ours-linesOnly-diff.ops.
template <class Diff>
void runUntimedVariant(benchmark::State& state, const char* variant, Diff diff)
{
    if (!haveInputs(state))
        return;
    DiffOperations ops;
    for (auto _ : state) {
        ops = diff();
        // Keeps the optimizer from dropping a result that the loop itself does not read.
        benchmark::DoNotOptimize(ops.data());
    }
    state.counters["operations"] = double(ops.size());
    checkApplied(variant, ops);
    writeScript(QString::fromLatin1(variant) + QStringLiteral("-diff"), ops);
    untimedEngine().cleanupSemantic(ops);
    checkApplied(variant, ops);
    writeScript(QString::fromLatin1(variant) + QStringLiteral("-cleaned"), ops);
}

void diffWithLinePrePass(benchmark::State& state)
{
    runUntimedVariant(state, "withLinePrePass",
                      [] { return untimedEngine().diff(leftInput(), rightInput(), LinePrePass::On); });
}
BENCHMARK(diffWithLinePrePass)->Unit(benchmark::kMillisecond);

void diffWithoutLinePrePass(benchmark::State& state)
{
    runUntimedVariant(state, "withoutLinePrePass",
                      [] { return untimedEngine().diff(leftInput(), rightInput(), LinePrePass::Off); });
}
// Seconds a run: one run a repetition.
BENCHMARK(diffWithoutLinePrePass)->Unit(benchmark::kMillisecond)->Iterations(1);

// The script goes through the same checks as the character diffs, so it too must rebuild both
// texts exactly.
void diffLinesOnly(benchmark::State& state)
{
    runUntimedVariant(state, "linesOnly", [] { return untimedEngine().diffLines(leftInput(), rightInput()); });
}
BENCHMARK(diffLinesOnly)->Unit(benchmark::kMillisecond);

// Uses the shared engine, which reports through the flag whether its deadline was reached. The
// script is checked against both texts but not written out for comparison.
void diffWithDeadline(benchmark::State& state)
{
    if (!haveInputs(state))
        return;
    DiffOperations ops;
    int deadlineHits = 0;
    for (auto _ : state) {
        bool reached = false;
        ops = DiffEngine::shared().diff(leftInput(), rightInput(), LinePrePass::On, &reached);
        // Added up over the iterations: 3 means that three of the timed runs reached the deadline.
        deadlineHits += reached ? 1 : 0;
        benchmark::DoNotOptimize(ops.data());
    }
    state.counters["operations"] = double(ops.size());
    state.counters["deadlineHits"] = deadlineHits;
    checkApplied("withDeadline", ops);
}
BENCHMARK(diffWithDeadline)->Unit(benchmark::kMillisecond);

void computeFileDiffWhole(benchmark::State& state)
{
    if (!haveInputs(state))
        return;
    DiffResult result;
    for (auto _ : state) {
        result = computeFileDiff(leftInput(), rightInput());
        benchmark::DoNotOptimize(result.leftLines.lineCount());
    }
    state.counters["lines"] = lastLineNumber(result.leftLines);
    if (lastLineNumber(result.leftLines) != std::max(leftInput().count(QLatin1Char('\n')), rightInput().count(QLatin1Char('\n'))) + 1)
        fail("computeFileDiff", "the sides do not end at the longer text's last line");
}
BENCHMARK(computeFileDiffWhole)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Initialize has taken out the flags it knows; anything left over is reported and ends the
    // program before a benchmark runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return g_failures == 0 ? 0 : 1;
}
