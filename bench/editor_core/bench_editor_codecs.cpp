// Loading, saving and converting a 10 000-block document; reading a megabyte of Markdown.

#include "sample_document.h"

#include "editor/core/html_decoder.h"
#include "editor/core/html_encoder.h"
#include "editor/core/markdown_decoder.h"
#include "editor/core/markdown_encoder.h"

#include <benchmark/benchmark.h>

namespace {

using namespace ltt::editor;

constexpr int kBlocks = 10000;

const QByteArray& sampleJson()
{
    static const QByteArray json = bench::sampleDocument(kBlocks).toJsonText();
    return json;
}

const QString& megabyteOfMarkdown()
{
    static const QString markdown = [] {
        const QString chunk = documentToMarkdown(bench::sampleDocument(1000));
        QString text;
        while (text.toUtf8().size() < 1024 * 1024)
            text += chunk + QLatin1Char('\n');
        return text;
    }();
    return markdown;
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
    run.SetBytesProcessed(run.iterations() * markdown.toUtf8().size());
}
BENCHMARK(decodeMegabyteOfMarkdown)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
