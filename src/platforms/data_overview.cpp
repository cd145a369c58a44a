/*
 * Loads the user's overview totals and turns them into display cards. The fetch hands the answer's
 * data on unchecked; overviewStatCards then tests the shape it needs before reading, so one
 * malformed section fails the whole set instead of giving a partial one.
 */
#include "platforms/data_overview.h"

#include "core/api_client.h"
#include "core/formatting.h"

namespace ltt::platforms {

QCoro::Task<Result<Json>> fetchDataOverview()
{
    auto getting = apiClient().get(QStringLiteral("/api/v1/data-analytics/overview"));
    const Result<ApiResponse> answer = co_await std::move(getting);
    // Whatever went wrong, the caller sees one fixed Internal error; the answer's own error is not
    // passed on.
    if (!answer.ok())
        co_return ApiError(ErrorCode::Internal, QString::fromLatin1(kOverviewFailedMessage));
    co_return answer->data;
}

QString formatStatValue(const Json& value)
{
    // An integer and a real take different paths: 3.5 becomes "3.50", while 3 gets no decimals
    // from here.
    if (value.is_number_integer())
        return formatCountWithUnit(value.get<qint64>());
    if (value.is_number_float())
        return QString::number(value.get<double>(), 'f', 2);
    return QStringLiteral("--");
}

Result<std::vector<StatCard>> overviewStatCards(const Json& overview)
{
    // These checks must precede the indexing below, because indexing a const Json with a missing
    // key is undefined.
    for (const char* key : {"accounts", "fans", "contents", "views", "earnings"}) {
        if (!overview.is_object() || !overview.contains(key) || !overview[key].is_object())
            return ApiError(ErrorCode::Internal, QStringLiteral("The overview lacks \"%1\"").arg(QLatin1String(key)));
    }
    const Json& accounts = overview["accounts"];
    const Json active = accounts.value("active", Json());
    const Json inactive = accounts.value("inactive", Json());
    if (!active.is_number_integer() || !inactive.is_number_integer())
        return ApiError(ErrorCode::Internal, QStringLiteral("The overview's account counts are not integers"));

    // An absent "total" becomes null and shows as "--"; it does not fail the cards.
    const auto total = [](const Json& object) { return formatStatValue(object.value("total", Json())); };
    // Yesterday's figure stays raw JSON, null when absent.
    const auto yesterday = [](const Json& object) { return Json {{"yesterday", object.value("yesterday", Json())}}; };
    std::vector<StatCard> cards;
    cards.push_back({QStringLiteral("账号总数"), total(accounts), CardType::account,
                     Json {{"activeCount", active}, {"inactiveCount", inactive}}, true});
    const std::pair<const char*, QString> figures[] = {
        {"fans", QStringLiteral("总粉丝数")},
        {"contents", QStringLiteral("总作品数")},
        {"views", QStringLiteral("总阅读(播放)量")},
        {"earnings", QStringLiteral("总收益")},
    };
    for (const auto& [key, title] : figures)
        cards.push_back({title, total(overview[key]), CardType::data, yesterday(overview[key]), false});
    return cards;
}

} // namespace ltt::platforms
