/*
 * Pins down how attributed text is edited: composing a change, splicing one in place, cutting text
 * into runs, and mapping offsets from before a change to after it. Many expectations compare JSON,
 * so where one op ends and the next begins counts as much as the characters. Edits are also taken
 * back in two ways: composing an inverted change brings back the text, while applying an inverted
 * splice must bring back the very same ops. Lengths and offsets are in UTF-16 code units.
 */
#include "editor/core/delta.h"
#include "editor/core/text_change.h"

#include <gtest/gtest.h>

namespace ltt::editor {
namespace {

Json bold()
{
    return Json{{"bold", true}};
}

// "ab" plain, "cd" bold, "ef" plain.
Delta sample()
{
    // Six units long: "ab" holds offsets 0 to 2, "cd" 2 to 4 and "ef" 4 to 6. The offsets in the
    // compose cases below count on this layout.
    Delta delta;
    delta.insert(QStringLiteral("ab")).insert(QStringLiteral("cd"), bold()).insert(QStringLiteral("ef"));
    return delta;
}

struct ComposeCase {
    const char* name;
    TextChange change;
    const char* expectedJson;
};

TEST(DeltaTest, composeAppliesChangesAndInvertRestoresTheText)
{
    const std::vector<ComposeCase> cases = {
        {"insert joins the run before", TextChange::insertion(4, QStringLiteral("X"), bold()),
         R"([{"insert":"ab"},{"insert":"cdX","attributes":{"bold":true}},{"insert":"ef"}])"},
        {"plain insert inside bold", TextChange::insertion(3, QStringLiteral("X")),
         R"([{"insert":"ab"},{"insert":"c","attributes":{"bold":true}},{"insert":"X"},{"insert":"d","attributes":{"bold":true}},{"insert":"ef"}])"},
        {"delete across runs joins equal neighbours", TextChange::deletion(1, 4),
         R"([{"insert":"af"}])"},
        {"format removes with null", TextChange::formatting(2, 2, Json{{"bold", nullptr}}),
         R"([{"insert":"abcdef"}])"},
        {"format adds over runs", TextChange::formatting(1, 4, Json{{"italic", true}}),
         R"([{"insert":"a"},{"insert":"b","attributes":{"italic":true}},{"insert":"cd","attributes":{"bold":true,"italic":true}},{"insert":"e","attributes":{"italic":true}},{"insert":"f"}])"},
        {"replace keeps the caret side", TextChange::replacement(0, 2, Delta(QStringLiteral("Z"))),
         R"([{"insert":"Z"},{"insert":"cd","attributes":{"bold":true}},{"insert":"ef"}])"},
        {"insert past the end lands at the end", TextChange::insertion(99, QStringLiteral("!")),
         R"([{"insert":"ab"},{"insert":"cd","attributes":{"bold":true}},{"insert":"ef!"}])"},
    };
    for (const ComposeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Delta base = sample();
        const Delta result = base.compose(c.change);
        EXPECT_EQ(result.toJson(), Json::parse(c.expectedJson));
        EXPECT_EQ(result.plainText().size(), result.length());
        // The inverse needs the text from before the change, because a deletion holds a count and
        // not the characters or attributes it removed.
        const Delta back = result.compose(c.change.inverted(base));
        EXPECT_EQ(back.plainText(), base.plainText());
        // Attributes are not compared directly, but the count would show a lost bold: "cd" would
        // then join its plain neighbours, leaving one run instead of three.
        EXPECT_EQ(back.runs().size(), base.runs().size());
    }
}

TEST(DeltaTest, spliceInverseGivesBackTheExactOpsOfALoadedText)
{
    // Stored texts may split equal runs; an edit joins them, its undo must not.
    auto base = Delta::fromJson(Json::parse(R"([{"insert":"ab"},{"insert":"cd"},{"insert":"","x":1},{"insert":"ef"}])"));
    // Four ops over six units, one of them empty with a member the editor does not know. All four
    // must still be there after the undo.
    ASSERT_TRUE(base);
    for (const TextChange& change : {TextChange::insertion(2, QStringLiteral("X")), TextChange::deletion(1, 4),
                                     TextChange::formatting(0, 6, bold())}) {
        Delta edited = *base;
        // The splice is worked out against the text as it stands before the edit, so it has to be
        // taken before applySplice changes that text.
        const DeltaSplice splice = edited.spliceFor(change);
        ASSERT_TRUE(edited.applySplice(splice));
        EXPECT_EQ(edited.plainText(), base->compose(change).plainText());
        ASSERT_TRUE(edited.applySplice(splice.inverted()));
        EXPECT_EQ(edited.toJson(), base->toJson());
    }
}

TEST(DeltaTest, sliceRunsAndAttributesCountUtf16Units)
{
    Delta delta;
    // Here "a" is at 0, the emoji fills 1 and 2, and the two Chinese characters are at 3 and 4.
    delta.insert(QStringLiteral("a😀"), bold()).insert(QStringLiteral("中文"));
    EXPECT_EQ(delta.length(), 5);  // the emoji is two code units
    EXPECT_EQ(delta.slice(1, 4).plainText(), QStringLiteral("😀中"));
    const auto runs = delta.runs(2, 5);
    ASSERT_EQ(runs.size(), 2u);
    // Starts count from the beginning of the whole text, not of the range asked for. Offset 2 also
    // falls between the two halves of the emoji, and the range is not widened to take in the whole
    // of it.
    EXPECT_EQ(runs[0].start, 2);
    EXPECT_TRUE(runs[0].hasAttribute("bold"));
    EXPECT_EQ(runs[1].text, QStringLiteral("中文"));
    // Offset 3 is the border between the bold run and the plain one; the unit after the offset
    // decides, so the answer is null and not bold.
    EXPECT_EQ(delta.attributesAt(3), Json());
    EXPECT_EQ(delta.firstAttributes(), bold());
    EXPECT_EQ(delta.concat(Delta(QStringLiteral("!"))).plainText(), QStringLiteral("a😀中文!"));
    EXPECT_EQ(codePointCount(delta.plainText()), 4);
}

TEST(DeltaTest, embedsSurviveAndCountAsOneUnit)
{
    auto delta = Delta::fromJson(Json::parse(R"([{"insert":"a"},{"insert":{"mention":"x"}},{"insert":"b"}])"));
    ASSERT_TRUE(delta);
    EXPECT_EQ(delta->length(), 3);
    // An embed shows up as one U+FFFC, which keeps offsets in the plain text equal to offsets in
    // the delta.
    EXPECT_EQ(delta->plainText(), QStringLiteral("a\uFFFCb"));
    EXPECT_EQ(delta->toJson(), Json::parse(R"([{"insert":"a"},{"insert":{"mention":"x"}},{"insert":"b"}])"));
    EXPECT_EQ(delta->compose(TextChange::deletion(0, 1)).toJson().size(), 2u);
}

TEST(DeltaTest, malformedTextsAreRefused)
{
    // In turn: not an array, an op that is no insert, an insert that is a number, and attributes
    // that are not an object.
    for (const char* json : {R"("text")", R"([{"retain":1}])", R"([{"insert":1}])", R"([{"insert":"a","attributes":3}])"})
        EXPECT_FALSE(Delta::fromJson(Json::parse(json))) << json;
}

TEST(DeltaTest, offsetsMapThroughChanges)
{
    TextChange change;
    change.retain(2).insert(QStringLiteral("XYZ")).remove(2);
    EXPECT_EQ(change.mapOffset(1), 1);
    // Offset 2 is right where the insertion happens. By default it moves behind the three new
    // units, 2 + 3 = 5; with -1 it stays in front of them.
    EXPECT_EQ(change.mapOffset(2), 5);
    EXPECT_EQ(change.mapOffset(2, -1), 2);
    EXPECT_EQ(change.mapOffset(3), 5);  // inside the removed range
    // Behind both edits the offset shifts by the net growth: 6 + 3 - 2 = 7.
    EXPECT_EQ(change.mapOffset(6), 7);
    auto json = TextChange::fromJson(change.toJson());
    ASSERT_TRUE(json);
    EXPECT_EQ(*json, change);
}

TEST(DeltaTest, anOpsSharedAttributesChangeOnlyInTheCopyThatEditsThem)
{
    const Delta original(QStringLiteral("bold"), Json{{"bold", true}});
    Delta copy = original;
    DeltaOp op = copy.ops().front();
    // edit() must give this op attributes of its own before the write; otherwise the new member
    // would also show up in copy and original, which started from the same object.
    op.attributes.edit()["italic"] = true;
    op.extra.edit()["id"] = 7;

    EXPECT_EQ(original.ops().front().attributes.json(), (Json{{"bold", true}}));
    EXPECT_TRUE(original.ops().front().extra.is_null());
    EXPECT_EQ(op.attributes.json(), (Json{{"bold", true}, {"italic", true}}));
    EXPECT_EQ(copy, original);
    EXPECT_NE(op, original.ops().front());
    // Equal members make equal attributes whether or not they are one shared object.
    EXPECT_EQ(Delta(QStringLiteral("bold"), Json{{"bold", true}}), original);
}

} // namespace
} // namespace ltt::editor
