/*
 * Pins the exact bytes that UserProfile and UserWorkspace write after reading complete, sparse and
 * badly typed JSON. Most cases are tables of an input text and the expected output, run through
 * fromJson, toJson and jsonBytes. Reading is lenient: inside an object a value of the wrong kind
 * becomes an empty text or counts as absent, and only a profile that is not an object is refused.
 * The text forms are checked too, with the token masked.
 */
#include "models/user_profile.h"

#include <gtest/gtest.h>

namespace ltt {
namespace {

// The stored user as storeUser writes it, a workspace's views included.
const char* const kStoredProfileBytes =
    R"({"uuid":"u1","username":"名","email":"a@b.c","icon_url":"https://a.test/i.png","user_workspaces":[)"
    R"({"id":"w1","name":"一","uuid":"x","last_view_id":"12","views":[{"id":"12","name":"标题"}],"opened":true},)"
    R"({"id":"w2","name":"二","uuid":"y"}],"token":"t0k","configs":{"aliyun_bucket":"b","aliyun_endpoint":"e"},)"
    R"("total_capacity":1073741824,"used_capacity":0})";

// Reads and writes a profile in one step. A refused read gives "(none)", which is not valid JSON
// and so cannot be mistaken for written output.
QByteArray profileBytes(const char* text)
{
    const std::optional<UserProfile> profile = UserProfile::fromJson(Json::parse(text));
    return profile ? jsonBytes(profile->toJson()) : QByteArray("(none)");
}

TEST(UserProfileBytes, aStoredProfileIsWrittenBackByteForByteAndASparseOneWithoutItsAbsentKeys)
{
    // Comparing bytes also catches a changed key order, added spaces or escaped non-ASCII
    // characters, which comparing parsed values could miss.
    EXPECT_EQ(profileBytes(kStoredProfileBytes), QByteArray(kStoredProfileBytes));
    // Username, email, icon_url and token are written even when absent; the other keys only when a
    // value was read. Numbers lose their fraction toward zero: 4.9 gives "4", -2.5 gives "-2" and
    // a capacity of 7.9 gives 7. A capacity sent as text is dropped. Configs keeps any value but
    // null, while user_workspaces must be a list, whose elements of a wrong kind become empty
    // workspaces instead of vanishing.
    const struct {
        const char* text;
        const char* written;
    } rows[] = {
        {R"({})", R"({"username":"","email":"","icon_url":"","token":""})"},
        {R"({"uuid":null,"user_workspaces":null,"configs":null,"total_capacity":null,"used_capacity":null})",
         R"({"username":"","email":"","icon_url":"","token":""})"},
        {R"({"token":"t","user_workspaces":[],"configs":[],"uuid":""})",
         R"({"uuid":"","username":"","email":"","icon_url":"","user_workspaces":[],"token":"t","configs":[]})"},
        // Ids sent as numbers read as their integers' texts.
        {R"({"uuid":7,"user_workspaces":[{"id":3,"uuid":4.9,"last_view_id":0,"views":"x","opened":false}]})",
         R"({"uuid":"7","username":"","email":"","icon_url":"","user_workspaces":[)"
         R"({"id":"3","name":"","uuid":"4","last_view_id":"0","views":"x","opened":false}],"token":""})"},
        {R"({"uuid":-2.5,"user_workspaces":[{"id":-8,"last_view_id":1e3}]})",
         R"({"uuid":"-2","username":"","email":"","icon_url":"","user_workspaces":[)"
         R"({"id":"-8","name":"","uuid":"","last_view_id":"1000"}],"token":""})"},
        // Values of another kind read as empty texts, or as absent where the key may be absent.
        {R"({"uuid":true,"username":5,"email":[],"icon_url":{},"token":false,)"
         R"("user_workspaces":[5,null,"w",{"id":true,"name":[],"uuid":{},"last_view_id":false,"opened":"yes","views":null}],)"
         R"("configs":"c","total_capacity":"100","used_capacity":7.9})",
         R"({"uuid":"","username":"","email":"","icon_url":"","user_workspaces":[{"id":"","name":"","uuid":""},)"
         R"({"id":"","name":"","uuid":""},{"id":"","name":"","uuid":""},{"id":"","name":"","uuid":"","last_view_id":""}],)"
         R"("token":"","configs":"c","used_capacity":7})"},
        {R"({"user_workspaces":{"id":"w"},"total_capacity":true,"used_capacity":[1]})",
         R"({"username":"","email":"","icon_url":"","token":""})"},
        {R"({"user_workspaces":"[]","total_capacity":-3.5,"used_capacity":{}})",
         R"({"username":"","email":"","icon_url":"","token":"","total_capacity":-3})"},
        {R"([])", "(none)"},
        {R"("profile")", "(none)"},
        {R"(null)", "(none)"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(profileBytes(row.text), QByteArray(row.written)) << row.text;
}

TEST(UserProfileBytes, aWorkspaceReadsEveryValueAndNothingBut)
{
    // A workspace is never refused here: 5 and a list both read as an empty one. The optional keys
    // differ on a wrong kind: last_view_id becomes an empty text and is still written, opened is
    // dropped, and views takes anything but null.
    const struct {
        const char* text;
        const char* written;
    } rows[] = {
        {R"({"id":"w","name":"n","uuid":"u","last_view_id":"5","views":[1],"opened":true})",
         R"({"id":"w","name":"n","uuid":"u","last_view_id":"5","views":[1],"opened":true})"},
        {R"({})", R"({"id":"","name":"","uuid":""})"},
        {R"({"last_view_id":null,"views":null,"opened":null})", R"({"id":"","name":"","uuid":""})"},
        {R"({"last_view_id":[],"views":{},"opened":0})", R"({"id":"","name":"","uuid":"","last_view_id":"","views":{}})"},
        {R"(5)", R"({"id":"","name":"","uuid":""})"},
        {R"([{"id":"w"}])", R"({"id":"","name":"","uuid":""})"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(jsonBytes(UserWorkspace::fromJson(Json::parse(row.text)).toJson()), QByteArray(row.written)) << row.text;
    // The value true leaves lastViewId set but empty, and an empty id does not count as a last
    // view.
    const UserWorkspace odd = UserWorkspace::fromJson(Json::parse(R"({"last_view_id":true,"views":"v"})"));
    EXPECT_EQ(odd.lastViewId, QString());
    EXPECT_FALSE(odd.hasLastView());
    EXPECT_EQ(odd.views, Json("v"));
    EXPECT_EQ(odd.opened, std::nullopt);
    // An absent opened shows as null, while the empty lastViewId shows as nothing after its colon.
    EXPECT_EQ(textForm(odd), QStringLiteral("UserWorkspace(id: , name: , uuid: , lastViewId: , views: v, opened: null)"));
    const std::optional<UserProfile> stored = UserProfile::fromJson(Json::parse(kStoredProfileBytes));
    // Stops the test here if the read was refused, since the lines below dereference the optional.
    ASSERT_TRUE(stored);
    EXPECT_TRUE(textForm(*stored).startsWith(QStringLiteral("UserProfile(uuid: u1, username: 名, email: a@b.c, iconUrl: "
                                                            "https://a.test/i.png, userWorkspaces: [UserWorkspace(id: w1, ")))
        << textForm(*stored).toStdString();
    // The stored token is "t0k", so the stars show that its text, and even its length, is hidden.
    EXPECT_TRUE(textForm(*stored).contains(QStringLiteral(", token: ***, configs: ")));
}

} // namespace
} // namespace ltt
