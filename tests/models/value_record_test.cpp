/*
 * Exercises the helpers that value records and enums share: text forms, equality, hashing, changed
 * copies and wire names, and then the exceptions, paged responses and user profiles built along
 * with them. Small records declared here feed the field macros with many kinds of member, alone
 * and inside a variant. Enum tests go both ways, from value to wire text and back, including the
 * fallback for unknown texts. The record tests read JSON and check which gaps are tolerated and
 * which fail the read.
 */
#include "models/enums.h"
#include "models/errors.h"
#include "models/paged_response.h"
#include "models/user_profile.h"
#include "models/value_record.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace ltt {
namespace {

// Has no fields, so any two values are equal and the text form ends in empty brackets. The macro
// is given the shown name, which need not match the type's.
struct ViewsLoadViews {
    LTT_FIELDS_NAMED("ViewsEvent.loadViews")
    friend bool operator==(const ViewsLoadViews&, const ViewsLoadViews&) = default;
};

struct MarketSetTaskId {
    QString cardId;
    QString taskId;
    LTT_FIELDS_NAMED("AIMarketEvent.setTaskId", cardId, taskId)
    friend bool operator==(const MarketSetTaskId&, const MarketSetTaskId&) = default;
};

// Has just a power field, like PointsBalance in its text form, so that the type is what must tell
// their hashes apart.
struct Other {
    double power = 0;
    LTT_FIELDS(Other, power)
    bool operator==(const Other&) const = default;
};

using ViewsEvent = std::variant<ViewsLoadViews, MarketSetTaskId>;

// Mixes the kinds of member a record can hold. A new member must be added to LTT_FIELDS by hand:
// the defaulted comparison picks it up by itself, but the macro knows only the names passed to it.
struct Sample {
    double menuOffset = 210;
    int count = 3;
    std::optional<QString> note;
    QStringList tags;
    std::map<QString, int> weights;
    ImageEngine engine = ImageEngine::stepsCipher;
    PointsBalance balance;
    LTT_FIELDS(Sample, menuOffset, count, note, tags, weights, engine, balance)
    friend bool operator==(const Sample&, const Sample&) = default;
};

TEST(ValueRecord, textFormsFollowTheSharedRules)
{
    EXPECT_EQ(textForm(ViewsEvent(ViewsLoadViews {})), QStringLiteral("ViewsEvent.loadViews()"));
    // The variant adds no name of its own: the text comes from the record it holds, even where
    // that record is named after another event.
    EXPECT_EQ(textForm(ViewsEvent(MarketSetTaskId {QStringLiteral("c1"), QStringLiteral("t1")})),
              QStringLiteral("AIMarketEvent.setTaskId(cardId: c1, taskId: t1)"));

    Sample s;
    s.tags = {QStringLiteral("a"), QStringLiteral("b")};
    s.weights = {{QStringLiteral("k"), 1}};
    s.balance.power = 12.5;
    // A whole double keeps its decimal, 210.0, while an int prints bare, which tells the two apart
    // in the text.
    EXPECT_EQ(textForm(s), QStringLiteral("Sample(menuOffset: 210.0, count: 3, note: null, tags: [a, b], weights: {k: 1}, "
                                          "engine: ImageEngine.stepsCipher, balance: PointsBalance(power: 12.5))"));
}

TEST(ValueRecord, equalityHashAndCopyCoverEveryField)
{
    Sample a;
    // The function changes the copy, so b differs from a in note alone, and resetting note must
    // give a value equal to a again.
    Sample b = copyWith(a, [](Sample& c) { c.note = QStringLiteral("x"); });
    EXPECT_NE(a, b);
    EXPECT_EQ(a.note, std::nullopt); // the original stays as it was
    EXPECT_EQ(copyWith(b, [](Sample& c) { c.note.reset(); }), a);
    EXPECT_EQ(hashValue(a), hashValue(Sample {}));
    EXPECT_NE(hashValue(a), hashValue(b));

    // The type takes part in the hash: two records with the same fields differ.
    EXPECT_NE(hashValue(PointsBalance {}), hashValue(Other {}));
    // Inserting a twice leaves one entry, so three insertions give two. This needs equal records
    // to hash alike as well as compare equal.
    std::unordered_set<Sample> set {a, b, a};
    EXPECT_EQ(set.size(), 2u);
}

TEST(EnumCodec, wireNamesAndFallbacks)
{
    EXPECT_EQ(toSnakeCase(QStringLiteral("inProgress")), QStringLiteral("in_progress"));
    // The wire form depends on the enum: ErrorCode uses snake case, TaskStatus the bare name, and
    // ImageEngine the name with its type in front.
    EXPECT_EQ(toWire(ErrorCode::UserUnauthorized), QStringLiteral("user_unauthorized"));
    EXPECT_EQ(fromWire<ErrorCode>(QStringLiteral("workspace_data_not_sync")), ErrorCode::WorkspaceDataNotSync);
    EXPECT_EQ(fromWire<ErrorCode>(QStringLiteral("nonsense")), ErrorCode::Internal);

    EXPECT_EQ(toWire(TaskStatus::inProgress), QStringLiteral("inProgress"));
    EXPECT_EQ(fromWire<TaskStatus>(QStringLiteral("inProgress")), TaskStatus::inProgress);
    // The snake case spelling is not accepted for this enum. It falls back to scheduled without
    // any error, so a wrong spelling changes the status silently.
    EXPECT_EQ(fromWire<TaskStatus>(QStringLiteral("in_progress")), TaskStatus::scheduled);

    EXPECT_EQ(toWire(ImageEngine::volcEngine), QStringLiteral("ImageEngine.volcEngine"));
    EXPECT_EQ(fromWire<ImageEngine>(QStringLiteral("ImageEngine.volcEngine")), ImageEngine::volcEngine);
    EXPECT_EQ(enumTextForm(ImageEngine::stepsCipher), QStringLiteral("ImageEngine.stepsCipher"));
}

// The values are out of order and one is negative, so names must be found by value and not by
// position, and must not include the "= 3" part.
LTT_ENUM(CoverKind, single = 1, triple = 3, none = 0, custom = -1)

TEST(EnumCodec, explicitValuesAndKeywordNames)
{
    EXPECT_EQ(int(CoverKind::custom), -1);
    EXPECT_EQ(enumName(CoverKind::triple), QStringLiteral("triple"));
    EXPECT_EQ(enumName(CoverKind::custom), QStringLiteral("custom"));
    // The enumerator needs its trailing underscore because delete is a C++ keyword; both the name
    // and the wire text drop it.
    EXPECT_EQ(enumName(OptionAction::delete_), QStringLiteral("delete"));
    EXPECT_EQ(toWire(OptionAction::delete_), QStringLiteral("delete"));
    EXPECT_EQ(optionActionDescriptionKey(OptionAction::moveUp), QStringLiteral("document.plugins.optionAction.moveUp"));
    try {
        optionActionDescriptionKey(OptionAction::divider);
        // Reached only if nothing was thrown; without it a missing exception would go unnoticed.
        FAIL() << "a divider has no description";
    } catch (const UnsupportedError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Divider does not have description"));
    }
}

TEST(SharedRecords, exceptionTexts)
{
    EXPECT_EQ(HttpException(QStringLiteral("bad"), 500, QStringLiteral("body")).textForm(),
              QStringLiteral("HttpException: bad (500) body"));
    const AppException inner(QStringLiteral("M"));
    // wrap puts the prefix before the inner exception's whole text form, not its bare message. "M"
    // becomes "Exception: M" and then gets the outer label as well, so an empty prefix still
    // leaves "Exception: " twice.
    EXPECT_EQ(AppException::wrap(QStringLiteral("删除模版失败: "), inner).textForm(),
              QStringLiteral("Exception: 删除模版失败: Exception: M"));
    EXPECT_EQ(AppException::wrap(QString(), inner).textForm(), QStringLiteral("Exception: Exception: M"));
    EXPECT_EQ(InvalidArgument(QStringLiteral("x")).textForm(), QStringLiteral("Invalid argument(s): x"));
}

TEST(SharedRecords, pagedResponseReading)
{
    // The total of 3.9 reads as 3, and it is not checked against the two items. A null error reads
    // as no error with an empty message.
    const Json complete = Json::parse(R"({"items":[1,2],"total":3.9,"page":0,"size":20,"total_pages":1,
        "max_page":1,"last":true,"first":true,"visible":2,"error":null})");
    const auto page = PagedResponse::fromJson(complete);
    ASSERT_TRUE(page.ok());
    EXPECT_EQ(page->total, 3);
    EXPECT_FALSE(page->error);
    EXPECT_EQ(page->errorMessage, QString());
    EXPECT_EQ(page->items.size(), 2u);

    for (const char* key : {"items", "last", "total", "visible"}) {
        // Each round starts from a fresh copy, so exactly one key is missing and the failure can
        // be put down to it.
        Json broken = complete;
        broken.erase(key);
        EXPECT_FALSE(PagedResponse::fromJson(broken).ok()) << key;
    }
    Json wrongKind = complete;
    wrongKind["first"] = "yes";
    EXPECT_FALSE(PagedResponse::fromJson(wrongKind).ok());
}

TEST(SharedRecords, userProfileRoundTripAndCurrentWorkspace)
{
    // The opened workspace stands second, so picking the first one would fail the test. The
    // capacity 10.0 must read as the integer 10.
    const Json json = Json::parse(R"({"uuid":"u1","username":"名","email":"a@b.c","icon_url":"",
        "user_workspaces":[{"id":"w1","name":"一","uuid":"x","opened":false},
                           {"id":"w2","name":"二","uuid":"y","opened":true,"last_view_id":"0"}],
        "token":"t","configs":{"aliyun_bucket":"b"},"total_capacity":10.0,"used_capacity":2})");
    const auto profile = UserProfile::fromJson(json);
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->totalCapacity, 10);
    ASSERT_TRUE(profile->currentWorkspace());
    EXPECT_EQ(profile->currentWorkspace()->id, QStringLiteral("w2"));
    // The id "0" stands for no last view, just as an empty one does.
    EXPECT_FALSE(profile->currentWorkspace()->hasLastView());
    EXPECT_EQ(UserProfile::fromJson(profile->toJson()), profile);

    // With no workspace opened, the current one falls back to the first in the list.
    auto none = *profile;
    none.userWorkspaces->at(1).opened = false;
    EXPECT_EQ(none.currentWorkspace()->id, QStringLiteral("w1"));
    EXPECT_FALSE(UserProfile::fromJson(Json::array()));
}

TEST(SharedRecords, userProfileTextFormMasksTheLoginToken)
{
    UserProfile profile;
    profile.username = QStringLiteral("名");
    profile.token = QStringLiteral("secret-login-token");
    const QString text = textForm(profile);
    EXPECT_FALSE(text.contains(QStringLiteral("secret-login-token"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("token: ***"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("username: 名")));
    // Only a token that is set gets the stars. An empty one stays visibly empty, so the text still
    // tells whether there is a token.
    profile.token.clear();
    EXPECT_TRUE(textForm(profile).contains(QStringLiteral("token: ,"))) << textForm(profile).toStdString();
}

} // namespace
} // namespace ltt
