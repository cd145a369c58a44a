/*
 * Checks the client for a persona's abilities from the rules on its requests to the reading of its
 * answers, using a back end whose routes a test can replace. A creation is checked locally first,
 * and one that breaks a rule never reaches the network; a refusal or a missing payload comes back
 * as a failed result with display text. List answers are read tolerantly, with several alternative
 * keys and defaults. The last tests work on the records alone, without a back end, and pin the
 * exact bytes written, so key order and the difference between null, empty and left out all
 * matter.
 */
#include "capability_fixture.h"

#include "core/base_cubit.h"
#include "virtual_humans/capability_api.h"

#include <gtest/gtest.h>

namespace ltt::virtual_humans {
namespace {

using backend::Reply;

class CapabilityApiTest : public test::CapabilityTest {
protected:
    // The reply is captured by value, because the route keeps answering with it long after this
    // call has returned. Setting it again replaces the earlier answer.
    void answerList(Reply reply)
    {
        m_backend.route("GET", kListPath, [reply](const backend::Call&) { return reply; });
    }

    CapabilityAPI m_api;
};

TEST_F(CapabilityApiTest, aCreationBreakingEveryRuleSendsNothingAndNamesTheFourRulesInOrder)
{
    const QString tooLong(501, QLatin1Char('d'));
    // The values stand in the order name, description, prompt, variables, category, tags. Trimmed,
    // " a " has 1 character of at least 2, the description has 501 of at most 500, the prompt has
    // 5 of at least 10 and the category has 51 of at most 50.
    const Result<SoftCapability> created = test::awaitTask(m_api.createSoftCapability(
        QString::fromLatin1(kPersona), {QStringLiteral(" a "), tooLong, QStringLiteral("short"), {}, QString(51, QLatin1Char('c')), {}}));
    ASSERT_FALSE(created.ok());
    EXPECT_EQ(failureDisplayText(created.error()),
              QStringLiteral("Exception: Invalid argument(s): 名称(name)长度需在2-100字符；描述(description)长度不得超过500字符；"
                             "提示词(prompt)长度至少10字符；分类(category)长度不得超过50字符"));
    EXPECT_EQ(requestCount(kListPath), 0u);
}

TEST_F(CapabilityApiTest, theNameRuleCountsUtf16UnitsOfTheTrimmedName)
{
    // Eleven characters, enough for the prompt's minimum of ten, so only the name decides each
    // case.
    const QString prompt = QStringLiteral("一段足够长的提示词内容");
    const struct {
        QString name;
        bool passes;
    } cases[] = {
        {QString(100, QChar(0x4E00)), true},
        {QStringLiteral("  ") + QString(100, QChar(0x4E00)) + QStringLiteral("  "), true},
        // 100 characters, one outside the basic plane: 101 units.
        {QString(99, QChar(0x4E00)) + QString::fromUtf8("😀"), false},
        {QStringLiteral(" a "), false},
    };
    // The second name has 104 units but passes with the 100 left after trimming. The check returns
    // a complaint when a rule is broken, so no value means the request passes.
    for (const auto& c : cases)
        EXPECT_EQ(!checkCreateRequest({c.name, {}, prompt, {}, QStringLiteral("通用"), {}}).has_value(), c.passes)
            << c.name.size();
    // An empty prompt in a change is let through, while one of nine characters, one short of the
    // minimum, is refused. The short-prompt rule thus applies only to a prompt that has text.
    EXPECT_FALSE(checkUpdateRequest({{}, QString(), {}, {}, {}, CapabilityStatus::active, {}}).has_value());
    EXPECT_TRUE(checkUpdateRequest({{}, QStringLiteral("123456789"), {}, {}, {}, CapabilityStatus::active, {}}).has_value());
}

TEST_F(CapabilityApiTest, aRefusedCreationShowsTheMessageUnderTwoExceptions)
{
    m_backend.route("POST", kListPath, [](const backend::Call&) { return Reply::fail(1, "M"); });
    const Result<SoftCapability> created = test::awaitTask(m_api.createSoftCapability(
        QString::fromLatin1(kPersona), {QStringLiteral("名字"), {}, QStringLiteral("一段足够长的提示词内容"), {}, QStringLiteral("通用"), {}}));
    ASSERT_FALSE(created.ok());
    // The server's message carries two prefixes, and the display text has to keep both.
    EXPECT_EQ(failureDisplayText(created.error()), QStringLiteral("Exception: Exception: M"));
}

TEST_F(CapabilityApiTest, aSuccessfulCreationWithoutDataFailsWithTheEnvelopesMessage)
{
    // The envelope says success, but a creation has to return the new ability, so null data is a
    // failure and the envelope's message becomes its text.
    m_backend.route("POST", kListPath, [](const backend::Call&) { return Reply::ok(nullptr, "已收到"); });
    const Result<SoftCapability> created = test::awaitTask(m_api.createSoftCapability(
        QString::fromLatin1(kPersona), {QStringLiteral("名字"), {}, QStringLiteral("一段足够长的提示词内容"), {}, QStringLiteral("通用"), {}}));
    ASSERT_FALSE(created.ok());
    EXPECT_EQ(failureDisplayText(created.error()), QStringLiteral("Exception: Exception: 已收到"));
}

TEST_F(CapabilityApiTest, listAnswersOfEveryShapeReadLeniently)
{
    const backend::Json ability = {{"id", "a"}, {"name", "n"}};
    // Without a total, the number of entries is used, 3 and 2 in the first two cases. In the
    // third, the null list is passed over for "records", and the page given as the text "1" for
    // the number under "current_page". The fourth takes its numbers from the answer itself.
    const struct {
        backend::Json data;
        qint64 total, page, size;
        bool more;
    } cases[] = {
        {backend::Json::array({ability, ability, ability}), 3, 0, 20, false},
        {{{"items", backend::Json::array({ability, ability})}}, 2, 0, 20, false},
        {{{"capabilities", nullptr}, {"records", backend::Json::array({ability})}, {"page", "1"}, {"current_page", 2}}, 1, 2, 20, false},
        {{{"data", backend::Json::array({ability})}, {"total", 40}, {"page_size", 10}, {"has_more", true}}, 40, 0, 10, true},
    };
    for (const auto& c : cases) {
        answerList(Reply::ok(c.data));
        const auto page = test::awaitTask(m_api.listVirtualHumanCapabilities(QString::fromLatin1(kPersona), {}));
        ASSERT_TRUE(page.ok()) << c.data.dump();
        EXPECT_EQ(page->totalCount, c.total) << c.data.dump();
        EXPECT_EQ(page->page, c.page) << c.data.dump();
        EXPECT_EQ(page->pageSize, c.size) << c.data.dump();
        EXPECT_EQ(page->hasMore, c.more) << c.data.dump();
    }
    // The empty request still sends its defaults, page 0 and 20 entries.
    const auto sent = m_backend.requests(kListPath).back();
    EXPECT_EQ(sent.query, "page=0&page_size=20");
}

TEST_F(CapabilityApiTest, aListAnswerOfAnotherKindFailsWithTheWrappedDisplayText)
{
    // A bare number is neither a list nor an object, so the tolerant reading ends here. The list
    // call puts its own text in front of the inner error.
    answerList(Reply::ok(7));
    const auto page = test::awaitTask(m_api.listVirtualHumanCapabilities(QString::fromLatin1(kPersona), {}));
    ASSERT_FALSE(page.ok());
    EXPECT_EQ(failureDisplayText(page.error()), QStringLiteral("Exception: 获取虚拟人能力模板失败: Exception: Unexpected payload type"));
    // With an empty message from the server, the call's own text takes its place, which is why it
    // appears twice.
    answerList(Reply::fail(3, ""));
    const auto refused = test::awaitTask(m_api.listVirtualHumanCapabilities(QString::fromLatin1(kPersona), {}));
    EXPECT_EQ(failureDisplayText(refused.error()), QStringLiteral("Exception: 获取虚拟人能力模板失败: Exception: 获取虚拟人能力模板失败"));
}

TEST_F(CapabilityApiTest, bodiesKeepTheirKeyOrder)
{
    // The name is assigned first but written last: the order belongs to the record, not to the
    // assignments.
    UpdateSoftCapabilityRequest change;
    change.name = QStringLiteral("n");
    change.prompt = QStringLiteral("一段足够长的提示词内容");
    change.status = CapabilityStatus::inactive;
    EXPECT_EQ(change.toJson().dump(), R"({"prompt":"一段足够长的提示词内容","status":"inactive","name":"n"})");
    EXPECT_EQ(UpdateSoftCapabilityRequest::statusOnly(CapabilityStatus::active).toJson().dump(), R"({"status":"active"})");
    EXPECT_EQ(CreateSoftCapabilityRequest({QStringLiteral("n"), {}, QStringLiteral("p"), {}, QStringLiteral("通用"), {}}).toJson().dump(),
              R"({"name":"n","description":"","prompt":"p","variables":[],"category":"通用","tags":[]})");
    // Only the two ids are given, so the rest shows the defaults. Optional parts are written as
    // null here, whereas a change leaves its unset fields out.
    EXPECT_EQ(EnableSoftCapabilityRequest({QStringLiteral("v"), QStringLiteral("c")}).toJson().dump(),
              R"({"virtual_human_id":"v","soft_capability_id":"c","is_enabled":true,"priority":0,"custom_prompt":null,"custom_config":null,"usage_limits":null})");
}

TEST_F(CapabilityApiTest, theLocalBackEndKeepsWhatAChangeLeavesOutAndCarriesTheDemoStudiosMounts)
{
    seedAbilities(1);
    // Only the status is sent, so the name checked below survives only if the back end merges the
    // change into what it has stored.
    const auto changed = test::awaitTask(
        m_api.updateSoftCapability(QStringLiteral("c1"), UpdateSoftCapabilityRequest::statusOnly(CapabilityStatus::inactive)));
    ASSERT_TRUE(changed.ok()) << changed.error().message.toStdString();
    EXPECT_EQ(changed->status, CapabilityStatus::inactive);
    EXPECT_EQ(changed->name, QStringLiteral("能力 1"));
    EXPECT_EQ(m_backend.requests(softPath("c1")).back().method, "PUT");

    const QString studio = QString::fromLatin1(backend::CapabilityRoutes::kDemoStudioId);
    const auto mounted = test::awaitTask(m_api.enableStudioSoftCapability(
        studio, {QString::fromLatin1(kPersona), QStringLiteral("c1")}));
    ASSERT_TRUE(mounted.ok()) << mounted.error().message.toStdString();
    ASSERT_TRUE(mounted->softCapability.has_value());
    // The mount is addressed by its own id from the answer, not by the id of the ability it
    // mounts.
    EXPECT_TRUE(test::awaitTask(m_api.updateStudioSoftCapability(studio, mounted->id, {false})).ok());
    const auto mounts = test::awaitTask(m_api.getStudioSoftCapabilities(studio));
    ASSERT_TRUE(mounts.ok());
    ASSERT_FALSE(mounts->empty());
    // The demo studio may hold other mounts, so the check looks at the last one, where the new
    // mount is expected.
    EXPECT_FALSE(mounts->back().isEnabled);

    EXPECT_TRUE(test::awaitTask(m_api.deleteSoftCapability(QStringLiteral("c1"))).ok());
    // The first deletion really removes the ability, so repeating it is an error and not a silent
    // success.
    const auto gone = test::awaitTask(m_api.deleteSoftCapability(QStringLiteral("c1")));
    ASSERT_FALSE(gone.ok());
    EXPECT_EQ(failureDisplayText(gone.error()), QStringLiteral("Exception: Exception: 能力不存在"));
}

TEST_F(CapabilityApiTest, aStudioMountAnswerIsReadFromItsFirstList)
{
    const std::string path = "/api/v1/ai/studio-v2/studios/s9/soft-capabilities";
    // The null under "enables" is skipped and the list is taken from "items".
    m_backend.route("GET", path, [](const backend::Call&) {
        return Reply::ok({{"enables", nullptr}, {"items", backend::Json::array({{{"id", "m"}}})}});
    });
    EXPECT_EQ(test::awaitTask(m_api.getStudioSoftCapabilities(QStringLiteral("s9")))->size(), 1u);
    // An object without any list reads as no mounts, not as a failure.
    m_backend.route("GET", path, [](const backend::Call&) { return Reply::ok({{"total", 0}}); });
    const auto none = test::awaitTask(m_api.getStudioSoftCapabilities(QStringLiteral("s9")));
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE(none->empty());
}

// The ability bodies and the page as they are sent and stored, byte for byte.
TEST(CapabilityApiRecordBytes, bodiesAreWrittenByteForByte)
{
    // The quotes in the description must come out escaped, the braces of the placeholder must stay
    // as they are, and a null string among the tags is written as "".
    const CreateSoftCapabilityRequest created {QStringLiteral("写作助手"), QStringLiteral("帮\"写\""),
                                               QStringLiteral("请写一篇关于{topic}的文章"),
                                               {QStringLiteral("topic"), QStringLiteral("tone")},
                                               QStringLiteral("writing"), {QStringLiteral("a"), QString()}};
    EXPECT_EQ(jsonBytes(created.toJson()),
              QByteArray(R"({"name":"写作助手","description":"帮\"写\"","prompt":"请写一篇关于{topic}的文章",)"
                         R"("variables":["topic","tone"],"category":"writing","tags":["a",""]})"));
    EXPECT_EQ(jsonBytes(CreateSoftCapabilityRequest {}.toJson()),
              QByteArray(R"({"name":"","description":"","prompt":"","variables":[],"category":"","tags":[]})"));

    UpdateSoftCapabilityRequest change;
    // Assigning a null string still sets the field, so it is written as "" and not left out. The
    // empty variables list below works the same way and is written as [].
    change.description = QString();
    change.prompt = QStringLiteral("p");
    change.variables = QStringList();
    change.category = QStringLiteral("c");
    change.tags = QStringList {QStringLiteral("t")};
    change.status = CapabilityStatus::inactive;
    change.name = QStringLiteral("n");
    EXPECT_EQ(jsonBytes(change.toJson()),
              QByteArray(R"({"description":"","prompt":"p","variables":[],"category":"c","tags":["t"],)"
                         R"("status":"inactive","name":"n"})"));
    // Resetting removes a field from the body altogether, while the description that was set to
    // nothing stays in it.
    change.prompt.reset();
    change.tags.reset();
    change.name.reset();
    EXPECT_EQ(jsonBytes(change.toJson()),
              QByteArray(R"({"description":"","variables":[],"category":"c","status":"inactive"})"));
    // The status has no unset form: even an untouched change carries it, as active.
    EXPECT_EQ(jsonBytes(UpdateSoftCapabilityRequest {}.toJson()), QByteArray(R"({"status":"active"})"));

    const EnableSoftCapabilityRequest mount {QStringLiteral("v1"),           QStringLiteral("c1"), false, -3,
                                             QStringLiteral("自定义"),        Json::parse(R"({"k":[1,2.5]})"),
                                             Json::parse(R"({"daily":10})")};
    EXPECT_EQ(jsonBytes(mount.toJson()),
              QByteArray(R"({"virtual_human_id":"v1","soft_capability_id":"c1","is_enabled":false,"priority":-3,)"
                         R"("custom_prompt":"自定义","custom_config":{"k":[1,2.5]},"usage_limits":{"daily":10}})"));
    // A prompt set to a null string is written as "", unlike an unset one, which is written as
    // null. The configuration keeps its array, and a usage limit holding a JSON null looks the
    // same as an unset one.
    EnableSoftCapabilityRequest odd;
    odd.customPrompt = QString();
    odd.customConfig = Json::array();
    odd.usageLimits = Json(nullptr);
    EXPECT_EQ(jsonBytes(odd.toJson()),
              QByteArray(R"({"virtual_human_id":"","soft_capability_id":"","is_enabled":true,"priority":0,)"
                         R"("custom_prompt":"","custom_config":[],"usage_limits":null})"));
    EXPECT_EQ(jsonBytes(UpdateSoftCapabilityEnableRequest {true}.toJson()), QByteArray(R"({"is_enabled":true})"));
    // Disabled is the default here, the opposite of the mount request above, which starts enabled.
    EXPECT_EQ(jsonBytes(UpdateSoftCapabilityEnableRequest {}.toJson()), QByteArray(R"({"is_enabled":false})"));
}

TEST(CapabilityApiRecordBytes, aPageIsWrittenInItsKeyOrderAndReadFromItsAlternativeKeys)
{
    // This holds the ability's full set of keys in the order they are written, so reading and
    // writing it again gives the same bytes.
    const Json ability = Json::parse(R"({"id":"a","virtual_human_id":"v","name":"n","description":"d","prompt":"p",)"
                                     R"("variables":[],"category":"general","tags":[],"status":"active",)"
                                     R"("io_contract":{},"created_at":"2025-01-02T03:04:05.000Z",)"
                                     R"("updated_at":"2025-01-02T03:04:05.000Z"})");
    // The total of 9 is kept although only one ability is present, because a total that was sent
    // wins over the count.
    const Result<VirtualHumanSoftCapabilitiesResponse> full = VirtualHumanSoftCapabilitiesResponse::fromJson(
        Json {{"capabilities", Json::array({ability})}, {"total_count", 9}, {"page", 2}, {"page_size", 5},
              {"has_more", true}});
    ASSERT_TRUE(full.ok()) << full.error().message.toStdString();
    EXPECT_EQ(jsonBytes(full->toJson()),
              QByteArray(R"({"capabilities":[)") + jsonBytes(ability)
                  + QByteArray(R"(],"total_count":9,"page":2,"page_size":5,"has_more":true})"));

    // An empty object and an empty list give the same defaults. In the third row each value has
    // the wrong type: the text "3" is no total, 1.0 is no page so 4 is taken from "current_page",
    // null falls back to 20 and the number 1 does not count as true.
    const struct {
        Json page;
        const char* written;
    } rows[] = {
        {Json::object(), R"({"capabilities":[],"total_count":0,"page":0,"page_size":20,"has_more":false})"},
        {Json::array(), R"({"capabilities":[],"total_count":0,"page":0,"page_size":20,"has_more":false})"},
        {Json::parse(R"({"capabilities":"x","total":"3","page":1.0,"current_page":4,"page_size":null,"has_more":1})"),
         R"({"capabilities":[],"total_count":0,"page":4,"page_size":20,"has_more":false})"},
        {Json::parse(R"({"items":[],"data":[{}],"total_count":2.0,"total":6,"page":3})"),
         R"({"capabilities":[],"total_count":6,"page":3,"page_size":20,"has_more":false})"},
        {Json::parse(R"({"capabilities":null,"items":null,"data":"d","records":[{}]})"),
         R"({"capabilities":[],"total_count":0,"page":0,"page_size":20,"has_more":false})"},
    };
    // In the fourth row the empty "items" already is the list, so "data" is not consulted, and the
    // total 2.0 gives way to the whole number 6. In the fifth, the text under "data" ends the
    // search, so the entry under "records" is not read.
    for (const auto& row : rows) {
        const Result<VirtualHumanSoftCapabilitiesResponse> read = VirtualHumanSoftCapabilitiesResponse::fromJson(row.page);
        ASSERT_TRUE(read.ok()) << row.page.dump();
        EXPECT_EQ(jsonBytes(read->toJson()), QByteArray(row.written)) << row.page.dump();
    }

    // One unreadable entry fails the whole page, even next to a good one. The page passes on the
    // entry's own message unchanged, and comparing with a direct read avoids fixing its wording
    // here.
    const Result<VirtualHumanSoftCapabilitiesResponse> bad =
        VirtualHumanSoftCapabilitiesResponse::fromJson(Json {{"records", Json::array({ability, Json {{"name", 1}}})}});
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().message, SoftCapability::fromJson(Json {{"name", 1}}).error().message);
}

} // namespace
} // namespace ltt::virtual_humans
