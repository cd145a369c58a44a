#include "lookup_stand_in_test.h"

#include "publishers/shipinhao_lookups.h"
#include "publishers/shipinhao_site.h"
#include "support/udp_collector.h"

#include <QRegularExpression>
#include <QSet>

#include <functional>

namespace ltt::test {

namespace {

using ChannelsStandInJson = nlohmann::ordered_json;

// These fields follow an operation's own fields, in this order. The comparison is on the whole
// list, so a swapped or extra key fails it.
const std::vector<std::string> kEnvelopeKeys {"timestamp", "_log_finder_uin", "_log_finder_id", "rawKeyBuff", "pluginSessionId", "scene",
                                              "reqScene"};

// Takes the list by value and appends the shared keys to that copy, so the result is the full key
// order expected for one operation.
std::vector<std::string> withEnvelope(std::vector<std::string> own)
{
    own.insert(own.end(), kEnvelopeKeys.begin(), kEnvelopeKeys.end());
    return own;
}

class ChannelsLookupTest : public LookupStandInTest {
protected:
    QString cookie() const { return cookieOf("shipinhao"); }
};

} // namespace

TEST_F(ChannelsLookupTest, everyOperationSendsItsFieldsThenTheEnvelopeInOrder)
{
    struct Row {
        const char* operation;
        std::function<QCoro::Task<Json>(QString)> run;
        std::vector<std::string> keys;
        // auth_data sends its timestamp as a number, the other operations as text of 13
        // characters.
        bool numericTimestamp;
        // Three different values are expected: an empty text for auth_data, the given finder for
        // the collections, and null for the searches.
        ChannelsStandInJson finderId;
        ChannelsStandInJson query; // null: the operation sends none
    };
    // The event search trims the blanks around the keyword, while the location search sends it as
    // typed; the same input in both rows shows the difference.
    const std::vector<Row> rows {
        {"auth/auth_data",
         [](QString cookie) -> QCoro::Task<Json> {
             // Unpacks the outcome into plain JSON, so this operation fits the same column as
             // those that give JSON directly.
             auto fetching = fetchShipinhaoAuthData(std::move(cookie));
             const ShipinhaoOutcome outcome = co_await std::move(fetching);
             co_return outcome.value;
         },
         kEnvelopeKeys, true, "", nullptr},
        {"collection/get_collection_list", [](QString cookie) { return fetchShipinhaoCollections(std::move(cookie), QStringLiteral("v2_finder_demo"), 2); },
         withEnvelope({"pageNum", "pageSize"}), false, "v2_finder_demo", nullptr},
        {"post/post_search_event", [](QString cookie) { return searchShipinhaoEvents(std::move(cookie), QStringLiteral("  徒步 ")); },
         withEnvelope({"query", "lastBuff", "requestId"}), false, nullptr, "徒步"},
        {"helper/helper_search_location", [](QString cookie) { return searchShipinhaoLocations(std::move(cookie), QStringLiteral("  徒步 ")); },
         withEnvelope({"query", "cookies", "longitude", "latitude"}), false, nullptr, "  徒步 "},
        {"helper/helper_search_finder_account", [](QString cookie) { return searchShipinhaoUsers(std::move(cookie), QStringLiteral("阿明")); },
         withEnvelope({"pageSize", "currentPage", "offset", "query"}), false, nullptr, "阿明"},
    };
    for (const Row& row : rows) {
        const LookupOutcome<Json> outcome = outcomeOf(row.run(cookie()));
        // Ends the test at the first operation that fails and names it, since there may be no
        // request to read afterwards.
        ASSERT_TRUE(outcome.value) << row.operation << ": " << outcome.error.toStdString();
        const std::string path = std::string("/cgi-bin/mmfinderassistant-bin/") + row.operation;
        const ChannelsStandInJson body = bodyOf("shipinhao", path);
        EXPECT_EQ(keysOf(body), row.keys) << row.operation;
        EXPECT_EQ(body["timestamp"].is_number(), row.numericTimestamp) << row.operation;
        if (!row.numericTimestamp)
            EXPECT_EQ(body["timestamp"].get<std::string>().size(), 13u) << row.operation;
        EXPECT_EQ(body["_log_finder_id"], row.finderId) << row.operation;
        if (!row.query.is_null())
            EXPECT_EQ(body["query"], row.query) << row.operation;
    }
    EXPECT_EQ(firstRefusal("shipinhao"), "");
    const auto events = lastRequest("shipinhao", "/cgi-bin/mmfinderassistant-bin/post/post_search_event");
    // With the setting untouched, the header carries the built-in value; the next test sets
    // another one.
    EXPECT_EQ(events.header("x-wechat-uin"), kShipinhaoWechatUin);
    EXPECT_EQ(events.header("referer"), "https://channels.weixin.qq.com/platform/post/create");
}

TEST_F(ChannelsLookupTest, theAnswersComeBackWholeAndCollectionsBecomeItems)
{
    // The setting replaces the built-in value in the x-wechat-uin header, which the request below
    // confirms.
    AppConfig::instance().set(QString::fromLatin1(kShipinhaoWechatUinSetting), QStringLiteral("123456789"));
    const Json events = awaitTask(searchShipinhaoEvents(cookie(), QStringLiteral("徒步")));
    EXPECT_EQ(events["errCode"], 0);
    EXPECT_EQ(events["data"]["eventList"][0]["eventName"], "徒步挑战赛");
    EXPECT_EQ(lastRequest("shipinhao", "/cgi-bin/mmfinderassistant-bin/post/post_search_event").header("x-wechat-uin"), "123456789");

    // The answer's entries become items with an id and a label, and the data keeps further fields
    // such as feedCount.
    const publish::DropdownItems collections = awaitTask(loadShipinhaoCollectionItems(cookie(), 1));
    ASSERT_EQ(collections.size(), 2u);
    EXPECT_EQ(collections[0].id, QStringLiteral("col-1"));
    EXPECT_EQ(collections[0].label, QStringLiteral("城市漫步"));
    EXPECT_EQ(collections[0].data["feedCount"], 4);
}

TEST_F(ChannelsLookupTest, aFinderAccountWithoutUsernameIsNotSuggestedAndNoLineNamesTheAccounts)
{
    UdpCollector collector;
    const Json suggestions = awaitTask(searchShipinhaoUsers(cookie(), QStringLiteral("阿明")));
    ASSERT_EQ(suggestions.size(), 1u);
    EXPECT_EQ(suggestions[0]["username"], "v2_finder_friend@finder");
    EXPECT_EQ(suggestions[0]["nickname"], "阿明的视频号");
    const QList<QByteArray> lines = collector.datagrams();
    // The line counts the 2 entries the site returned, before the one without a username is
    // dropped, so it differs from the single suggestion.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QByteArray& line) { return line.contains("请求用户列表信息, 响应条目数: 2"); }));
    for (const QByteArray& line : lines) {
        EXPECT_FALSE(line.contains("v2_finder_friend")) << line.toStdString();
        EXPECT_FALSE(line.contains("stand-in-login-7")) << line.toStdString();
    }
}

TEST_F(ChannelsLookupTest, aRefusedOrUnreachableSearchGivesNothingToSuggest)
{
    // An answer with an errCode other than 0 gives an empty array instead of an exception.
    m_sites.shipinhao().setAnswer("helper/helper_search_finder_account", ChannelsStandInJson {{"errCode", 300001}, {"errMsg", "busy"}});
    EXPECT_EQ(awaitTask(searchShipinhaoUsers(cookie(), QStringLiteral("阿明"))), Json::array());

    // Nothing is expected to listen on this port, so the connection itself fails. The location
    // search then gives an empty object and the user search an empty array, so callers get the
    // kind of JSON they expect.
    configure(QStringLiteral("http://127.0.0.1:1"));
    EXPECT_EQ(awaitTask(searchShipinhaoLocations(cookie(), QStringLiteral("公园"))), Json::object());
    EXPECT_EQ(awaitTask(searchShipinhaoUsers(cookie(), QStringLiteral("阿明"))), Json::array());
}

TEST_F(ChannelsLookupTest, authDataIsTheAnswersDataOrTheSitesRefusal)
{
    struct Row {
        const char* name;
        ChannelsStandInJson answer;
        bool ok;
        Json value;
        QString message;
    };
    // An answer without data still counts as success and gives a null value; only the errCode
    // decides. A refusal leaves the value null and passes on the site's errMsg.
    const std::vector<Row> rows {
        {"data", {{"errCode", 0}, {"data", {{"finderUser", {{"finderUsername", "v2_x"}}}}}}, true, Json::parse(R"({"finderUser": {"finderUsername": "v2_x"}})"), {}},
        {"no data", {{"errCode", 0}}, true, Json(), {}},
        {"refused", {{"errCode", 300330}, {"errMsg", "no login"}}, false, Json(), QStringLiteral("no login")},
    };
    for (const Row& row : rows) {
        m_sites.shipinhao().setAnswer("auth/auth_data", row.answer);
        const ShipinhaoOutcome outcome = awaitTask(fetchShipinhaoAuthData(cookie()));
        EXPECT_EQ(outcome.ok, row.ok) << row.name;
        EXPECT_EQ(outcome.value, row.value) << row.name;
        EXPECT_EQ(outcome.message, row.message) << row.name;
    }
    m_sites.shipinhao().setAnswer("auth/auth_data", std::nullopt);
    EXPECT_TRUE(awaitTask(loadShipinhaoCollectionItems(cookie(), 1)).size() == 2);
    // The collections are asked for by finder user, which comes from the auth data. When that is
    // refused, the list is empty and nothing throws.
    m_sites.shipinhao().setAnswer("auth/auth_data", ChannelsStandInJson {{"errCode", 1}});
    EXPECT_TRUE(awaitTask(loadShipinhaoCollectionItems(cookie(), 1)).empty()) << "no finder user, no collections";
}

TEST(ShipinhaoUuidTest, everyRequestIdIsAVersion4UuidInLowerCase)
{
    // The third group has to begin with the version digit 4, and the fourth with 8, 9, a or b,
    // which marks the variant. Capital letters do not match.
    const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const QString id = newUuidV4();
        EXPECT_TRUE(pattern.match(id).hasMatch()) << id.toStdString();
        seen.insert(id);
    }
    // The set drops repeats, so 200 entries mean that no id came twice.
    EXPECT_EQ(seen.size(), 200);
}

TEST_F(ChannelsLookupTest, aPanelsClientCarriesItsViewAndPost)
{
    workspace::ViewEntity view;
    view.name = QStringLiteral("周末");
    publish::ViewShipinhaoEntity post;
    post.id = QStringLiteral("sph-7");
    const ShipinhaoSiteClient client = shipinhaoClientFor(view, post);
    // Without an address of its own, the client uses the configured site origin; the last check
    // passes one explicitly and gets it back.
    EXPECT_EQ(client.baseUrl(), shipinhaoSiteOrigin());
    EXPECT_EQ(client.draft().id, QStringLiteral("sph-7"));
    EXPECT_EQ(client.view().name, QStringLiteral("周末"));
    EXPECT_EQ(newShipinhaoClient(QStringLiteral("https://x.test"), view, post).baseUrl(), QStringLiteral("https://x.test"));
}

} // namespace ltt::test
