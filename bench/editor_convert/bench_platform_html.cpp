// Converting a 10 000-block article to each platform's HTML and text, with the sites' image
// services answering at once, so that only the conversion is timed.

#include "../../tests/editor/convert/platform_walk.h"
#include "../editor_core/sample_document.h"

#include "editor/convert/platform_converters.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <stdexcept>

namespace {

using namespace ltt::convert;

// One size for all five converters, so their times and output_chars can be compared with each
// other.
constexpr int kBlocks = 10000;

// Built on the first call and kept for the rest of the process, so the converters all walk one and
// the same document.
const ltt::editor::Document& sampleArticle()
{
    static const ltt::editor::Document document = ltt::editor::bench::sampleDocument(kBlocks);
    return document;
}

// Each callback is a coroutine that returns its answer without awaiting anything. One that
// suspended would leave convertArticle without a result.
PlatformImageUploads instantUploads()
{
    PlatformImageUploads uploads;
    uploads.cacheRemoteImage = [](QString) -> QCoro::Task<ltt::Result<QString>> { co_return QStringLiteral("/cache/picture.png"); };
    uploads.platformUploadFile = [](QString, SiteHeaders, QString) -> QCoro::Task<SiteAnswer> {
        co_return SiteAnswer {200, "application/json",
                              R"({"data":{"image_url":"https://p.test/a.png","image_uri":"tos/a","image_width":800,"image_height":600}})"};
    };
    uploads.uploadZhihuImage = [](QString, SiteHeaders) -> QCoro::Task<SiteAnswer> {
        co_return SiteAnswer {200, "application/json; charset=utf-8",
                              R"({"original_src":"https://pic.test/o.jpg","watermark_src":"https://pic.test/w.jpg"})"};
    };
    return uploads;
}

// A plain function cannot await, so this coroutine does it for convertArticle. It takes the
// pointer by value, so its frame shares ownership of the slot and could still write there after
// the caller has left.
QCoro::Task<> keepResult(QCoro::Task<ConvertedBlock> task, std::shared_ptr<std::optional<ConvertedBlock>> out)
{
    out->emplace(co_await std::move(task));
}

// Every piece completes without waiting, so the walk is done when it returns.
ConvertedBlock convertArticle(const PlatformContentConverter& converter)
{
    auto out = std::make_shared<std::optional<ConvertedBlock>>();
    keepResult(test::walkDocument(converter, sampleArticle().root()), out);
    // An empty slot means that some piece suspended. The throw keeps an unfinished walk from being
    // counted as a conversion.
    if (!out->has_value())
        throw std::runtime_error("the conversion waited");
    return std::move(**out);
}

template <typename Converter>
void convertTo(benchmark::State& run)
{
    // The constructor decides: converters that accept upload callbacks get the instant ones, the
    // others are default-constructed. It has to be if constexpr, as the first branch would not
    // compile for a converter without that constructor.
    const Converter converter = [] {
        if constexpr (std::is_constructible_v<Converter, PlatformImageUploads>)
            return Converter(instantUploads());
        else
            return Converter();
    }();
    (void)sampleArticle();
    // Holds the length of the last conversion's text. The call above has already built the
    // article, so the first round is not charged for it.
    qint64 size = 0;
    for (auto _ : run) {
        ConvertedBlock article = convertArticle(converter);
        size = article.text.size();
        benchmark::DoNotOptimize(article);
    }
    run.counters["output_chars"] = double(size);
}
BENCHMARK(convertTo<BaijiahaoHtmlConverter>)->Name("baijiahaoHtml")->Unit(benchmark::kMillisecond);
BENCHMARK(convertTo<ToutiaoHtmlConverter>)->Name("toutiaoHtml")->Unit(benchmark::kMillisecond);
BENCHMARK(convertTo<ZhihuHtmlConverter>)->Name("zhihuHtml")->Unit(benchmark::kMillisecond);
BENCHMARK(convertTo<VideoDescriptionConverter>)->Name("videoDescription")->Unit(benchmark::kMillisecond);
BENCHMARK(convertTo<XiaohongshuTextConverter>)->Name("xiaohongshuText")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // BENCHMARK_MAIN creates no application object, so main is written out to keep one alive for
    // the whole run.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
