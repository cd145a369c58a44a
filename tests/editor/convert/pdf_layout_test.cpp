/*
 * Turns Markdown into PDF and judges the result from outside the converter. Most tests run the
 * conversion to its end with awaitTask, store the bytes through writePdf in a temporary directory
 * and read the file back: PoDoFo lists the checkbox fields, while pdfinfo, pdftotext and pdftoppm
 * give page facts, words and pixels. runTool reports a failed tool as text, so a missing tool
 * shows up in the assertion that follows it. The fonts are loaded from fixed paths under
 * /usr/share/fonts, so results depend on what is installed there.
 */
#include "editor/convert/html_to_pdf_converter.h"
#include "export_fixture.h"
#include "support/file_open_gate.h"
#include "support/spin.h"

#include <podofo/podofo.h>

#include <QBuffer>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace ltt::convert::test {
namespace {

// Two tests share this text. The last word of each heading is a key in the height check, so it
// must not occur earlier in the document, and the order of the task items decides the expected
// field names, so an item added or moved changes them.
const QString kFixture = QStringLiteral(R"(# Heading one

## Heading two

### Heading three

#### Heading four

##### Heading five

###### Heading six

Body text with 😀 **bold**, *italic*, ~~struck~~, a [link](https://example.invalid/x) and `code`. 中文段落用来检查换行：一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十。

| Name | Count |
|------|-------|
| apples | 12 |
| pears | 7 |

```cpp
int main() { return 0; }
```

- [ ] a b c d
- [x] e f g h

---

- [ ] Buy milk
- [ ] Buy eggs
- [ ] o

1. first
2. second
)");

// The defaulted comparison lets whole vectors be compared, order included. PrintTo is found by
// GoogleTest through the argument's namespace and makes a mismatch print as a name and a flag
// instead of raw bytes.
struct CheckboxInfo {
    std::string name;
    bool checked;
    bool operator==(const CheckboxInfo&) const = default;
    friend void PrintTo(const CheckboxInfo& box, std::ostream* out) { *out << '"' << box.name << "\" " << box.checked; }
};

// Returns the checkboxes page by page and, within a page, in the order of its annotations, so a
// comparison with an expected list also checks that order.
std::vector<CheckboxInfo> checkboxesOf(const QString& path)
{
    PoDoFo::PdfMemDocument document(path.toUtf8().constData());
    std::vector<CheckboxInfo> boxes;
    for (int p = 0; p < document.GetPageCount(); ++p) {
        PoDoFo::PdfPage* page = document.GetPage(p);
        for (int a = 0; a < page->GetNumAnnots(); ++a) {
            PoDoFo::PdfAnnotation* annotation = page->GetAnnotation(a);
            // A page's annotations can be other things than form fields, such as links, and the
            // fixture has a link, so everything but widgets is passed over before a field is
            // built.
            if (annotation->GetType() != PoDoFo::ePdfAnnotation_Widget)
                continue;
            PoDoFo::PdfField field(annotation->GetObject(), annotation);
            if (field.GetType() != PoDoFo::ePdfField_CheckBox)
                continue;
            PoDoFo::PdfCheckBox box(field);
            boxes.push_back({field.GetFieldName().GetStringUtf8(), box.IsChecked()});
        }
    }
    return boxes;
}

// Never throws and never asserts: failure comes back as text starting with "failed: ", followed by
// whatever the tool wrote to its error stream. A test that looks for content then fails with that
// text, but a test for the absence of a word would pass on it.
QString runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // waitForFinished gives false both when the 60 seconds run out and when the program could not
    // be started, so the exit code is looked at only after a finished run.
    if (!process.waitForFinished(60'000) || process.exitCode() != 0)
        return QStringLiteral("failed: ") + QString::fromUtf8(process.readAllStandardError());
    return QString::fromUtf8(process.readAllStandardOutput());
}

class PdfLayoutTest : public ::testing::Test {
protected:
    HtmlToPdfConverter converter() const
    {
        // Like the application's base font: ideographs, and no emoji of its own.
        const PdfFont base = loadTtfFont(QStringLiteral("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"));
        // The base font is handed over twice, as the first argument and at the head of the list,
        // where the emoji font follows it.
        const PdfFont emoji = loadTtfFont(QStringLiteral("/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf"));
        return HtmlToPdfConverter(base, {base, emoji});
    }
    // The path may be given to a tool as soon as this returns, because the QFile is closed and its
    // buffer flushed when it goes out of scope. Opening for writing truncates, so a second call
    // with the default name replaces the first document.
    QString writePdf(const QByteArray& bytes, const QString& name = QStringLiteral("out.pdf"))
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        // EXPECT, since ASSERT returns without a value and cannot be used in a function that
        // returns a path.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // GoogleTest builds a new fixture object for each test, so every test has its own directory
    // and the shared default name does not clash. The directory and its files go away with the
    // fixture.
    QTemporaryDir m_dir;
};

// The heights of the words pdftotext places, by word.
std::map<QString, double> wordHeights(const QString& bboxHtml)
{
    std::map<QString, double> heights;
    // The first two captures are the top and bottom of the word's box and the third is the word:
    // yMin 100 and yMax 116 give a height of 16.
    static const QRegularExpression word(QStringLiteral(R"re(<word xMin="[\d.]+" yMin="([\d.]+)" xMax="[\d.]+" yMax="([\d.]+)">([^<]*)</word>)re"));
    for (auto it = word.globalMatch(bboxHtml); it.hasNext();) {
        const auto m = it.next();
        // emplace keeps the first height of a word that occurs more than once, so a looked-up word
        // must have its first occurrence in the place that is meant.
        heights.emplace(m.captured(3), m.captured(2).toDouble() - m.captured(1).toDouble());
    }
    return heights;
}

TEST_F(PdfLayoutTest, theFixtureLaysOutOnA4WithHeadingsTableCodeAndNamedCheckboxes)
{
    HtmlToPdfConverter pdf = converter();
    const QString path = writePdf(ltt::test::awaitTask(pdf.markdownToPdfDocument(kFixture), 60'000));

    const QString info = runTool(QStringLiteral("pdfinfo"), {path});
    // A4 is 210 x 297 mm, which is 210 / 25.4 * 72 = 595.276 points by 841.89.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral(R"(Page size:\s+595\.276 x 841\.89 pts \(A4\))")))) << info.toStdString();
    const QString text = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    for (const char* expected : {"Heading one", "Heading six", "apples", "int main()", "中文段落", "first", "Buy milk"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    // Three dashes stand in the Markdown both as the divider and inside the table's separator row,
    // so their absence shows that neither was printed as plain text.
    EXPECT_FALSE(text.contains(QStringLiteral("---")));

    // Word heights follow the font sizes 32, 28, 20, 17, 14, 10 against the body's 12.
    const auto heights = wordHeights(runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")}));
    // at throws when the word is not found, which ends the test as failed instead of comparing
    // against a height of zero.
    const double body = heights.at(QStringLiteral("Body"));
    // Each word is the last one of its heading, paired with the font size expected for that level.
    const std::pair<const char*, double> levels[] = {{"one", 32}, {"two", 28}, {"three", 20}, {"four", 17}, {"five", 14}, {"six", 10}};
    // Dividing by the body word's height cancels the font's own ratio of line height to size: 32 /
    // 12 is about 2.67 for the first level. The nearest levels lie 3 / 12 = 0.25 apart, so a
    // tolerance of 0.08 cannot mistake one for another.
    for (const auto& [word, size] : levels)
        EXPECT_NEAR(heights.at(QString::fromLatin1(word)) / body, size / 12.0, 0.08) << word;

    // The expected names are the first three characters after the brackets, leading blank
    // included. "Buy eggs" would repeat " Bu" and so carries its zero-based place among the boxes,
    // 3, and the short "o" carries 4.
    const std::vector<CheckboxInfo> expected = {
        {" a ", false}, {" e ", true}, {" Bu", false}, {" Bu_3", false}, {" o_4", false}};
    EXPECT_EQ(checkboxesOf(path), expected);
}

TEST_F(PdfLayoutTest, theTableIsBorderedTheCodeBoxedAndTheEmojiInColour)
{
    HtmlToPdfConverter pdf = converter();
    const QString path = writePdf(ltt::test::awaitTask(pdf.markdownToPdfDocument(kFixture), 60'000));
    const QString prefix = m_dir.filePath(QStringLiteral("page"));
    // At 72 dpi one pixel is one point, so distances in the picture can be compared with page
    // measures directly.
    runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"), path, prefix});
    // pdftoppm adds the page number to the prefix and pads it to the width of the last one, so
    // "-1" is right as long as the document has fewer than ten pages.
    QImage page(prefix + QStringLiteral("-1.png"));
    ASSERT_FALSE(page.isNull());

    // Border lines of the table run across the text width (2 cm margins: about 482 px at 72 dpi).
    int borderRows = 0;
    int codeBoxPixels = 0;
    int emojiPixels = 0;
    for (int y = 0; y < page.height(); ++y) {
        int run = 0;
        int longest = 0;
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            // Counts dark pixels that touch and starts again at the first light one. Text breaks
            // up between its letters, so a long run means a drawn line.
            run = c.lightness() < 100 ? run + 1 : 0;
            longest = std::max(longest, run);
            // Matches a light grey of 238 in each channel, with a margin of 2 for rounding in the
            // rendering.
            if (qAbs(c.red() - 238) <= 2 && qAbs(c.green() - 238) <= 2 && qAbs(c.blue() - 238) <= 2)
                ++codeBoxPixels;
            // Strong red and green with little blue is yellow, the colour of the emoji's face.
            // Black text, grey fill and white paper cannot match.
            if (c.red() > 200 && c.green() > 150 && c.blue() < 90)
                ++emojiPixels;
        }
        // The text width is 595.3 - 2 * 56.7, about 482 pixels. A limit of 470 leaves some slack
        // at the ends of a line.
        if (longest > 470)
            ++borderRows;
    }
    EXPECT_GE(borderRows, 4); // top, between the rows, bottom
    // Asks for more than a filled area of 400 by 20 pixels, so stray grey pixels at the edges of
    // letters are not enough.
    EXPECT_GT(codeBoxPixels, 400 * 20);
    // The colour emoji is a picture: the writer alone would leave it blank.
    EXPECT_GT(emojiPixels, 20);
}

TEST_F(PdfLayoutTest, aSignedAddressIsFetchedWithItsPlusEncoded)
{
    HtmlToPdfConverter pdf = converter();
    std::vector<QString> fetched;
    // The lambda is a coroutine because of its co_return. It takes the url by value, so the
    // address lives in the coroutine's own frame, and it refers to fetched, which must therefore
    // outlive the conversion.
    pdf.setImageFetcher([&fetched](QUrl url) -> QCoro::Task<QByteArray> {
        fetched.push_back(url.toString(QUrl::FullyEncoded));
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        // QImage::save needs a device that is already open for writing; the encoded bytes land in
        // png.
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        co_return png;
    });
    // The https address carries a plus inside its token and is meant for the fetcher. The plain
    // http one must not reach it.
    const QString markdown = QStringLiteral("![pic](https://bucket.storage.invalid/a/b.png?Expires=1&security-token=ab+cd/e=&Signature=x)\n\n"
                                            "![local](http://127.0.0.1/not-a-file.png)\n");
    const QString path = writePdf(ltt::test::awaitTask(pdf.markdownToPdfDocument(markdown), 60'000));
    // Exactly one call shows that the http address was not fetched. ASSERT, because the next check
    // reads the first element.
    ASSERT_EQ(fetched.size(), 1u);
    EXPECT_TRUE(fetched[0].contains(QStringLiteral("security-token=ab%2Bcd/e=&Signature=x"))) << fetched[0].toStdString();
    // The plain http address is read as a file, fails, and its error stands in its place.
    const QString text = runTool(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("PathNotFoundException"))) << text.toStdString();
}

// A local picture of the document is read on a worker: the window answers while its file waits.
TEST_F(PdfLayoutTest, aLocalPictureIsReadWhileTheWindowAnswers)
{
    // The picture is written before the gate is set up on it, so the opening that the gate holds
    // is the converter's and not the test's own.
    const QString picture = m_dir.filePath(QStringLiteral("local.png"));
    QImage image(60, 30, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(picture));
    ltt::test::FileOpenGate gate(picture);
    if (!gate.isActive())
        GTEST_SKIP() << "fanotify's permission events are not available to this process";
    HtmlToPdfConverter pdf = converter();

    // The task is started but not awaited yet. If the picture were opened on this thread, the call
    // itself would be stuck and the loop below would not run while the gate holds the file.
    auto converting = pdf.markdownToPdfDocument(QStringLiteral("![local](%1)\n").arg(picture));
    // The outcome is kept and checked after release, so that the waiting reader is let go whatever
    // the result.
    const bool turnedWhileHeld = ltt::test::spinUntil([&] { return gate.isHolding(); }, 30'000);
    gate.release();
    EXPECT_TRUE(turnedWhileHeld) << "the picture was read on the UI thread";
    EXPECT_FALSE(gate.heldPastBound());
    // A QCoro task can be moved but not copied, so ownership passes to awaitTask here.
    const QString path = writePdf(ltt::test::awaitTask(std::move(converting), 60'000));
    const QString text = runTool(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    EXPECT_FALSE(text.contains(QStringLiteral("PathNotFoundException"))) << text.toStdString();
}

// The lines pdftotext reads, without the blanks around them and without empty ones.
std::vector<std::string> textLinesOf(const QString& pdftotextOutput)
{
    std::vector<std::string> lines;
    for (QString line : pdftotextOutput.split(QLatin1Char('\n'))) {
        // pdftotext writes a form feed after a page, which would otherwise sit in front of the
        // next page's first line.
        line = line.remove(QLatin1Char('\f')).trimmed();
        if (!line.isEmpty())
            lines.push_back(line.toStdString());
    }
    return lines;
}

// A list item is a to-do by the "[ ]" or "[x]" its own text starts with, as the Markdown's task
// items arrive; any other item keeps its whole text, brackets and all, whatever its neighbours are.
TEST_F(PdfLayoutTest, listItemsKeepTheirTextAndOnlyTaskItemsBecomeCheckboxes)
{
    const struct {
        const char* name;
        const char* markdown;
        // The lines hold no bullets or numbers, so a list marker that came out as text would fail
        // the comparison, just as a lost bracket would.
        std::vector<std::string> lines;
        // Names follow the same pattern as in the fixture test: the third item "x" is shorter than
        // three characters with its blank and becomes " x_2". Rows without boxes expect an empty
        // list, so a bracket taken for a task is caught.
        std::vector<CheckboxInfo> boxes;
    } rows[] = {
        {"bullets with brackets",
         "- 数组 a\\[0\\] 的值 is the first element\n- see reference [12] for details\n- plain item\n",
         {"数组 a[0] 的值 is the first element", "see reference [12] for details", "plain item"},
         {}},
        {"a to-do list", "- [ ] Buy milk\n- [x] Call [Li Lei] back\n- [ ] x\n", {"Buy milk", "Call [Li Lei] back", "x"},
         {{" Bu", false}, {" Ca", true}, {" x_2", false}}},
        {"to-dos and bullets in one list", "- [ ] write the report\n- a bullet with [brackets]\n- [x] send it\n",
         {"write the report", "a bullet with [brackets]", "send it"},
         {{" wr", false}, {" se", true}}},
        {"a numbered list", "1. first [a]\n2. [ ] second\n10. tenth\n", {"first [a]", "[ ] second", "tenth"}, {}},
        {"a nested list",
         "- parent\n  - child [1]\n  - [x] done child\n- [ ] open parent\n  - nested [x] under it\n",
         {"parent", "child [1]", "[x] done child", "open parent", "nested [x] under it"},
         {{" op", false}}},
        {"a loose to-do list", "- [x] first\n\n  more of it\n\n- [ ] second\n", {"first", "more of it", "second"},
         {{" fi", true}, {" se", false}}},
    };
    // DejaVu as the body font: with Debian's Noto Sans CJK, Qt 6.4's PDF writer maps digits that
    // follow Latin text to glyphs outside its ToUnicode map, and pdftotext reads "a[0]" as "a[ ]"
    // and "[12]" as two lines without the digits. The ideographs still come from Noto Sans CJK, the
    // export's fallback.
    const PdfFont base = loadTtfFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A new converter per row, with DejaVu in both places. The file name is the same for all
        // rows, and each row overwrites the one before it after that one has been read.
        HtmlToPdfConverter pdf(base, {base});
        const QString path = writePdf(ltt::test::awaitTask(pdf.markdownToPdfDocument(QString::fromUtf8(row.markdown)), 60'000));
        EXPECT_EQ(textLinesOf(runTool(QStringLiteral("pdftotext"), {path, QStringLiteral("-")})), row.lines);
        EXPECT_EQ(checkboxesOf(path), row.boxes);
    }
}

TEST_F(PdfLayoutTest, aLongTableContinuesOnTheNextPagesRowByRow)
{
    QString markdown = QStringLiteral("| Row | Value |\n|---|---|\n");
    // Ninety rows are more than one page holds. The ideograph in front of the number lets the
    // pattern below find row numbers without catching other digits.
    for (int i = 1; i <= 90; ++i)
        markdown += QStringLiteral("| 行%1 | 值%1 |\n").arg(i);
    HtmlToPdfConverter pdf = converter();
    const QString path = writePdf(ltt::test::awaitTask(pdf.markdownToPdfDocument(markdown), 60'000));
    EXPECT_TRUE(runTool(QStringLiteral("pdfinfo"), {path}).contains(QRegularExpression(QStringLiteral(R"(Pages:\s+[2-9]\b)"))));
    QStringList rowsSeen;
    // Pages are read one at a time to follow the order across page breaks. A page number past the
    // end yields no text with a row in it and so adds nothing.
    for (int page = 1; page <= 4; ++page) {
        const QString number = QString::number(page);
        const QString text = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-f"), number, QStringLiteral("-l"), number, path, QStringLiteral("-")});
        static const QRegularExpression row(QStringLiteral(R"(行(\d+))"));
        for (auto it = row.globalMatch(text); it.hasNext();)
            rowsSeen.push_back(it.next().captured(1));
    }
    // Every row once and in order across the pages.
    QStringList expected;
    for (int i = 1; i <= 90; ++i)
        expected.push_back(QString::number(i));
    // Comparing the whole list catches a lost row, a row drawn on two pages and a wrong order
    // alike. A repeated header would not count, as it holds no row number.
    EXPECT_EQ(rowsSeen, expected);
}

TEST_F(PdfLayoutTest, picturesOfOneParagraphStandSideBySide)
{
    QString markdown;
    for (const auto& [name, colour] : {std::pair {"red.png", Qt::red}, std::pair {"blue.png", Qt::blue}}) {
        QImage picture(120, 60, QImage::Format_RGB32);
        picture.fill(colour);
        const QString file = m_dir.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(picture.save(file));
        // Both pictures end up on one Markdown line, parted by a blank, which makes them one
        // paragraph.
        markdown += QStringLiteral("![](%1) ").arg(file);
    }
    HtmlToPdfConverter pdf = converter();
    const QString path = writePdf(ltt::test::awaitTask(pdf.markdownToPdfDocument(markdown), 60'000));
    const QString prefix = m_dir.filePath(QStringLiteral("pictures"));
    runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"), path, prefix});
    const QImage page(prefix + QStringLiteral("-1.png"));
    ASSERT_FALSE(page.isNull());
    bool together = false;
    // Looks for one pixel row that holds both colours. Pictures placed one below the other share
    // no row, so a single hit proves that they overlap in height.
    for (int y = 0; y < page.height() && !together; ++y) {
        bool red = false;
        bool blue = false;
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            red = red || (c.red() > 200 && c.green() < 60 && c.blue() < 60);
            blue = blue || (c.blue() > 200 && c.red() < 60 && c.green() < 60);
        }
        together = red && blue;
    }
    EXPECT_TRUE(together);
}

// The plus signs in the other query value and in the paragraph's text must survive, so the repair
// has to be limited to the token's value.
TEST(SecurityTokenRepairTest, onlyTheTokensPlusSignsAreEncoded)
{
    EXPECT_EQ(repairSecurityTokens(QStringLiteral(R"(<img src="x?a=1+2&security-token=a+b+c"> <p>1+1</p>)")),
              QStringLiteral(R"(<img src="x?a=1+2&security-token=a%2Bb%2Bc"> <p>1+1</p>)"));
}

} // namespace
} // namespace ltt::convert::test
