// The Markdown decoder builds blocks straight from the parser's tree; reading the HTML the
// Markdown renders to must give the very same document, whatever the Markdown holds.

#include "editor/core/markdown_decoder.h"

#include <gtest/gtest.h>

#include <random>

namespace ltt::editor {
namespace {

// Seeded Markdown articles: headings, paragraphs with marks and links, nested, ordered and task
// lists, tables, code, quotes, CJK text and raw HTML, balanced and not.
class MarkdownCorpus {
public:
    // Each random choice advances the one generator, so a seed stands for a whole article, and
    // adding or reordering a draw changes what comes after it. The standard fixes the output of
    // mt19937 but not that of uniform_int_distribution, so a seed may give another article with
    // another standard library.
    explicit MarkdownCorpus(unsigned seed) : m_random(seed) {}

    std::string article()
    {
        std::string out;
        // About one block in seven is followed by a single line break instead of a blank line, so
        // that the next block may run into it, as a paragraph does with the text line below it.
        for (int i = number(1, 12); i > 0; --i)
            out += block(0) + (chance(85) ? "\n\n" : "\n");
        if (chance(10)) {
            std::string crlf;
            for (char c : out)
                crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
            out = std::move(crlf);
        }
        return out;
    }

private:
    int number(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    bool chance(int percent) { return number(1, 100) <= percent; }
    // The array is taken by reference so that its size is deduced, also from a braced list. The
    // pointer returned stays valid after such a temporary list is gone because the entries are
    // string literals. Repeating an entry makes it more likely.
    template<size_t N>
    const char* pick(const char* const (&items)[N]) { return items[number(0, int(N) - 1)]; }

    std::string word()
    {
        // Many of these are markup only in some places: "1." and "2)" can open a list at the start
        // of a line, and the underscores in snake_case must not start emphasis.
        static const char* const words[] = {"编辑器", "文档", "快速", "段落", "Markdown", "word", "x", "中文字", "😀",
                                            "a_b", "snake_case", "1.", "2)", "&amp;", "&copy;", "&#x4e2d;", "\\*", "\\_",
                                            "<", ">", "&", "\"q\"", "'s", "http://auto.test", "末尾。", "（括号）", "tab\tbed"};
        return pick(words);
    }

    std::string inlineRun(int depth)
    {
        std::string out;
        for (int i = number(1, 6); i > 0; --i) {
            // Pieces are joined by a space, by nothing, by a soft line break, or by a hard one
            // written as two spaces or a backslash before the newline.
            if (!out.empty())
                out += pick({" ", " ", " ", "  ", "", "\n", "  \n", "\\\n"});
            // Past depth 2 the kind is 0, a plain word, which ends the recursion. Otherwise ten of
            // the twenty values, 0 and 11 to 19, fall through to a word as well.
            const int kind = depth > 2 ? 0 : number(0, 19);
            switch (kind) {
            case 1: out += "**" + inlineRun(depth + 1) + "**"; break;
            case 2: out += "*" + inlineRun(depth + 1) + "*"; break;
            case 3: out += "_" + word() + "_"; break;
            case 4: out += "~~" + inlineRun(depth + 1) + "~~"; break;
            case 5: out += std::string("`") + pick({"code", "a  b", " x ", "<b>", "中 文"}) + "`"; break;
            case 6:
                // The targets include spaces in angle brackets, parentheses, non-ASCII letters and
                // several schemes, since escaping and filtering of links must come out the same on
                // both ways.
                out += "[" + inlineRun(depth + 1) + "](" + pick({"https://x.test/a", "https://x.test/中文?q=1&r=2", "<https://x.test/a b>",
                                                                  "javascript:alert(1)", "mailto:a@b.test", "/relative", "#anchor",
                                                                  "https://x.test/(paren)", "https://x.test/[b]", "https://x.test/'q'"})
                    + (chance(30) ? " \"title\"" : "") + ")";
                break;
            case 7:
                out += std::string("![") + pick({"", "alt", "图"}) + "](" + pick({"https://i.test/p.png", "", "<>", "i.png", "https://i.test/图 1.png"}) + ")";
                break;
            case 8: out += pick({"<b>bold</b>", "<u>under</u>", "<span style=\"color:#f00\">red</span>", "<br>", "<em>e</em>",
                                 "<img src=\"https://i.test/w.png\" width=\"40\">", "<!-- note -->", "<a href=\"https://h.test\">h</a>",
                                 "<code>c</code>", "<kbd>K</kbd>", "<div>in</div>", "<p>para</p>", "<del>d</del> <ins>i</ins>"});
                break;
            case 10:
                // Markup whose reading depends on the rest of the document, now and then.
                out += chance(20) ? pick({"<b>open", "</i>", "<input type=\"checkbox\" checked>", "<td>"}) : word();
                break;
            case 9: out += "***" + word() + "***"; break;
            default: out += word();
            }
        }
        return out;
    }

    std::string indent(const std::string& text, const std::string& first, const std::string& rest)
    {
        // The prefix `rest` goes after a newline only if more text follows: "a\nb\n" with "> " and
        // two spaces becomes "> a\n  b\n".
        std::string out = first;
        for (size_t i = 0; i < text.size(); ++i) {
            out += text[i];
            if (text[i] == '\n' && i + 1 < text.size())
                out += rest;
        }
        return out;
    }

    std::string list(int depth)
    {
        std::string out;
        const bool ordered = chance(40);
        const bool loose = chance(30);
        const int start = number(1, 3);
        // The limit is drawn again before each pass, which favours short lists: a second item
        // comes with chance 3/4, a third with 3/8 and a fourth with 3/32.
        for (int i = 0; i < number(1, 4); ++i) {
            std::string marker = ordered ? std::to_string(start + i) + ". " : std::string(pick({"- ", "* ", "+ "}));
            if (!ordered && chance(30))
                marker += pick({"[ ] ", "[x] ", "[X] "});
            std::string item = inlineRun(1);
            if (depth < 3 && chance(35))
                item += std::string(loose ? "\n\n" : "\n") + list(depth + 1);
            else if (depth < 3 && chance(15))
                item += std::string("\n\n") + block(depth + 1);
            // Continuation lines are indented to where the item's content starts, or nested blocks
            // would fall out of the item. A task box is part of the content, so its four
            // characters are taken off: "- [x] " gives 6 - 4 = 2 spaces, while "1. " gives 3.
            out += indent(item, marker, std::string(marker.size() - (marker.size() > 4 && marker[marker.size() - 2] == ']' ? 4 : 0), ' '));
            out += loose ? "\n\n" : "\n";
        }
        return out;
    }

    std::string table()
    {
        const int columns = number(1, 4);
        std::string out = "|";
        for (int c = 0; c < columns; ++c)
            out += " " + word() + " |";
        out += "\n|";
        for (int c = 0; c < columns; ++c)
            out += std::string(pick({"---", ":--", "--:", ":-:"})) + "|";
        for (int r = number(0, 3); r > 0; --r) {
            out += "\n|";
            // Rows may be shorter than the header, have no cells at all, or have one cell too
            // many.
            for (int c = number(0, columns + 1); c > 0; --c)
                out += " " + (chance(70) ? inlineRun(2) : std::string(pick({"", "a \\| b", "**b**", "<br>", "<b>x</b>"}))) + " |";
        }
        // Inline text can hold line breaks, which would end the row early. Real rows begin with
        // "|", so a newline followed by anything else becomes a space. The test against back()
        // keeps the look at the next character inside the string.
        for (char& c : out) {
            if (c == '\n' && &c != &out.back() && (&c)[1] != '|')
                c = ' ';
        }
        return out;
    }

    std::string block(int depth)
    {
        // Past depth 2 only values 0 to 3 are drawn: text, the two heading forms and a rule. None
        // of them calls block() again, so nesting ends there. Lists have two values and so come up
        // twice as often as tables.
        switch (number(0, depth > 2 ? 3 : 13)) {
        case 1: return std::string(size_t(number(1, 6)), '#') + " " + inlineRun(1) + (chance(10) ? " ##" : "");
        case 2: return word() + " " + word() + "\n" + pick({"===", "---"});
        case 3: return pick({"---", "***", "___"});
        case 4:
        case 5: return list(depth);
        case 6: return table();
        case 7: {
            const std::string fence = chance(80) ? "```" : "~~~";
            return fence + pick({"", "cpp", "python extra", "中文", "c++", "js"}) + "\n" + pick({"int a = 1;\n  b < c;", "", "中文\n\n空行", "a\tb  ", "<b>not html</b>", "&amp;"}) + "\n" + fence;
        }
        case 8: return std::string("    ") + pick({"indented code", "x = 1\n    y = 2"});
        case 9: return indent(block(depth + 1), "> ", chance(50) ? "> " : "");
        // Half of the quotes carry ">" on the first line only. A paragraph still continues without
        // it, while other blocks may end the quote there.
        case 10:
            return pick({"<div align=\"center\">\n<img src=\"https://i.test/c.png\">\n</div>", "<p>raw <b>para</b></p>", "<!-- comment -->",
                         "<script>var x = 1;</script>", "<pre>raw\npre</pre>",
                         "<style>p{}</style>", "<h2>raw heading</h2>", "<span>inline block</span>", "<blockquote>raw quote</blockquote>"});
        case 11:
            if (chance(25))
                return pick({"<div>\n\n*md inside*\n\n</div>", "<div>open", "</div>", "<table><tr><td>cell</td></tr></table>",
                             "<ul><li>raw item</li></ul>", "<!-- never closed",
                             "<details>\n<summary>more</summary>\n\ntext\n\n</details>"});
            return inlineRun(0);
        default: return inlineRun(0);
        }
    }

    std::mt19937 m_random;
};

TEST(MarkdownDecoderTest, readsEveryGeneratedArticleAsTheRenderedHtmlReads)
{
    // One decoder reads all the articles, so anything it kept from one call to the next would show
    // up as a difference.
    const MarkdownDecoder decoder;
    for (unsigned seed = 1; seed <= 400; ++seed) {
        const QString markdown = QString::fromStdString(MarkdownCorpus(seed).article());
        const QByteArray direct = decoder.decode(markdown).toJsonText(1);
        const QByteArray throughHtml = decoder.decodeThroughHtml(markdown).toJsonText(1);
        // The message holds the seed and the whole article, and the corpus is built anew for each
        // seed, so a failure can be repeated without running the earlier ones.
        ASSERT_EQ(direct.toStdString(), throughHtml.toStdString()) << "seed " << seed << ":\n" << markdown.toStdString();
    }
}

TEST(MarkdownDecoderTest, readsEdgeCasesAsTheRenderedHtmlReads)
{
    const MarkdownDecoder decoder;
    // Chosen corners: blank input, images as the first or only content of a block, a tag left open
    // across paragraphs, a table row longer than its header, URLs with escapes and quotes, and
    // wide or no-break spaces at the end of a text.
    const char* const cases[] = {
        "",
        "   ",
        "# ",
        "![](https://i.test/a.png)",
        "# Title ![](https://i.test/a.png) after",
        "- ![](https://i.test/a.png) item",
        "- [ ] \n- [x]",
        "> ",
        "text <b>bold\n\nnext paragraph",
        "<div>\n\n**inside**\n\n</div>\n\nafter",
        "- a\n  <div>b</div>\n- <script>x</script>\n  text",
        "| a |\n|---|\n| <b>1</b> | extra |",
        "[**go**](https://x.test/a%20b) and [`c`](https://x.test/?a=1&b='2')",
        "a\u3000b\u00a0c  \u3000",
        "``` lang\u3000x\ncode\n```",
        "1. one\n   - [x] done\n\n   ```js\n   x\n   ```\n2. two\n\n> q\n>\n> inner",
    };
    for (const char* c : cases) {
        const QString markdown = QString::fromUtf8(c);
        EXPECT_EQ(decoder.decode(markdown).toJsonText(1).toStdString(), decoder.decodeThroughHtml(markdown).toJsonText(1).toStdString())
            << c;
    }
    std::string deep;
    // Three hundred nested quotes, far deeper than the generator goes, since it draws no quote
    // past depth 2.
    for (int i = 0; i < 300; ++i)
        deep += "> ";
    deep += "deep";
    const QString markdown = QString::fromStdString(deep);
    EXPECT_EQ(decoder.decode(markdown).toJsonText(1), decoder.decodeThroughHtml(markdown).toJsonText(1));
}

// The parser's buffers for one block outgrow the blocks its memory is taken from.
TEST(MarkdownDecoderTest, readsBlocksLargerThanTheParsersMemoryBlocks)
{
    const MarkdownDecoder decoder;
    const QString line = QStringLiteral("代码 code line with **no** emphasis\n");
    // About a million UTF-16 units in a single code block. The asterisks in each line must
    // survive, because emphasis is not read inside a fence.
    const QString code = QStringLiteral("```\n") + line.repeated(30000) + QStringLiteral("```\n\n");
    const QString paragraph = QStringLiteral("长段落 *word* ").repeated(80000);
    const QString markdown = code + paragraph + QStringLiteral("\n\n| a | b |\n|---|---|\n| 1 | 2 |\n");
    const Document document = decoder.decode(markdown);
    ASSERT_EQ(document.root().childCount(), 3);
    // The newline before the closing fence is not part of the code, hence one unit less.
    EXPECT_EQ(document.root().child(0)->plainText(), line.repeated(30000).chopped(1));
    // The asterisks are gone and the space at the paragraph's end is trimmed: 9 * 80000 - 1 =
    // 719999 units.
    EXPECT_EQ(document.root().child(1)->textLength(), QStringLiteral("长段落 word ").repeated(80000).size() - 1);
    EXPECT_EQ(document.toJsonText(1), decoder.decodeThroughHtml(markdown).toJsonText(1));
}

} // namespace
} // namespace ltt::editor
