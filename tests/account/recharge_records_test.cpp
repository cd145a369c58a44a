/*
 * Checks how the recharge service's JSON answers become packages and orders: which odd values are
 * tolerated, which drop a single record and which make a whole answer unreadable. One test calls
 * RechargePackage::fromJson() directly, while the others replace a back-end route and await
 * RechargeService, so error messages are covered too.
 */
#include "account/recharge_service.h"
#include "account_fixture.h"

#include <gtest/gtest.h>

namespace ltt::account {
namespace {

using RechargeRecordsTest = test::AccountTest;

TEST(RechargePackageReading, aPackageReadsItsIdFromATextOrANumberAndAnyOtherValueAsItsDefault)
{
    // A numeric id becomes text with its fraction cut off, so 2.9 gives "2". Other fields are not
    // converted: points given as the text "100" keep their default. An id that is empty, absent,
    // null, a boolean or an object yields no package.
    const struct {
        const char* text;
        std::optional<RechargePackage> read;
    } rows[] = {
        {R"({"id":"p1","name":"基础","points":100,"price":9.9,"original_price":19.9})",
         RechargePackage {QStringLiteral("p1"), QStringLiteral("基础"), 100, 9.9, 19.9}},
        {R"({"id":7,"name":5,"points":"100","price":null,"original_price":[1]})", RechargePackage {QStringLiteral("7")}},
        {R"({"id":2.9,"points":0.5,"price":-1})", RechargePackage {QStringLiteral("2"), {}, 0.5, -1, 0}},
        {R"({"id":-3,"price":true})", RechargePackage {QStringLiteral("-3")}},
        {R"({"id":"","name":"空"})", std::nullopt},
        {R"({"name":"无"})", std::nullopt},
        {R"({"id":null})", std::nullopt},
        {R"({"id":true})", std::nullopt},
        {R"({"id":{"v":1}})", std::nullopt},
        {R"(["p1"])", std::nullopt},
        {R"("p1")", std::nullopt},
    };
    for (const auto& row : rows)
        EXPECT_EQ(RechargePackage::fromJson(Json::parse(row.text)), row.read) << row.text;
}

TEST_F(RechargeRecordsTest, theListLeavesOutPackagesWithoutAnIdAndAnOrderNeedsItsIdAndCode)
{
    signInDemoUser();
    m_backend.route("GET", "/api/v1/get-recharge-info", [](const backend::Call&) {
        return backend::Reply::ok(Json::parse(
            R"({"packages":[{"id":7,"name":"基础","points":100,"price":9.9},{"name":"无"},3,null,{"id":"p2","points":1.5}]})"));
    });
    const auto packages = test::awaitTask(RechargeService().fetchPackages());
    ASSERT_TRUE(packages.ok()) << packages.error().message.toStdString();
    // Five entries go in and two come out in their original order. The one without an id, the 3
    // and the null are skipped without failing the list.
    EXPECT_EQ(*packages, (std::vector<RechargePackage> {RechargePackage {QStringLiteral("7"), QStringLiteral("基础"), 100, 9.9, 0},
                                                        RechargePackage {QStringLiteral("p2"), {}, 1.5, 0, 0}}));

    // Orders are stricter than packages: the code must be text, so 5 is refused, while a numeric
    // id is still accepted and 12.7 reads as "12". Unknown keys are ignored.
    const struct {
        const char* data;
        std::optional<RechargeOrder> order; // none: the answer cannot be read
    } orders[] = {
        {R"({"order_id":"LT1","code_url":"weixin://wxpay/1"})", RechargeOrder {QStringLiteral("LT1"), QStringLiteral("weixin://wxpay/1")}},
        {R"({"order_id":12,"code_url":"weixin://wxpay/2","extra":1})", RechargeOrder {QStringLiteral("12"), QStringLiteral("weixin://wxpay/2")}},
        {R"({"order_id":12.7,"code_url":"u"})", RechargeOrder {QStringLiteral("12"), QStringLiteral("u")}},
        {R"({"order_id":"","code_url":"u"})", std::nullopt},
        {R"({"order_id":true,"code_url":"u"})", std::nullopt},
        {R"({"order_id":"o","code_url":5})", std::nullopt},
        {R"({"order_id":"o"})", std::nullopt},
        {R"({"code_url":"u"})", std::nullopt},
        {R"([])", std::nullopt},
        {R"("o")", std::nullopt},
    };
    const QString unreadableOrder = QStringLiteral("充值服务返回的数据无法识别（order）");
    for (const auto& row : orders) {
        const Json data = Json::parse(row.data);
        // The handler stays in the back end after this pass of the loop, so it keeps its own copy
        // of the data.
        m_backend.route("POST", "/api/v1/create-recharge-order", [data](const backend::Call&) { return backend::Reply::ok(data); });
        const auto order = test::awaitTask(RechargeService().createOrder(QStringLiteral("p1")));
        if (row.order) {
            ASSERT_TRUE(order.ok()) << row.data << ": " << order.error().message.toStdString();
            EXPECT_EQ(*order, *row.order) << row.data;
        } else {
            ASSERT_FALSE(order.ok()) << row.data;
            EXPECT_EQ(order.error().message, unreadableOrder) << row.data;
        }
    }
}

TEST_F(RechargeRecordsTest, aPackageListThatIsNoListCannotBeRead)
{
    signInDemoUser();
    // The list is an object, absent or null, or the answer itself is an array. Unlike a bad entry
    // inside a list, each of these fails the whole fetch.
    for (const char* data : {R"({"packages":{}})", R"({})", R"({"packages":null})", R"([])"}) {
        const Json answer = Json::parse(data);
        m_backend.route("GET", "/api/v1/get-recharge-info", [answer](const backend::Call&) { return backend::Reply::ok(answer); });
        const auto packages = test::awaitTask(RechargeService().fetchPackages());
        ASSERT_FALSE(packages.ok()) << data;
        EXPECT_EQ(packages.error().message, QStringLiteral("充值服务返回的数据无法识别（packages）")) << data;
    }
}

} // namespace
} // namespace ltt::account
