/*
 * Checks how an account record is read from JSON, written back, printed, compared and hashed. The
 * first group of tests starts from accountJson() and alters a copy of the JSON or of the record
 * read from it. The second group works on kFullAccountBytes and compares exact bytes and exact
 * error messages. Both samples hold the same thirteen keys in the same order and differ only in
 * is_invalid. Written records are compared as text, so the order of the keys counts as much as
 * their values.
 */
#include "platforms/platform_entity.h"

#include "support/json_members.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace ltt::test {

using namespace ltt::platforms;

namespace {

// Kept as one constant because the printing test searches for this exact text, both where it must
// be absent and where it must be present.
constexpr const char* kBlob = "q83vEjRWeJA+/blob==";

// Builds a fresh value on each call, so a test can erase or replace keys without touching
// another's input. The keys stand in the order in which the record writes them, because the round
// trip compares dump() output. extra is a text that happens to contain JSON, not a nested object.
Json accountJson()
{
    return Json {{"id", "17"},
                 {"uuid", "3b1f"},
                 {"platform_uuid", "9001"},
                 {"platform", "toutiao"},
                 {"platform_username", "小岚"},
                 {"platform_avatar", "https://a.test/1.png"},
                 {"cookie", kBlob},
                 {"ip_address", "127.0.0.1"},
                 {"created_at", "2026-12-01T08:00:00+08:00"},
                 {"expire_at", "1767225600"},
                 {"is_invalid", false},
                 {"user_agent", "Mozilla/5.0"},
                 {"extra", R"({"id_str":"7"})"}};
}

// A record that embeds accounts, as pending posts and publish events do.
struct AccountLink {
    QString postId;
    PlatformEntity account;
    // Together with account and others, this gives the printing test three ways to reach a nested
    // record: as a plain member, inside an optional and inside a list.
    std::optional<PlatformEntity> previous;
    QList<PlatformEntity> others;

    LTT_FIELDS(AccountLink, postId, account, previous, others)
    friend bool operator==(const AccountLink&, const AccountLink&) = default;
};

} // namespace

TEST(PlatformEntityTest, readsThirteenKeysAndWritesThemBackInOrder)
{
    const Result<PlatformEntity> account = PlatformEntity::fromJson(accountJson());
    ASSERT_TRUE(account.ok()) << account.error().message.toStdString();
    EXPECT_EQ(account->platformUUID, QStringLiteral("9001"));
    EXPECT_EQ(account->cookie, QLatin1String(kBlob));
    EXPECT_EQ(account->expireAt, QStringLiteral("1767225600"));
    // Comparing the dumped text also catches a key that moved, vanished or changed its type, for
    // example is_invalid written as "false" instead of false.
    EXPECT_EQ(account->toJson().dump(), accountJson().dump());

    // The first pass removes expire_at and the second sets it to null. Both must read as nullopt,
    // so the two inputs cannot be told apart after reading.
    for (const bool removeKey : {true, false}) {
        Json json = accountJson();
        if (removeKey)
            json.erase("expire_at");
        else
            json["expire_at"] = nullptr;
        const Result<PlatformEntity> withoutExpiry = platformEntityFromJson(json);
        ASSERT_TRUE(withoutExpiry.ok());
        EXPECT_EQ(withoutExpiry->expireAt, std::nullopt);
        EXPECT_TRUE(withoutExpiry->toJson()["expire_at"].is_null());
    }
}

TEST(PlatformEntityTest, aMissingOrMistypedKeyFailsTheWholeRecord)
{
    // Nothing is converted: the text "false" is no boolean and the number 17 is no id. Null is
    // refused for is_invalid and cookie, although expire_at accepts it.
    const std::pair<const char*, Json> mistyped[] = {
        {"expire_at", 5}, {"is_invalid", "false"}, {"is_invalid", nullptr}, {"cookie", nullptr}, {"id", 17},
        {"extra", Json::object()},
    };
    for (const auto& [key, value] : mistyped) {
        Json json = accountJson();
        json[key] = value;
        const Result<PlatformEntity> account = PlatformEntity::fromJson(json);
        // This has to be an ASSERT, because the next line reads error(), which makes sense only
        // for a failed result.
        ASSERT_FALSE(account.ok()) << key << " = " << value.dump();
        EXPECT_TRUE(account.error().message.contains(QLatin1String(key))) << account.error().message.toStdString();
    }
    // expire_at is not in this list, since a record without it is still read.
    for (const char* required : {"extra", "id", "user_agent", "is_invalid"}) {
        Json json = accountJson();
        json.erase(required);
        EXPECT_FALSE(PlatformEntity::fromJson(json).ok()) << required;
    }
    EXPECT_FALSE(PlatformEntity::fromJson(Json::array()).ok());
}

TEST(PlatformEntityTest, textFormHidesTheCookieWhereverTheRecordIsPrinted)
{
    const PlatformEntity account = PlatformEntity::fromJson(accountJson()).value();
    // The printed form uses the member names, such as platformUUID, and not the JSON keys. Texts
    // appear without quotes, and only the cookie's value is replaced.
    EXPECT_EQ(textForm(account),
              QStringLiteral("PlatformEntity(id: 17, uuid: 3b1f, platformUUID: 9001, platform: toutiao, "
                             "platformUsername: 小岚, platformAvatar: https://a.test/1.png, cookie: <hidden>, "
                             "ipAddress: 127.0.0.1, createdAt: 2026-12-01T08:00:00+08:00, expireAt: 1767225600, "
                             "isInvalid: false, userAgent: Mozilla/5.0, extra: {\"id_str\":\"7\"})"));
    // The lambda edits the copy; account keeps its expiry and goes into the link below beside the
    // changed record.
    const PlatformEntity noExpiry = copyWith(account, [](PlatformEntity& e) { e.expireAt.reset(); });
    EXPECT_TRUE(textForm(noExpiry).contains(QStringLiteral("expireAt: null")));

    const AccountLink link {QStringLiteral("p1"), account, noExpiry, {account}};
    const QString embedded = textForm(link);
    // The three hits are account, previous and the single entry of others. A count of 2 would mean
    // that one kind of nesting prints the record in another way.
    EXPECT_EQ(embedded.count(QStringLiteral("cookie: <hidden>")), 3) << embedded.toStdString();
    EXPECT_FALSE(embedded.contains(QLatin1String(kBlob)));
    // Hiding concerns the text form alone: the JSON must keep the cookie, or a record would lose
    // it when written. Finding the blob here also shows that the search above looks for a text
    // that can be found.
    EXPECT_TRUE(QString::fromStdString(account.toJson().dump()).contains(QLatin1String(kBlob)));
}

TEST(PlatformEntityTest, equalityAndHashCoverEveryField)
{
    const PlatformEntity account = PlatformEntity::fromJson(accountJson()).value();
    // This record is read from text that was dumped and parsed again, so equality and hash have to
    // come from the contents.
    const PlatformEntity same = PlatformEntity::fromJson(Json::parse(accountJson().dump())).value();
    EXPECT_EQ(account, same);
    EXPECT_EQ(hashValue(account), hashValue(same));
    // Each entry differs from account in one field, and together they touch a text, a boolean, the
    // optional and the last field.
    const PlatformEntity changes[] = {
        copyWith(account, [](PlatformEntity& e) { e.cookie = QStringLiteral("other"); }),
        copyWith(account, [](PlatformEntity& e) { e.isInvalid = true; }),
        copyWith(account, [](PlatformEntity& e) { e.expireAt.reset(); }),
        copyWith(account, [](PlatformEntity& e) { e.extra = QStringLiteral("{}"); }),
    };
    for (const PlatformEntity& changed : changes) {
        EXPECT_NE(changed, account);
        // Unequal records may share a hash in general. For these fixed values the hashes must
        // differ, which would fail if hashValue skipped one of the changed fields.
        EXPECT_NE(hashValue(changed), hashValue(account));
    }
    // The set needs both the hash and operator==: same lands in the bucket of account, compares
    // equal and is dropped, which leaves one entry.
    const std::unordered_set<PlatformEntity> set {account, same};
    EXPECT_EQ(set.size(), 1u);
}

} // namespace ltt::test

namespace ltt::test {
namespace {

using platforms::PlatformEntity;

// The adjacent literals join into one line without spaces, as the byte comparison requires. In a
// raw literal the backslashes stay, so JSON parsing turns \" into a quote and extra becomes the
// text {"id_str":"7"}.
const char* const kFullAccountBytes =
    R"({"id":"17","uuid":"3b1f","platform_uuid":"9001","platform":"toutiao","platform_username":"小岚",)"
    R"("platform_avatar":"https://a.test/1.png","cookie":"q83vEjRWeJA+/blob==","ip_address":"127.0.0.1",)"
    R"("created_at":"2026-12-01T08:00:00+08:00","expire_at":"1767225600","is_invalid":true,"user_agent":"Mozilla/5.0",)"
    R"("extra":"{\"id_str\":\"7\"}"})";

// Returns "(read)" for a record that was read, so a row that expected a failure shows a readable
// mismatch and error() is never called on a good result.
std::string accountReadFailure(const Json& json)
{
    const Result<PlatformEntity> read = PlatformEntity::fromJson(json);
    return read.ok() ? std::string("(read)") : read.error().message.toStdString();
}

TEST(PlatformEntityBytes, anAccountIsWrittenBackByteForByteAndAnAbsentExpiryAsNull)
{
    const Result<PlatformEntity> full = PlatformEntity::fromJson(Json::parse(kFullAccountBytes));
    ASSERT_TRUE(full.ok()) << full.error().message.toStdString();
    EXPECT_EQ(jsonBytes(full->toJson()), QByteArray(kFullAccountBytes));

    // The keys are in reverse order and expire_at is missing. The output must still follow the
    // record's own order, with expire_at as null, while empty texts stay "" and do not turn into
    // null.
    const char* sparse = R"({"extra":"","user_agent":"","is_invalid":false,"created_at":"","ip_address":"","cookie":"",)"
                         R"("platform_avatar":"","platform_username":"","platform":"zhihu","platform_uuid":"","uuid":"","id":"1"})";
    const Result<PlatformEntity> read = PlatformEntity::fromJson(Json::parse(sparse));
    ASSERT_TRUE(read.ok()) << read.error().message.toStdString();
    EXPECT_EQ(jsonBytes(read->toJson()),
              QByteArray(R"({"id":"1","uuid":"","platform_uuid":"","platform":"zhihu","platform_username":"",)"
                         R"("platform_avatar":"","cookie":"","ip_address":"","created_at":"","expire_at":null,)"
                         R"("is_invalid":false,"user_agent":"","extra":""})"));
    // A default record can be written as well: empty texts, no expiry and is_invalid false.
    EXPECT_EQ(jsonBytes(PlatformEntity {}.toJson()),
              QByteArray(R"({"id":"","uuid":"","platform_uuid":"","platform":"","platform_username":"","platform_avatar":"",)"
                         R"("cookie":"","ip_address":"","created_at":"","expire_at":null,"is_invalid":false,"user_agent":"","extra":""})"));
}

TEST(PlatformEntityBytes, aFailedReadNamesTheFirstKeyThatDoesNotFitInKeyOrder)
{
    // Parses the full sample anew for each row, so the changes of one row do not reach the next.
    const auto with = [](std::initializer_list<std::pair<const char*, Json>> changes) {
        return ltt::test::withMembers(Json::parse(kFullAccountBytes), changes);
    };
    const Json gone = ltt::test::gone();
    // A missing key and a mistyped key give the same message, and only expire_at adds "or null".
    // The order of the checks shows where several keys are wrong: with extra, platform and
    // expire_at all numbers, platform is named because it comes fourth in the record, before
    // expire_at and extra. An empty object fails at "id", the first key.
    const std::vector<std::pair<Json, const char*>> rows {
        {Json::array(), "PlatformEntity: not a JSON object"},
        {Json("x"), "PlatformEntity: not a JSON object"},
        {Json::object(), R"(PlatformEntity: "id" must be a text)"},
        {with({{"id", 17}}), R"(PlatformEntity: "id" must be a text)"},
        {with({{"uuid", nullptr}}), R"(PlatformEntity: "uuid" must be a text)"},
        {with({{"platform_uuid", gone}}), R"(PlatformEntity: "platform_uuid" must be a text)"},
        {with({{"cookie", Json::array()}}), R"(PlatformEntity: "cookie" must be a text)"},
        {with({{"created_at", 1767225600}}), R"(PlatformEntity: "created_at" must be a text)"},
        {with({{"expire_at", 5}}), R"(PlatformEntity: "expire_at" must be a text or null)"},
        {with({{"expire_at", false}}), R"(PlatformEntity: "expire_at" must be a text or null)"},
        {with({{"is_invalid", "false"}}), R"(PlatformEntity: "is_invalid" must be a boolean)"},
        {with({{"is_invalid", 0}}), R"(PlatformEntity: "is_invalid" must be a boolean)"},
        {with({{"is_invalid", gone}}), R"(PlatformEntity: "is_invalid" must be a boolean)"},
        {with({{"user_agent", gone}}), R"(PlatformEntity: "user_agent" must be a text)"},
        {with({{"extra", Json::object()}}), R"(PlatformEntity: "extra" must be a text)"},
        {with({{"extra", 1}, {"platform", 2}, {"expire_at", 3}}), R"(PlatformEntity: "platform" must be a text)"},
        {with({{"extra", gone}, {"is_invalid", 1}}), R"(PlatformEntity: "is_invalid" must be a boolean)"},
    };
    for (const auto& [json, message] : rows)
        EXPECT_EQ(accountReadFailure(json), message) << json.dump();
}

} // namespace
} // namespace ltt::test
