#include "tools/diff/diff_engine.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTextBoundaryFinder>
#include <QStringList>

#include <ostream>
#include <utility>
#include <stop_token>

namespace ltt::diff {

void PrintTo(const DiffOperation& op, std::ostream* out)
{
    static const char* const kinds[] = {"d", "e", "i"};
    *out << kinds[int(op.kind)] << '"' << op.text.toStdString() << '"';
}

namespace {

using Kind = DiffOperation::Kind;

DiffOperation del(const char* text) { return {Kind::Delete, QString::fromUtf8(text)}; }
DiffOperation eq(const char* text) { return {Kind::Equal, QString::fromUtf8(text)}; }
DiffOperation ins(const char* text) { return {Kind::Insert, QString::fromUtf8(text)}; }

// Without a deadline, as the published test tables are run.
const DiffEngine& untimedEngine()
{
    static const DiffEngine engine(0.0);
    return engine;
}

// The text a script rebuilds from every operation but those of kind `without`.
QString rebuilt(const DiffOperations& ops, Kind without)
{
    QString out;
    for (const auto& op : ops)
        if (op.kind != without)
            out += op.text;
    return out;
}

QString leftText(const DiffOperations& ops) { return rebuilt(ops, Kind::Insert); }
QString rightText(const DiffOperations& ops) { return rebuilt(ops, Kind::Delete); }

// Two texts and the script expected between them.
struct TextPairRow {
    const char* left;
    const char* right;
    DiffOperations expected;
};

// Filler lines that no character diff can take apart, long enough to push two texts over the
// pre-pass threshold of 100 units.
QString fillerLines(int count)
{
    QString out;
    for (int i = 0; i < count; ++i)
        out += QStringLiteral("filler line %1\n").arg(i);
    return out;
}

TEST(DiffEngineTest, bisectFindsTheMinimalScriptAndGivesUpWholeAfterTheDeadline)
{
    EXPECT_EQ(untimedEngine().diff(QStringLiteral("cat"), QStringLiteral("map")),
              (DiffOperations {del("c"), ins("m"), eq("a"), del("t"), ins("p")}));

    bool deadlineReached = false;
    const auto expired = DiffEngine::Clock::now() - std::chrono::seconds(1);
    EXPECT_EQ(DiffEngine::shared().diffUntil(QStringLiteral("cat"), QStringLiteral("map"), LinePrePass::On, expired,
                                             &deadlineReached),
              (DiffOperations {del("cat"), ins("map")}));
    EXPECT_TRUE(deadlineReached);

    // A caller that stops wanting the result ends the diff as the deadline would.
    std::stop_source stop;
    stop.request_stop();
    EXPECT_EQ(DiffEngine::shared().cleanedDiff(QStringLiteral("cat"), QStringLiteral("map"), stop.get_token()),
              (DiffOperations {del("cat"), ins("map")}));
}

TEST(DiffEngineTest, diffTakesOffCommonEndsAndHandlesContainmentAndEmptySides)
{
    const TextPairRow rows[] = {
        {"", "", {}},
        {"abc", "abc", {eq("abc")}},
        {"abc", "ab123c", {eq("ab"), ins("123"), eq("c")}},
        {"a123bc", "abc", {eq("a"), del("123"), eq("bc")}},
        {"", "abc", {ins("abc")}},
        {"abc", "", {del("abc")}},
        {"abc", "xabcy", {ins("x"), eq("abc"), ins("y")}},
        {"a", "b", {del("a"), ins("b")}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(untimedEngine().diff(QString::fromUtf8(row.left), QString::fromUtf8(row.right)), row.expected)
            << row.left << " / " << row.right;
}

TEST(DiffEngineTest, halfMatchSplitsOnACommonMiddleOnlyWithADeadline)
{
    const QString left = QStringLiteral("qHilloHelloHew");
    const QString right = QStringLiteral("xHelloHeHulloy");
    const DiffOperations timed = DiffEngine(1.0).diff(left, right);
    const DiffOperations untimed = untimedEngine().diff(left, right);
    EXPECT_NE(std::find(timed.begin(), timed.end(), eq("HelloHe")), timed.end());
    EXPECT_EQ(std::find(untimed.begin(), untimed.end(), eq("HelloHe")), untimed.end());
    EXPECT_NE(timed, untimed);
}

TEST(DiffEngineTest, halfMatchGivesUpAtTheDeadline)
{
    // Every place in the long run of "a" seeds a candidate middle whose common ends are measured
    // afresh: looked for to the end, this pair costs minutes.
    const QString left = QLatin1Char('x') + QString(100'000, QLatin1Char('a')) + QLatin1Char('y');
    const QString right = QLatin1Char('z') + QString(99'999, QLatin1Char('a'));
    bool deadlineReached = false;
    QElapsedTimer clock;
    clock.start();
    const DiffOperations ops = DiffEngine::shared().diffUntil(left, right, LinePrePass::Off,
                                                              DiffEngine::Clock::now() + std::chrono::milliseconds(100),
                                                              &deadlineReached);
    // Generous: a tenth of a second is asked for, and what is measured is that the search stops.
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_TRUE(deadlineReached);
    EXPECT_EQ(leftText(ops), left);
    EXPECT_EQ(rightText(ops), right);
}

// A search for a text that almost recurs at every place costs the whole length of it there: a run
// of "a" searched for a run of "a" that ends in another unit. Searched to the end, each pair costs
// from half a minute to two in a debug build; past the deadline the comparison gives up instead.
TEST(DiffEngineTest, searchesForACommonPartGiveUpPastTheDeadline)
{
    constexpr qsizetype kLength = 300'000;
    const QString shorter = QLatin1Char('c') + QString(kLength / 2, QLatin1Char('a')) + QLatin1Char('d');
    // Half-match seeds its search with a quarter of the longer text from its first quarter and from
    // its middle: each such quarter here is a run of "a" ending in "b". The shorter text's first
    // unit is not in the longer one, so the search for the whole shorter text is short.
    QString seeded = QLatin1Char('e') + QString(kLength - 2, QLatin1Char('a')) + QLatin1Char('f');
    seeded[(kLength + 3) / 4 + kLength / 4 - 1] = QLatin1Char('b');
    seeded[(kLength + 1) / 2 + kLength / 4 - 1] = QLatin1Char('b');
    // Here the search for the whole shorter text, which runs before half-match, is the long one.
    const QString containing = QLatin1Char('b') + QString(kLength, QLatin1Char('a')) + QLatin1Char('c');
    const QString containingShorter = QString(kLength / 2, QLatin1Char('a')) + QLatin1Char('d');
    const struct {
        const char* name;
        QString left;
        QString right;
    } rows[] = {
        {"half-match seeds", seeded, shorter},
        {"shorter text inside the longer", containing, containingShorter},
    };
    for (const auto& row : rows) {
        bool deadlineReached = false;
        QElapsedTimer clock;
        clock.start();
        const DiffOperations ops = DiffEngine::shared().diffUntil(row.left, row.right, LinePrePass::Off,
                                                                  DiffEngine::Clock::now() - std::chrono::seconds(1), &deadlineReached);
        // Generous: what is measured is that the search stops, not how fast the rest runs.
        EXPECT_LT(clock.elapsed(), 5000) << row.name;
        EXPECT_TRUE(deadlineReached) << row.name;
        EXPECT_EQ(leftText(ops), row.left) << row.name;
        EXPECT_EQ(rightText(ops), row.right) << row.name;
    }
}

TEST(DiffEngineTest, linePrePassRunsOnlyWhenBothTextsExceedOneHundredUnits)
{
    // The character diff deletes the last of the three b's; the pre-pass re-diffs the changed
    // line on its own and deletes the first.
    const auto texts = [](int fillers) {
        return std::pair {QStringLiteral("x") + fillerLines(fillers) + QStringLiteral("bbba"),
                          QStringLiteral("y") + fillerLines(fillers) + QStringLiteral("bbac")};
    };
    const auto [longLeft, longRight] = texts(8);
    ASSERT_GT(longLeft.size(), 100);
    EXPECT_EQ(untimedEngine().diff(longLeft, longRight, LinePrePass::On),
              (DiffOperations {del("x"), ins("y"), eq(fillerLines(8).toUtf8()), del("b"), eq("bba"), ins("c")}));
    EXPECT_EQ(untimedEngine().diff(longLeft, longRight, LinePrePass::Off),
              (DiffOperations {del("x"), ins("y"), eq((fillerLines(8) + "bb").toUtf8()), del("b"), eq("a"), ins("c")}));

    const auto [shortLeft, shortRight] = texts(6);
    ASSERT_LE(shortLeft.size(), 100);
    EXPECT_EQ(untimedEngine().diff(shortLeft, shortRight, LinePrePass::On),
              untimedEngine().diff(shortLeft, shortRight, LinePrePass::Off));
}

TEST(DiffEngineTest, lineLevelDiffKeepsEveryChangedLineWhole)
{
    EXPECT_EQ(untimedEngine().diffLines(QStringLiteral("a\nbc\nd"), QStringLiteral("a\nbx\nd")),
              (DiffOperations {eq("a\n"), del("bc\n"), ins("bx\n"), eq("d")}));
}

// The reference's pre-pass turns the overlap of the first changed line with the whole first
// filler line into an equality and keeps the emptied insertion as an operation of its own.
TEST(DiffEngineTest, linePrePassLeavesNoEmptyOperationWhereAnOverlapCoversAWholeLine)
{
    const QString left = QStringLiteral("b") + fillerLines(8) + QStringLiteral("bbbacab");
    const QString right = fillerLines(8) + QStringLiteral("bbacabc");
    EXPECT_EQ(untimedEngine().diff(left, right, LinePrePass::On),
              (DiffOperations {del("b"), eq(fillerLines(8).toUtf8()), del("b"), eq("bbacab"), ins("c")}));
}

// Symbols of 16 bits would give line 65 536 the symbol of line 0, and the script would then
// rebuild neither text.
TEST(DiffEngineTest, linePrePassKeepsMoreThan65535DistinctLinesApart)
{
    QStringList leftLines;
    for (int i = 0; i < 70000; ++i)
        leftLines << QStringLiteral("line %1").arg(i);
    QStringList rightLines = leftLines;
    for (const int changed : {0, 35000, 69999})
        rightLines[changed] = QStringLiteral("changed");
    const QString left = leftLines.join(QLatin1Char('\n'));
    const QString right = rightLines.join(QLatin1Char('\n'));

    const DiffOperations ops = untimedEngine().diff(left, right, LinePrePass::On);
    ASSERT_EQ(leftText(ops), left);
    ASSERT_EQ(rightText(ops), right);
    qsizetype deleted = 0;
    for (const auto& op : ops)
        deleted += op.kind == Kind::Delete ? op.text.size() : 0;
    EXPECT_LE(deleted, leftLines[0].size() + leftLines[35000].size() + leftLines[69999].size());
}

TEST(DiffEngineTest, semanticCleanupMatchesThePublishedTables)
{
    struct Row {
        const char* name;
        DiffOperations input;
        DiffOperations expected;
    };
    const Row rows[] = {
        {"nothing to eliminate", {del("ab"), ins("cd"), eq("12"), del("e")}, {del("ab"), ins("cd"), eq("12"), del("e")}},
        {"elimination", {del("a"), eq("b"), del("c")}, {del("abc"), ins("b")}},
        {"backpass elimination", {del("ab"), eq("cd"), del("e"), eq("f"), ins("g")}, {del("abcdef"), ins("cdfg")}},
        {"lossless shift to a word boundary", {eq("The c"), ins("ow and the c"), eq("at.")}, {eq("The "), ins("cow and the "), eq("cat.")}},
        {"overlap", {del("abcxxx"), ins("xxxdef")}, {del("abc"), eq("xxx"), ins("def")}},
        {"reverse overlap", {del("xxxabc"), ins("defxxx")}, {ins("def"), eq("xxx"), del("abc")}},
        {"overlap too small", {del("abcxx"), ins("xxdef")}, {del("abcxx"), ins("xxdef")}},
        {"blank line beats line break", {eq("AAA\r\n\r\nBBB"), ins(" DDD\r\n\r\nBBB"), eq(" EEE")}, {eq("AAA\r\n\r\n"), ins("BBB DDD\r\n\r\n"), eq("BBB EEE")}},
        {"ideographic space is whitespace", {eq("甲\u3000乙"), ins("丙\u3000乙"), eq("丁")}, {eq("甲"), ins("\u3000乙丙"), eq("\u3000乙丁")}},
    };
    for (const auto& row : rows) {
        DiffOperations ops = row.input;
        untimedEngine().cleanupSemantic(ops);
        EXPECT_EQ(ops, row.expected) << row.name;
    }

    DiffOperations mouse = untimedEngine().diff(QStringLiteral("mouse"), QStringLiteral("sofas"));
    untimedEngine().cleanupSemantic(mouse);
    EXPECT_EQ(mouse, (DiffOperations {del("mouse"), ins("sofas")}));
}

TEST(DiffEngineTest, semanticCleanupKeepsEveryGraphemeClusterInOneOperation)
{
    const TextPairRow rows[] = {
        {"😀", "😁", {del("😀"), ins("😁")}},
        {"ab😀cd", "ab😁cd", {eq("ab"), del("😀"), ins("😁"), eq("cd")}},
        {"😀😀", "😀😁", {eq("😀"), del("😀"), ins("😁")}},
        // One more emoji between two that share their high half: an insertion of whole characters.
        {"x😀y", "x😀😀y", {eq("x😀"), ins("😀"), eq("y")}},
        {"甲乙丙", "甲丁丙", {eq("甲"), del("乙"), ins("丁"), eq("丙")}},
        // Clusters beyond one surrogate pair: a skin tone, zero-width-joiner families, flags, an accent.
        {"赞👍!", "赞👍🏽!", {eq("赞"), del("👍"), ins("👍🏽"), eq("!")}},
        {"a👨‍👩‍👧b", "a👨‍👩‍👦b", {eq("a"), del("👨‍👩‍👧"), ins("👨‍👩‍👦"), eq("b")}},
        {"🇨🇳🇯🇵", "🇨🇦🇯🇵", {del("🇨🇳"), ins("🇨🇦"), eq("🇯🇵")}},
        {"cafe\u0301s", "cafe\u0300s", {eq("caf"), del("e\u0301"), ins("e\u0300"), eq("s")}},
        // Chinese text with one unit that joins its neighbour: a line break, an ideographic tone mark.
        {"甲\r\n乙", "甲\r乙", {eq("甲"), del("\r\n"), ins("\r"), eq("乙")}},
        {"甲\u302A", "甲", {del("甲\u302A"), ins("甲")}},
    };
    for (const auto& row : rows) {
        DiffOperations ops = untimedEngine().diff(QString::fromUtf8(row.left), QString::fromUtf8(row.right));
        untimedEngine().cleanupSemantic(ops);
        EXPECT_EQ(ops, row.expected) << row.left << " / " << row.right;
    }
}

bool clusterStartsAt(const QString& text, qsizetype position)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(position);
    return finder.isAtBoundary();
}

// Latin and Chinese text, its punctuation and line feeds: a cluster boundary between every two units
// in any order, so that the clean-up may leave such a text's clusters alone without asking.
TEST(DiffEngineTest, commonLatinAndChineseUnitsAreEachAClusterOfTheirOwn)
{
    const std::pair<char16_t, char16_t> ranges[] = {{0x0000, 0x000C}, {0x000E, 0x02FF}, {0x2010, 0x2027},
                                                    {0x3000, 0x3029}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF},
                                                    {0xFF01, 0xFF5E}};
    QString text;
    for (const auto& [first, last] : ranges)
        for (char32_t unit = first; unit <= last; ++unit)
            text.append(QChar(char16_t(unit)));
    QString shuffled = text;
    QRandomGenerator random(7);
    for (qsizetype i = shuffled.size() - 1; i > 0; --i)
        std::swap(shuffled[i], shuffled[random.bounded(qsizetype(0), i + 1)]);
    for (const QString& sample : {text, shuffled}) {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, sample);
        qsizetype expected = 0;
        for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary())
            ASSERT_EQ(at, ++expected) << "no boundary after U+" << std::hex << int(sample[expected - 1].unicode());
        EXPECT_EQ(expected, sample.size());
    }
}

// Texts of CJK characters, emoji (with skin tones, joiners and flags), "\r\n" line breaks and spaces, and a copy changed by random
// edits of whole characters, at sizes below and above the pre-pass threshold.
TEST(DiffEngineTest, cleanedScriptsRebuildBothTextsWithWholeNonEmptyAlternatingOperations)
{
    const QStringList alphabet = {QStringLiteral("的"), QStringLiteral("一"), QStringLiteral("是"), QStringLiteral("在"),
                                  QStringLiteral("😀"), QStringLiteral("😁"), QStringLiteral("🤠"), QStringLiteral("\r\n"),
                                  QStringLiteral("\n"), QStringLiteral(" "), QStringLiteral("\u3000"), QStringLiteral("a"),
                                  QStringLiteral("👍🏽"), QStringLiteral("👍"), QStringLiteral("👨‍👩‍👧"), QStringLiteral("🇨🇳")};
    QRandomGenerator random(84);
    const auto pick = [&] { return alphabet[random.bounded(int(alphabet.size()))]; };
    const DiffEngine* engines[] = {&DiffEngine::shared(), &untimedEngine()};
    for (int round = 0; round < 300; ++round) {
        QStringList left;
        const int length = round % 3 == 0 ? 150 + random.bounded(200) : random.bounded(40);
        for (int i = 0; i < length; ++i)
            left << pick();
        QStringList right = left;
        for (int edits = random.bounded(1, 8); edits > 0; --edits) {
            const int at = right.isEmpty() ? 0 : random.bounded(int(right.size()));
            switch (random.bounded(3)) {
            case 0: right.insert(at, pick()); break;
            case 1: if (!right.isEmpty()) right.removeAt(at); break;
            default: if (!right.isEmpty()) right[at] = pick(); break;
            }
        }
        const QString leftJoined = left.join(QString());
        const QString rightJoined = right.join(QString());
        for (const DiffEngine* engine : engines) {
            DiffOperations ops = engine->diff(leftJoined, rightJoined);
            ASSERT_EQ(leftText(ops), leftJoined);
            ASSERT_EQ(rightText(ops), rightJoined);
            engine->cleanupSemantic(ops);
            ASSERT_EQ(leftText(ops), leftJoined) << "round " << round;
            ASSERT_EQ(rightText(ops), rightJoined) << "round " << round;
            qsizetype leftAt = 0;
            qsizetype rightAt = 0;
            for (size_t i = 0; i < ops.size(); ++i) {
                ASSERT_FALSE(ops[i].text.isEmpty()) << "round " << round;
                // Every operation starts between two grapheme clusters of the text it belongs to.
                if (ops[i].kind != DiffOperation::Kind::Insert)
                    ASSERT_TRUE(clusterStartsAt(leftJoined, leftAt)) << "round " << round;
                if (ops[i].kind != DiffOperation::Kind::Delete)
                    ASSERT_TRUE(clusterStartsAt(rightJoined, rightAt)) << "round " << round;
                if (ops[i].kind != DiffOperation::Kind::Insert)
                    leftAt += ops[i].text.size();
                if (ops[i].kind != DiffOperation::Kind::Delete)
                    rightAt += ops[i].text.size();
                if (i > 0) {
                    ASSERT_NE(ops[i].kind, ops[i - 1].kind) << "round " << round;
                }
            }
        }
    }
}

} // namespace
} // namespace ltt::diff
