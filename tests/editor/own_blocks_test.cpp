// The own block types' node tests and the selectable rule their views follow, on a test box block
// and a test text block that derive from the component's bases as the rule says.

#include "editor_pages_fixture.h"

#include "editor/block_builder_map.h"
#include "editor/core/block_types.h"
#include "editor/editor_extensions.h"
#include "editor/editor_registrations.h"
#include "core/translator.h"
#include "editor/view/block_color.h"
#include "editor/view/editor_hooks.h"
#include "editor/view/standard_blocks.h"

namespace ltt::editor::testing {
namespace {

// A box block as the own box blocks are made: its caret is its whole box.
class TestBoxView : public BoxBlockView {
public:
    using BoxBlockView::BoxBlockView;
    // Shared by all views of this type, because the builder creates them and a test cannot pass
    // them a height. Set it before the view is laid out; the fixture puts 40 back.
    static inline qreal height = 40;
    [[nodiscard]] std::optional<QRectF> caretRect(int) const override { return boxCaretRect(); }

protected:
    [[nodiscard]] qreal boxHeight(qreal) const override { return height; }
    void paintBox(QPainter&, const QRectF&, const PaintContext&) override {}
};

// A text block whose text stands right of a 30 px button, as the callout's does.
class TestTextView : public TextBlockView {
public:
    using TextBlockView::TextBlockView;

protected:
    // The order is left, top, right, bottom: 30 on the left for the button, 4 above and below,
    // nothing on the right.
    [[nodiscard]] QMarginsF textMargins() const override { return QMarginsF(30, 4, 0, 4); }
};

class OwnBlocksTest : public EditorPagesTest {
protected:
    // Registered builders sit in the global extensions and outlast the test body. Without this,
    // blocks in later tests could be drawn by the test views above.
    void TearDown() override
    {
        editorExtensions().articleBlocks.clear();
        editorExtensions().videoBlocks.clear();
        TestBoxView::height = 40;
    }
};

TEST_F(OwnBlocksTest, ownBuildersDrawOnlyTheNodesTheirTestsAccept)
{
    // The same kind of builder is registered for all four types, so the differing results below
    // come from the test that belongs to each type, not from the builder.
    for (const QString& type : {blocks::kCallout, blocks::kCode, blocks::kImage, blocks::kAiAssistant})
        registerOwnBlockBuilder(type, std::make_shared<ViewBlockBuilder<TestBoxView>>());
    // Built after the registrations, which it has to contain.
    const BlockBuilderRegistry map = buildBlockBuilderMap({});
    struct Case {
        const char* name;
        Json block;
        bool own;
    };
    const Json child = Json::array({{{"type", "paragraph"}, {"text", ""}}});
    // A callout needs text, an icon stored as a string, and no children. Code needs text, though
    // an empty one will do, while an image must have none.
    const std::vector<Case> cases = {
        {"callout with a text icon", {{"type", "callout"}, {"text", "a"}, {"data", {{"icon", "💡"}}}}, true},
        {"callout without an icon", {{"type", "callout"}, {"text", "a"}}, false},
        {"callout with a number icon", {{"type", "callout"}, {"text", "a"}, {"data", {{"icon", 3}}}}, false},
        {"callout with children", {{"type", "callout"}, {"text", "a"}, {"data", {{"icon", "💡"}}}, {"children", child}}, false},
        {"callout without text", {{"type", "callout"}, {"data", {{"icon", "💡"}}}}, false},
        {"code with text", {{"type", "code"}, {"text", ""}}, true},
        {"code without text", {{"type", "code"}}, false},
        {"image", {{"type", "image"}, {"data", {{"url", "a.png"}}}}, true},
        {"image with text", {{"type", "image"}, {"text", "x"}}, false},
        {"AI assistant", {{"type", "ai_assistant"}}, true},
    };
    for (const Case& c : cases) {
        const Document document = documentOf(Json::array({c.block}));
        const Node& node = *document.nodeAtPath(Path{0});
        // Addresses are compared, so an accepted node must get the very builder registered for its
        // type. The next check adds that a refused one gets the fallback and not some third
        // builder.
        EXPECT_EQ(&map.builderFor(node) == map.get(node.type()).get(), c.own) << c.name;
        EXPECT_EQ(&map.builderFor(node) == &map.fallback(), !c.own) << c.name;
    }
    // Index 7 is the plain "image" case; adding a case above it shifts the index.
    EXPECT_EQ(map.get(blocks::kImage)->configuration.paddingFor(*documentOf(Json::array({cases[7].block})).nodeAtPath(Path{0})),
              QMarginsF(0, 5, 0, 5));
    EXPECT_FALSE(map.contains(blocks::kAiImageGenerator)) << "not registered: the fallback draws it";
    // Made from the same registrations as the article's map, so the assistant, registered above,
    // is left out by the video map itself.
    const BlockBuilderRegistry video = buildVideoBlockBuilderMap({});
    EXPECT_TRUE(video.contains(blocks::kCode));
    EXPECT_FALSE(video.contains(blocks::kAiAssistant)) << "the video editor has no AI blocks";
    EXPECT_FALSE(video.get(blocks::kCode)->actionBuilder) << "and no hover actions";
}

TEST_F(OwnBlocksTest, aBoxBlockIsOneRectangleAroundItsContentAndNoneBeforeLayout)
{
    registerOwnBlockBuilder(blocks::kImage, std::make_shared<ViewBlockBuilder<TestBoxView>>());
    open(PageKind::article, Json::array({{{"type", "paragraph"}, {"text", "a"}}, {{"type", "image"}}}));
    // Built by hand, because a view taken from the shown page may already be laid out, and the
    // state before layout is what is tested first.
    std::unique_ptr<BlockView> fresh = editor().documentLayout().buildView(*node(Path{1}));
    EXPECT_TRUE(fresh->selectionRects(0, 1).empty()) << "not laid out";
    EXPECT_FALSE(fresh->caretRect(0).has_value());

    fresh->ensureLayout(500);
    const QRectF content = fresh->contentRect();
    // The full width of 500, moved down by the image's top inset of 5, with the test height of 40.
    EXPECT_EQ(content, QRectF(0, 5, 500, 40)) << "inside the block's insets";
    EXPECT_EQ(fresh->selectionRects(0, 1), std::vector<QRectF>{content});
    EXPECT_EQ(fresh->caretRect(0), content);
    EXPECT_EQ(fresh->caretRect(1), content) << "the caret at either offset is the whole content";
    // The whole box counts as one unit: position 0 lies before it and 1 after it.
    EXPECT_EQ(fresh->startPosition(), (Position{Path{1}, 0}));
    EXPECT_EQ(fresh->endPosition(), (Position{Path{1}, 1}));

    // Changed before the second view is built and laid out. A content box of no height would give
    // a selection nobody can see, so the block's whole rectangle is used in its place.
    TestBoxView::height = 0;
    std::unique_ptr<BlockView> flat = editor().documentLayout().buildView(*node(Path{1}));
    flat->ensureLayout(500);
    EXPECT_EQ(flat->selectionRects(0, 1), std::vector<QRectF>{flat->localRect()})
        << "a content box without size: the whole block";
}

TEST_F(OwnBlocksTest, aTextBlockForwardsToItsTextMovedByItsOrigin)
{
    registerOwnBlockBuilder(blocks::kCallout, std::make_shared<ViewBlockBuilder<TestTextView>>());
    open(PageKind::article, Json::array({{{"type", "callout"}, {"text", "שלום"}, {"data", {{"icon", "💡"}, {"textDirection", "rtl"}}}}}));
    std::unique_ptr<BlockView> fresh = editor().documentLayout().buildView(*node(Path{0}));
    // The node already asks for right-to-left, but the direction is taken from the laid-out text,
    // so until then the default is reported.
    EXPECT_EQ(fresh->textDirection(), Qt::LeftToRight) << "before its text is laid out";

    fresh->ensureLayout(500);
    EXPECT_EQ(fresh->textDirection(), Qt::RightToLeft);
    const QPointF origin = fresh->textOrigin();
    // The 30 px for the button are not part of the origin: the text area's own rectangles include
    // them already, so adding them here would shift the text twice.
    EXPECT_EQ(origin, QPointF(0, 5)) << "below the block's inset";
    const TextArea& text = *fresh->textArea();
    EXPECT_EQ(*fresh->caretRect(2), text.caretRect(2).translated(origin));
    // Four letters have five caret places. In right-to-left text the later offsets stand further
    // left, so the last one comes closest to the button.
    for (int offset = 0; offset <= 4; ++offset)
        EXPECT_GE(fresh->caretRect(offset)->left(), 30) << "the text stands right of the button";
    const auto rects = fresh->selectionRects(0, 4);
    ASSERT_EQ(rects.size(), text.selectionRects(0, 4).size());
    EXPECT_EQ(rects.front(), text.selectionRects(0, 4).front().translated(origin));
    // The way back: the point is given in the block's coordinates, hence the added origin, and the
    // middle of the caret at offset 1 must lead to offset 1 again.
    EXPECT_EQ(fresh->offsetAtPoint(origin + text.caretRect(1).center()), 1);
}

TEST_F(OwnBlocksTest, themeColourIdsResolveAgainstTheCurrentTheme)
{
    // Two node types are needed because the default colour id depends on the node: a callout gets
    // its own background, a paragraph transparent.
    const Document document = documentOf(Json::array({{{"type", "callout"}, {"text", ""}}, {{"type", "paragraph"}, {"text", ""}}}));
    const Node& callout = *document.nodeAtPath(Path{0});
    const Node& paragraph = *document.nodeAtPath(Path{1});
    for (Brightness brightness : {Brightness::light, Brightness::dark}) {
        ThemeController::instance().setBrightness(brightness, false);
        // Fetched after the switch, so the ids are compared with the colours of the theme now in
        // force.
        const AppColors& colors = appColors();
        EXPECT_EQ(resolveThemeColor(paragraph, QStringLiteral("them_color_tint3")), colors.tint(RovezTint::tint3));
        EXPECT_EQ(resolveThemeColor(paragraph, QStringLiteral("them_color_tint9")), colors.tint(RovezTint::tint9));
        EXPECT_EQ(resolveThemeColor(callout, QStringLiteral("theme_default_color")), colors.calloutBackground);
        EXPECT_EQ(resolveThemeColor(paragraph, QStringLiteral("theme_default_color")), QColor(Qt::transparent));
        EXPECT_EQ(resolveThemeColor(paragraph, QStringLiteral("table_cell_default_color")), colors.tableCellDefault);
        EXPECT_EQ(resolveThemeColor(paragraph, QStringLiteral("0xff112233")), std::nullopt)
            << "a colour value is the component's to read";
        // An id past tint9 gives no colour. Matching just the beginning of the name would take
        // this one for tint1.
        EXPECT_EQ(resolveThemeColor(paragraph, QStringLiteral("them_color_tint10")), std::nullopt);
    }
    // The controller is shared, so the dark theme from the last pass would carry over into later
    // tests.
    ThemeController::instance().setBrightness(Brightness::light, false);
}

TEST_F(OwnBlocksTest, theArticleEditorsRegistrationsHoldForTheRun)
{
    open(PageKind::article, Json::array({{{"type", "paragraph"}, {"text", ""}}}));
    EXPECT_TRUE(isInTextBlockTypes(blocks::kCallout));
    EXPECT_TRUE(isInTextBlockTypes(blocks::kTable));
    // A second page gives the registrations another chance to run; the count of 1 below shows that
    // the attribute is not added again.
    open(PageKind::article, Json::array({{{"type", "paragraph"}, {"text", ""}}}));
    EXPECT_EQ(carriedOverInlineAttributes().count(QStringLiteral("font_family")), 1) << "appended once";
    EXPECT_EQ(editorText(QStringLiteral("image")), translate(QStringLiteral("editor.image")));
    // Together with the check above, this rules out that the text matches merely because the
    // built-in wording is the same as the translation.
    EXPECT_NE(editorText(QStringLiteral("image")), builtInEditorText(QStringLiteral("image")));
    const Document document = documentOf(Json::array({{{"type", "paragraph"}, {"text", ""}}}));
    EXPECT_EQ(resolveBlockColor(*document.nodeAtPath(Path{0}), QStringLiteral("them_color_tint1")),
              appColors().tint(RovezTint::tint1)) << "the component asks the installed hook";
}

} // namespace
} // namespace ltt::editor::testing
