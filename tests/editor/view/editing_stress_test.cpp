/*
 * Edits a document with 1500 random keys, texts and clicks, and after each step checks that the
 * block views still match the nodes. The test compares the top-level blocks itself and hands each
 * view that exists to expectViewsMatch, which goes down through the children. All choices come
 * from one generator, so adding, removing or reordering a draw changes the whole run for a given
 * seed.
 */
#include "editor_fixture.h"
#include "support/test_paths.h"

#include "editor/core/block_types.h"
#include "editor/view/document_layout.h"

#include <QFile>

#include <random>

using namespace ltt;
using namespace ltt::editor;
using namespace ltt::editor::testing;

namespace {

Document fixture()
{
    QFile file(test::sourcePath(QStringLiteral("tests/editor/view/fixtures/standard_blocks.json")));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    auto document = Document::fromJsonText(file.readAll());
    EXPECT_TRUE(document.has_value());
    // A missing or unreadable document fails the test, yet a blank one is returned so that the
    // empty optional is never dereferenced.
    return document ? std::move(*document) : blankDocument();
}

// Every view that exists stands for the node at its place, and lists its children's views in
// their order.
void expectViewsMatch(const BlockView& view, const Node& node, const std::string& where)
{
    // Compares addresses, not contents: a view still bound to a node that an edit has replaced
    // must fail even if both look alike.
    ASSERT_EQ(&view.node(), &node) << where;
    ASSERT_EQ(view.type(), node.type()) << where;
    if (!view.showsChildren())
        return;
    // Has to come before the loop, which uses the node's child count to index the list of views.
    ASSERT_EQ(view.childViews().size(), node.children().size()) << where;
    for (size_t i = 0; i < node.children().size(); ++i)
        expectViewsMatch(*view.childViews()[i], *node.children()[i], where + "/" + std::to_string(i));
}

} // namespace

class EditingStressTest : public EditorFixture {};

TEST_F(EditingStressTest, randomEditingKeepsTheViewsInStepWithTheDocument)
{
    open(fixture(), QSize(700, 500));
    // LTT_STRESS_SEED runs another sequence when hunting a fault.
    const QByteArray seed = qgetenv("LTT_STRESS_SEED");
    std::mt19937 random(seed.isEmpty() ? 20261215u : seed.toUInt());
    const std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys = {
        {Qt::Key_Return, {}},          {Qt::Key_Backspace, {}},        {Qt::Key_Delete, {}},
        {Qt::Key_Tab, {}},             {Qt::Key_Tab, Qt::ShiftModifier}, {Qt::Key_Left, {}},
        {Qt::Key_Right, {}},           {Qt::Key_Up, {}},               {Qt::Key_Down, {}},
        {Qt::Key_Right, Qt::ShiftModifier}, {Qt::Key_Down, Qt::ShiftModifier}, {Qt::Key_Z, Qt::ControlModifier},
        {Qt::Key_Y, Qt::ControlModifier}, {Qt::Key_B, Qt::ControlModifier}, {Qt::Key_X, Qt::ControlModifier},
        {Qt::Key_V, Qt::ControlModifier}, {Qt::Key_End, {}},            {Qt::Key_PageDown, {}},
        {Qt::Key_Home, Qt::ControlModifier},
    };
    // Some pieces are only parts of Markdown markers: "**b*" followed by a drawn "*" completes
    // "**b**", and "- " or "1. " may land at the start of a line.
    const QStringList texts = {QStringLiteral("a"), QStringLiteral("中文"), QStringLiteral(" "), QStringLiteral("- "),
                               QStringLiteral("**b*"), QStringLiteral("*"), QStringLiteral("1. ")};
    state->updateSelection(Selection::collapsed(Path{1}, 3));
    for (int step = 0; step < 1500; ++step) {
        // Of the ten values, 0 to 5 press a key, 6 to 8 type a text and 9 clicks, so about 60, 30
        // and 10 percent of the steps.
        const int choice = int(random() % 10);
        if (choice < 6) {
            const auto& [k, m] = keys[random() % keys.size()];
            key(k, m);
        } else if (choice < 9) {
            type(texts[int(random() % texts.size())]);
        } else {
            // A click somewhere on screen; drawn one by one, as a call's arguments come in
            // another order under each compiler and the run would differ with the compiler.
            const int x = int(random() % 700);
            const int y = int(random() % 500);
            QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, QPoint(x, y));
        }
        // An open slash menu is closed about half the time, so some steps also run with it open.
        // The number is drawn only while a menu exists.
        if (editor->slashMenu() && random() % 2)
            key(Qt::Key_Escape);
        const Document& doc = state->document();
        DocumentLayout& layout = editor->documentLayout();
        ASSERT_EQ(layout.blockCount(), doc.root().childCount()) << "step " << step;
        for (int i = 0; i < doc.root().childCount(); ++i) {
            const Node& top = *doc.root().child(i);
            if (const BlockView* view = layout.existingView(top.id()))
                expectViewsMatch(*view, top, "step " + std::to_string(step) + " block " + std::to_string(i));
            // An ASSERT inside expectViewsMatch leaves only that function, so the test has to stop
            // itself at the first mismatch.
            if (HasFatalFailure())
                return;
        }
        if (state->selection())
            ASSERT_NE(doc.nodeAtPath(state->selection()->end.path), nullptr) << "step " << step;
    }
    // Guards against a run that passes because nothing was edited. Both depths are added, since
    // undo and redo move steps from one side to the other.
    EXPECT_GT(state->undoDepth() + state->redoDepth(), 10) << "the run edited the document";
}
