/*
 * Tests record tables with small records declared here, each listing its members, keys and options
 * once. Reading, writing, text form and hash all work from that list. Most tests read JSON text
 * and compare either the JSON written back or the failure message, so one row can check both
 * directions. The rule family of a record sets the wording of failures and how strict reading is,
 * and column options change that for single keys. Column order matters: it is the order of writing
 * and, apart from columns marked to be read last, of checking.
 */
#include "models/record_io.h"
#include "models/record_table.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace ltt {
namespace {

// JSON uses the bare name, such as "dark", while the text form is "Shade.dark".
LTT_ENUM(Shade, light, dark)

struct Inner {
    QString name;
    qint64 size = 0;
    // With keepDefault the size may be missing even in a strict record and then stays 0. A size
    // that is present but of another kind still fails.
    LTT_RECORD(Inner, record::Strict, LTT_COLUMN(name, "name"), LTT_COLUMN(size, "size", record::keepDefault))
    friend bool operator==(const Inner&, const Inner&) = default;
};

// Shows how a strict record treats optionals: a missing key and a null both read as empty. An
// empty one is written as null, except for extra, whose key is left out.
struct Outer {
    QString id;
    std::optional<QString> note;
    bool shown = false;
    std::optional<std::vector<Inner>> parts;
    std::optional<Inner> extra;
    LTT_RECORD(Outer, record::Strict,
               LTT_COLUMN(id, "id"),
               LTT_COLUMN(note, "note"),
               LTT_COLUMN(shown, "shown"),
               LTT_COLUMN(parts, "parts"),
               LTT_COLUMN(extra, "extra", record::omitWhenAbsent))
    friend bool operator==(const Outer&, const Outer&) = default;
};

// The initial values double as the defaults for reading: a key that is absent leaves its member as
// declared here.
struct Loose {
    QString id;
    QString title = QStringLiteral("无题");
    // The second enumerator is the default on purpose of telling it from a zero value: the unknown
    // name "sepia" leaves dark, not light.
    Shade shade = Shade::dark;
    QStringList tags;
    Json config = Json::object();
    qint64 total = 0;
    qint64 done = 0;
    QDateTime createdAt;
    std::optional<QDateTime> seenAt;
    std::vector<Inner> inners;
    // Read but not written, so a round trip brings it back to 4 whatever was read before.
    qint64 hidden = 4;
    // The id takes any value as text, so 7 becomes "7", but it must be present. The columns total
    // and done share one "stats" object, written where the first of them stands in the table. A
    // missing created_at becomes the time of reading.
    LTT_RECORD(Loose, record::Lenient,
               LTT_COLUMN(id, "id", record::anyValueAsText, record::required),
               LTT_COLUMN(title, "title"),
               LTT_COLUMN(shade, "shade"),
               LTT_COLUMN(tags, "tags"),
               LTT_COLUMN(config, "config"),
               LTT_COLUMN(total, "total", record::inside("stats")),
               LTT_COLUMN(done, "done", record::inside("stats")),
               LTT_COLUMN(createdAt, "created_at", record::nowWhenAbsent),
               LTT_COLUMN(seenAt, "seen_at"),
               LTT_COLUMN(inners, "inners"),
               LTT_COLUMN(hidden, "hidden", record::notWritten))
    friend bool operator==(const Loose&, const Loose&) = default;
};

// Values the back end sends as JSON text, loose list elements, and ids made on reading.
struct MadeIdRules : record::Lenient {
    // Counts for the whole process and is never reset, so a test has to compare with the value it
    // found at its start.
    inline static int made = 0;
    // Supplies the text for an absent or null value in a column that takes any value as text. The
    // first call gives "made-1".
    static QString absentAnyValueText() { return QStringLiteral("made-%1").arg(++made); }
};

struct Held {
    QString id;
    QStringList keywords;
    std::optional<Json> metadata;
    // The keywords may come as a list or as JSON text holding one, and their elements become
    // texts. A value that is neither text nor list leaves the default, but a text without a list
    // in it still fails.
    LTT_RECORD(Held, MadeIdRules,
               LTT_COLUMN(id, "id", record::anyValueAsText),
               LTT_COLUMN(keywords, "keywords", record::jsonInText, record::anyValueAsText, record::otherKindAsDefault),
               LTT_COLUMN(metadata, "metadata", record::jsonInText))
    friend bool operator==(const Held&, const Held&) = default;
};

// Keys within nested objects that are read, not written, by their dotted path.
struct PathRules : record::Strict {
    // Makes the dots in a key separate the levels to walk through when reading.
    static constexpr bool kPathKeys = true;
};

// Reaches nested values in two ways: a dotted key, and a plain key inside a dotted object. They
// differ in their failures, which name the whole path for url but just "width" for the other.
struct Deep {
    QString url;
    qint64 width = 0;
    LTT_RECORD(Deep, PathRules,
               LTT_COLUMN(url, "videos.large.url"),
               LTT_COLUMN(width, "width", record::inside("videos.medium")))
    friend bool operator==(const Deep&, const Deep&) = default;
};

struct Part {
    QString name;
    LTT_RECORD(Part, record::Lenient, LTT_COLUMN(name, "name"))
    friend bool operator==(const Part&, const Part&) = default;
};

struct Tolerant {
    // The initial 5 and 1.5 differ from zero, so a kept default cannot be mistaken for a value
    // read as 0.
    qint64 count = 5;
    double size = 1.5;
    QStringList labels;
    QStringList plans;
    std::vector<Part> parts;
    std::optional<Part> boxed;
    Json config = Json::object();
    QString alias;
    // The member alias has two columns: one only reads it from "alias", the other only writes it
    // to "name". A "name" in the input is therefore ignored.
    LTT_RECORD(Tolerant, record::Lenient,
               LTT_COLUMN(count, "count", record::otherKindAsDefault),
               LTT_COLUMN(size, "size", record::otherKindAsDefault),
               LTT_COLUMN(labels, "labels", record::anyValueAsText),
               LTT_COLUMN(plans, "plans", record::anyValueAsText, record::nullItemAsDefault),
               LTT_COLUMN(parts, "parts", record::nullItemAsDefault),
               LTT_COLUMN(boxed, "boxed", record::objectOrJsonText),
               LTT_COLUMN(config, "config", record::writtenAsObject),
               LTT_COLUMN(alias, "alias", record::notWritten),
               LTT_COLUMN(alias, "name", record::notRead))
    friend bool operator==(const Tolerant&, const Tolerant&) = default;
};

struct Tally {
    qint64 total = 0;
    // The map is sorted by key, which fixes the order of writing whatever the order in the input.
    std::map<QString, qint64> counts;
    LTT_RECORD(Tally, record::Lenient,
               LTT_COLUMN(total, "total", record::anyValueAsCount),
               LTT_COLUMN(counts, "counts", record::anyValueAsCount, record::otherKindAsDefault))
    friend bool operator==(const Tally&, const Tally&) = default;
};

struct Counted {
    std::optional<qint64> members;
    // Starts with one part, so that keeping the initial value can be told from reading an empty
    // list.
    std::vector<Part> parts {Part {QStringLiteral("kept")}};
    // For members, a list counts as its length and an integer as itself.
    LTT_RECORD(Counted, record::Lenient,
               LTT_COLUMN(members, "members", record::listAsCount),
               LTT_COLUMN(parts, "parts", record::otherKindAsDefault))
    friend bool operator==(const Counted&, const Counted&) = default;
};

// A family that names a record apart from its type and words nested failures its own way.
struct Worded {
    // Missing keys are no failure in this family: a leaf read from an empty object has an empty
    // id.
    static constexpr bool kValuesRequired = false;
    static constexpr bool kCutFloats = false;
    static constexpr bool kNestedNamed = true;
    static constexpr bool kNotAnObjectNamed = true;
    static std::string failure(std::string_view key, record::Expect expected, bool orNull)
    {
        return record::Lenient::failure(key, expected, orNull);
    }
    static std::string notAnObject(std::string_view readName) { return std::string(readName) + " is not an object"; }
    // Puts the key in front only for a single nested record. A failure in tip reads "tip": Leaf:
    // and so on, while one in a list element is passed on without the key of its list.
    static std::string nestedFailure(std::string_view key, bool listed, std::string_view message)
    {
        return listed ? std::string(message) : "\"" + std::string(key) + "\": " + std::string(message);
    }
};

struct Leaf {
    QString id;
    // Used only in the message for a value that is not an object. Failures of a key still name the
    // type, Leaf.
    static constexpr std::string_view kReadName = "the leaf";
    LTT_RECORD_TABLE(Leaf, Worded, LTT_COLUMN(id, "id"))
};

struct Branch {
    // The elements are shared and constant, yet read and written as plain objects.
    std::vector<std::shared_ptr<const Leaf>> leaves;
    std::optional<Leaf> tip;
    static constexpr std::string_view kReadName = "the branch";
    LTT_RECORD_TABLE(Branch, Worded, LTT_COLUMN(leaves, "leaves"), LTT_COLUMN(tip, "tip"))
};

// Values held only as JSON text, empty texts as none, and optionals that a value of another kind
// leaves empty.
struct Embedded {
    std::optional<QStringList> options;
    std::optional<Json> groups;
    std::optional<QString> fallback;
    std::optional<double> low;
    // The options and groups are accepted only as text that holds JSON, so a direct list or object
    // fails. An empty text reads as none for these two, and for fallback because of its own
    // option. A low of another kind is left empty instead of failing.
    LTT_RECORD(Embedded, record::Lenient,
               LTT_COLUMN(options, "options", record::jsonTextOnly, record::anyValueAsText),
               LTT_COLUMN(groups, "groups", record::jsonTextOnly),
               LTT_COLUMN(fallback, "fallback", record::anyValueAsText, record::emptyTextAsAbsent),
               LTT_COLUMN(low, "low", record::otherKindAsAbsent))
    friend bool operator==(const Embedded&, const Embedded&) = default;
};

// A family that writes whole numbers as integers and enumerations in their text form.
struct WholeRules : record::Lenient {
    // Turns just 2.0 into an integer, which is the value the test writes; any other number stays a
    // real.
    static Json realJson(double number) { return number == 2.0 ? Json(2) : Json(number); }
    static Json enumJson(Shade shade) { return toStd(enumTextForm(shade)); }
};

struct Wholes {
    double size = 0;
    Shade shade = Shade::light;
    LTT_RECORD(Wholes, WholeRules, LTT_COLUMN(size, "size"), LTT_COLUMN(shade, "shade"))
    friend bool operator==(const Wholes&, const Wholes&) = default;
};

// Ids sent as numbers, and odd values read as none where a reader never fails.
struct Sent {
    QString id;
    std::optional<QString> lastId;
    std::optional<bool> opened;
    std::optional<std::vector<Part>> parts;
    // Starts as JSON null, which counts as absent, so the key is then left out when writing.
    Json views;
    // The two options for odd values differ when written: last_id falls back to an empty text and
    // its key stays, while opened and parts become empty and their keys disappear.
    LTT_RECORD(Sent, record::Lenient,
               LTT_COLUMN(id, "id", record::numberAsText, record::otherKindAsDefault),
               LTT_COLUMN(lastId, "last_id", record::numberAsText, record::otherKindAsDefault, record::omitWhenAbsent),
               LTT_COLUMN(opened, "opened", record::otherKindAsAbsent, record::omitWhenAbsent),
               LTT_COLUMN(parts, "parts", record::otherKindAsAbsent, record::omitWhenAbsent),
               LTT_COLUMN(views, "views", record::anyValue, record::omitWhenAbsent))
    friend bool operator==(const Sent&, const Sent&) = default;
};

// A list kept as JSON, and a key checked after the others.
struct Checked {
    Json items = Json::array();
    qint64 late = 0;
    qint64 early = 0;
    // In the table late stands before early. Its option moves only the reading to the end, and the
    // written order stays that of the table.
    LTT_RECORD(Checked, record::Lenient,
               LTT_COLUMN(items, "items", record::listValue),
               LTT_COLUMN(late, "late", record::readLast),
               LTT_COLUMN(early, "early"))
    friend bool operator==(const Checked&, const Checked&) = default;
};

TEST(RecordTable, strictRecordsWriteEveryKeyInTableOrderAndReadBackTheSame)
{
    // The keys are already in table order, so the written bytes can be compared with the input
    // directly.
    const char* text = R"({"id":"1","note":null,"shown":true,"parts":[{"name":"a","size":2}],"extra":{"name":"b","size":0}})";
    const auto outer = record::read<Outer>(Json::parse(text));
    ASSERT_TRUE(outer.ok()) << outer.error().message.toStdString();
    EXPECT_EQ(jsonBytes(record::write(*outer)), QByteArray(text));

    // The keys come in reverse order and three are missing. Writing restores the table order,
    // gives null for note and parts, and leaves extra out.
    const auto bare = record::read<Outer>(Json::parse(R"({"shown":false,"id":"2"})"));
    ASSERT_TRUE(bare.ok()) << bare.error().message.toStdString();
    EXPECT_EQ(jsonBytes(record::write(*bare)), QByteArray(R"({"id":"2","note":null,"shown":false,"parts":null})"));
}

TEST(RecordTable, strictRecordsFailNamingTheRecordAndTheKey)
{
    // A failure inside a list is chained from the outside in: the outer record, its key parts,
    // then the inner record and its key. Optional columns add "or null" to what they expect.
    const std::vector<std::pair<const char*, const char*>> rows {
        {R"({"shown":true})", R"(Outer: "id" must be a text)"},
        {R"({"id":"1","shown":1})", R"(Outer: "shown" must be a boolean)"},
        {R"({"id":"1","shown":true,"note":3})", R"(Outer: "note" must be a text or null)"},
        {R"({"id":"1","shown":true,"parts":[{"size":1}]})", R"(Outer: "parts" Inner: "name" must be a text)"},
        {R"({"id":"1","shown":true,"parts":[{"name":"a","size":"1"}]})", R"(Outer: "parts" Inner: "size" must be a number)"},
        {R"([])", "Outer: not a JSON object"},
    };
    for (const auto& [text, message] : rows) {
        const auto outer = record::read<Outer>(Json::parse(text));
        ASSERT_FALSE(outer.ok()) << text;
        EXPECT_EQ(outer.error().message.toStdString(), message) << text;
    }
    // The strict family cuts a fraction, so 3.9 gives 3. The lenient one refuses it, as the row
    // with 1.5 in the failures for Loose shows.
    const auto cut = record::read<Inner>(Json::parse(R"({"name":"a","size":3.9})"));
    ASSERT_TRUE(cut.ok());
    EXPECT_EQ(cut->size, 3);
}

TEST(RecordTable, lenientRecordsKeepDefaultsAndGroupKeysUnderTheirObject)
{
    // Taken before the read, so a created_at filled in while reading cannot be earlier.
    const QDateTime before = QDateTime::currentDateTime();
    const auto loose = record::read<Loose>(Json::parse(R"({"id":7,"shade":"sepia","hidden":9})"));
    ASSERT_TRUE(loose.ok()) << loose.error().message.toStdString();
    EXPECT_EQ(loose->id, QStringLiteral("7"));
    EXPECT_EQ(loose->title, QStringLiteral("无题"));
    EXPECT_EQ(loose->shade, Shade::dark);
    EXPECT_GE(loose->createdAt, before);
    EXPECT_FALSE(loose->seenAt);
    EXPECT_EQ(loose->hidden, 9);

    Loose written = *loose;
    // A fixed UTC time replaces the time of reading, since the written bytes would otherwise
    // change with every run.
    written.createdAt = QDateTime(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC);
    written.total = 3;
    EXPECT_EQ(jsonBytes(record::write(written)),
              QByteArray(R"({"id":"7","title":"无题","shade":"dark","tags":[],"config":{},"stats":{"total":3,"done":0},)"
                         R"("created_at":"2025-03-01T09:00:00.000Z","seen_at":null,"inners":[]})"));
    const auto again = record::read<Loose>(record::write(written));
    ASSERT_TRUE(again.ok());
    // The 9 read at first was not written, so the second read leaves the initial 4. The expected
    // record is adjusted to match before all members are compared.
    written.hidden = 4;
    EXPECT_EQ(*again, written);
}

TEST(RecordTable, lenientRecordsFailOnAValueOfAnotherKindNamingTheOutermostRecord)
{
    // Messages start with the outermost record even when a list element is at fault. A key inside
    // stats is named alone, as "done", whereas a stats that is no object is reported itself. For a
    // value that is no object at all, the record's name stands in the place of the key.
    const std::vector<std::pair<const char*, const char*>> rows {
        {R"({})", R"(Loose: "id" is not a string)"},
        {R"({"id":1,"title":5})", R"(Loose: "title" is not a string)"},
        {R"({"id":1,"tags":["a",1]})", R"(Loose: "tags" is not a list of strings)"},
        {R"({"id":1,"config":[]})", R"(Loose: "config" is not a map)"},
        {R"({"id":1,"stats":[]})", R"(Loose: "stats" is not an object)"},
        {R"({"id":1,"stats":{"done":1.5}})", R"(Loose: "done" is not an integer)"},
        {R"({"id":1,"seen_at":"yesterday"})", R"(Loose: "seen_at" is not an ISO 8601 time)"},
        {R"({"id":1,"inners":{}})", R"(Loose: "inners" is not a list)"},
        {R"({"id":1,"inners":[1]})", R"(Loose: "inners" is not a list of objects)"},
        {R"(3)", R"(Loose: "Loose" is not an object)"},
    };
    for (const auto& [text, message] : rows) {
        const auto loose = record::read<Loose>(Json::parse(text));
        ASSERT_FALSE(loose.ok()) << text;
        EXPECT_EQ(loose.error().message.toStdString(), message) << text;
    }
}

TEST(RecordTable, valuesInJsonTextLooseListsAndMadeIdsReadAsTheirOptionsSay)
{
    // In the first row the text is parsed to a list of 1, "a" and null, whose elements become "1",
    // "a" and "null". The values 5 and {} are of another kind and leave an empty list, but the
    // texts "{}" and "x" fail, because a text is expected to hold a list.
    const struct {
        const char* text;
        const char* written; // or the failure
    } rows[] = {
        {R"({"id":7,"keywords":"[1,\"a\",null]","metadata":"{\"k\":1}"})", R"({"id":"7","keywords":["1","a","null"],"metadata":{"k":1}})"},
        {R"({"id":"x","keywords":[true,{"b":2}],"metadata":{"k":2}})", R"({"id":"x","keywords":["true","{\"b\":2}"],"metadata":{"k":2}})"},
        {R"({"id":"x","keywords":5,"metadata":null})", R"({"id":"x","keywords":[],"metadata":null})"},
        {R"({"id":"x","keywords":{}})", R"({"id":"x","keywords":[],"metadata":null})"},
        {R"({"keywords":"{}"})", R"(Held: "keywords" is not a list of strings)"},
        {R"({"keywords":"x"})", R"(Held: "keywords" is not a list of strings)"},
        {R"({"metadata":"[1]"})", R"(Held: "metadata" is not a map)"},
        {R"({"metadata":"{"})", R"(Held: "metadata" is not a map)"},
        {R"({"metadata":[]})", R"(Held: "metadata" is not a map)"},
    };
    for (const auto& row : rows) {
        const auto held = record::read<Held>(Json::parse(row.text));
        // Compares whichever the read produced, the JSON written back or the message, with the
        // single expected text of the row.
        EXPECT_EQ(held.ok() ? jsonBytes(record::write(*held)).toStdString() : held.error().message.toStdString(), row.written)
            << row.text;
    }
    // Rows above without an id have already used up numbers, so the two ids are checked relative
    // to the counter. A null id and a missing one each take a new number.
    const int before = MadeIdRules::made;
    const auto first = record::read<Held>(Json::parse(R"({"id":null})"));
    const auto second = record::read<Held>(Json::parse(R"({})"));
    ASSERT_TRUE(first.ok() && second.ok());
    EXPECT_EQ(first->id, QStringLiteral("made-%1").arg(before + 1));
    EXPECT_EQ(second->id, QStringLiteral("made-%1").arg(before + 2));
}

TEST(RecordTable, pathKeysReadThroughNestedObjectsAndALevelOfAnotherKindLeavesTheKeyWithoutValue)
{
    const auto deep = record::read<Deep>(Json::parse(R"({"videos":{"large":{"url":"L"},"medium":{"width":3.9}}})"));
    ASSERT_TRUE(deep.ok()) << deep.error().message.toStdString();
    EXPECT_EQ(deep->url, QStringLiteral("L"));
    EXPECT_EQ(deep->width, 3);
    // When a level on the way is not an object, the wanted key counts as missing and is the one
    // named, so a "videos" of 5 is reported as "videos.large.url". The rows about width need a
    // valid url, because url is checked first.
    const std::vector<std::pair<const char*, const char*>> rows {
        {R"({"videos":5})", R"(Deep: "videos.large.url" must be a text)"},
        {R"({"videos":{"large":null}})", R"(Deep: "videos.large.url" must be a text)"},
        {R"({"videos":{"large":{"url":1}}})", R"(Deep: "videos.large.url" must be a text)"},
        {R"({"videos":{"large":{"url":"L"},"medium":[]}})", R"(Deep: "width" must be a number)"},
        {R"({"videos":{"large":{"url":"L"},"medium":{"width":"3"}}})", R"(Deep: "width" must be a number)"},
    };
    for (const auto& [text, message] : rows) {
        const auto read = record::read<Deep>(Json::parse(text));
        ASSERT_FALSE(read.ok()) << text;
        EXPECT_EQ(read.error().message.toStdString(), message) << text;
    }
}

TEST(RecordTable, tolerantColumnsKeepDefaultsForOtherKindsTakeTextFormsAndJsonTextAndWriteUnderTheirOwnKey)
{
    // The text "7" is not converted to a number, so count stays 5. A null is treated by option: in
    // labels it becomes the text "null", in plans an empty text, and in parts a default part.
    const auto read = record::read<Tolerant>(Json::parse(
        R"({"count":"7","size":"big","labels":[1,null,"a"],"plans":[null,"p",2],"parts":[null,{"name":"x"}],)"
        R"("boxed":"{\"name\":\"y\"}","config":{"k":1},"alias":"al","name":"not read"})"));
    ASSERT_TRUE(read.ok()) << read.error().message.toStdString();
    Tolerant tolerant = *read;
    // Replaces the object with a list to show that the column still writes an object, here an
    // empty one.
    tolerant.config = Json::array();
    EXPECT_EQ(jsonBytes(record::write(tolerant)),
              QByteArray(R"({"count":5,"size":1.5,"labels":["1","null","a"],"plans":["","p","2"],)"
                         R"("parts":[{"name":""},{"name":"x"}],"boxed":{"name":"y"},"config":{},"name":"al"})"));
    const auto plain = record::read<Tolerant>(Json::parse(R"({"count":8,"size":2,"boxed":{"name":"z"}})"));
    ASSERT_TRUE(plain.ok()) << plain.error().message.toStdString();
    EXPECT_EQ(plain->count, 8);
    EXPECT_EQ(plain->size, 2.0);
    EXPECT_EQ(plain->boxed, Part {QStringLiteral("z")});

    // A boxed text fails in two stages: "{" cannot be parsed, while "[]" can but is no object. In
    // parts only null elements are forgiven, so the number 1 still fails.
    const std::vector<std::pair<const char*, const char*>> rows {
        {R"({"boxed":"{"})", R"(Tolerant: "boxed" is not JSON text)"},
        {R"({"boxed":"[]"})", R"(Tolerant: "boxed" is not an object)"},
        {R"({"parts":[1]})", R"(Tolerant: "parts" is not a list of objects)"},
        {R"({"labels":"a"})", R"(Tolerant: "labels" is not a list of strings)"},
    };
    for (const auto& [text, message] : rows) {
        const auto failed = record::read<Tolerant>(Json::parse(text));
        ASSERT_FALSE(failed.ok()) << text;
        EXPECT_EQ(failed.error().message.toStdString(), message) << text;
    }
}

TEST(RecordTable, countsReadFromAnyValueAndAnObjectOfThemWritesInKeyOrder)
{
    // A number in text is converted and a fraction cut, so "3" gives 3 and 2.9 gives 2. The text
    // "x" and the value true both count as 0, and -4 stays negative.
    const auto tally = record::read<Tally>(
        Json::parse(R"({"total":"12","counts":{"b":2.9,"a":"3","c":"x","d":true,"e":-4}})"));
    ASSERT_TRUE(tally.ok()) << tally.error().message.toStdString();
    EXPECT_EQ(tally->total, 12);
    EXPECT_EQ(jsonBytes(record::write(*tally)), QByteArray(R"({"total":12,"counts":{"a":3,"b":2,"c":0,"d":0,"e":-4}})"));
    // A list is no count, so total is 0. It is no object either, so counts keeps its empty default
    // and the result equals a fresh record.
    const auto odd = record::read<Tally>(Json::parse(R"({"total":[1],"counts":[1]})"));
    ASSERT_TRUE(odd.ok()) << odd.error().message.toStdString();
    EXPECT_EQ(*odd, Tally {});
}

TEST(RecordTable, aListReadsAsItsCountAndAListOfRecordsOfAnotherKindKeepsItsInitialValue)
{
    // The first list counts 3 because its elements are not looked at. An empty parts list replaces
    // the initial part, while an object or a text keeps it. A list with the wrong elements is
    // still a list, so [1] fails instead of falling back.
    const struct {
        const char* text;
        const char* written; // or the failure
    } rows[] = {
        {R"({"members":[1,{},null]})", R"({"members":3,"parts":[{"name":"kept"}]})"},
        {R"({"members":[],"parts":[]})", R"({"members":0,"parts":[]})"},
        {R"({"members":4,"parts":{"name":"x"}})", R"({"members":4,"parts":[{"name":"kept"}]})"},
        {R"({"parts":"x"})", R"({"members":null,"parts":[{"name":"kept"}]})"},
        {R"({"parts":[{"name":"a"}]})", R"({"members":null,"parts":[{"name":"a"}]})"},
        {R"({"members":"4"})", R"(Counted: "members" is not an integer)"},
        {R"({"members":{}})", R"(Counted: "members" is not an integer)"},
        {R"({"parts":[1]})", R"(Counted: "parts" is not a list of objects)"},
    };
    for (const auto& row : rows) {
        const auto counted = record::read<Counted>(Json::parse(row.text));
        EXPECT_EQ(counted.ok() ? jsonBytes(record::write(*counted)).toStdString() : counted.error().message.toStdString(),
                  row.written)
            << row.text;
    }
}

TEST(RecordTable, familyRulesNameListedAndNestedFailuresInTheirOwnWordsAndListsMayShareTheirRecords)
{
    const auto branch = record::read<Branch>(Json::parse(R"({"leaves":[{"id":"a"},{}],"tip":{"id":"t"}})"));
    ASSERT_TRUE(branch.ok()) << branch.error().message.toStdString();
    ASSERT_EQ(branch->leaves.size(), 2u);
    EXPECT_EQ(branch->leaves[0]->id, QStringLiteral("a"));
    EXPECT_EQ(jsonBytes(record::write(*branch)), QByteArray(R"({"leaves":[{"id":"a"},{"id":""}],"tip":{"id":"t"}})"));

    // The last row nests two failures: the leaf reports its id, and the branch adds "tip" in
    // front. The rows for leaves lack that key because listed failures are passed on unchanged.
    const std::vector<std::pair<const char*, const char*>> rows {
        {R"([])", "Branch: the branch is not an object"},
        {R"({"leaves":[{"id":1}]})", R"(Branch: Leaf: "id" is not a string)"},
        {R"({"leaves":[3]})", "Branch: Leaf: the leaf is not an object"},
        {R"({"tip":{"id":1}})", R"(Branch: "tip": Leaf: "id" is not a string)"},
    };
    for (const auto& [text, message] : rows) {
        const auto failed = record::read<Branch>(Json::parse(text));
        ASSERT_FALSE(failed.ok()) << text;
        EXPECT_EQ(failed.error().message.toStdString(), message) << text;
    }
}

TEST(RecordTable, jsonTextOnlyColumnsEmptyTextsAndLooseOptionalsReadAsTheirOptionsSay)
{
    // The texts "{" and "{}" fail differently for options: the first cannot be parsed, the second
    // can but holds no list.
    const struct {
        const char* text;
        const char* written; // or the failure
    } rows[] = {
        {R"({"options":"[1,\"a\"]","groups":"{\"g\":[]}","fallback":5,"low":"x"})",
         R"({"options":["1","a"],"groups":{"g":[]},"fallback":"5","low":null})"},
        {R"({"options":"","groups":"","fallback":"","low":2.5})", R"({"options":null,"groups":null,"fallback":null,"low":2.5})"},
        {R"({"options":["a"]})", R"(Embedded: "options" is not a string)"},
        {R"({"groups":{}})", R"(Embedded: "groups" is not a string)"},
        {R"({"options":"{"})", R"(Embedded: "options" is not JSON text)"},
        {R"({"options":"{}"})", R"(Embedded: "options" is not a list of strings)"},
        {R"({"groups":"[1]"})", R"(Embedded: "groups" is not a map)"},
    };
    for (const auto& row : rows) {
        const auto read = record::read<Embedded>(Json::parse(row.text));
        EXPECT_EQ(read.ok() ? jsonBytes(record::write(*read)).toStdString() : read.error().message.toStdString(), row.written)
            << row.text;
    }
    EXPECT_EQ(jsonBytes(record::write(Wholes {2.0, Shade::dark})), QByteArray(R"({"size":2,"shade":"Shade.dark"})"));
    // The integer 2 reads into the real member. The extra parentheses keep the comma between the
    // braces from splitting the macro's arguments.
    EXPECT_EQ(record::read<Wholes>(Json::parse(R"({"size":2,"shade":"dark"})")).value(), (Wholes {2.0, Shade::dark}));
}

TEST(RecordTable, numbersReadAsIdTextsAndOddValuesAsNoneWhereTheOptionsSaySo)
{
    // Ids are cut toward zero, so 2.9 gives "2" and -7.5 gives "-7", while 1e30 is beyond a 64-bit
    // integer and leaves an empty text. In parts, elements that are not objects become parts with
    // an empty name.
    const struct {
        const char* text;
        const char* written;
    } rows[] = {
        {R"({"id":12,"last_id":2.9,"opened":true,"parts":[{"name":"a"},5,null],"views":{"v":1}})",
         R"({"id":"12","last_id":"2","opened":true,"parts":[{"name":"a"},{"name":""},{"name":""}],"views":{"v":1}})"},
        {R"({"id":-7.5,"last_id":"x","views":"v"})", R"({"id":"-7","last_id":"x","views":"v"})"},
        {R"({"id":true,"last_id":[],"opened":"yes","parts":{},"views":null})", R"({"id":"","last_id":""})"},
        {R"({"id":1e30,"parts":[[1]]})", R"({"id":"","parts":[{"name":""}]})"},
    };
    for (const auto& row : rows) {
        const auto sent = record::read<Sent>(Json::parse(row.text));
        // Every row here must read, so the table has no failure messages and a failed read ends
        // the test.
        ASSERT_TRUE(sent.ok()) << row.text << ": " << sent.error().message.toStdString();
        EXPECT_EQ(jsonBytes(record::write(*sent)), QByteArray(row.written)) << row.text;
    }
}

TEST(RecordTable, aListValueReadsOnlyAListAndLateKeysAreReadAfterTheOthers)
{
    // With both late and early wrong, early is reported although it stands later in the table. The
    // last row shows that late is still checked once the others have passed.
    const struct {
        const char* text;
        const char* written; // or the failure
    } rows[] = {
        {R"({"late":1,"early":2,"items":[1,{"a":2}]})", R"({"items":[1,{"a":2}],"late":1,"early":2})"},
        {R"({})", R"({"items":[],"late":0,"early":0})"},
        {R"({"items":{}})", R"(Checked: "items" is not a list)"},
        {R"({"items":"[]"})", R"(Checked: "items" is not a list)"},
        {R"({"late":"x","early":"y"})", R"(Checked: "early" is not an integer)"},
        {R"({"late":"x","items":5})", R"(Checked: "items" is not a list)"},
        {R"({"late":"x"})", R"(Checked: "late" is not an integer)"},
    };
    for (const auto& row : rows) {
        const auto checked = record::read<Checked>(Json::parse(row.text));
        EXPECT_EQ(checked.ok() ? jsonBytes(record::write(*checked)).toStdString() : checked.error().message.toStdString(),
                  row.written)
            << row.text;
    }
}

TEST(RecordTable, theTableNamesTheFieldsOfTextFormAndHash)
{
    Outer a;
    a.id = QStringLiteral("1");
    a.note = QStringLiteral("n");
    // The text form shows extra as null, although writing to JSON would leave its key out.
    EXPECT_EQ(textForm(a), QStringLiteral("Outer(id: 1, note: n, shown: false, parts: null, extra: null)"));
    // The change is made on a copy, so a keeps shown as false and the two records differ in that
    // one member.
    const Outer b = copyWith(a, [](Outer& o) { o.shown = true; });
    EXPECT_NE(a, b);
    // Different records may in principle share a hash; this expects the shown member to take part
    // in it.
    EXPECT_NE(hashValue(a), hashValue(b));
    // The second a is equal to the first and is dropped, so two records remain.
    EXPECT_EQ(std::unordered_set<Outer>({a, a, b}).size(), 2u);
}

} // namespace
} // namespace ltt
