// The editor widget's hot paths on documents of 100 and 10 000 blocks: opening a document to its
// first painted frame, a keystroke in the middle block (transaction, re-layout of the touched
// block, paint of what changed), and a block split there and joined again. Each must cost the
// same whatever the document's length.

#include "editor/core/block_types.h"
#include "editor/core/document.h"
#include "editor/core/editor_state.h"
#include "editor/view/document_layout.h"
#include "editor/view/editor_widget.h"
#include "widget_benchmark_main.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>

using namespace ltt;
using namespace ltt::editor;

namespace {

// A document that looks like a long article: paragraphs of mixed Chinese and Latin text with
// some formatting, headings, list items and quotes.
Document article(int blocks)
{
    Document document;
    const QString chinese = QStringLiteral("编辑器只布局和绘制屏幕上的块，打字的代价与文档长度无关。");
    const QString latin = QStringLiteral(" The editor lays out only what is on screen, so typing costs the same everywhere.");
    for (int i = 0; i < blocks; ++i) {
        NodePtr node;
        switch (i % 10) {
        case 0:
            node = headingNode(2 + i % 2, Delta(QStringLiteral("Section %1 · 第%1节").arg(i / 10)));
            break;
        case 3:
        case 4:
            node = bulletedListNode(Delta(QStringLiteral("List item %1: ").arg(i) + chinese));
            break;
        case 7:
            node = quoteNode(Delta(chinese + latin));
            break;
        default: {
            Delta delta(chinese);
            Json bold = Json::object();
            bold["bold"] = true;
            delta.insert(QStringLiteral(" bold words"), bold);
            delta.insert(latin);
            node = paragraphNode(delta);
        }
        }
        document.root().appendChild(std::move(node));
    }
    return document;
}

void BM_OpenToFirstPaint(benchmark::State& s)
{
    EditorState state(article(int(s.range(0))));
    QImage frame(900, 1000, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : s) {
        EditorWidget editor(&state);
        editor.resize(900, 1000);
        editor.render(&frame);
        benchmark::DoNotOptimize(frame.bits());
    }
    s.SetLabel(QStringLiteral("%1 blocks").arg(s.range(0)).toStdString());
}

// An editor on the article, shown and scrolled to its middle paragraph with the caret in the
// middle of that paragraph's text. Each iteration sends `first` and then `second`, each painted,
// from that caret: the text and the history stay the same size however long the run.
struct KeyPress {
    Qt::Key key;
    QString text;
};

void runTwoKeysInTheMiddle(benchmark::State& s, const KeyPress& first, const KeyPress& second,
                           const char* doneWhat, const std::function<bool(const Node& middle, int blocks, int length)>& undone)
{
    const int blocks = int(s.range(0));
    EditorState state(article(blocks));
    EditorWidget editor(&state);
    editor.resize(900, 1000);
    editor.show();
    QApplication::processEvents();
    const int middle = blocks / 2 + 1;  // a paragraph
    editor.scrollToBlock(middle);
    const int length = state.document().nodeAtPath(Path{middle})->textLength();
    const int offset = length / 2;
    editor.setFocus();
    QApplication::processEvents();

    QKeyEvent firstEvent(QEvent::KeyPress, first.key, Qt::NoModifier, first.text);
    QKeyEvent secondEvent(QEvent::KeyPress, second.key, Qt::NoModifier, second.text);
    int sinceClear = 0;
    for (auto _ : s) {
        state.updateSelection(Selection::collapsed(Path{middle}, offset));
        QApplication::sendEvent(&editor, &firstEvent);
        QCoreApplication::sendPostedEvents(&editor, QEvent::UpdateRequest);
        QApplication::sendEvent(&editor, &secondEvent);
        QCoreApplication::sendPostedEvents(&editor, QEvent::UpdateRequest);
        if (++sinceClear == 2000) {
            s.PauseTiming();
            state.clearHistory();
            sinceClear = 0;
            s.ResumeTiming();
        }
    }
    if (!undone(*state.document().nodeAtPath(Path{middle}), state.document().root().childCount(), length))
        s.SkipWithError(doneWhat);
    s.SetLabel(QStringLiteral("%1 blocks, two keystrokes per iteration").arg(blocks).toStdString());
}

// One character typed and erased again.
void BM_KeystrokeInTheMiddle(benchmark::State& s)
{
    runTwoKeysInTheMiddle(s, {Qt::Key_X, QStringLiteral("x")}, {Qt::Key_Backspace, QString()},
                          "the typed character was not erased",
                          [](const Node& middle, int, int length) { return middle.textLength() == length; });
}

// Return splits the paragraph into two top-level blocks, Backspace at the start of the second
// joins them again: a block inserted and one removed.
void BM_SplitAndJoinInTheMiddle(benchmark::State& s)
{
    const int blocks = int(s.range(0));
    runTwoKeysInTheMiddle(s, {Qt::Key_Return, QString()}, {Qt::Key_Backspace, QString()},
                          "the split block was not joined again",
                          [blocks](const Node&, int count, int) { return count == blocks; });
}

} // namespace

BENCHMARK(BM_OpenToFirstPaint)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeystrokeInTheMiddle)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SplitAndJoinInTheMiddle)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

LTT_WIDGET_BENCHMARK_MAIN()
