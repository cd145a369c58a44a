/*
 * Sends the recharge requests and turns their JSON answers into typed results. Each request passes
 * a transport or server error on unchanged, and an answer that lacks what it needs becomes an
 * Internal error naming the missing part. The service holds no state, so copies of it are
 * interchangeable. Both status requests share orderStatusOf().
 */
#include "account/recharge_service.h"

#include "account/account_endpoints.h"
#include "core/api_client.h"
#include "core/translator.h"
#include "models/record_io.h"

#include <cmath>

namespace ltt::account {

namespace {

QueryParams orderQuery(const QString& orderId)
{
    return {{QStringLiteral("order_id"), orderId}};
}

ApiError unreadable(const QString& what)
{
    return ApiError(ErrorCode::Internal, translate(QStringLiteral("recharge.unreadableAnswer"), {what}));
}

// The order's status as both the status query and the cancellation answer it.
Result<RechargeOrderStatus> orderStatusOf(const Result<ApiResponse>& answer)
{
    if (!answer.ok())
        return answer.error();
    const auto status = tryFromWire<RechargeOrderStatus>(jsonString(answer->data, "status"));
    // A status that is missing or not one of the enum's names is an error, not taken as pending.
    if (!status)
        return unreadable(QStringLiteral("status"));
    return *status;
}

} // namespace

// The lenient reading turns a member of the wrong kind into its default, so the id has to be
// checked for emptiness afterwards; without it the package could not be ordered.
std::optional<RechargePackage> RechargePackage::fromJson(const Json& json)
{
    Result<RechargePackage> package = record::read<RechargePackage>(json);
    if (!package.ok() || package->id.isEmpty())
        return std::nullopt;
    return std::move(package).value();
}

// Both members are required: without the id the order cannot be polled or cancelled, without the
// text there is no code to draw.
std::optional<RechargeOrder> RechargeOrder::fromJson(const Json& json)
{
    Result<RechargeOrder> order = record::read<RechargeOrder>(json);
    if (!order.ok() || order->orderId.isEmpty() || order->codeUrl.isEmpty())
        return std::nullopt;
    return std::move(order).value();
}

QCoro::Task<Result<std::vector<RechargePackage>>> RechargeService::fetchPackages() const
{
    auto getting = apiClient().get(QString::fromLatin1(AccountEndpoints::kRechargeInfo));
    const Result<ApiResponse> answer = co_await std::move(getting);
    if (!answer.ok())
        co_return answer.error();
    const Json& list = jsonMember(answer->data, "packages");
    // A missing list is an error, while an empty one is a valid result. Unusable entries are
    // skipped, so one bad entry does not cost the others.
    if (!list.is_array())
        co_return unreadable(QStringLiteral("packages"));
    std::vector<RechargePackage> packages;
    for (const Json& item : list) {
        if (auto package = RechargePackage::fromJson(item))
            packages.push_back(std::move(*package));
    }
    co_return packages;
}

QCoro::Task<Result<RechargeOrder>> RechargeService::createOrder(QString packageId) const
{
    const Json body = {{"package_id", toStd(packageId)}};
    auto posting = apiClient().post(QString::fromLatin1(AccountEndpoints::kCreateRechargeOrder), body);
    const Result<ApiResponse> answer = co_await std::move(posting);
    if (!answer.ok())
        co_return answer.error();
    std::optional<RechargeOrder> order = RechargeOrder::fromJson(answer->data);
    if (!order)
        co_return unreadable(QStringLiteral("order"));
    co_return std::move(*order);
}

QCoro::Task<Result<RechargeOrderStatus>> RechargeService::orderStatus(QString orderId) const
{
    const QueryParams query = orderQuery(orderId);
    auto getting = apiClient().get(QString::fromLatin1(AccountEndpoints::kRechargeOrderStatus), query);
    const Result<ApiResponse> answer = co_await std::move(getting);
    co_return orderStatusOf(answer);
}

QCoro::Task<Result<RechargeOrderStatus>> RechargeService::cancelOrder(QString orderId) const
{
    const Json body = {{"order_id", toStd(orderId)}};
    auto posting = apiClient().post(QString::fromLatin1(AccountEndpoints::kCancelRechargeOrder), body);
    const Result<ApiResponse> answer = co_await std::move(posting);
    co_return orderStatusOf(answer);
}

// Writes two decimals, then strips zeros and the point from the end: "39.90" becomes "39.9" and
// "89.00" becomes "89". The loop stops once the point is gone, so "100.00" keeps the zeros of 100.
QString formatYuan(double amount)
{
    QString text = QString::number(std::round(amount * 100) / 100, 'f', 2);
    while (text.contains(QLatin1Char('.')) && (text.endsWith(QLatin1Char('0')) || text.endsWith(QLatin1Char('.'))))
        text.chop(1);
    return QStringLiteral("¥") + text;
}

} // namespace ltt::account
