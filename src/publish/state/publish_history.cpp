/*
 * Loads one page of past publish jobs and turns its JSON into display rows. loadPublishHistory
 * builds the parameters from the query, awaits the request, unpacks the paged answer and hands
 * each item with its position to readPublishHistoryRecord. Logos come from two places: the job's
 * "<word>_view_id" keys for the row, and an entry's "platform" for an account result. Missing
 * texts are tolerated; strict reading is confined to readResults, whose exceptions end at the row.
 */
#include "publish/state/publish_history.h"

#include "core/api_client.h"
#include "core/formatting.h"
#include "core/logging.h"

#include <array>
#include <stdexcept>

namespace ltt::publish {

namespace {

struct HistoryLogo {
    const char* key;
    const char* file;
};

// Each word of kJobWords needs a row here, or a job's logo list would get an empty path. The array
// size must match the number of rows, since a larger one leaves entries with null keys.
constexpr std::array<HistoryLogo, 9> kHistoryLogos {{
    {"zhihu", "zhihu"},
    {"toutiao", "toutiao"},
    {"xhs", "xiaohongshu"},
    {"xiaohongshu", "xiaohongshu"},
    {"douyin", "douyin"},
    {"bjh", "baijiahao"},
    {"baijiahao", "baijiahao"},
    {"kuaishou", "kuaishou"},
    {"shipinhao", "shipinhao"},
}};

// The words of the job's "<word>_view_id" keys, in the order the row shows their logos.
constexpr std::array<const char*, 7> kJobWords {"zhihu", "toutiao", "xhs", "douyin", "bjh", "kuaishou", "shipinhao"};

const QString kLogoFolder = QStringLiteral("assets/images/platform_logos/");

QString optionalText(const Json& object, const char* key)
{
    const Json& value = jsonMember(object, key);
    // A number or null reads as empty here, where get<std::string>() alone would raise.
    return value.is_string() ? toQString(value.get<std::string>()) : QString();
}

// A post id the back end wrote for a platform the job went to: "0" and an empty or null value
// mean the platform was not part of the job.
bool wentTo(const Json& job, const char* word)
{
    const QString id = jsonIdText(job, std::string(word) + "_view_id");
    return !id.isEmpty() && id != QLatin1String("0");
}

std::vector<PublishHistoryAccountResult> readResults(const Json& job)
{
    const Json& data = jsonMember(job, "publish_data");
    if (!data.is_string())
        throw std::runtime_error("publish_data is not a text");
    // Parsed a second time because "publish_data" is a JSON document stored as text inside the
    // job; jobUpdateBody writes it with dump().
    const std::optional<Json> decoded = parseJson(toQString(data.get<std::string>()));
    if (!decoded || !decoded->is_object())
        throw std::runtime_error("publish_data is not a JSON object");
    std::vector<PublishHistoryAccountResult> results;
    for (const auto& item : decoded->items()) {
        const Json& entry = item.value();
        // One entry without these two texts gives up the results gathered so far as well, since
        // the vector never reaches the caller. Platform, avatar and user name may be missing.
        if (!entry.is_object() || !jsonMember(entry, "status").is_string() || !jsonMember(entry, "response").is_string())
            throw std::runtime_error("entry " + item.key() + " has no status or response text");
        results.push_back({publishHistoryLogo(optionalText(entry, "platform")), optionalText(entry, "platform_avatar"),
                           optionalText(entry, "platform_username"), optionalText(entry, "status"),
                           optionalText(entry, "response")});
    }
    return results;
}

} // namespace

QString publishHistoryLogo(const QString& platformKey)
{
    for (const HistoryLogo& logo : kHistoryLogos) {
        if (platformKey == QLatin1String(logo.key))
            return kLogoFolder + QLatin1String(logo.file) + QStringLiteral(".png");
    }
    return {};
}

// Not an exact inverse of publishHistoryLogo: "bjh" leads to baijiahao.png, which comes back as
// "baijiahao".
QString publishHistoryLogoKey(const QString& logoAsset)
{
    const QString file = logoAsset.section(QLatin1Char('/'), -1);
    return file.section(QLatin1Char('.'), 0, 0);
}

QList<QPair<QString, std::optional<QString>>> publishHistoryParams(const PublishHistoryQuery& query)
{
    auto day = [](const std::optional<QDate>& date) -> std::optional<QString> {
        if (!date)
            return std::nullopt;
        return date->toString(QStringLiteral("yyyy-MM-dd"));
    };
    // Pages count from 1 in the query but from 0 on the wire: page 1 is sent as "0".
    return {{QStringLiteral("page"), QString::number(query.page - 1)},
            {QStringLiteral("size"), QString::number(PublishHistoryQuery::kPageSize)},
            {QStringLiteral("sort"), query.sort},
            {QStringLiteral("keyword"), query.keyword},
            {QStringLiteral("type"), query.type},
            {QStringLiteral("start"), day(query.start)},
            {QStringLiteral("end"), day(query.end)}};
}

PublishHistoryRecord readPublishHistoryRecord(const Json& job, int page, int position)
{
    PublishHistoryRecord record;
    // Numbers run on across pages: page 3, position 4 gives (3 - 1) * 10 + 4 + 1 = 25.
    record.serial = QString::number((page - 1) * PublishHistoryQuery::kPageSize + position + 1);
    record.cover = optionalText(job, "cover");
    const Json& view = jsonMember(job, "workspace_view");
    record.title = optionalText(job, "title");
    // A job without its own title borrows the name of its view.
    if (record.title.isEmpty() && view.is_object())
        record.title = optionalText(view, "name");
    // "视频" needs a view whose type is exactly "video"; another type or a missing view gives "图文".
    record.typeLabel = view.is_object() && optionalText(view, "view_type") == QLatin1String("video")
                           ? QStringLiteral("视频")
                           : QStringLiteral("图文");
    const QString completed = optionalText(job, "completed_at");
    record.completionTime = completed.isEmpty() ? QString() : formatDateTime(completed);
    for (const char* word : kJobWords) {
        if (wentTo(job, word))
            record.logos.append(publishHistoryLogo(QLatin1String(word)));
    }
    // Caught here so that a bad "publish_data" costs the row its account results and nothing else;
    // the view id below is still read.
    try {
        record.results = readResults(job);
    } catch (const std::exception& e) {
        logDebug(QStringLiteral("解析发布数据失败: ") + QString::fromUtf8(e.what()));
    }
    record.viewId = jsonIdText(job, "view_id");
    return record;
}

// The query is taken by value because its page is needed again after the suspension, when the
// caller's object may be gone.
QCoro::Task<std::optional<PublishHistoryAnswer>> loadPublishHistory(PublishHistoryQuery query)
{
    auto request = apiClient().get(QStringLiteral("/api/v1/get-publish-jobs"), publishHistoryParams(query));
    const Result<ApiResponse> response = co_await std::move(request);
    // Takes the failed request as well as the received answer, so the one check below covers both.
    const Result<PagedResponse> paged = readPagedResponse(response);
    if (!paged.ok()) {
        logDebug(QStringLiteral("获取发布历史数据失败: ") + paged.error().message);
        co_return std::nullopt;
    }
    PublishHistoryAnswer answer;
    answer.totalPages = int(paged.value().totalPages);
    int position = 0;
    for (const Json& item : paged.value().items)
        answer.rows.push_back(readPublishHistoryRecord(item, query.page, position++));
    co_return answer;
}

} // namespace ltt::publish
