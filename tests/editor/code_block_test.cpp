// The code block: its languages and picker, the keys that behave differently inside it, paste,
// the Markdown reading of fenced code and the highlighting of its text.

#include "own_text_blocks_fixture.h"

#include "editor/block_controls.h"
#include "editor/clipboard_service.h"
#include "editor/code_block.h"
#include "editor/code_block_view.h"
#include "editor/core/block_types.h"
#include "editor/markdown_reading.h"
#include "editor/own_blocks.h"
#include "kit/popover.h"
#include "support/backend_test.h"

#include <QTextCharFormat>

#include <qcoro/qcorotimer.h>

#include <chrono>

namespace ltt::editor::testing {
namespace {

// The default language is JSON null and still goes into the data, so a block built without a
// language has the key with no value, the same shape that choosing "auto" leaves behind.
Json code(const QString& text, const Json& language = nullptr)
{
    return {{"type", "code"}, {"text", text.toStdString()}, {"data", {{"language", language}}}};
}

// The clipboard as a test sets it.
class HeldClipboard : public ClipboardService {
public:
    // The requested parts are ignored: the caller gets the plain text and the HTML together, as
    // the test last set them, and has to choose between them itself.
    ClipboardServiceData getData(ClipboardParts) const override { return data; }
    Status setData(const ClipboardServiceData& written) override
    {
        data = written;
        return okStatus();
    }
    ClipboardServiceData data;
};

class CodeBlockTest : public OwnTextBlocksTest {};

TEST(CodeBlockLanguages, thePickerOffersThirteenEntriesInOrderAndColoursElevenOfThem)
{
    // The order matters as much as the content, because the picker's rows follow it: counted from
    // 0, kotlin is row 8 and typescript row 12, which the picker test below relies on.
    EXPECT_EQ(codeBlockLanguages(),
              (QStringList {"auto", "bash", "c", "cpp", "go", "java", "javascript", "json", "kotlin", "php", "python",
                            "swift", "typescript"}));
    // Thirteen entries less "auto", which asks for detection, and "c" leave eleven.
    EXPECT_EQ(highlightedCodeLanguages().size(), 11);
    EXPECT_FALSE(highlightedCodeLanguages().contains(QStringLiteral("c"))) << "c stays plain";
    EXPECT_FALSE(isHighlightedLanguage(QStringLiteral("c")));
    EXPECT_FALSE(isHighlightedLanguage(QStringLiteral("rust")));
    EXPECT_TRUE(isHighlightedLanguage(std::nullopt)) << "no language: detection";
    EXPECT_EQ(capitalizeFirst(QStringLiteral("javascript")), QStringLiteral("Javascript"));
    EXPECT_TRUE(buildCodeBlockNode()->attribute(attrs::kLanguage).is_null());
    EXPECT_EQ(buildCodeBlockNode(QStringLiteral("x"), QStringLiteral("go"))->plainText(), QStringLiteral("x"));
}

TEST(CodeBlockMarkdown, fencesBecomeCodeBlocksWithTheirLanguageAndNoTrailingWhiteSpace)
{
    struct Case {
        const char* markdown;
        Json language;
        const char* text;
    };
    // Each row shows one reading rule. The "plain" row loses two trailing spaces and a blank line,
    // an indented block becomes code with a null language, and of the info string "cpp extra" only
    // the first word is kept as the language.
    const std::vector<Case> cases = {
        {"```python\nprint(1)\n```\n", "python", "print(1)"},
        {"```\nplain  \n\n```\n", nullptr, "plain"},
        {"    indented\n", nullptr, "indented"},
        {"```cpp extra\nint a;   \n```\n", "cpp", "int a;"},
    };
    for (const Case& c : cases) {
        const Document document = applicationMarkdownToDocument(QString::fromUtf8(c.markdown));
        // Asserted rather than expected, because front() on an empty list below would be
        // undefined.
        ASSERT_EQ(document.topLevelBlocks().size(), 1u) << c.markdown;
        const Node& block = *document.topLevelBlocks().front();
        EXPECT_EQ(block.type(), blocks::kCode) << c.markdown;
        EXPECT_EQ(block.attribute(attrs::kLanguage), c.language) << c.markdown;
        EXPECT_TRUE(block.hasAttribute(attrs::kLanguage)) << "written as null, not left out";
        EXPECT_EQ(block.plainText(), QString::fromUtf8(c.text)) << c.markdown;
    }
    const Document mixed = applicationMarkdownToDocument(QStringLiteral("# Title\n\ntext\n\n```go\nx\n```\n"));
    ASSERT_EQ(mixed.topLevelBlocks().size(), 3u) << "the other blocks are read as before";
    EXPECT_EQ(mixed.topLevelBlocks()[0]->type(), blocks::kHeading);
}

TEST_F(CodeBlockTest, settingAutoStoresNoLanguageAndTheCaretGoesToTheEnd)
{
    openArticle(Json::array({code("abc", "python")}));
    // The caret starts at 1, away from the end, so its later place at 3, the length of "abc", can
    // only come from setCodeLanguage.
    select(Selection::collapsed(Path{0}, 1));
    ASSERT_TRUE(setCodeLanguage(*state, *node(Path{0}), QStringLiteral("auto")));
    EXPECT_TRUE(node(Path{0})->attribute(attrs::kLanguage).is_null());
    EXPECT_TRUE(node(Path{0})->hasAttribute(attrs::kLanguage));
    EXPECT_EQ(state->selection(), Selection::collapsed(Path{0}, 3));
    ASSERT_TRUE(setCodeLanguage(*state, *node(Path{0}), QStringLiteral("go")));
    EXPECT_EQ(node(Path{0})->attribute(attrs::kLanguage), Json("go"));
}

TEST_F(CodeBlockTest, tabAndShiftTabIndentAndUnindentTheCaretsLine)
{
    struct Case {
        const char* name;
        const char* text;
        int caret;
        bool shift;
        const char* after;
        int caretAfter;
    };
    // Tab puts two spaces at the start of the caret's line, wherever in it the caret stands. In
    // "ab\ncd" the second line starts at 3, so caret 4 becomes 6. Shift+Tab takes two spaces away:
    // caret 7 becomes 5, while caret 1 in "  ab" stops at 0 instead of going to -1. A line with a
    // single leading space is left alone.
    const std::vector<Case> cases = {
        {"tab at the start", "ab\ncd", 0, false, "  ab\ncd", 2},
        {"tab inside the second line", "ab\ncd", 4, false, "ab\n  cd", 6},
        {"tab at the end of the last line", "ab\ncd", 5, false, "ab\n  cd", 7},
        {"tab right after a line break", "ab\n", 3, false, "ab\n  ", 5},
        {"shift+tab inside an indented line", "ab\n    cd", 7, true, "ab\n  cd", 5},
        {"shift+tab near the line start stops at it", "  ab", 1, true, "ab", 0},
        {"shift+tab on a line with one space", "x\n ab", 3, true, "x\n ab", 3},
    };
    for (const Case& c : cases) {
        openArticle(Json::array({code(QString::fromUtf8(c.text))}));
        select(Selection::collapsed(Path{0}, c.caret));
        // Qt reports Shift+Tab as a key of its own, Key_Backtab, with Shift still among the
        // modifiers, so the test sends both.
        key(c.shift ? Qt::Key_Backtab : Qt::Key_Tab, c.shift ? Qt::ShiftModifier : Qt::NoModifier);
        EXPECT_EQ(textAt(Path{0}), QString::fromUtf8(c.after)) << c.name;
        EXPECT_EQ(state->selection(), Selection::collapsed(Path{0}, c.caretAfter)) << c.name;
        EXPECT_EQ(state->document().topLevelBlocks().size(), 1u) << c.name << ": the key goes nowhere else";
    }
    // The commands are called directly here, because the text alone cannot tell a key that was
    // consumed without effect from one that was passed on.
    openArticle(Json::array({code("x\n ab")}));
    select(Selection::collapsed(Path{0}, 3));
    EXPECT_EQ(outdentCodeLine(editor()), CommandResult::handled) << "consumed although nothing changed";
    select(Selection::single(Path{0}, 0, 2));
    EXPECT_EQ(indentCodeLine(editor()), CommandResult::ignored) << "a range is left to the other entries";
}

TEST_F(CodeBlockTest, shiftEnterMovesTheRestOfTheBlockIntoANewParagraph)
{
    openArticle(Json::array({code("one\ntwo\nthree")}));
    // "one\n" is four characters long, so offset 5 lies after the "t" of "two" and the split falls
    // inside a line, not at a line break.
    select(Selection::collapsed(Path{0}, 5));
    key(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(textAt(Path{0}), QStringLiteral("one\nt"));
    EXPECT_EQ(node(Path{1})->type(), blocks::kParagraph);
    EXPECT_EQ(textAt(Path{1}), QStringLiteral("wo\nthree")) << "later lines included";
    EXPECT_EQ(state->selection(), Selection::collapsed(Path{1}, 0));
}

TEST_F(CodeBlockTest, enterAndFormattingCharactersAreTypedLiterally)
{
    openArticle(Json::array({code("x")}));
    select(Selection::collapsed(Path{0}, 1));
    // These characters could open the slash menu, start a list or set formatting. In code they
    // have to stay as text, and Enter adds a line break to the same block instead of starting a
    // new one.
    QTest::keyClicks(editor().viewport(), QStringLiteral("/"));
    key(Qt::Key_Return);
    QTest::keyClicks(editor().viewport(), QStringLiteral("* _a_ ~~b~~"));
    // Pending work gets its turn first, so that a menu opened with a delay would still be noticed
    // below.
    settle();
    EXPECT_EQ(textAt(Path{0}), QStringLiteral("x/\n* _a_ ~~b~~"));
    EXPECT_EQ(editor().slashMenu(), nullptr);
    EXPECT_EQ(state->document().topLevelBlocks().size(), 1u);
    EXPECT_TRUE(node(Path{0})->delta()->ops().front().attributes.is_null()) << "no formatting applied";
}

TEST_F(CodeBlockTest, ctrlASelectsTheBlocksTextAndPasteInsertsOnlyPlainText)
{
    // The test keeps its own pointer to the registered clipboard, so it can change the contents
    // between pastes without registering again.
    auto clipboard = std::make_shared<HeldClipboard>();
    clipboard->data.plainText = QStringLiteral("bold");
    // Both forms hold the same word and only the HTML makes it bold, so the attributes of the
    // pasted text tell which form was taken.
    clipboard->data.html = QStringLiteral("<p><b>bold</b></p>");
    ServiceRegistry::instance().registerSingleton<ClipboardService>(clipboard);
    // The paragraph in front gives Ctrl+A something to spread to. The selection has to stay within
    // block 1, from 0 to 3, the length of "a\nb".
    openArticle(Json::array({{{"type", "paragraph"}, {"text", "p"}}, code("a\nb")}));
    select(Selection::collapsed(Path{1}, 1));
    key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(state->selection(), Selection::single(Path{1}, 0, 3));
    select(Selection::single(Path{1}, 1, 2));
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(textAt(Path{1}), QStringLiteral("aboldb")) << "the selected line break replaced";
    EXPECT_EQ(state->document().topLevelBlocks().size(), 2u);
    EXPECT_TRUE(node(Path{1})->delta()->ops().front().attributes.is_null());
    clipboard->data.plainText = QString();
    // The HTML is still on the clipboard at this point. Reporting the paste as handled keeps it
    // from going on to another paste command that could insert that HTML.
    select(Selection::collapsed(Path{1}, 0));
    EXPECT_EQ(pasteInCodeBlock(editor()), CommandResult::handled);
    EXPECT_EQ(textAt(Path{1}), QStringLiteral("aboldb")) << "an empty clipboard text changes nothing";
}

TEST_F(CodeBlockTest, ctrlVWithoutClipboardTextLeavesTheSelectedCodeStanding)
{
    auto clipboard = std::make_shared<HeldClipboard>();
    clipboard->data.html = QStringLiteral("<p><img src=\"https://img.test/a.png\"></p>");
    ServiceRegistry::instance().registerSingleton<ClipboardService>(clipboard);
    openArticle(Json::array({code("keep me")}));
    // "keep" is selected while the clipboard has HTML but no text. The paste has to find that out
    // before it removes the selection, or the word would be lost with nothing in its place.
    select(Selection::single(Path{0}, 0, 4));
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(textAt(Path{0}), QStringLiteral("keep me"));
    EXPECT_EQ(state->selection(), Selection::single(Path{0}, 0, 4));

    // The selection still covers "keep", so the same key now replaces it. The missing text was the
    // only thing that held the first paste back.
    clipboard->data.plainText = QStringLiteral("save");
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(textAt(Path{0}), QStringLiteral("save me"));
    (void)state->undo();
    // If removing and inserting were two undo steps, a single undo would leave " me" here.
    EXPECT_EQ(textAt(Path{0}), QStringLiteral("keep me")) << "the replacement is one undo step";
}

TEST(CodeHighlighting, spansOfACppSnippetKeepHighlightJsClassesAndItsText)
{
    const QString code = fixtureText(QStringLiteral("highlight_cpp.txt"));
    const QString html = fixtureText(QStringLiteral("highlight_cpp.html"));
    // Without this check an empty code text would match empty spans, and the comparison below
    // would prove nothing.
    ASSERT_FALSE(code.isEmpty());
    const std::vector<CodeSpan> spans = highlightHtmlToSpans(html);
    EXPECT_EQ(spansText(spans), code) << "the spans hold the code exactly, entities read";
    ASSERT_FALSE(spans.empty());
    // The class names come without the "hljs-" prefix of the HTML. Spans nest: the "meta" group
    // holds at index 1 a "keyword" group, whose own first child is the text "include".
    EXPECT_EQ(spans.front().className, QStringLiteral("meta"));
    ASSERT_TRUE(spans.front().isGroup);
    EXPECT_EQ(spans.front().children[1].className, QStringLiteral("keyword"));
    EXPECT_EQ(spans.front().children[1].children.front().text, QStringLiteral("include"));

    // Every class name met in the result, in order.
    QStringList classes;
    // A std::function, because the lambda has to call itself by name. It notes a span before going
    // into its children, so an outer class precedes the inner ones, and plain text, which has no
    // class, is passed over.
    std::function<void(const std::vector<CodeSpan>&)> walk = [&](const std::vector<CodeSpan>& list) {
        for (const CodeSpan& span : list) {
            if (!span.className.isEmpty())
                classes << span.className;
            walk(span.children);
        }
    };
    walk(spans);
    EXPECT_EQ(classes.mid(0, 8), (QStringList {"meta", "keyword", "string", "comment", "function", "type", "title", "params"}));

    const QList<QTextLayout::FormatRange> formats = spansToFormats(spans);
    // The loop does not stop at the first hit: where ranges overlap, the last one in the list
    // decides. A range's end is exclusive. An offset that no range covers gets a default format,
    // whose foreground has the style NoBrush, as the check on plain text expects.
    const auto formatAt = [&](int offset) {
        QTextCharFormat format;
        for (const auto& range : formats) {
            if (range.start <= offset && offset < range.start + range.length)
                format = range.format;
        }
        return format;
    };
    const int keyword = int(code.indexOf(QStringLiteral("return")));
    EXPECT_EQ(formatAt(keyword).foreground().color(), QColor::fromRgba(0xFF569CD6));
    EXPECT_EQ(formatAt(keyword).fontWeight(), QFont::Bold);
    // "Sums" is a word inside a comment, so the comment's format has to reach beyond the mark that
    // opens it.
    const int comment = int(code.indexOf(QStringLiteral("Sums")));
    EXPECT_EQ(formatAt(comment).foreground().color(), QColor::fromRgba(0xFF6A9955));
    EXPECT_TRUE(formatAt(comment).fontItalic());
    EXPECT_EQ(formatAt(int(code.indexOf(QStringLiteral("\"short\"")))).foreground().color(), QColor::fromRgba(0xFFCE9178));
    EXPECT_EQ(formatAt(int(code.indexOf(QStringLiteral("total =")))).foreground().style(), Qt::NoBrush)
        << "plain text keeps the block's own colour";
    EXPECT_FALSE(codeThemeStyle(QStringLiteral("no-such-class")).has_value());
    EXPECT_EQ(codeBlockTheme().front().first, QStringLiteral("root"));
}

TEST_F(CodeBlockTest, aBlockShowsPlainTextUntilItsSpansArriveAndCStaysPlain)
{
    // The highlighter is set before the article opens, so the block's first request already goes
    // to it. It records the last code and language and counts the requests.
    auto highlighter = std::make_shared<FixedHighlighter>(fixtureText(QStringLiteral("highlight_cpp.html")));
    setCodeHighlighter(highlighter);
    const QString snippet = fixtureText(QStringLiteral("highlight_cpp.txt"));
    openArticle(Json::array({code(snippet, "cpp"), code("int x;", "c")}));
    auto* view = dynamic_cast<CodeBlock*>(viewAt(Path{0}));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(test::spinUntil([&] { return view->isHighlighted(); }));
    EXPECT_EQ(highlighter->lastCode, snippet);
    EXPECT_EQ(highlighter->lastLanguage, QStringLiteral("cpp"));
    EXPECT_EQ(highlighter->requests, 1) << "the c block asked for nothing";
    auto* plain = dynamic_cast<CodeBlock*>(viewAt(Path{1}));
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->isHighlighted());

    // This answer reads as "other" while the block holds "int y;". Its ranges would colour the
    // wrong characters, so the block has to compare the text of the spans with its own before
    // using them.
    setCodeHighlighter(std::make_shared<FixedHighlighter>(QStringLiteral("<span class=\"hljs-keyword\">other</span>")));
    openArticle(Json::array({code("int y;")}));
    auto* mismatched = dynamic_cast<CodeBlock*>(viewAt(Path{0}));
    // A refused answer gives no sign to wait for, so the test lets pending work run twice before
    // it checks that nothing changed.
    settle();
    settle();
    EXPECT_FALSE(mismatched->isHighlighted()) << "a result that does not hold the text is not used";
}

// Answers after a while, so that the asking block can go away first.
class SlowHighlighter : public CodeHighlighter {
public:
    // The arguments are taken by value because the coroutine suspends: a reference into the asking
    // block could dangle by the time the code is used.
    QCoro::Task<std::optional<QString>> highlight(QString code, std::optional<QString>) override
    {
        co_await QCoro::sleepFor(std::chrono::milliseconds(50));
        ++answered;
        // The escaped text reads back as exactly the code, so its text would match that of a block
        // that is still there.
        co_return code.toHtmlEscaped();
    }
    int answered = 0;
};

TEST_F(CodeBlockTest, anAnswerForABlockThatWentAwayIsDropped)
{
    auto slow = std::make_shared<SlowHighlighter>();
    setCodeHighlighter(slow);
    openArticle(Json::array({code("int gone;", "cpp")}));
    ASSERT_NE(dynamic_cast<CodeBlock*>(viewAt(Path{0})), nullptr);
    // Opening another article within the 50 ms replaces the asking block while its request is
    // still under way.
    openArticle(Json::array({{{"type", "paragraph"}, {"text", "other"}}}));
    ASSERT_TRUE(test::spinUntil([&] { return slow->answered >= 1; }));
    // The counter rises before the coroutine returns, so whatever resumes on the asking side needs
    // a further turn to run.
    settle();
    EXPECT_EQ(textAt(Path{0}), QStringLiteral("other"));
}

TEST_F(CodeBlockTest, aDirectionChangeAsksAnAutoParentToBeLaidOutAgain)
{
    const Json nested = Json::array({code("abc")});
    openArticle(Json::array({{{"type", "bulleted_list"}, {"text", "auto"}, {"data", {{"textDirection", "auto"}}}, {"children", nested}},
                             {{"type", "bulleted_list"}, {"text", "fixed"}, {"data", {{"textDirection", "ltr"}}}, {"children", nested}}}));
    for (int index : {0, 1}) {
        BlockView& child = *viewAt(Path{index, 0});
        // Starts empty for each child, so the first call only records the direction. The third
        // call changes it and returns true for index 0, whose parent is "auto", and false for
        // index 1, whose parent is fixed to "ltr". The new direction is recorded in both cases.
        std::optional<Qt::LayoutDirection> last;
        EXPECT_FALSE(noteOwnBlockDirection(child, Qt::LeftToRight, last)) << "the first layout has nothing to compare";
        EXPECT_FALSE(noteOwnBlockDirection(child, Qt::LeftToRight, last)) << "unchanged";
        EXPECT_EQ(noteOwnBlockDirection(child, Qt::RightToLeft, last), index == 0) << "only an auto parent is asked";
        EXPECT_EQ(last, Qt::RightToLeft);
    }
    // The same change made through the document: the view has to take its direction from the
    // node's new attribute.
    Transaction turn = state->transaction();
    turn.updateNode(*node(Path{0, 0}), Json {{"textDirection", "rtl"}});
    state->apply(std::move(turn));
    settle();
    EXPECT_EQ(viewAt(Path{0, 0})->textDirection(), Qt::RightToLeft);
}

TEST_F(CodeBlockTest, thePickerShowsTheLanguageAndItsListMarksItOrNothing)
{
    // Three cases for the picker: no language, one from its list and one outside it.
    openArticle(Json::array({code("x"), code("y", "python"), code("z", "rust")}));
    ASSERT_TRUE(test::spinUntil([&] { return editor().findChildren<CodeLanguagePicker*>().size() == 3; }));
    const auto pickerOf = [&](int index) { return dynamic_cast<CodeLanguagePicker*>(viewAt(Path{index})->hostedWidget()); };
    EXPECT_EQ(pickerOf(0)->label(), QStringLiteral("Auto "));
    EXPECT_EQ(pickerOf(1)->label(), QStringLiteral("Python "));

    // The popup's content may not be there as soon as open() returns, so the list is looked up
    // again on each turn. The result is null if it does not appear in time.
    const auto openList = [&](int index) -> CodeLanguageList* {
        CodeLanguagePicker* picker = pickerOf(index);
        picker->popover()->open();
        CodeLanguageList* list = nullptr;
        test::spinUntil([&] {
            list = picker->popover()->popupEntry() ? picker->popover()->popupEntry()->findChild<CodeLanguageList*>() : nullptr;
            return list != nullptr;
        });
        return list;
    };
    const auto marked = [](CodeLanguageList* list) {
        QStringList labels;
        for (CodeLanguageRow* row : list->rows()) {
            if (row->showsCheckMark())
                labels << row->label()->text();
        }
        return labels;
    };
    CodeLanguageList* autoList = openList(0);
    ASSERT_NE(autoList, nullptr);
    ASSERT_EQ(autoList->rows().size(), 13);
    EXPECT_EQ(autoList->rows()[0]->label()->text(), QStringLiteral("Auto"));
    EXPECT_EQ(autoList->rows()[12]->label()->text(), QStringLiteral("Typescript"));
    EXPECT_TRUE(marked(autoList).isEmpty()) << "a block without a language marks no row, not even Auto";
    closePopovers();
    EXPECT_EQ(marked(openList(1)), QStringList {QStringLiteral("Python")});
    closePopovers();
    CodeLanguageList* rustList = openList(2);
    EXPECT_TRUE(marked(rustList).isEmpty()) << "a language outside the list marks nothing";

    // Row 8 is kotlin. The choice puts the caret at the end of "z", offset 1, as setCodeLanguage
    // does, and closes the popover by itself, while the label may follow a little later.
    QTest::mouseClick(rustList->rows()[8], Qt::LeftButton);
    EXPECT_EQ(node(Path{2})->attribute(attrs::kLanguage), Json("kotlin"));
    EXPECT_EQ(state->selection(), Selection::collapsed(Path{2}, 1));
    ASSERT_TRUE(test::spinUntil([&] { return pickerOf(2)->label() == QStringLiteral("Kotlin "); }));
    EXPECT_EQ(PopoverManager::instance().openCount(), 0);
}

TEST_F(CodeBlockTest, theHiddenPageHighlightsASnippetAsTheFixtureSays)
{
    if (!codeHighlighterAvailable())
        GTEST_SKIP() << "no browser engine can start here";
    std::shared_ptr<CodeHighlighter> page = makeBrowserCodeHighlighter();
    const QString snippet = fixtureText(QStringLiteral("highlight_cpp.txt"));
    const std::optional<QString> html = test::awaitTask(page->highlight(snippet, QStringLiteral("cpp")), 60'000);
    ASSERT_TRUE(html.has_value());
    // Both sides are compared as spans and not as HTML strings, so markup that is written
    // differently but reads the same does not fail the test.
    EXPECT_EQ(highlightHtmlToSpans(*html), highlightHtmlToSpans(fixtureText(QStringLiteral("highlight_cpp.html"))));
    // Without a language the page has to detect one. Only the presence of a marked keyword is
    // checked, not which language was found.
    const std::optional<QString> detected =
        test::awaitTask(page->highlight(QStringLiteral("def f(x):\n    return x  # python\n"), std::nullopt), 60'000);
    ASSERT_TRUE(detected.has_value());
    EXPECT_TRUE(detected->contains(QStringLiteral("hljs-keyword"))) << detected->toStdString();
}

} // namespace
} // namespace ltt::editor::testing
