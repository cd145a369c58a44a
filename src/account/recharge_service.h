#pragma once

// The points recharge requests: the packages on offer, an order for one of them (its WeChat
// Pay QR text), the order's payment status and the closing of an order left unpaid.

#include "models/api_result.h"
#include "models/enum_codec.h"
#include "models/record_table.h"
#include "models/value_record.h"

#include <qcorotask.h>

#include <vector>

namespace ltt::account {

struct RechargePackage {
    QString id;
    QString name;
    double points = 0;
    double price = 0;         // yuan
    double originalPrice = 0; // yuan; not shown when not above the price

    // None for a value that is no object or an entry without an id; a value of another kind reads
    // as the member's default, an id sent as a number as its integer's text.
    static std::optional<RechargePackage> fromJson(const Json& json);

    LTT_RECORD(RechargePackage, record::Lenient,
               LTT_COLUMN(id, "id", record::numberAsText, record::otherKindAsDefault),
               LTT_COLUMN(name, "name", record::otherKindAsDefault),
               LTT_COLUMN(points, "points", record::otherKindAsDefault),
               LTT_COLUMN(price, "price", record::otherKindAsDefault),
               LTT_COLUMN(originalPrice, "original_price", record::otherKindAsDefault))
    friend bool operator==(const RechargePackage&, const RechargePackage&) = default;
};

struct RechargeOrder {
    QString orderId;
    QString codeUrl; // the text of the WeChat Pay QR code

    // The answer of an order's creation; none unless both are there and not empty.
    static std::optional<RechargeOrder> fromJson(const Json& json);

    LTT_RECORD(RechargeOrder, record::Lenient,
               LTT_COLUMN(orderId, "order_id", record::numberAsText, record::otherKindAsDefault),
               LTT_COLUMN(codeUrl, "code_url", record::otherKindAsDefault))
    friend bool operator==(const RechargeOrder&, const RechargeOrder&) = default;
};

LTT_ENUM(RechargeOrderStatus, pending, paid, closed)

class RechargeService {
public:
    // The packages of GET "/api/v1/get-recharge-info"; entries without an id are left out.
    [[nodiscard]] QCoro::Task<Result<std::vector<RechargePackage>>> fetchPackages() const;
    [[nodiscard]] QCoro::Task<Result<RechargeOrder>> createOrder(QString packageId) const;
    [[nodiscard]] QCoro::Task<Result<RechargeOrderStatus>> orderStatus(QString orderId) const;
    // Closes an unpaid order; a paid one stays paid and the back end refuses.
    [[nodiscard]] QCoro::Task<Result<RechargeOrderStatus>> cancelOrder(QString orderId) const;
};

// "¥39.9", "¥89", "¥0.01": at most two decimals, none that are zero.
QString formatYuan(double amount);

} // namespace ltt::account
