// Pictures of the article editor with every standard block type, in the light and the dark
// theme (gallery/editor-article-light.png, gallery/editor-article-dark.png in the build folder),
// for a person to look at, and the video content editor with its hint (gallery/editor-video-*.png).
// The own block types are shown by their parts.

#include "editor_pages_fixture.h"

#include "support/test_paths.h"

#include <QDir>

namespace ltt::editor::testing {
namespace {

// Builds one document out of many block types and saves pictures of the editor in both themes. The
// helpers work from the inside out: run() makes a piece of text and omits the attributes key when
// there are none, textBlock() puts such pieces into a block, cell() wraps a block for a table, and
// everyStandardBlock() joins it all. Each test sets the theme, opens a document and grabs the page
// into a file. A test fails when a picture cannot be saved; its look is not compared with
// anything.
Json run(const char* text, Json attributes = Json::object())
{
    Json op = {{"insert", text}};
    if (!attributes.empty())
        op["attributes"] = std::move(attributes);
    return op;
}

// The text goes into data as "delta", beside the settings of the type, such as the level of a
// heading. The children key is written only when there are any, as for the indented list item.
Json textBlock(const char* type, Json delta, Json data = Json::object(), Json children = Json::array())
{
    data["delta"] = std::move(delta);
    Json node = {{"type", type}, {"data", std::move(data)}};
    if (!children.empty())
        node["children"] = std::move(children);
    return node;
}

// A cell carries its own place, counted from 0, and keeps its text in a child paragraph instead of
// its own data. The positions must fit the rowsLen and colsLen of the table.
Json cell(int row, int column, const char* text)
{
    return {{"type", "table/cell"},
            {"data", {{"rowPosition", row}, {"colPosition", column}}},
            {"children", Json::array({textBlock("paragraph", Json::array({run(text)}))})}};
}

// The order matters, because the article test selects text by position. Counting top-level blocks
// from 0, the quote is number 11; the indented list item is a child and does not count. A block
// inserted before the quote would move that selection elsewhere.
Document everyStandardBlock()
{
    Json blocks = Json::array({
        textBlock("heading", Json::array({run("春季新品上市：一篇文章的样子")}), {{"level", 1}}),
        textBlock("paragraph", Json::array({run("正文用文档字号书写，可以"), run("加粗", {{"bold", true}}), run("、"),
                                            run("斜体", {{"italic", true}}), run("、"), run("下划线", {{"underline", true}}),
                                            run("、"), run("删除线", {{"strikethrough", true}}), run("，也可以加"),
                                            run("链接", {{"href", "https://example.com"}}), run("和"),
                                            run("inline code", {{"code", true}}), run("。")})),
        textBlock("paragraph", Json::array({run("文字颜色", {{"font_color", "0xffe53935"}}), run(" 与 "),
                                            run("背景颜色", {{"bg_color", "0x4cffeb3b"}}), run("，块也可以有底色。")}),
                  {{"bgColor", "them_color_tint5"}}),
        textBlock("heading", Json::array({run("二级标题")}), {{"level", 2}}),
        textBlock("bulleted_list", Json::array({run("无序列表的一项")}), Json::object(),
                  Json::array({textBlock("bulleted_list", Json::array({run("缩进 26 像素的子项")}))})),
        textBlock("bulleted_list", Json::array({run("第二项")})),
        textBlock("numbered_list", Json::array({run("第一步：选题")})),
        textBlock("numbered_list", Json::array({run("第二步：写作")})),
        textBlock("heading", Json::array({run("三级标题")}), {{"level", 3}}),
        textBlock("todo_list", Json::array({run("已完成的待办")}), {{"checked", true}}),
        textBlock("todo_list", Json::array({run("未完成的待办")}), {{"checked", false}}),
        textBlock("quote", Json::array({run("引用：好的内容值得被更多人看到。")})),
        {{"type", "divider"}, {"data", Json::object()}},
        {{"type", "table"},
         {"data", {{"rowsLen", 2}, {"colsLen", 3}}},
         {"children", Json::array({cell(0, 0, "平台"), cell(0, 1, "阅读"), cell(0, 2, "点赞"), cell(1, 0, "头条"),
                                   cell(1, 1, "1.2万"), cell(1, 2, "860")})}},
        textBlock("heading", Json::array(), {{"level", 4}}),
        textBlock("paragraph", Json::array()),
    });
    // The blocks become the children of the page root, so a block's place in the array is also its
    // path.
    Json root = {{"document", {{"type", "page"}, {"data", Json::object()}, {"children", blocks}}}};
    return *Document::fromJson(root);
}

// Adds nothing to the fixture, but gives the pictures a suite name by which a test filter can pick
// them or leave them out.
class EditorGallery : public EditorPagesTest {};

TEST_F(EditorGallery, articleEditorInBothThemes)
{
    const QString folder = test::buildPath(QStringLiteral("gallery"));
    // Saving a picture does not create folders, so this one has to exist first.
    QDir().mkpath(folder);
    for (Brightness brightness : {Brightness::light, Brightness::dark}) {
        // Set before the document is opened, so that the page is set up under this theme.
        ThemeController::instance().setBrightness(brightness, false);
        openDocument(PageKind::article, everyStandardBlock(), QSize(900, 760));
        editor().setFocus();
        // Path 11 is the quote. Its first three characters are the lead-in word and the colon, so
        // 3 to 7 marks the four characters after them and gives the floating toolbar a selection
        // to appear for.
        state->updateSelection(Selection::single(Path{11}, 3, 7));
        ASSERT_TRUE(test::spinUntil([&] { return editor().floatingToolbar()->isVisible(); }));
        settle();
        const QString name = brightness == Brightness::light ? QStringLiteral("light") : QStringLiteral("dark");
        const QString file = QDir(folder).filePath(QStringLiteral("editor-article-%1.png").arg(name));
        ASSERT_TRUE(page->grab().save(file)) << file.toStdString();
    }
    // The controller is shared by the whole test program and the loop ends on dark, so light is
    // put back for the tests that follow.
    ThemeController::instance().setBrightness(Brightness::light, false);
}

TEST_F(EditorGallery, videoContentEditorWithItsHintInBothThemes)
{
    const QString folder = test::buildPath(QStringLiteral("gallery"));
    QDir().mkpath(folder);
    for (Brightness brightness : {Brightness::light, Brightness::dark}) {
        ThemeController::instance().setBrightness(brightness, false);
        // The document is blank because the hint is what this picture has to show.
        openDocument(PageKind::video, blankDocument(), QSize(520, 220));
        const QString name = brightness == Brightness::light ? QStringLiteral("light") : QStringLiteral("dark");
        const QString file = QDir(folder).filePath(QStringLiteral("editor-video-%1.png").arg(name));
        ASSERT_TRUE(page->grab().save(file)) << file.toStdString();
    }
    ThemeController::instance().setBrightness(Brightness::light, false);
}

} // namespace
} // namespace ltt::editor::testing
