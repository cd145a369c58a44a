/*
 * Runs the crawl of search sources against the fixture's local back end and checks what is posted
 * back and logged. The crawl helper hands over a source callback that stays empty for a chosen
 * number of looks, waits for the crawl to end and returns the last posted body. Each test varies
 * one condition: how late the sources arrive, which pages fail, how large a page is, how many
 * sources are read or which reader is set. Reader and limits have to be set before the crawl
 * starts.
 */
#include "instant_creation_fixture.h"
#include "platforms/raw_site_server.h"

#include <gtest/gtest.h>

namespace ltt::creation::test {
namespace {

// Numbers the sources from 1: the size is read before the push, so the first gets 0 + 1. The
// posted data uses these numbers as its keys, as in {"1": ...}.
std::vector<SearchContext> sourcesAt(const std::vector<QString>& urls)
{
    std::vector<SearchContext> sources;
    for (const QString& url : urls)
        sources.push_back({QString(), url, QString(), qint64(sources.size() + 1), std::nullopt});
    return sources;
}

// Yields a value once the crawl is over, so awaitTask waits for all of it. The parameters are
// taken by value because the coroutine may outlive the caller's temporaries while it is suspended.
QCoro::Task<bool> crawlToEnd(SearchContextSource sources, qint64 n, QString requestId)
{
    co_await crawlSearchContexts(std::move(sources), n, std::move(requestId));
    co_return true;
}

class SearchCrawlTest : public InstantCreationTest {
protected:
    // Crawls sources that show up on the `lookups`-th look (1: at once).
    Json crawl(const std::vector<SearchContext>& sources, int lookups, qint64 n = 5)
    {
        // The count sits behind a shared pointer so that copies of the callback go on with one
        // count instead of each starting at 0.
        auto looks = std::make_shared<int>(0);
        SearchContextSource source = [sources, lookups, looks]() -> std::optional<std::vector<SearchContext>> {
            // With lookups = 11 the first ten calls return an empty list and the eleventh returns
            // the sources. An empty list is not the same as nullopt, which this callback does not
            // return.
            return ++*looks >= lookups ? sources : std::vector<SearchContext> {};
        };
        // A test may crawl several times, so older requests are dropped; otherwise back() could
        // return an earlier crawl's post.
        m_backend.clearRequests();
        ltt::test::awaitTask(crawlToEnd(source, n, QStringLiteral("r1")));
        const auto posted = requestsOf(kReceiveCrawlingResultsPath);
        // A null result means nothing was posted. A crawl that posted no pages gives an object
        // with empty data instead.
        return posted.empty() ? Json() : posted.back().json();
    }
};

TEST_F(SearchCrawlTest, sourcesThatArriveWithinThirtyLooksAreCrawledLaterOnesAreNot)
{
    const std::vector<SearchContext> sources = sourcesAt({QStringLiteral("https://a.test/1")});
    EXPECT_EQ(crawl(sources, 11), (Json {{"request_id", "r1"}, {"data", {{"1", "正文 https://a.test/1"}}}}));
    // Sources that first appear on look 32 come too late: the crawl has given up, logs that the
    // list is empty and posts nothing.
    EXPECT_TRUE(crawl(sources, 32).is_null());
    EXPECT_TRUE(log.text().contains(QString::fromUtf8("searchContexts 为空，无法执行爬虫任务")));
}

TEST_F(SearchCrawlTest, unreadablePagesAreLeftOutAndLogged)
{
    const QString missing = QStringLiteral("https://a.test/missing");
    const QString slow = QStringLiteral("https://a.test/slow");
    // Only the first source is readable. The others fail in four ways, each with its own log text:
    // status 404, a timeout, an address that is not accepted and an error while reading the page.
    // None of them stops the rest or adds a key to the data.
    const std::vector<SearchContext> sources = sourcesAt({QStringLiteral("https://a.test/ok"), missing, slow,
                                                          QStringLiteral("ftp://a.test/x"), QStringLiteral("https://a.test/latin1")});
    const Json posted = crawl(sources, 1);
    EXPECT_EQ(posted["data"], (Json {{"1", "正文 https://a.test/ok"}}));
    const QString text = log.text();
    EXPECT_TRUE(text.contains(QString::fromUtf8("请求 URL ") + missing + QString::fromUtf8(" 返回非 200 状态码: 404")));
    EXPECT_TRUE(text.contains(QString::fromUtf8("请求 URL ") + slow + QString::fromUtf8(" 超时")));
    EXPECT_TRUE(text.contains(QString::fromUtf8("无效的 URL: ftp://a.test/x")));
    EXPECT_TRUE(text.contains(QString::fromUtf8("获取 URL https://a.test/latin1 详情时出错：")));
    EXPECT_TRUE(text.contains(QString::fromUtf8("数据发送成功：1")));
}

TEST_F(SearchCrawlTest, aPageLargerThanTheBoundIsLeftOutAndLogged)
{
    ltt::test::RawSiteServer reader;
    reader.setAnswer(ltt::test::RawSiteServer::answer(200, "Content-Type: text/plain; charset=utf-8\r\n", QByteArray(64 * 1024, 'x')));
    useReader(reader.origin() + QStringLiteral("/"));
    // The body is 64 * 1024 = 65536 bytes, four times this limit of 16384, so the page is given up
    // as too large. The result is still posted, with an empty object as its data.
    creationTimings().readerMaxBytes = 16 * 1024;
    const QString page = QStringLiteral("https://a.test/endless");
    EXPECT_EQ(crawl(sourcesAt({page}), 1)["data"], Json::object());
    EXPECT_TRUE(log.text().contains(QString::fromUtf8("获取 URL ") + page + QString::fromUtf8(" 详情时出错：the page is larger than")))
        << log.text().toStdString();
}

TEST_F(SearchCrawlTest, onlyTheFirstNSourcesAreReadAndNothingReadStillPosts)
{
    std::vector<QString> urls;
    for (int i = 1; i <= 8; ++i)
        urls.push_back(QStringLiteral("https://a.test/%1").arg(i));
    // With n = 3 three of the eight sources are read; in the next line n = 5 exceeds the two
    // given, and both are read.
    EXPECT_EQ(crawl(sourcesAt(urls), 1, 3)["data"].size(), 3u);
    EXPECT_EQ(crawl(sourcesAt({urls[0], urls[1]}), 1, 5)["data"].size(), 2u);
    // Comparing the dumped text also fixes the key order, and that data is {} rather than null.
    EXPECT_EQ(crawl(sourcesAt({QStringLiteral("https://a.test/missing")}), 1).dump(), R"({"request_id":"r1","data":{}})");

    // Without a reader service nothing is fetched, and the empty result still goes back.
    useReader(QString());
    EXPECT_EQ(crawl(sourcesAt(urls), 1).dump(), R"({"request_id":"r1","data":{}})");
}

TEST_F(SearchCrawlTest, theLocalReaderServesOnlyTheBackEndsOwnPages)
{
    useReader(baseUrl() + QStringLiteral("/local/reader/"));
    const std::optional<QString> own = ltt::test::awaitTask(fetchPageTextViaReader(baseUrl() + QStringLiteral("/local/pages/2")));
    ASSERT_TRUE(own);
    EXPECT_TRUE(own->contains(QString::fromUtf8("第 2 个来源网页")));
    // The path is the same as above and the host differs, so it is the host that makes the reader
    // refuse.
    EXPECT_FALSE(ltt::test::awaitTask(fetchPageTextViaReader(QStringLiteral("https://example.test/local/pages/2"))));
}

} // namespace
} // namespace ltt::creation::test
