/*
 * Reads the web pages behind a creation's search sources through a reader service and posts their
 * texts to the back end under the request's id. The crawl first waits for the sources to appear,
 * then starts the page reads together, each storing its text in one shared object, and posts once
 * all have ended. A page that cannot be read is logged and left out, and does not stop the others.
 */
#include "creation/instant/search_crawl.h"

#include "core/app_config.h"
#include "core/logging.h"
#include "core/network.h"
#include "creation/instant/creation_client.h"
#include "creation/instant/creation_timings.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>

#include <chrono>

#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorotimer.h>

#include <memory>

namespace ltt::creation {

namespace {

// An unloaded configuration looks the same to the callers as an unset service: an empty prefix.
QString readerPrefix()
{
    try {
        return AppConfig::instance().value(AppConfig::kReaderServiceUrl);
    } catch (const ConfigNotLoaded&) {
        return {};
    }
}

// Stores the text under the source's index as it arrives, so the map keeps the arrival order.
QCoro::Task<> crawlOneSource(SearchContext source, std::shared_ptr<Json> data)
{
    // A failed read adds no key, so the back end sees only the pages that gave a text.
    const std::optional<QString> text = co_await fetchPageTextViaReader(source.url);
    if (text)
        (*data)[std::to_string(source.index)] = toStd(*text);
}

// For the log: if sources 1 and 3 were read and 2 failed, this gives "1,3".
QString joinedKeys(const Json& data)
{
    QStringList keys;
    for (auto it = data.begin(); it != data.end(); ++it)
        keys.append(toQString(it.key()));
    return keys.join(QLatin1Char(','));
}

} // namespace

CreationTimings& creationTimings()
{
    // Made at first use and returned by reference, so a changed value applies to whatever reads
    // the timings afterwards.
    static CreationTimings timings;
    return timings;
}

QCoro::Task<std::optional<QString>> fetchPageTextViaReader(QString url)
{
    // The test is on the literal lower-case prefix; anything else ends here without a request.
    if (!url.startsWith(u"http://") && !url.startsWith(u"https://")) {
        logError(QString::fromUtf8("无效的 URL: ") + url);
        co_return std::nullopt;
    }
    const QString prefix = readerPrefix();
    // The reader takes the page address as it is, not encoded.
    QNetworkRequest request(QUrl(prefix + url, QUrl::TolerantMode));
    // Deleted later: an abort at the time-out finishes the reply, and this coroutine with it,
    // from inside the reply's own call.
    const auto deleteLater = [](QNetworkReply* r) { r->deleteLater(); };
    // The deleter covers each return below, so no path has to release the reply itself.
    std::unique_ptr<QNetworkReply, decltype(deleteLater)> reply(networkManager().get(request), deleteLater);
    // Copied, so that the limit named in the log is the one the reply was bound with, even if the
    // timings change during the wait.
    const CreationTimings timings = creationTimings();
    // A page without end would otherwise be kept whole and posted on to the back end.
    const std::shared_ptr<const ReplyCut> cut
        = boundReply(*reply, std::chrono::milliseconds(timings.readerTimeoutMs), timings.readerMaxBytes);
    if (!reply->isFinished())
        co_await reply.get();
    const QString failurePrefix = QString::fromUtf8("获取 URL ") + url + QString::fromUtf8(" 详情时出错：");
    // The cut is examined before the reply's own error, because an aborted reply also carries an
    // error and would be logged as a network failure.
    if (*cut == ReplyCut::late) {
        logError(QString::fromUtf8("请求 URL ") + url + QString::fromUtf8(" 超时"));
        logError(failurePrefix + QString::fromUtf8("请求超时"));
        co_return std::nullopt;
    }
    if (*cut == ReplyCut::tooLarge) {
        logError(failurePrefix + QStringLiteral("the page is larger than %1 MiB").arg(double(timings.readerMaxBytes) / (1024 * 1024)));
        co_return std::nullopt;
    }
    // Status 0 means that no HTTP answer came. A 404 also sets the reply's error, but it has a
    // status and goes on to the test below, which logs the number.
    if (reply->error() != QNetworkReply::NoError
        && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 0) {
        logError(failurePrefix + safeErrorText(*reply));
        co_return std::nullopt;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 200) {
        logError(QString::fromUtf8("请求 URL ") + url + QString::fromUtf8(" 返回非 200 状态码: ") + QString::number(status));
        co_return std::nullopt;
    }
    // Stateless makes a character cut off at the end count as an error, where the decoder would
    // otherwise hold its bytes for a next call. The decoding happens on conversion to QString, so
    // hasError() is meaningful only after that line.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(reply->readAll());
    if (decoder.hasError()) {
        logError(failurePrefix + QString::fromUtf8("the page is not valid UTF-8"));
        co_return std::nullopt;
    }
    co_return text;
}

// `sources` is asked anew after each wait. No value means the crawl is no longer wanted and ends
// it silently; an empty list means that the sources are not there yet.
QCoro::Task<> crawlSearchContexts(SearchContextSource sources, qint64 n, QString requestId)
{
    try {
        std::optional<std::vector<SearchContext>> found = sources();
        if (!found)
            co_return;
        const CreationTimings timings = creationTimings();
        // Sources already present cost no wait; otherwise 30 steps of 100 ms give them about 3 s.
        for (int waits = 0; found->empty() && waits < timings.sourceWaitSteps; ++waits) {
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(timings.sourceWaitStepMs);
            co_await timer;
            found = sources();
            if (!found)
                co_return;
        }
        if (found->empty()) {
            logError(QString::fromUtf8("searchContexts 为空，无法执行爬虫任务"));
            co_return;
        }
        // The count is clamped to the list: with 4 sources, n = 10 takes 4 and n = -2 takes none.
        const std::vector<SearchContext> chosen(found->begin(),
                                                found->begin() + std::min<qint64>(std::max<qint64>(n, 0), qint64(found->size())));
        // Obtained before the pages are read, so that without a sign-in no page is fetched in
        // vain.
        const Result<TokenApiClient> client = signedInClient();
        if (!client) {
            logError(QString::fromUtf8("发送爬虫结果失败：") + kNoStoredTokenText);
            co_return;
        }
        auto data = std::make_shared<Json>(Json::object());
        // Without a reader service the post below still goes out, with an empty object as its
        // data.
        if (readerPrefix().isEmpty()) {
            logError(QString::fromUtf8("未设置网页读取服务 READER_SERVICE_URL，不读取来源网页"));
        } else {
            // A QCoro task runs as soon as it is created, up to its first suspension, so all reads
            // are under way before the first is awaited. The total wait is about that of the
            // slowest page rather than the sum.
            std::vector<QCoro::Task<>> fetches;
            for (const SearchContext& source : chosen)
                fetches.push_back(crawlOneSource(source, data));
            for (QCoro::Task<>& fetch : fetches)
                co_await fetch;
        }
        const Json body = {{"request_id", toStd(requestId)}, {"data", *data}};
        auto posting = client->post(QString::fromLatin1(kReceiveCrawlingResultsPath), body);
        const Result<ApiResponse> answer = co_await std::move(posting);
        if (!answer.ok() && answer.error().isTransportFailure()) {
            logError(QString::fromUtf8("发送爬虫结果失败：") + answer.error().message);
            co_return;
        }
        logInfo(QString::fromUtf8("数据发送成功：") + joinedKeys(*data));
    } catch (const std::exception& error) {
        // Standard exceptions, including one thrown by `sources`, end in the log and do not reach
        // whoever awaits the crawl.
        logError(QString::fromUtf8("发送爬虫结果失败：") + QString::fromUtf8(error.what()));
    }
}

} // namespace ltt::creation
