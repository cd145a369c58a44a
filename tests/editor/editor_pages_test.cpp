// The two editor pages as a user meets them: where the caret starts, the hints, the heading
// sizes, the tap below the document, the toolbar's direction items, the video editor's smaller
// configuration and the floating toolbar's tests.

#include "editor_pages_fixture.h"

#include "core/translator.h"
#include "editor/block_builder_map.h"
#include "editor/core/block_types.h"
#include "editor/document_focus.h"
#include "editor/editor_extensions.h"
#include "editor/view/floating_toolbar.h"
#include "editor/view/standard_blocks.h"
#include "support/spin.h"

#include <QLabel>

namespace ltt::editor::testing {
namespace {

// Opens whole editor pages, sends them mouse and key input, and checks the document, selection and
// style that come out. Tests build compact JSON with the two helpers below, open it through the
// fixture and read the result from the state or the live widgets; some call the functions behind
// the pages directly, on documents that are not shown. Several tests open one page after another,
// and each open destroys the previous state and page, so a pointer taken from a page must be
// fetched again. Tests that change the theme return to light before they end.
Json block(const char* type, const char* text, Json data = Json::object())
{
    return Json{{"type", type}, {"text", text}, {"data", std::move(data)}};
}
Json box(const char* type)
{
    return Json{{"type", type}, {"data", Json::object()}};
}

class PagesTest : public EditorPagesTest {};

struct FocusCase {
    const char* name;
    Json blocks;
    InitialFocus expected;
};

TEST_F(PagesTest, initialFocusFollowsTheDocumentsText)
{
    // The caret is asked for when the document has no block, or when it has text blocks and all of
    // them are empty. It goes to the first text block, so the picture at 0 is passed over and the
    // heading at 1 gets it. With no block at all the answer is still Path{0}. One block with text,
    // or no text block among the blocks, gives the default value.
    const std::vector<FocusCase> cases = {
        {"no block", Json::array(), {true, Selection::collapsed(Path{0}, 0)}},
        {"one empty paragraph", Json::array({block("paragraph", "")}), {true, Selection::collapsed(Path{0}, 0)}},
        {"only empty text blocks", Json::array({box("image"), block("heading", ""), block("paragraph", "")}),
         {true, Selection::collapsed(Path{1}, 0)}},
        {"any text", Json::array({block("paragraph", ""), block("paragraph", "words")}), {}},
        {"a picture and no text block", Json::array({box("image")}), {}},
    };
    for (const FocusCase& c : cases)
        EXPECT_EQ(computeInitialFocus(documentOf(c.blocks)), c.expected) << c.name;
}

TEST_F(PagesTest, aNewDocumentOpensWithTheCaretInItAndTheSlashHint)
{
    openDocument(PageKind::article, blankDocument());
    // Focus arrives through the event loop, so the test waits for it before it reads the
    // selection.
    ASSERT_TRUE(test::spinUntil([&] { return editor().hasFocus(); }));
    EXPECT_EQ(state->selection(), Selection::collapsed(Path{0}, 0));
    EXPECT_EQ(placeholderAt(Path{0}), translate(QStringLiteral("editor.slashPlaceHolder")));
    // If the lookup handed back the key itself, the comparison above would still hold, with the
    // key on both sides. This line rules that out.
    EXPECT_FALSE(placeholderAt(Path{0}).startsWith(QStringLiteral("editor."))) << "the key has a text";

    // Both paragraphs are empty, so it is the number of blocks and not their text that removes the
    // hint.
    open(PageKind::article, Json::array({block("paragraph", ""), block("paragraph", "")}));
    EXPECT_EQ(placeholderAt(Path{0}), QString()) << "a second paragraph takes the hint away";
    EXPECT_EQ(placeholderAt(Path{1}), QString());
}

TEST_F(PagesTest, aNewVideoViewShowsTheVideoHintAlsoInsideATableCell)
{
    openDocument(PageKind::video, blankDocument());
    ASSERT_TRUE(test::spinUntil([&] { return editor().hasFocus(); }));
    const QString hint = translate(QStringLiteral("creation.videoContentHintText"));
    EXPECT_FALSE(hint.startsWith(QStringLiteral("creation.")));
    EXPECT_EQ(placeholderAt(Path{0}), hint);
    // Nothing was clicked first: the letter reaches the paragraph only if opening the page has
    // left a working caret there.
    QTest::keyClicks(editor().viewport(), QStringLiteral("x"));
    EXPECT_EQ(node(Path{0})->plainText(), QStringLiteral("x"));

    const Json cell = {{"type", "table/cell"}, {"data", {{"rowPosition", 0}, {"colPosition", 0}}},
                       {"children", Json::array({block("paragraph", "")})}};
    // The document is named: a node reached through a temporary one dies with it at the semicolon.
    const Document inCell = documentOf(Json::array({{{"type", "table"}, {"data", {{"rowsLen", 1}, {"colsLen", 1}}},
                                                     {"children", Json::array({cell})}}}));
    // The path goes through the table and the cell to the paragraph. The two placeholder functions
    // are then asked about the same node and must differ.
    const Node& paragraphInCell = *inCell.nodeAtPath(Path{0, 0, 0});
    EXPECT_EQ(videoParagraphPlaceholder(paragraphInCell), hint);
    EXPECT_EQ(paragraphPlaceholder(paragraphInCell), QString()) << "the article editor shows none in a cell";
}

TEST_F(PagesTest, headingsTakeTheirLevelsSizeOverTheDocumentFontSize)
{
    documentAppearance->syncFontSize(18);
    open(PageKind::article, Json::array({block("heading", "title")}));
    const BlockBuilder& heading = *page->blockBuilders().get(blocks::kHeading);
    // With the base at 18 the levels 1 to 6 add 16, 12, 8, 4, 2 and 0, so level 2 gives 30. Levels
    // outside that range, here 7 and 0, fall back to the plain base size.
    const std::vector<std::pair<Json, qreal>> cases = {{1, 34}, {2, 30}, {3, 26}, {4, 22}, {5, 20}, {6, 18},
                                                       {7, 18}, {0, 18}};
    for (const auto& [level, size] : cases) {
        // The document needs a name here too, because the node passed on below belongs to it.
        const Document document = documentOf(Json::array({block("heading", "h", {{"level", level}})}));
        const EditorTextStyle style = heading.configuration.textStyleFor(*document.nodeAtPath(Path{0}));
        EXPECT_EQ(style.pixelSize, size) << level.dump();
        EXPECT_EQ(style.weight, 600);
    }
    // The margins run left, top, right, bottom: 12 above the heading and 4 below it.
    EXPECT_EQ(heading.configuration.paddingFor(*node(Path{0})), QMarginsF(0, 12, 0, 4));
    EXPECT_EQ(editor().editorStyle().baseFontSize(), 18);
}

TEST_F(PagesTest, theEditorFollowsTheThemeAndTheDocumentFontSize)
{
    open(PageKind::article, Json::array({block("paragraph", "a")}));
    EXPECT_EQ(editor().editorStyle().text.normal.color, lightAppColors().text);
    EXPECT_EQ(editor().editorStyle().cursorColor, applicationTheme().primaryColor);
    // The page stays open and no events are processed before the checks, so the editor and its
    // floating toolbar have to restyle themselves while the brightness is being set.
    ThemeController::instance().setBrightness(Brightness::dark, false);
    EXPECT_TRUE(editor().editorStyle().isDark);
    EXPECT_EQ(editor().editorStyle().text.normal.color, darkAppColors().text);
    EXPECT_EQ(editor().floatingToolbar()->toolbarStyle().backgroundColor, QColor(0x42, 0x42, 0x42));
    EXPECT_FALSE(editor().floatingToolbar()->toolbarStyle().borderColor.isValid()) << "no border in the dark theme";
    ThemeController::instance().setBrightness(Brightness::light, false);
    EXPECT_EQ(editor().floatingToolbar()->toolbarStyle().borderWidth, 0.5);
    documentAppearance->syncFontSize(20);
    EXPECT_EQ(editor().editorStyle().baseFontSize(), 20);
    // The size of code text follows the base as well: 18 when the base is 20.
    EXPECT_EQ(editor().editorStyle().text.code.pixelSize, 18);
}

TEST_F(PagesTest, aPageOpenedWhileTheThemeChangesTakesTheNewThemesColoursAtTheChangesEnd)
{
    for (const PageKind kind : {PageKind::article, PageKind::video}) {
        // Each round starts from a settled light theme; otherwise the second one would begin in
        // the dark theme and have no change to animate.
        ThemeController::instance().setBrightness(Brightness::light, false);
        ThemeController::instance().setBrightness(Brightness::dark, true);
        // A frame between the two themes: the brightness is already the new one.
        ASSERT_TRUE(test::spinUntil([] { return appColors() != lightAppColors() && appColors() != darkAppColors(); }));
        // The page is built from blended colours while the brightness already reads dark. If it
        // refreshed only when the brightness changes, it would keep the blend after the
        // animation's end.
        open(kind, Json::array({block("paragraph", "a")}));
        ASSERT_TRUE(test::spinUntil([] { return appColors() == darkAppColors(); }));
        QCoreApplication::processEvents();
        EXPECT_EQ(editor().editorStyle().colors.background, darkAppColors().surface) << "a white page in the dark theme";
        EXPECT_EQ(editor().editorStyle().text.normal.color, darkAppColors().text);
    }
    ThemeController::instance().setBrightness(Brightness::light, false);
}

struct TapCase {
    const char* name;
    PageKind kind;
    Json blocks;
    // Counted after the tap: one more than in `blocks` when a paragraph was appended, the same
    // number when the empty last one was reused.
    int blockCount;
    Path caret;
};

TEST_F(PagesTest, aTapBelowTheLastBlockAppendsOrReusesAnEmptyParagraph)
{
    // Being empty is not enough for reuse: the empty heading in the third row still gets a new
    // paragraph after it, which makes three blocks with the caret in the last.
    const std::vector<TapCase> cases = {
        {"ends with a picture", PageKind::article, Json::array({block("paragraph", "a"), box("image")}), 3, Path{2}},
        {"ends with an empty paragraph", PageKind::article, Json::array({block("paragraph", "a"), block("paragraph", "")}),
         2, Path{1}},
        {"ends with an empty heading", PageKind::article, Json::array({block("paragraph", "a"), block("heading", "")}), 3,
         Path{2}},
        {"ends with a paragraph with text", PageKind::video, Json::array({block("paragraph", "a")}), 2, Path{1}},
    };
    for (const TapCase& c : cases) {
        open(c.kind, c.blocks);
        const QRectF last = viewAt(Path{int(c.blocks.size()) - 1})->rect();
        // The point lies 60 below the last block in document coordinates, while mouse events take
        // viewport positions, hence the conversion.
        const QPointF below = editor().documentToViewport(QRectF(QPointF(40, last.bottom() + 60), QSizeF(1, 1))).topLeft();
        QTest::mouseClick(editor().viewport(), Qt::LeftButton, {}, below.toPoint());
        EXPECT_EQ(int(state->document().topLevelBlocks().size()), c.blockCount) << c.name;
        EXPECT_EQ(state->selection(), Selection::collapsed(c.caret, 0)) << c.name;
        // Looked up only after the tap, since in the appending cases this block did not exist
        // before.
        const Node* target = node(c.caret);
        ASSERT_NE(target, nullptr) << c.name;
        EXPECT_EQ(target->type(), blocks::kParagraph) << c.name;
        EXPECT_TRUE(target->plainText().isEmpty()) << c.name;
    }
}

// Keeps order and repeats, so items added twice make the list longer than expected instead of
// going unnoticed.
QStringList directionIds(const ToolbarItems& items)
{
    QStringList ids;
    for (const ToolbarItemPtr& item : items) {
        if (item->id().startsWith(QLatin1String("editor.text_direction")))
            ids << item->id();
    }
    return ids;
}

TEST_F(PagesTest, theRightToLeftLayoutAddsTheThreeDirectionItemsOnce)
{
    open(PageKind::article, Json::array({block("paragraph", "a")}));
    auto* article = static_cast<DocumentEditor*>(page.get());
    EXPECT_TRUE(directionIds(article->floatingToolbarItems()).isEmpty());

    AppearanceSettingsState rtl;
    rtl.layoutDirection = LayoutDirection::rtlLayout;
    storeAppearance(rtl);
    // The first open has already made a holder, and pageOptions keeps an existing one. A new
    // holder has to be made from the store, and a new page opened with it, before the stored
    // direction takes effect.
    appearance = std::make_shared<AppearanceSettingsCubit>(m_store);
    open(PageKind::article, Json::array({block("paragraph", "a")}));
    // The open above destroyed the page that the old pointer referred to.
    article = static_cast<DocumentEditor*>(page.get());
    // If each rebuild appended the direction items again, their ids would repeat in the list
    // compared below.
    for (int i = 0; i < 3; ++i)
        article->rebuild();
    const QStringList expected = {QStringLiteral("editor.text_direction_auto"), QStringLiteral("editor.text_direction_ltr"),
                                  QStringLiteral("editor.text_direction_rtl")};
    EXPECT_EQ(directionIds(article->floatingToolbarItems()), expected);
    EXPECT_EQ(article->floatingToolbarItems().back()->id(), expected.back()) << "appended at the end";
    EXPECT_EQ(editor().layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(editor().floatingToolbarItems().size(), article->floatingToolbarItems().size());
}

// A stand-in for the block action list of the option-menu part: a labelled widget.
class FakeActionList {
public:
    // The hook captures this object, so it must stay where it is until its destructor clears the
    // hook. Create it before the page is hovered; each request's actions are recorded in order.
    FakeActionList()
    {
        editorExtensions().blockActionList = [this](const BlockActionListRequest& request, QWidget* parent) {
            requests.push_back(request.actions);
            auto* label = new QLabel(QStringLiteral("actions"), parent);
            // hoverOver finds the list by this name among the viewport's descendants.
            label->setObjectName(QStringLiteral("fakeActionList"));
            return label;
        };
    }
    // Without this the global hook would go on pointing at a destroyed object when a later test
    // shows a block's actions.
    ~FakeActionList() { editorExtensions().blockActionList = {}; }
    std::vector<std::vector<OptionAction>> requests;
};

// Moves the pointer over `view` and answers the action list shown once the editor has handled the
// move: over a block it sets the text cursor, in the same step that shows a block's actions.
QWidget* hoverOver(EditorWidget& editor, BlockView& view)
{
    // The wait cursor serves as a marker. Once it has been replaced, the move has been handled, so
    // a null result means that no actions are shown and not that the test looked too early.
    editor.viewport()->setCursor(Qt::WaitCursor);
    const QPointF inside = editor.documentToViewport(QRectF(view.rect().center(), QSizeF(1, 1))).topLeft();
    QTest::mouseMove(editor.viewport(), inside.toPoint());
    EXPECT_TRUE(test::spinUntil([&] { return editor.viewport()->cursor().shape() != Qt::WaitCursor; }))
        << "the editor never handled the pointer's move";
    return editor.viewport()->findChild<QWidget*>(QStringLiteral("fakeActionList"));
}

TEST_F(PagesTest, theVideoEditorHasNoSlashMenuNoHoverActionsAndInsetsOfFour)
{
    FakeActionList actions;
    open(PageKind::article, Json::array({block("paragraph", "a"), block("heading", "b")}));
    ASSERT_NE(hoverOver(editor(), *viewAt(Path{1})), nullptr) << "the article editor shows the actions";
    ASSERT_FALSE(actions.requests.empty());
    EXPECT_EQ(actions.requests.back(), (std::vector<OptionAction>{OptionAction::delete_, OptionAction::duplicate,
                                                                 OptionAction::divider, OptionAction::color}));
    EXPECT_EQ(editor().editorStyle().padding, QMarginsF(60, 0, 60, 0));

    open(PageKind::video, Json::array({block("paragraph", "a"), block("heading", "b")}));
    EXPECT_EQ(hoverOver(editor(), *viewAt(Path{1})), nullptr);
    EXPECT_EQ(editor().editorStyle().padding, QMarginsF(4, 0, 4, 0));
    editor().setFocus();
    // Offset 1 is the end of "a", so the typed slash must give "a/".
    state->updateSelection(Selection::collapsed(Path{0}, 1));
    QTest::keyClicks(editor().viewport(), QStringLiteral("/"));
    // Gives a menu the chance to open; checked at once, its absence would prove little.
    settle();
    EXPECT_EQ(node(Path{0})->plainText(), QStringLiteral("a/"));
    EXPECT_EQ(editor().slashMenu(), nullptr);
    EXPECT_TRUE(editor().floatingToolbarItems().empty());
    EXPECT_FALSE(page->blockBuilders().contains(blocks::kDivider)) << "a divider is drawn by the fallback";

    // The same keys on an article page do open the menu, so its absence above comes from the video
    // page and not from the way the slash was typed.
    open(PageKind::article, Json::array({block("paragraph", "a")}));
    editor().setFocus();
    state->updateSelection(Selection::collapsed(Path{0}, 1));
    QTest::keyClicks(editor().viewport(), QStringLiteral("/"));
    EXPECT_TRUE(test::spinUntil([&] { return editor().slashMenu() != nullptr; })) << "the article editor has it";
}

TEST_F(PagesTest, blocksInTableCellsShowNoActionsAndEveryTypeGetsItsActionList)
{
    const Json cell = {{"type", "table/cell"}, {"children", Json::array({block("paragraph", "")})}};
    const Document document = documentOf(Json::array({{{"type", "table"}, {"children", Json::array({cell})}}}));
    // The paragraph is refused because it sits inside a cell; the table around it, a top-level
    // block, does show actions.
    EXPECT_FALSE(blockShowsActions(*document.nodeAtPath(Path{0, 0, 0})));
    EXPECT_TRUE(blockShowsActions(*document.nodeAtPath(Path{0})));
    using A = OptionAction;
    // Delete and duplicate are common to all rows. A divider and one more action follow for some
    // types: alignment for pictures, colour for quotes and callouts. Dividers, tables and code
    // stop after the first two.
    const std::vector<std::pair<QString, std::vector<A>>> cases = {
        {blocks::kQuote, {A::delete_, A::duplicate, A::divider, A::color}},
        {blocks::kCallout, {A::delete_, A::duplicate, A::divider, A::color}},
        {blocks::kImage, {A::delete_, A::duplicate, A::divider, A::align}},
        {blocks::kDivider, {A::delete_, A::duplicate}},
        {blocks::kTable, {A::delete_, A::duplicate}},
        {blocks::kCode, {A::delete_, A::duplicate}},
    };
    for (const auto& [type, expected] : cases)
        EXPECT_EQ(optionActionsFor(type), expected) << type.toStdString();
}

struct ToolbarCase {
    const char* name;
    Json blocks;
    Selection selection;
    // The ids in toolbar order; the comparison is between whole lists, so a changed order fails as
    // well.
    QStringList shown;
};

TEST_F(PagesTest, theFloatingToolbarsItemsPassTheirThreeTests)
{
    const QStringList formats = {QStringLiteral("editor.underline"), QStringLiteral("editor.bold"),
                                 QStringLiteral("editor.italic"), QStringLiteral("editor.strikethrough")};
    QStringList all = {QStringLiteral("editor.h1"), QStringLiteral("editor.h2"), QStringLiteral("editor.h3")};
    all << formats;
    all << QStringLiteral("editor.bulleted_list") << QStringLiteral("editor.numbered_list")
        << QStringLiteral("editor.textColor") << QStringLiteral("editor.highlightColor") << QStringLiteral("editor.link")
        << QStringLiteral("editor.quote");
    // What is left for a selection across two paragraphs: the four formats, both list types and
    // the two colours. Headings, link and quote are offered only within a single block.
    QStringList twoParagraphs = all;
    for (const char* single : {"editor.h1", "editor.h2", "editor.h3", "editor.link", "editor.quote"})
        twoParagraphs.removeAll(QString::fromLatin1(single));
    // The selection that reaches into the picture keeps just the formats. In the callout, 0 to 4
    // covers all of "note" and every item stays.
    const std::vector<ToolbarCase> cases = {
        {"a paragraph and a picture", Json::array({block("paragraph", "words"), box("image")}),
         Selection{{Path{0}, 1}, {Path{1}, 1}}, formats},
        {"inside a callout", Json::array({block("callout", "note", {{"icon", "💡"}})}), Selection::single(Path{0}, 0, 4),
         all},
        {"across two paragraphs", Json::array({block("paragraph", "one"), block("paragraph", "two")}),
         Selection{{Path{0}, 1}, {Path{1}, 2}}, twoParagraphs},
    };
    for (const ToolbarCase& c : cases) {
        open(PageKind::article, c.blocks);
        state->updateSelection(c.selection);
        FloatingToolbar& toolbar = *editor().floatingToolbar();
        // Rebuilt by hand so that the ids read next belong to the selection just set, without
        // waiting for the toolbar to react by itself.
        toolbar.rebuild();
        EXPECT_EQ(toolbar.shownItemIds(), c.shown) << c.name;
        EXPECT_FALSE(toolbar.shownItemIds().contains(QStringLiteral("editor.code"))) << c.name;
    }
}

} // namespace
} // namespace ltt::editor::testing
