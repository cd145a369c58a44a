// Loading, saving and converting a 10 000-block document; reading a megabyte of Markdown and the
// seeded big.md of the shared benchmark inputs (its path in LTT_BENCH_BIG_MD), each next to
// cmark-gfm's own parse of the same text.

#include "sample_document.h"

#include "editor/core/html_decoder.h"
#include "editor/core/html_encoder.h"
#include "editor/core/markdown_decoder.h"
#include "editor/core/markdown_encoder.h"

#include <QFile>

#include <benchmark/benchmark.h>
#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <cstdlib>

namespace {

using namespace ltt::editor;

constexpr int kBlocks = 10000;

// The text is encoded once per process. loadJson decodes it, and saveJson gets its document from
// it, so both work on the same content.
const QByteArray& sampleJson()
{
    static const QByteArray json = bench::sampleDocument(kBlocks).toJsonText();
    return json;
}

// Repeats the Markdown of a 1000-block article, with a newline between copies, until the text
// reaches 1 MiB. Whole copies are added, so the result can exceed that by up to one copy.
const QString& megabyteOfMarkdown()
{
    static const QString markdown = [] {
        const QString chunk = documentToMarkdown(bench::sampleDocument(1000));
        QString text;
        // The size is taken in UTF-8 bytes, since QString counts UTF-16 units: a Chinese character
        // such as 段 is one unit there but three bytes in UTF-8.
        while (text.toUtf8().size() < 1024 * 1024)
            text += chunk + QLatin1Char('\n');
        return text;
    }();
    return markdown;
}

// Read once per process. An unset variable, a file that cannot be opened and an empty file all
// give an empty string, which both benchmarks of this text take as the sign to skip.
const QString& bigMarkdown()
{
    static const QString markdown = [] {
        const char* path = std::getenv("LTT_BENCH_BIG_MD");
        // getenv answers null for an unset variable, so the name falls back to an empty one here
        // and the test of path below prevents the open.
        QFile file(QString::fromLocal8Bit(path ? path : ""));
        return path && file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }();
    return markdown;
}

// What the decoder asks of cmark-gfm: a parse with the same extensions, freed again.
void parseWithCmark(const QByteArray& utf8)
{
    cmark_parser* parser = cmark_parser_new(CMARK_OPT_UNSAFE | CMARK_OPT_VALIDATE_UTF8);
    // The lookup by name finds an extension only once the core extensions are registered, so
    // callers run cmark_gfm_core_extensions_ensure_registered before the first parse.
    for (const char* name : {"table", "strikethrough", "tasklist"})
        cmark_parser_attach_syntax_extension(parser, cmark_find_syntax_extension(name));
    cmark_parser_feed(parser, utf8.constData(), size_t(utf8.size()));
    cmark_node* root = cmark_parser_finish(parser);
    benchmark::DoNotOptimize(root);
    // cmark_parser_finish hands the tree to the caller, and freeing the parser does not free it.
    // Both are released in every round, so the measured time includes tearing the tree down.
    cmark_node_free(root);
    cmark_parser_free(parser);
}

void loadJson(benchmark::State& run)
{
    for (auto _ : run)
        benchmark::DoNotOptimize(Document::fromJsonText(sampleJson()));
    run.SetBytesProcessed(run.iterations() * sampleJson().size());
}
BENCHMARK(loadJson)->Unit(benchmark::kMillisecond);

void saveJson(benchmark::State& run)
{
    // Decoded once ahead of the loop, which leaves only the encoding to be timed.
    const Document document = *Document::fromJsonText(sampleJson());
    for (auto _ : run)
        benchmark::DoNotOptimize(document.toJsonText());
}
BENCHMARK(saveJson)->Unit(benchmark::kMillisecond);

void encodeHtml(benchmark::State& run)
{
    const Document document = bench::sampleDocument(kBlocks);
    for (auto _ : run)
        benchmark::DoNotOptimize(documentToHtml(document));
}
BENCHMARK(encodeHtml)->Unit(benchmark::kMillisecond);

void decodeHtml(benchmark::State& run)
{
    // The input is the encoder's own output, so this measures the decoder on the markup that
    // encodeHtml produces.
    const QString html = documentToHtml(bench::sampleDocument(kBlocks));
    for (auto _ : run)
        benchmark::DoNotOptimize(htmlToDocument(html));
}
BENCHMARK(decodeHtml)->Unit(benchmark::kMillisecond);

void encodeMarkdown(benchmark::State& run)
{
    const Document document = bench::sampleDocument(kBlocks);
    for (auto _ : run)
        benchmark::DoNotOptimize(documentToMarkdown(document));
}
BENCHMARK(encodeMarkdown)->Unit(benchmark::kMillisecond);

void decodeMegabyteOfMarkdown(benchmark::State& run)
{
    const QString& markdown = megabyteOfMarkdown();
    for (auto _ : run)
        benchmark::DoNotOptimize(markdownToDocument(markdown));
    // Counted in UTF-8 bytes, as in the cmark-gfm benchmark below, so that the two rates compare
    // directly.
    run.SetBytesProcessed(run.iterations() * markdown.toUtf8().size());
}
BENCHMARK(decodeMegabyteOfMarkdown)->Unit(benchmark::kMillisecond);

void parseMegabyteOfMarkdownWithCmark(benchmark::State& run)
{
    cmark_gfm_core_extensions_ensure_registered();
    // Converted before the loop, so the parse alone is timed.
    const QByteArray utf8 = megabyteOfMarkdown().toUtf8();
    for (auto _ : run)
        parseWithCmark(utf8);
    run.SetBytesProcessed(run.iterations() * utf8.size());
}
BENCHMARK(parseMegabyteOfMarkdownWithCmark)->Unit(benchmark::kMillisecond);

// The decoder's figure includes reading the text as UTF-8, which cmark-gfm's parse is spared.
void decodeBigMarkdown(benchmark::State& run)
{
    const QString& markdown = bigMarkdown();
    // After SkipWithError the function has to return without entering the timing loop.
    if (markdown.isEmpty()) {
        run.SkipWithError("LTT_BENCH_BIG_MD names no readable file");
        return;
    }
    for (auto _ : run)
        benchmark::DoNotOptimize(markdownToDocument(markdown));
    run.SetBytesProcessed(run.iterations() * markdown.toUtf8().size());
}
BENCHMARK(decodeBigMarkdown)->Unit(benchmark::kMillisecond);

void parseBigMarkdownWithCmark(benchmark::State& run)
{
    if (bigMarkdown().isEmpty()) {
        run.SkipWithError("LTT_BENCH_BIG_MD names no readable file");
        return;
    }
    // Registration takes effect once per process, so repeating it in each benchmark does no harm
    // and lets either one run alone under a filter.
    cmark_gfm_core_extensions_ensure_registered();
    const QByteArray utf8 = bigMarkdown().toUtf8();
    for (auto _ : run)
        parseWithCmark(utf8);
    run.SetBytesProcessed(run.iterations() * utf8.size());
}
BENCHMARK(parseBigMarkdownWithCmark)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
