// The publish page: the grid's columns and date groups, selecting and opening from the grid,
// the content area's local save with its document fixes, the title rule, the video media
// requests and the validation toast.

#include "publish_page_fixture.h"
#include "publish/page/cover_media_section.h"

#include "core/api_client.h"
#include "editor/core/block_types.h"
#include "editor/core/editor_state.h"
#include "editor/core/transaction.h"
#include "editor/document_editor.h"
#include "editor/view/editor_widget.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "workspace/document_service.h"
#include "publish/page/publish_bar.h"
#include "publish/page/publish_content_panel.h"
#include "publish/page/publish_page_metrics.h"
#include "publish/page/publish_preview.h"
#include "publish/page/view_grid.h"
#include "publish/page/view_list_panel.h"
#include "kit/app_text.h"
#include "publish/page/work_title_field.h"
#include "support/screenshots.h"
#include "desktop/ffmpeg_runner.h"
#include "publish/state/video_file_check.h"
#include "publish_test_video.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QScrollBar>
#include <QScrollArea>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace ltt::publish::test {
namespace {

// Declared ahead of its body because the body needs PageDocuments, which stands outside the
// unnamed namespace. The default for marker is given here and may not be repeated at the
// definition.
backend::Json viewJson(const QString& id, const QString& type, const QString& date, const QString& marker = {});

}

// The fixture's document helper, for the table rows below.
struct PageDocuments : PublishPageTest {
    using BackendTest::documentText;
};

namespace {

// Makes a view in the back end's form. The name follows from the id, so id 31 is "作品 31", a title
// of five characters that later tests rely on. The stored version is 3.
backend::Json viewJson(const QString& id, const QString& type, const QString& date, const QString& marker)
{
    backend::Json view {{"id", toStd(id)}, {"version", "3"}, {"name", "作品 " + toStd(id)}, {"view_type", toStd(type)},
                        {"created_at_format", toStd(date)}};
    // Without a marker the content key is left out altogether, so the view has no document rather
    // than an empty one.
    if (!marker.isEmpty())
        view["content"] = toStd(PageDocuments::documentText(marker));
    return view;
}

// Counts back from the current day, so the date groups come out the same whenever the test runs.
// The format is the one created_at_format carries.
QString daysAgo(int days)
{
    return QDate::currentDate().addDays(-days).toString(QStringLiteral("yyyy-MM-dd"));
}

TEST(ViewGridColumnsTest, columnsAndGapsFollowTheWindowWidth)
{
    struct Row {
        int width;
        int count;
        double gap;
        double rowGap;
    };
    // The expected row gap is 8 more than the column gap: 45 gives 53 and 12 gives 20. The last
    // three rows show that one column is kept however narrow the window gets, even at 40 px.
    for (const Row& row : {Row {1280, 5, 45, 53}, Row {700, 3, 12, 20}, Row {252, 1, 12, 20}, Row {251, 1, 12, 20},
                           Row {40, 1, 12, 20}}) {
        const ViewGridColumns columns = viewGridColumns(row.width);
        EXPECT_EQ(columns.count, row.count) << row.width;
        EXPECT_DOUBLE_EQ(columns.gap, row.gap) << row.width;
        EXPECT_DOUBLE_EQ(columns.rowGap(), row.rowGap) << row.width;
    }
}

TEST(PublishPreviewTest, contentIsScaledToEightyFivePercentOfWhatFits)
{
    // 430 / 215 is 2 and 760 / 455 is about 1.67, so the height is what limits the size. 0.85
    // times 1.67 gives the 1.42 of the next check.
    EXPECT_NEAR(previewScale({430, 760}, false), 0.85 * std::min(430.0 / 215, 760.0 / 455), 1e-9);
    EXPECT_NEAR(previewScale({430, 760}, false), 1.42, 0.005);
    // With the flag set, the same room gives a smaller scale, 1.34 in place of 1.42.
    EXPECT_NEAR(previewScale({430, 760}, true), 1.34, 0.005);
    VideoUploadBox* upload = new VideoUploadBox([] {});
    PublishPreviewBox box(upload);
    box.resize(430, 760);
    box.show();
    // The size is rounded for each side by itself. At a scale of 646 / 455 the upload box would be
    // 305 by 646.
    EXPECT_EQ(upload->size(), QSize(qRound(215 * box.scale()), qRound(455 * box.scale())));
    EXPECT_EQ(upload->geometry().center(), box.rect().center());
}

// Six works of different ages show the grouping, then two cards show the gestures: one click
// changes the selection and leaves the grid, a double click also turns the grid setting off and
// opens the work in the list layout.
TEST_F(PublishPageTest, gridGroupsByDateAndATapSelectsWhileADoubleTapOpensTheList)
{
    const QDate today = QDate::currentDate();
    const QDate month = today.addDays(-45);
    // A date in an earlier year is labelled by its year alone. If today were 10 January, 45 days
    // back would be 26 November of the year before, so the label to expect has to be worked out
    // from the dates.
    const QString monthLabel = month.year() == today.year() ? month.toString(QStringLiteral("yyyy-MM"))
                                                            : month.toString(QStringLiteral("yyyy"));
    seed({viewJson(QStringLiteral("11"), QStringLiteral("article"), daysAgo(400)),
          viewJson(QStringLiteral("12"), QStringLiteral("article"), daysAgo(45)),
          viewJson(QStringLiteral("13"), QStringLiteral("article"), daysAgo(20)),
          viewJson(QStringLiteral("14"), QStringLiteral("article"), daysAgo(3)),
          viewJson(QStringLiteral("15"), QStringLiteral("article"), daysAgo(0)),
          viewJson(QStringLiteral("16"), QStringLiteral("article"), QStringLiteral("not a date"))});
    m_appearance->setGridView(true);
    openPage(1280, 800);
    ASSERT_EQ(m_page->shows(), CreationIIPage::Shows::grid);
    auto* grid = m_page->findChild<ViewGrid*>();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->columns(), (ViewGridColumns {5, 45}));
    // Five labels for six works: the date that cannot be read gets no label of its own. The groups
    // run from the newest to the oldest, whatever order the works were seeded in.
    EXPECT_EQ(grid->groupLabels(), (QStringList {QStringLiteral("今天"), QStringLiteral("过去7天"), QStringLiteral("过去30天"),
                                                 monthLabel, today.addDays(-400).toString(QStringLiteral("yyyy"))}));

    auto* card = m_page->findChild<ViewCard*>(QStringLiteral("viewCard:13"));
    ASSERT_NE(card, nullptr);
    QTest::mouseClick(card, Qt::LeftButton);
    // The click reaches the view list as an event, so the selection changes a little later and has
    // to be waited for.
    ASSERT_TRUE(spinUntil([&] {
        const auto* selected = m_views->state().selectedView();
        return selected && selected->id == QStringLiteral("13");
    }));
    EXPECT_EQ(m_page->shows(), CreationIIPage::Shows::grid) << "a tap only selects";

    // Looked up afresh, since the change of selection may have made the cards anew.
    card = m_page->findChild<ViewCard*>(QStringLiteral("viewCard:14"));
    ASSERT_NE(card, nullptr);
    // Work 14 is not the one selected above, so the double click has to select it as well as open
    // it.
    QTest::mouseDClick(card, Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return m_page->shows() == CreationIIPage::Shows::list; }));
    EXPECT_FALSE(m_appearance->state().isGridView);
    ASSERT_TRUE(spinUntil([&] {
        const auto* panel = m_page->findChild<PublishContentPanel*>();
        return panel && panel->openedViewId() == QStringLiteral("14");
    }));
}

TEST_F(PublishPageTest, aGridShownAtOnceDrawsFullCardsWithTheirTextAndRowsShowTheirPreview)
{
    // As after a restart: the list comes from the back end without documents, and the grid is
    // the first thing the page shows.
    seed({viewJson(QStringLiteral("21"), QStringLiteral("article"), daysAgo(0), QStringLiteral("第一篇的正文")),
          viewJson(QStringLiteral("22"), QStringLiteral("article"), daysAgo(0), QStringLiteral("第二篇的正文"))});
    m_appearance->setGridView(true);
    openPage(1280, 800);
    ASSERT_EQ(m_page->shows(), CreationIIPage::Shows::grid);
    auto* grid = m_page->findChild<ViewGrid*>();
    ASSERT_NE(grid, nullptr);
    // The room for the tiles is the viewport less the inset on both sides. Five columns have four
    // gaps between them, so with a gap of 45 another 180 px go before the rest is divided by five.
    const int room = grid->scrollArea()->viewport()->width() - 2 * PublishPageMetrics::kGridInset;
    const int expected = int((room - (grid->columns().count - 1) * grid->columns().gap) / grid->columns().count);
    // Makes sure the comparison below is against a real width: in a collapsed layout a tiny tile
    // could otherwise match a tiny expectation.
    ASSERT_GT(expected, 100);
    for (const char* id : {"21", "22"}) {
        SCOPED_TRACE(id);
        auto* tile = m_page->findChild<QWidget*>(QStringLiteral("viewTile:") + QLatin1String(id));
        ASSERT_NE(tile, nullptr);
        // Within a scroll bar's width of the room the viewport has now.
        EXPECT_LE(tile->width(), expected);
        EXPECT_GT(tile->width(), expected - 20);
        auto* card = tile->findChild<ViewCard*>();
        ASSERT_NE(card, nullptr);
        EXPECT_GT(card->height(), 100);
    }
    // Kept for a person to look at; no check depends on this picture.
    const QImage shot = m_page->grab().toImage();
    shot.save(ltt::test::galleryFile(QStringLiteral("pubflow-grid.png")));

    m_appearance->setGridView(false);
    ASSERT_TRUE(spinUntil([&] { return m_page->shows() == CreationIIPage::Shows::list; }));
    auto* row = m_page->findChild<ViewListTile*>(QStringLiteral("viewListTile:22"));
    ASSERT_NE(row, nullptr);
    QStringList texts;
    for (const AppText* text : row->findChildren<AppText*>())
        texts << text->text();
    // contains() on a string list compares whole entries, so one label must hold exactly this text
    // and not merely include it.
    EXPECT_TRUE(texts.contains(QStringLiteral("第二篇的正文"))) << texts.join(QLatin1Char('|')).toStdString();
}

// The grid chosen while the list is on show is made at once, before its scroll view has been
// laid out; its tiles take the room once the scroll view has it.
TEST_F(PublishPageTest, aGridChosenFromTheListDrawsFullCards)
{
    seed({viewJson(QStringLiteral("31"), QStringLiteral("article"), daysAgo(0), QStringLiteral("第一篇的正文")),
          viewJson(QStringLiteral("32"), QStringLiteral("article"), daysAgo(0), QStringLiteral("第二篇的正文"))});
    openPage(1280, 800);
    // Waits until the list layout really has its rows, so the grid below is made while another
    // layout is on show and not as the first one.
    ASSERT_TRUE(spinUntil([&] { return m_page->findChild<ViewListTile*>(QStringLiteral("viewListTile:32")) != nullptr; }));
    m_appearance->setGridView(true);
    ASSERT_TRUE(spinUntil([&] { return m_page->shows() == CreationIIPage::Shows::grid; }));
    auto* grid = m_page->findChild<ViewGrid*>();
    ASSERT_NE(grid, nullptr);
    // Finds the tile again on each poll and accepts a missing one, because tiles may not exist yet
    // or may be replaced while the layout settles.
    const auto tileWide = [&](const char* id) {
        auto* tile = m_page->findChild<QWidget*>(QStringLiteral("viewTile:") + QLatin1String(id));
        return tile && tile->isVisible() && tile->width() > 100;
    };
    EXPECT_TRUE(spinUntil([&] { return tileWide("31") && tileWide("32"); }));
    for (const char* id : {"31", "32"}) {
        SCOPED_TRACE(id);
        auto* tile = m_page->findChild<QWidget*>(QStringLiteral("viewTile:") + QLatin1String(id));
        ASSERT_NE(tile, nullptr);
        auto* card = tile->findChild<ViewCard*>();
        ASSERT_NE(card, nullptr);
        EXPECT_GT(card->width(), 100);
        EXPECT_GT(card->height(), 100);
    }
}

// Follows one edit from the editor to the local row and on to the view list, then makes two edits
// that break the document's rule and waits for the content area to repair it.
TEST_F(PublishPageTest, eachEditIsSavedOnceAndTheDocumentKeepsAParagraphAtItsEnd)
{
    seed({viewJson(QStringLiteral("21"), QStringLiteral("article"), daysAgo(0), QStringLiteral("hello"))});
    openPage(1100, 800);
    auto* panel = m_page->findChild<PublishContentPanel*>();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(spinUntil([&] { return panel->openedViewId() == QStringLiteral("21"); }))
        << "with nothing selected the first view is selected and opened";
    EXPECT_TRUE(m_views->state().views.front().selected());
    ASSERT_TRUE(spinUntil([&] { return localRow(QStringLiteral("21")).has_value(); }));
    // The version before the edit. The save must raise it by exactly one, which together with the
    // single saved signal shows that one edit is not stored twice.
    const int version = localRow(QStringLiteral("21"))->version.toInt();

    ASSERT_NE(m_page->findChild<editor::DocumentEditor*>(), nullptr);
    editor::EditorState& state = *panel->editorState();
    // Made after the document was opened, so that a save during the opening would not be counted
    // as the edit's.
    QSignalSpy saved(panel, &PublishContentPanel::saved);
    editor::Transaction typing = state.transaction();
    typing.insertText(*state.document().topLevelBlocks().front(), 0, QStringLiteral("x"));
    state.apply(std::move(typing));
    ASSERT_TRUE(spinUntil([&] { return saved.count() == 1; }));
    EXPECT_TRUE(saved.at(0).at(1).toBool());
    const auto row = localRow(QStringLiteral("21"));
    EXPECT_EQ(row->version.toInt(), version + 1);
    EXPECT_EQ(row->syncRemote, 1);
    EXPECT_TRUE(row->doc.contains(QStringLiteral("x")));
    ASSERT_TRUE(spinUntil([&] { return m_views->state().views.front().version == row->version; }))
        << "the list takes the row's version and document";
    // The list has to hold the very text that was stored. A difference would let the list bring an
    // older document back over the edit.
    EXPECT_EQ(m_views->state().views.front().content, row->doc);

    // Every block deleted: one empty paragraph comes back with the caret in it.
    editor::Transaction removal = state.transaction();
    // Starts at the first block and takes as many as the document has, so nothing is left and the
    // repair has to make the paragraph itself.
    removal.deleteNodesAt(editor::Path {0}, int(state.document().topLevelBlocks().size()));
    state.apply(std::move(removal));
    ASSERT_TRUE(spinUntil([&] { return state.document().topLevelBlocks().size() == 1 ; }));
    const editor::Node& paragraph = *state.document().topLevelBlocks().front();
    EXPECT_EQ(paragraph.type(), editor::blocks::kParagraph);
    EXPECT_TRUE(paragraph.plainText().isEmpty());
    // The caret stood in a block that is gone, so the repair must set a selection too; without one
    // the user could not type on.
    ASSERT_TRUE(state.selection().has_value());
    EXPECT_EQ(*state.selection(), editor::Selection::collapsed(editor::Path {0}, 0));

    // A block without text at the end gets an empty paragraph after it.
    editor::Transaction divider = state.transaction();
    divider.insertNode(editor::Path {1}, editor::Node::create(editor::blocks::kDivider));
    state.apply(std::move(divider));
    // One paragraph and the inserted divider make two blocks, and the repair adds the third.
    ASSERT_TRUE(spinUntil([&] { return state.document().topLevelBlocks().size() == 3; }));
    EXPECT_EQ(state.document().topLevelBlocks().back()->type(), editor::blocks::kParagraph);
    // The repaired document is stored like any other edit, so the divider turns up in the local
    // row in the end.
    ASSERT_TRUE(spinUntil([&] { return localRow(QStringLiteral("21"))->doc.contains(QStringLiteral("divider")); }));
}

// An empty title is allowed while the field has the focus, with the count at 0/30. Leaving the
// field is what puts the old name back, and nothing is sent for it.
TEST_F(PublishPageTest, theContentAreaPutsTheOldTitleBackWhenTheFieldIsLeftEmpty)
{
    seed({viewJson(QStringLiteral("31"), QStringLiteral("article"), daysAgo(0), QStringLiteral("text"))});
    openPage(1100, 800);
    auto* panel = m_page->findChild<PublishContentPanel*>();
    ASSERT_TRUE(spinUntil([&] { return panel->titleField() != nullptr; }));
    WorkTitleField* title = panel->titleField();
    EXPECT_EQ(title->input()->text(), QStringLiteral("作品 31"));
    // "作品 31" has two characters, a space and two digits: five in all.
    EXPECT_EQ(title->countText(), QStringLiteral("5/30"));
    title->input()->setFocus();
    ASSERT_TRUE(spinUntil([&] { return title->input()->hasFocus(); }));
    title->input()->clear();
    ASSERT_TRUE(spinUntil([&] { return title->countText() == QStringLiteral("0/30"); }));
    m_page->findChild<editor::DocumentEditor*>()->editor()->setFocus();
    ASSERT_TRUE(spinUntil([&] { return !title->input()->hasFocus(); }));
    EXPECT_EQ(title->input()->text(), QStringLiteral("作品 31"));
    EXPECT_EQ(m_views->state().views.front().name, QStringLiteral("作品 31"));
    // No request at all may have gone out, since a rename sent with an empty name and then another
    // with the old one would end in the same name here.
    EXPECT_TRUE(requestsTo("/api/v1/update-workspace-view").empty());
}

// Two writes to the same local row run side by side: the rename and the document save. If the save
// wrote the whole row from what it read earlier, the old title would come back with the new text.
TEST_F(PublishPageTest, aTitleLeftForTheTextAsTheTextChangesStaysTheWorksStoredTitle)
{
    seed({viewJson(QStringLiteral("32"), QStringLiteral("article"), daysAgo(0), QStringLiteral("text"))});
    openPage(1100, 800);
    auto* panel = m_page->findChild<PublishContentPanel*>();
    // The local row is waited for as well as the field, because both writes below go to it.
    ASSERT_TRUE(spinUntil([&] { return panel->titleField() != nullptr && localRow(QStringLiteral("32")).has_value(); }));
    WorkTitleField* title = panel->titleField();
    editor::EditorWidget* body = m_page->findChild<editor::DocumentEditor*>()->editor();
    title->input()->setFocus();
    ASSERT_TRUE(spinUntil([&] { return title->input()->hasFocus(); }));
    title->input()->setText(QStringLiteral("新的标题"));
    QSignalSpy saved(panel, &PublishContentPanel::saved);

    // A quick hand: the title is left for the text and the text changes in the same moment, so
    // the title's rename and the edit's save are stored side by side.
    body->setFocus();
    // Checked without a turn of the event loop, so the rename has had no chance to finish before
    // the text changes below.
    ASSERT_FALSE(title->input()->hasFocus());
    editor::EditorState& state = *panel->editorState();
    editor::Transaction typing = state.transaction();
    typing.insertText(*state.document().topLevelBlocks().front(), 0, QStringLiteral("x"));
    state.apply(std::move(typing));

    // The two writes may end in either order, so both results are awaited: a finished save and the
    // new name in the list.
    ASSERT_TRUE(spinUntil([&] {
        return saved.count() >= 1 && m_views->state().views.front().name == QStringLiteral("新的标题");
    }));
    // The row the five-second push sends keeps the new title with the edited text.
    const auto row = localRow(QStringLiteral("32"));
    ASSERT_TRUE(row.has_value());
    // The "x" was inserted at offset 0, in front of "text", so "xtext" proves that the row holds
    // the edited document.
    EXPECT_TRUE(row->doc.contains(QStringLiteral("xtext"))) << row->doc.toStdString();
    EXPECT_EQ(row->name, QStringLiteral("新的标题"));
}

// A title typed and never left (the window closes, the page goes) is the work's title, as one left
// for the text is.
TEST_F(PublishPageTest, aTitleStillBeingTypedWhenThePageGoesIsKept)
{
    seed({viewJson(QStringLiteral("33"), QStringLiteral("article"), daysAgo(0), QStringLiteral("text"))});
    openPage(1100, 800);
    auto* panel = m_page->findChild<PublishContentPanel*>();
    ASSERT_TRUE(spinUntil([&] { return panel->titleField() != nullptr && localRow(QStringLiteral("33")).has_value(); }));
    WorkTitleField* title = panel->titleField();
    title->input()->setFocus();
    ASSERT_TRUE(spinUntil([&] { return title->input()->hasFocus(); }));
    // Moves the caret to the end without selecting, so the insert below adds to the title instead
    // of replacing it: "作品 33" becomes "作品 33 改".
    title->input()->end(false);
    title->input()->insert(QStringLiteral(" 改"));

    // The page goes while its title field still has the focus. The rename then has to finish
    // without the page, so it is looked for in the local row and in the view list, which both
    // outlive it.
    m_page.reset();
    ASSERT_TRUE(spinUntil([&] { return localRow(QStringLiteral("33"))->name == QStringLiteral("作品 33 改"); }))
        << localRow(QStringLiteral("33"))->name.toStdString();
    EXPECT_TRUE(spinUntil([&] { return m_views->state().views.front().name == QStringLiteral("作品 33 改"); }));
}

// The application ends with the title still in the making: the window going takes the focus from
// it, and the end waits for its rename although no event loop runs any more.
TEST_F(PublishPageTest, aTitleWhoseFieldLosesTheFocusAsTheApplicationEndsIsStoredBeforeItEnds)
{
    seed({viewJson(QStringLiteral("34"), QStringLiteral("article"), daysAgo(0), QStringLiteral("text"))});
    openPage(1100, 800);
    auto* panel = m_page->findChild<PublishContentPanel*>();
    ASSERT_TRUE(spinUntil([&] { return panel->titleField() != nullptr && localRow(QStringLiteral("34")).has_value(); }));
    WorkTitleField* title = panel->titleField();
    title->input()->setFocus();
    ASSERT_TRUE(spinUntil([&] { return title->input()->hasFocus(); }));
    title->input()->end(false);
    title->input()->insert(QStringLiteral(" 改"));

    // Watches the committer and not the field, because the test is about when the rename is
    // finished, not when the focus goes.
    QSignalSpy stored(title->committer(), &workspace::ViewTitleCommitter::commitFinished);
    title->input()->clearFocus();
    // Blocks for the renames under way, with ten seconds given for it. No spinUntil may stand
    // between this call and the count below, as that would run the event loop and hide a rename
    // that was not waited for.
    workspace::ViewTitleCommitter::finishCommits(std::chrono::seconds(10));
    // Counted before any later turn of the event loop: what the end waited for is all there is.
    ASSERT_EQ(stored.count(), 1);
    EXPECT_TRUE(stored.front().front().toBool());
    EXPECT_EQ(localRow(QStringLiteral("34"))->name, QStringLiteral("作品 34 改"));
}

// A name as the back end stores it and the count to be shown for it. The count is in characters,
// not in the bytes of the UTF-8 literal.
struct OpenedTitle {
    const char* name;
    const char* count;
};

class PublishPageTitleTest : public PublishPageTest, public ::testing::WithParamInterface<OpenedTitle> {};

// Runs once for each name in the list below. The first half checks the count when a work is
// opened, the second that Enter leaves the title for the start of the text.
TEST_P(PublishPageTitleTest, theCountShowsTheOpenedTitlesLengthAndEnterGoesOnToTheText)
{
    const OpenedTitle c = GetParam();
    backend::Json view = viewJson(QStringLiteral("51"), QStringLiteral("article"), daysAgo(0), QStringLiteral("正文第一段"));
    // Replaces the name that viewJson() made from the id, here "作品 51".
    view["name"] = c.name;
    seed({view});
    openPage(1100, 800);
    auto* panel = m_page->findChild<PublishContentPanel*>();
    ASSERT_TRUE(spinUntil([&] { return panel->titleField() != nullptr; }));
    WorkTitleField* title = panel->titleField();
    EXPECT_EQ(title->input()->text(), QString::fromUtf8(c.name));
    EXPECT_EQ(title->countText(), QString::fromLatin1(c.count));
    // Checks the label on screen as well as countText(), so that the two cannot drift apart.
    EXPECT_EQ(title->findChild<AppText*>(QStringLiteral("workTitleCount"))->text(), QString::fromLatin1(c.count));

    editor::EditorWidget* body = m_page->findChild<editor::DocumentEditor*>()->editor();
    // The caret is first put at offset 3, so finding it at 0 afterwards shows that Enter moved it
    // and not that it had been there from the start.
    body->state().updateSelection(editor::Selection::collapsed(editor::Path {0}, 3));
    title->input()->setFocus();
    ASSERT_TRUE(spinUntil([&] { return title->input()->hasFocus(); }));
    QTest::keyClick(title->input(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return body->hasFocus(); }));
    ASSERT_TRUE(body->state().selection().has_value());
    EXPECT_EQ(*body->state().selection(), editor::Selection::collapsed(editor::Path {0}, 0));
    EXPECT_EQ(title->input()->text(), QString::fromUtf8(c.name)) << "Enter writes nothing into the title";
}

// The second name is 8 + 8 + 5 characters, which gives 21. The last is four times 8 and 4 more,
// which gives 36, above the limit of 30 shown beside it.
INSTANTIATE_TEST_SUITE_P(Titles, PublishPageTitleTest,
                         ::testing::Values(OpenedTitle {"", "0/30"},
                                           OpenedTitle {"二十一个字的标题二十一个字的标题二十一个字", "21/30"},
                                           // A name given elsewhere, longer than the field takes: shown whole, never cut.
                                           OpenedTitle {"三十五个字的标题三十五个字的标题三十五个字的标题三十五个字的标题三十五个", "36/30"}));

// Two clicks on the upload button: the first is answered by a cancelled dialog, the second by a
// real clip. Then a change from the player is played in, so one test covers both the add and the
// update of the view's video.
TEST_F(PublishPageTest, aCancelledVideoDialogSendsNothingAndAPickedVideoBecomesTheViewsMedia)
{
    seed({viewJson(QStringLiteral("41"), QStringLiteral("video"), daysAgo(0), QStringLiteral("desc"))});
    QTemporaryDir videos;
    const QString clip = makeTestVideo(videos, 1);
    // An empty path stands for a dialog that was cancelled. Each click takes the next entry, and
    // once both are used the answer is empty again.
    std::vector<QString> picks {QString(), clip};
    std::size_t next = 0;
    std::vector<QString> alerts;
    // The page is made here and not by openPage(), because the file dialog has to be replaced in
    // the options before the page is constructed.
    CreationIIPageOptions options;
    options.views = m_views;
    options.appearance = m_appearance;
    options.publish = m_publish;
    options.content = contentOptions();
    options.content.pickVideoFile = [&] { return next < picks.size() ? picks[next++] : QString(); };
    options.content.videoField.alert = [&alerts](const QString& title, const QString&) { alerts.push_back(title); };
    m_page = std::make_unique<CreationIIPage>(options);
    m_page->resize(1100, 800);
    m_page->show();
    auto* panel = m_page->findChild<PublishContentPanel*>();
    ASSERT_TRUE(spinUntil([&] { return panel->findChild<VideoUploadBox*>() != nullptr; }));

    // Made before both clicks, so a request sent for the cancelled dialog would be counted too.
    QSignalSpy media(panel, &PublishContentPanel::mediaRequestFinished);
    QTest::mouseClick(panel->findChild<VideoUploadBox*>()->uploadButton(), Qt::LeftButton);
    QTest::mouseClick(panel->findChild<VideoUploadBox*>()->uploadButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return media.count() == 1; }));
    EXPECT_TRUE(media.at(0).at(0).toBool());
    const auto added = requestsTo("/api/v1/user-workspace-view-add-media");
    ASSERT_EQ(added.size(), 1u) << "the cancelled dialog sent nothing";
    // The body is compared as raw text, so the order of the keys counts. The path goes through
    // Json so that it is quoted and escaped in the same way as in the request.
    EXPECT_EQ(added[0].body, R"({"view_id":"41","user_workspace_id":")" + std::string(backend::LocalBackend::kDemoWorkspaceId)
                                 + R"(","media_url":[)" + Json(toStd(clip)).dump() + R"(],"media_type":"video"})");
    // The finished request does not bring the video by itself: the list has to read the view again
    // before the panel can show a player.
    ASSERT_TRUE(spinUntil([&] { return videoMediaOf(m_views->state().views.front()).has_value(); }))
        << textForm(m_views->state()).toStdString();
    ASSERT_TRUE(spinUntil([&] { return panel->findChild<VideoPlayerFrame*>() != nullptr; }))
        << "the refreshed view brings its video and the player frame replaces the upload box";
    EXPECT_EQ(panel->findChild<VideoUploadBox*>(), nullptr);

    const QString mediaId = videoMediaOf(*panel->shownView())->id;
    // Calls the handler directly with a path, size and length, so nothing has to be played in the
    // test.
    panel->onVideoChanged({{QStringLiteral("path"), QStringLiteral("/videos/other.mp4")},
                           {QStringLiteral("width"), 1080},
                           {QStringLiteral("height"), 1920},
                           {QStringLiteral("duration"), 8.0}});
    ASSERT_TRUE(spinUntil([&] { return media.count() == 2; }));
    const auto updated = requestsTo("/api/v1/user-workspace-view-update-media");
    ASSERT_EQ(updated.size(), 1u);
    // The extra field is a JSON text inside the JSON body, so it is compared as one string. The
    // duration keeps its decimal form, 8.0, and the path appears both there and as the media_url.
    EXPECT_EQ(bodyOf(updated[0]),
              (Json {{"id", toStd(mediaId)},
                     {"media_url", "/videos/other.mp4"},
                     {"extra", R"({"path":"/videos/other.mp4","width":1080,"height":1920,"duration":8.0})"}}));
    ASSERT_TRUE(spinUntil([&] { return videoMediaOf(*panel->shownView())->mediaURL == QStringLiteral("/videos/other.mp4"); }));
}

// A file must pass a real probe before it is added as the view's media. Two bad files are tried
// first, then a real clip, which shows that a refusal does not block the next choice.
TEST_F(PublishPageTest, aChosenFileThatIsNoVideoIsRefusedByItsNameAndNeverBecomesTheViewsMedia)
{
    // The probe is set for the whole program, so the guard below takes it out again however the
    // test ends.
    setVideoFileProbe([](QString path) { return desktop::probeVideoFile(std::move(path)); });
    const auto noProbe = qScopeGuard([] { setVideoFileProbe({}); });
    seed({viewJson(QStringLiteral("42"), QStringLiteral("video"), daysAgo(0), QStringLiteral("desc"))});
    QTemporaryDir videos;
    const QString empty = videos.filePath(QStringLiteral("空的.mp4"));
    const QString text = videos.filePath(QStringLiteral("notes.mp4"));
    // An empty file and a plain text file, both named .mp4, so the file's ending cannot be what
    // tells them from a video. Each QFile is closed at the end of its pass, which writes the bytes
    // out before the panel reads them.
    for (const auto& [path, bytes] : {std::pair {empty, QByteArray()}, std::pair {text, QByteArray("这只是一段文字\n")}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    const QString clip = makeTestVideo(videos, 1);
    QString next;
    std::vector<QString> refusals;
    CreationIIPageOptions options;
    options.views = m_views;
    options.appearance = m_appearance;
    options.publish = m_publish;
    options.content = contentOptions();
    // Holds a reference, so each click returns whatever path next has at that moment.
    options.content.pickVideoFile = [&next] { return next; };
    options.content.videoField.refused = [&refusals](const QString& message) { refusals.push_back(message); };
    m_page = std::make_unique<CreationIIPage>(options);
    m_page->resize(1100, 800);
    m_page->show();
    auto* panel = m_page->findChild<PublishContentPanel*>();
    ASSERT_TRUE(spinUntil([&] { return panel->findChild<VideoUploadBox*>() != nullptr; }));

    QSignalSpy refused(panel, &PublishContentPanel::videoRefused);
    for (const QString& chosen : {empty, text}) {
        next = chosen;
        QTest::mouseClick(panel->findChild<VideoUploadBox*>()->uploadButton(), Qt::LeftButton);
        // The signal and the message must have come equally often, and the last signal must name
        // the file just chosen. Otherwise the refusal of the first file would end the wait for the
        // second.
        ASSERT_TRUE(spinUntil([&] { return refusals.size() == std::size_t(refused.count()) && refused.count() > 0
                                            && refused.last().at(0).toString() == chosen; }));
        // The message is checked for the bare file name, as chosen holds the full path.
        EXPECT_TRUE(refusals.back().contains(QFileInfo(chosen).fileName())) << refusals.back().toStdString();
    }
    EXPECT_EQ(refused.count(), 2);
    EXPECT_TRUE(requestsTo("/api/v1/user-workspace-view-add-media").empty()) << "a refused file is never the view's media";
    EXPECT_NE(panel->findChild<VideoUploadBox*>(), nullptr) << "the upload box stays for another choice";

    QSignalSpy media(panel, &PublishContentPanel::mediaRequestFinished);
    next = clip;
    QTest::mouseClick(panel->findChild<VideoUploadBox*>()->uploadButton(), Qt::LeftButton);
    // The probe accepts the clip, so a request is finished while the number of refusals stays at
    // 2.
    ASSERT_TRUE(spinUntil([&] { return media.count() == 1; }));
    EXPECT_EQ(requestsTo("/api/v1/user-workspace-view-add-media").size(), 1u);
    EXPECT_EQ(refused.count(), 2);
}

// New media makes the content area build its parts again. Whatever the user is working in must
// survive that: the side panel with its field, text, focus and caret, and the document editor.
TEST_F(PublishPageTest, aPictureJoiningTheArticlesMediaLeavesTheSidePanelBeingWorkedIn)
{
    seed({viewJson(QStringLiteral("51"), QStringLiteral("article"), daysAgo(0), QStringLiteral("正文")),
          viewJson(QStringLiteral("52"), QStringLiteral("article"), daysAgo(0), QStringLiteral("另一篇"))});
    // The list has work 52 at index 0 and work 51 at index 1, so this selects 51, as the wait for
    // the opened view confirms.
    handle(ve::UpdateView {m_views->state().views[1], {{QStringLiteral("isSelected"), true}}});
    // A side panel with a field, counted: each one made is a settings panel made anew, with its
    // lookups and covers.
    int sides = 0;
    publishContentSlots().sidePanel = [&sides](const PublishSidePanelArgs& args) {
        ++sides;
        // The parent comes from the arguments, so the widget is deleted together with the place it
        // was made for.
        auto* side = new QWidget(args.parent);
        side->setObjectName(QStringLiteral("side:") + args.view.id);
        auto* field = new QLineEdit(side);
        field->setObjectName(QStringLiteral("sideField"));
        (new QVBoxLayout(side))->addWidget(field);
        return side;
    };
    // Declared after the counter it protects, so it runs first at the end of the test: the slot is
    // emptied while the counter still exists.
    const auto unslot = qScopeGuard([] { publishContentSlots().sidePanel = {}; });
    openPage(1280, 800);
    auto* panel = m_page->findChild<PublishContentPanel*>();
    QLineEdit* field = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        field = m_page->findChild<QLineEdit*>(QStringLiteral("sideField"));
        return panel->openedViewId() == QStringLiteral("51") && field;
    }));
    ASSERT_EQ(sides, 1);
    // A widget has the focus just while its window is active, so the window is activated before
    // the field is given the focus.
    m_page->activateWindow();
    field->setFocus();
    ASSERT_TRUE(spinUntil([&] { return field->hasFocus(); }));
    QTest::keyClicks(field, QStringLiteral("ab"));
    // Puts the caret between "a" and "b". A field made anew would be empty with its caret at 0, so
    // the text and the position both show whether this one was kept.
    field->setCursorPosition(1);

    // What the cover section does: a picture joins the view's media, and the list reads the view again.
    const int builds = panel->buildCount();
    // A copy of the view as it is now, without the picture. The refresh is asked for with it, and
    // the new media has to come from the back end.
    const workspace::ViewEntity shown = *panel->shownView();
    auto* editor = panel->findChild<editor::DocumentEditor*>();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(workspace::test::await(apiClient().post(QStringLiteral("/api/v1/user-workspace-view-add-media"),
                                                        Json {{"view_id", "51"},
                                                              {"user_workspace_id", backend::LocalBackend::kDemoWorkspaceId},
                                                              {"media_url", Json::array({"covers/1.png"})},
                                                              {"media_type", "image"}}))
                    .ok());
    handle(ve::RefreshView {shown});
    // A higher build count proves that the rebuild did take place, so the checks below are not
    // passed by a panel that did nothing.
    ASSERT_TRUE(spinUntil([&] { return panel->buildCount() > builds; })) << "the cover and media section shows the new media";
    ASSERT_TRUE(panel->shownView()->viewMedia && !panel->shownView()->viewMedia->empty());
    EXPECT_EQ(sides, 1);
    EXPECT_EQ(m_page->findChild<QLineEdit*>(QStringLiteral("sideField")), field);
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(field->text(), QStringLiteral("ab"));
    EXPECT_EQ(field->cursorPosition(), 1);
    EXPECT_EQ(panel->findChild<editor::DocumentEditor*>(), editor) << "the editor and its caret stay too";

    // Another view has a side panel of its own.
    handle(ve::UpdateView {m_views->state().views[0], {{QStringLiteral("isSelected"), true}}});
    ASSERT_TRUE(spinUntil([&] { return sides == 2; }));
    ASSERT_TRUE(spinUntil([&] { return m_page->findChild<QWidget*>(QStringLiteral("side:52")) != nullptr; }));
}

// A failure is told by a validateTime other than 0 with validatePass false. The button shows one
// toast for it and then sets the time back to 0, which readies it for the next failure.
TEST_F(PublishPageTest, oneFailedValidationGivesOneToastAndIsAcknowledged)
{
    PublishButton button(m_publish);
    button.show();
    QSignalSpy toasts(&button, &PublishButton::validationFailureShown);
    m_publish->set([](PublishIIState& s) { s.validateTime = 1000; s.validatePass = false; });
    EXPECT_EQ(toasts.count(), 1);
    // Changes another field while validateTime is still 1000, so the holder gives out a new state
    // for a failure that was already shown.
    m_publish->set([](PublishIIState& s) { s.isLocked = true; });
    EXPECT_EQ(toasts.count(), 1) << "a later state of the same failure shows nothing";
    ASSERT_TRUE(spinUntil([&] { return m_publish->state().validateTime == 0; })) << "acknowledged after the toast";
    EXPECT_EQ(toasts.count(), 1);
    // validatePass is not set again and is still false from the first change, so the new time
    // alone is enough for the second toast.
    m_publish->set([](PublishIIState& s) { s.validateTime = 2000; });
    EXPECT_EQ(toasts.count(), 2);
}

} // namespace
} // namespace ltt::publish::test

namespace ltt::publish::test {
namespace {

// 新建视频 (or 创作发布) pressed while the page shows a publish result: the page is opened again, so
// the result gives way to the workspace and the new work is shown, selected, in the editor.
TEST_F(PublishPageTest, openingThePageAgainAfterAPublishShowsTheWorkspaceWithTheNewWorkSelected)
{
    seed({viewJson(QStringLiteral("101"), QStringLiteral("article"), daysAgo(0), QStringLiteral("第一篇"))});
    m_appearance->setGridView(false);
    CreationIIPage* page = openPage();
    ASSERT_TRUE(spinUntil([&] { return page->shows() == CreationIIPage::Shows::list; }));
    // Opened again with nothing published: the page stays as it is.
    QWidget* before = page->shown();
    // With no result on show, entering again changes nothing: the shown widget and the publish
    // holder are both the same as before.
    page->routeReentered();
    EXPECT_EQ(page->shown(), before);
    EXPECT_EQ(page->publishBloc(), m_publish);

    // Copied, as the list's own entry may be replaced once the state changes.
    const workspace::ViewEntity published = m_views->state().views.front();
    m_publish->set([&](PublishIIState& s) {
        s.isPublishing = true;
        s.selectView = published;
    });
    ASSERT_TRUE(spinUntil([&] { return page->shows() == CreationIIPage::Shows::result; }));

    page->routeReentered();
    handle(ve::CreateView {QStringLiteral("video"), std::nullopt, QStringLiteral("新视频")});
    ASSERT_TRUE(spinUntil([&] { return page->shows() == CreationIIPage::Shows::list; }));
    // The page now works with a holder of its own. m_publish still has the finished run in it, so
    // a later change made through m_publish would no longer reach this page.
    EXPECT_NE(page->publishBloc(), m_publish);
    const workspace::ViewEntity* made = m_views->state().selectedView();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->name, QStringLiteral("新视频"));
    // The id is kept as a copy because made points into the list's state, which may change while
    // the wait below runs.
    const QString madeId = made->id;
    // The page's content area (a replaced one may linger, hidden, until it is deleted).
    EXPECT_TRUE(spinUntil([&] {
        // Goes through all content panels and asks for a visible one, since findChild() could
        // return the replaced panel that is still waiting to be deleted.
        for (auto* panel : page->findChildren<PublishContentPanel*>()) {
            if (panel->isVisible() && panel->shownView() && panel->shownView()->id == madeId)
                return true;
        }
        return false;
    }));
}

// The title field takes its colours from a palette, which does not follow the theme by itself. The
// page stays open through the change, so this covers the update and not the first build.
TEST_F(PublishPageTest, theWorksTitleTakesTheColoursOfTheThemeItChangesTo)
{
    seed({viewJson(QStringLiteral("51"), QStringLiteral("article"), daysAgo(0), QStringLiteral("正文"))});
    handle(ve::UpdateView {m_views->state().views[0], {{QStringLiteral("isSelected"), true}}});
    openPage(1280, 800);
    auto* panel = m_page->findChild<PublishContentPanel*>();
    ASSERT_TRUE(spinUntil([&] { return panel->openedViewId() == QStringLiteral("51"); }));
    auto* title = m_page->findChild<QLineEdit*>(QStringLiteral("workTitleInput"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->palette().color(QPalette::Text), lightAppColors().text);
    ThemeController::instance().setBrightness(Brightness::dark, false);
    // Checked straight after the change, without running the event loop, so the palette has to be
    // set within setBrightness() itself.
    EXPECT_EQ(title->palette().color(QPalette::Text), darkAppColors().text) << "dark text on the dark page";
    EXPECT_EQ(title->palette().color(QPalette::PlaceholderText), darkAppColors().hint);
    ThemeController::instance().setBrightness(Brightness::light, false);
}

// With all three panels switched on there is not room for everything. The list is what gives way;
// the cover section, the side panel and the editor have to keep their widths, lie within the body
// and be reachable by scrolling sideways.
TEST_F(PublishPageTest, atTheWindowsSmallestSizeTheListGivesWayAndTheArticleColumnAndSidePanelKeepTheirWidths)
{
    installCoverMediaSection();
    const auto unslot = qScopeGuard([] { publishContentSlots().coverMediaSection = {}; });
    seed({viewJson(QStringLiteral("51"), QStringLiteral("article"), daysAgo(0), QStringLiteral("正文"))});
    handle(ve::UpdateView {m_views->state().views[0], {{QStringLiteral("isSelected"), true}}});
    m_appearance->setLeftPanelExpanded(true);
    m_appearance->setRightPanelExpanded(true);
    m_appearance->setBottomPanelExpanded(true);
    // The page's share of a 1024 x 640 window: beside the 210 px sidebar, under the 40 px title bar.
    openPage(814, 600);
    auto* panel = m_page->findChild<PublishContentPanel*>();
    ASSERT_TRUE(spinUntil([&] { return panel->openedViewId() == QStringLiteral("51"); }));
    QWidget* list = m_page->findChild<QWidget*>(QStringLiteral("viewListPanel"));
    ASSERT_NE(list, nullptr);
    QWidget* body = panel->body();
    auto* section = body->findChild<QWidget*>(QStringLiteral("coverMediaSection"));
    auto* side = body->findChild<QWidget*>(QStringLiteral("publishSidePanel"));
    auto* editor = body->findChild<editor::DocumentEditor*>();
    ASSERT_TRUE(section && side && editor);
    ASSERT_TRUE(spinUntil([&] { return section->isVisible(); }));
    QCoreApplication::processEvents();

    EXPECT_FALSE(list->isVisible()) << "the list's 200 px go to the content";
    for (QWidget* key : {section, side, static_cast<QWidget*>(editor)}) {
        // Taken in the body's coordinates, because the three widgets may have different parents
        // and their own geometry() could not be compared.
        const QRect at(key->mapTo(body, QPoint(0, 0)), key->size());
        EXPECT_TRUE(body->rect().contains(at)) << key->objectName().toStdString();
        // A widget narrower than its minimum size hint has been squeezed by the layout even if it
        // still lies inside the body.
        EXPECT_GE(key->width(), key->minimumSizeHint().width()) << key->objectName().toStdString() << " squeezed";
    }
    EXPECT_EQ(side->width(), PublishSidePanel::kWidth);
    EXPECT_GE(editor->width(), section->width()) << "the editor is as wide as its cover box";
    // What does not fit beside the sidebar is reached by scrolling, not cut at the window's edge.
    auto* frame = m_page->findChild<QScrollArea*>(QStringLiteral("publishContentFrame"));
    // How far the content can be scrolled sideways. It is 0 when there is no scroll frame, and
    // then everything has to fit as it stands.
    const int reach = frame ? frame->horizontalScrollBar()->maximum() : 0;
    for (QWidget* key : {section, side, static_cast<QWidget*>(editor)}) {
        const QRect onPage(key->mapTo(m_page.get(), QPoint(0, 0)), key->size());
        // QRect's right() is the last column inside, so at 814 px wide the limit is 813. A right
        // edge at 900 passes if the content can be scrolled by 87 or more.
        EXPECT_LE(onPage.right() - reach, m_page->width() - 1) << key->objectName().toStdString() << " cut at the page's edge";
        // Scrolling is not taken into account for the height: the bottom edge has to be at 599 or
        // above.
        EXPECT_LE(onPage.bottom(), m_page->height() - 1) << key->objectName().toStdString() << " cut at the bottom";
    }

    m_page->resize(1280, 800);
    QCoreApplication::processEvents();
    // The list was hidden for want of room while its setting stayed switched on, so a wider page
    // is enough to bring it back.
    EXPECT_TRUE(list->isVisible()) << "with room again the chosen list comes back";
}

} // namespace
} // namespace ltt::publish::test
