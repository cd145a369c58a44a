/*
 * Checks the picker in which a user chooses memory segments by document: ticking, paging,
 * scrolling, confirming and cancelling. Tests seed documents in a local backend and call
 * openPicker(), which loads them into a bloc shared with the picker and opens it in a modal panel.
 * Viewing or ticking a document fetches its segments over a route that some tests replace to delay
 * the reply or change the text. Confirmed selections are collected in the fixture. Since replies
 * arrive asynchronously, tests wait for a state before acting on it.
 */
#include "creation_input_fixture.h"

#include "creation/input/ui/memory_fragment_picker.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/choice_controls.h"
#include "kit/modal_panel.h"
#include "support/file_open_watch.h"
#include "support/tool_tip.h"

#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <atomic>

namespace ltt::creation::test {
namespace {

using virtual_humans::memory_event::InitialLoad;

class MemoryPickerTest : public CreationInputTest {
protected:
    void SetUp() override
    {
        CreationInputTest::SetUp();
        // Cuts the wait for late segments to 20 ms so the timeout test is quick. The teardown sets
        // it to 300 again, because the setting outlives the test.
        memorySegmentWaitMs() = 20;
    }
    void TearDown() override
    {
        // Lets go of replies that are still held before the base teardown runs, so that none is
        // left waiting for a test that is over.
        released = true;
        memorySegmentWaitMs() = 300;
        CreationInputTest::TearDown();
    }

    MemoryFragmentPicker* openPicker(GroupedSelection initial = {})
    {
        // The bloc is made and loaded once per test, on the first call. Documents and replaced
        // routes must therefore be set up before the picker is opened, or the first load will not
        // see them.
        if (!bloc) {
            bloc = makeBloc();
            run(*bloc, InitialLoad {QString::fromLatin1(kPersona)});
        }
        auto* picker = new MemoryFragmentPicker(bloc, std::move(initial), [this](const GroupedSelection& s) { confirmed.push_back(s); });
        openModalPanel(picker, m_window.get());
        return picker;
    }

    // Segments of every document wait until the test lets them go.
    void holdSegments()
    {
        // Replaces the segments route with one that answers for any document with two paragraphs,
        // hence two segments. The handler captures the fixture and reads its flag later, so the
        // fixture has to outlive the held replies.
        const backend::LocalBackend::Handler original = [this](const backend::Call& call) {
            const std::string id = call.param("document_id");
            backend::Json body = {{"code", 0}, {"msg", "success"},
                                  {"data", {{"data", backend::MemoryRoutes::segmentsOf(id, "第一段\n\n第二段")}, {"doc_form", "text_model"}}}};
            backend::Reply reply;
            reply.chunks = {body.dump()};
            // A condition rather than a fixed delay: the reply is held until the test sets the
            // flag, however slow the machine is.
            reply.releaseWhen = [this] { return released.load(); };
            return reply;
        };
        m_backend.route("GET", kSegmentsPath, original);
    }

    // The list of the viewed document's segments: the shown scroll area beside the documents'.
    static QScrollArea* segmentsList(const MemoryFragmentPicker* picker)
    {
        // isHidden() is true for a widget that was itself hidden, not for one whose parent is
        // merely not shown yet. The result is null when no segment list is on display.
        for (QScrollArea* area : picker->findChildren<QScrollArea*>())
            if (area != picker->documentsList() && !area->isHidden())
                return area;
        return nullptr;
    }

    std::shared_ptr<virtual_humans::MemoryBloc> bloc;
    std::vector<GroupedSelection> confirmed;
    // Atomic so that the flag can be set by the test while the backend reads it from another
    // thread.
    std::atomic<bool> released {false};
};

TEST_F(MemoryPickerTest, segmentsLaterThanTheWaitLeaveTheDocumentUnticked)
{
    seedDocuments(2);
    holdSegments();
    MemoryFragmentPicker* picker = openPicker();
    // Ticking a document needs its segments. They are held back here, so the 20 ms run out and the
    // document must end up unticked, both in the selection and in its checkbox.
    picker->toggleDocument(QStringLiteral("doc-1"), true);
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !picker->segmentsLoading(); }));
    EXPECT_FALSE(picker->selection().hasDocument(QStringLiteral("doc-1")));
    EXPECT_FALSE(picker->documentCheckbox(QStringLiteral("doc-1"))->value());

    // The late reply is not lost: it still reaches the bloc's state. The second tick finds the
    // segments there and takes effect at once, with no further wait.
    released = true;
    ASSERT_TRUE(ltt::test::spinUntil([&] { return bloc->state().docSegments.count(QStringLiteral("doc-1")) == 1; }));
    picker->toggleDocument(QStringLiteral("doc-1"), true);
    EXPECT_EQ(picker->selection().countSelectedSegments(), 2);
    EXPECT_EQ(picker->documentCountText(QStringLiteral("doc-1")), QStringLiteral("2段"));
    EXPECT_EQ(picker->viewedDocumentId(), QStringLiteral("doc-1"));
}

TEST_F(MemoryPickerTest, selectAllTogglesAndConfirmHandsTheTextsInSelectionOrder)
{
    seedDocuments(2);
    MemoryFragmentPicker* picker = openPicker();
    picker->viewDocument(QStringLiteral("doc-2"));
    // Both conditions are needed, since the button must exist and the segments it acts on must
    // have arrived.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return picker->selectAllButton() != nullptr && !picker->segmentsLoading(); }));
    tap(picker->selectAllButton());
    EXPECT_EQ(picker->selection().countSelectedSegments(), 2);
    // With everything ticked the same button clears the choice. The document leaves the selection
    // entirely and does not stay behind with an empty list.
    tap(picker->selectAllButton());
    EXPECT_FALSE(picker->selection().hasDocument(QStringLiteral("doc-2")));

    // The ticked segments go through 2, then 2 and 1, then 1 alone, then 1 and 2. A segment that
    // is ticked again goes to the end, so the texts come out as first, then second, although
    // segment 2 was the first one ticked.
    tap(picker->segmentCheckbox(QStringLiteral("doc-2-seg-2")));
    tap(picker->segmentCheckbox(QStringLiteral("doc-2-seg-1")));
    tap(picker->segmentCheckbox(QStringLiteral("doc-2-seg-2")));
    EXPECT_EQ(picker->documentCountText(QStringLiteral("doc-2")), QStringLiteral("1段"));
    tap(picker->segmentCheckbox(QStringLiteral("doc-2-seg-2")));
    tap(picker->confirmButton());
    ASSERT_EQ(confirmed.size(), 1u);
    EXPECT_EQ(confirmed[0].selectedTexts, (QStringList {QStringLiteral("第一段"), QStringLiteral("第二段")}));
    // The panel may still be listed while it closes, so either an empty list or a closed panel
    // will do.
    EXPECT_TRUE(ModalPanel::openPanels().empty() || ModalPanel::openPanels().front()->isClosed());
}

// A memory's text is outside text: its row and the row's tooltip read it as written, and no file
// it names is opened.
TEST_F(MemoryPickerTest, aSegmentsTextReadsAsWrittenInItsRowAndTooltip)
{
    ltt::test::FileOpenWatch file;
    ASSERT_TRUE(file.isWatching());
    // If this were taken as rich text, showing it would load the images. One of them is the
    // watched file, so any such load would be noticed.
    const QString markup = QStringLiteral("<b>x</b><img src=\"/dev/zero\"><img src=\"%1\">").arg(file.path());
    // The markup has no blank line and so forms a single segment, doc-1-seg-1.
    m_backend.route("GET", kSegmentsPath, [markup](const backend::Call& call) {
        const backend::Json body = {{"code", 0}, {"msg", "success"},
                                    {"data", {{"data", backend::MemoryRoutes::segmentsOf(call.param("document_id"), markup.toStdString())},
                                              {"doc_form", "text_model"}}}};
        backend::Reply reply;
        reply.chunks = {body.dump()};
        return reply;
    });
    seedDocuments(1);
    MemoryFragmentPicker* picker = openPicker();
    picker->viewDocument(QStringLiteral("doc-1"));
    ASSERT_TRUE(ltt::test::spinUntil([&] { return picker->segmentCheckbox(QStringLiteral("doc-1-seg-1")) != nullptr; }));
    // The checkbox's parent is the row, which carries the tooltip and holds the text widgets.
    QWidget* row = picker->segmentCheckbox(QStringLiteral("doc-1-seg-1"))->parentWidget();
    EXPECT_EQ(ltt::test::toolTipAsRead(row), markup);
    const QList<AppText*> texts = row->findChildren<AppText*>();
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const AppText* text) { return text->text() == markup; }));
    // Checked last, after both the row and its tooltip have been read, so an opening caused by
    // either would count.
    EXPECT_FALSE(file.opened());
}

// Every tick and every state used to empty both columns and make a new list of the segments,
// which put it back at its top under the user's pointer.
TEST_F(MemoryPickerTest, aTickOrANewStateKeepsBothListsAndWhereTheyAreScrolled)
{
    // Blank lines separate the segments, so this gives thirty of them, enough to make the list
    // scroll. The last one's id ends in -seg-30.
    std::string text;
    for (int i = 1; i <= 30; ++i)
        text += "第" + std::to_string(i) + "段记忆的内容\n\n";
    m_backend.route("GET", kSegmentsPath, [text](const backend::Call& call) {
        const backend::Json body = {{"code", 0}, {"msg", "success"},
                                    {"data", {{"data", backend::MemoryRoutes::segmentsOf(call.param("document_id"), text)},
                                              {"doc_form", "text_model"}}}};
        backend::Reply reply;
        reply.chunks = {body.dump()};
        return reply;
    });
    // Five more than one page, so a second page exists and 25 documents are there once it has
    // loaded.
    seedDocuments(virtual_humans::MemoryBloc::kPageSize + 5);
    MemoryFragmentPicker* picker = openPicker();
    ASSERT_FALSE(bloc->state().documents.empty());
    const QString viewed = bloc->state().documents.front()->id;
    const QString lastSegment = viewed + QStringLiteral("-seg-30");
    picker->viewDocument(viewed);
    ASSERT_TRUE(ltt::test::spinUntil([&] {
        return picker->segmentCheckbox(lastSegment) != nullptr && !picker->segmentsLoading() && segmentsList(picker) != nullptr;
    }));
    // A rebuilt list would be a different widget. The guarded pointer turns null if this one is
    // destroyed, which makes a replacement visible.
    const QPointer<QScrollArea> segments = segmentsList(picker);
    ASSERT_TRUE(segments);
    // Laid out in the column (a new list starts at its own small size).
    ASSERT_TRUE(ltt::test::spinUntil([&] {
        return segments->viewport()->height() > 200 && segments->verticalScrollBar()->maximum() > 0;
    }));
    // The bottom is the position that a list put back at its top would lose most clearly.
    segments->verticalScrollBar()->setValue(segments->verticalScrollBar()->maximum());
    const int segmentsAt = segments->verticalScrollBar()->value();
    // The same list, where the user left it.
    const auto segmentsKept = [&] {
        // Pending deletions are carried out first. Otherwise a list that was already replaced
        // could still exist and pass as kept.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return segments && segmentsList(picker) == segments.data() && segments->verticalScrollBar()->value() == segmentsAt;
    };
    // The ticked checkbox and the document's row are followed in the same way, so rebuilding
    // either of them would be noticed.
    const QPointer<Checkbox> last = picker->segmentCheckbox(lastSegment);
    const QPointer<QWidget> firstRow = picker->documentRow(viewed);

    tap(last);
    EXPECT_TRUE(segmentsKept());
    ASSERT_TRUE(last);
    EXPECT_TRUE(last->value());
    EXPECT_EQ(picker->documentCountText(viewed), QStringLiteral("1段"));
    EXPECT_TRUE(firstRow);

    // One segment is already ticked. The button fills up the rest to 30 instead of clearing the
    // choice, since not all were chosen.
    tap(picker->selectAllButton());
    EXPECT_EQ(picker->selection().countSelectedSegments(), 30);
    EXPECT_TRUE(segmentsKept());

    // The next page of documents adds rows under those shown, which stay as they were.
    QScrollBar* documentsBar = picker->documentsList()->verticalScrollBar();
    ASSERT_TRUE(ltt::test::spinUntil([&] { return documentsBar->maximum() > MemoryFragmentPicker::kPagingReach; }));
    // Exactly the reach away from the end, which is close enough to ask for the next page.
    documentsBar->setValue(documentsBar->maximum() - MemoryFragmentPicker::kPagingReach);
    const int documentsAt = documentsBar->value();
    ASSERT_TRUE(ltt::test::spinUntil([&] { return bloc->state().documents.size() == 25u && !bloc->state().isLoadingMore; }));
    // The state is updated before the check looks at the widgets, so the last new document's row
    // is awaited separately.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return picker->documentRow(bloc->state().documents.back()->id) != nullptr; }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(firstRow);
    EXPECT_EQ(picker->documentRow(viewed), firstRow.data());
    // The new rows make the range longer, but the position must stay the same, or the rows would
    // move under the pointer.
    EXPECT_EQ(documentsBar->value(), documentsAt);
    EXPECT_TRUE(segmentsKept());
}

TEST_F(MemoryPickerTest, cancelChangesNothingAndTheInitialSelectionIsNotTouched)
{
    seedDocuments(1);
    GroupedSelection initial;
    initial.setSegments(QStringLiteral("doc-1"), {QStringLiteral("doc-1-seg-1")});
    // A second copy to compare with at the end, as the picker is given the first one.
    const GroupedSelection kept = initial;
    MemoryFragmentPicker* picker = openPicker(initial);
    // A document with chosen segments is viewed from the start, unlike the case with nothing
    // chosen.
    EXPECT_EQ(picker->viewedDocumentId(), QStringLiteral("doc-1"));
    // Changes the picker's own selection, so that cancelling has something to discard.
    picker->toggleSegment(QStringLiteral("doc-1"), QStringLiteral("doc-1-seg-1"), false);
    tap(picker->cancelButton());
    EXPECT_TRUE(confirmed.empty());
    EXPECT_EQ(initial, kept);
}

TEST_F(MemoryPickerTest, openedWithNothingChosenItExpandsNoDocument)
{
    seedDocuments(2);
    MemoryFragmentPicker* picker = openPicker();
    // Waits for the rows first, so the absence of a viewed document is not just the absence of
    // documents.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return picker->documentCheckbox(QStringLiteral("doc-2")) != nullptr; }));
    EXPECT_FALSE(picker->viewedDocumentId());
    EXPECT_TRUE(picker->selection().selectedIds.empty());
}

TEST_F(MemoryPickerTest, scrollingNearTheEndAsksForTheNextPageOnlyWhileMoreExist)
{
    seedDocuments(virtual_humans::MemoryBloc::kPageSize + 5);
    MemoryFragmentPicker* picker = openPicker();
    ASSERT_TRUE(bloc->state().hasMore);
    QScrollBar* bar = picker->documentsList()->verticalScrollBar();
    ASSERT_TRUE(ltt::test::spinUntil([&] { return bar->maximum() > MemoryFragmentPicker::kPagingReach; }));
    // Counted after the first page, so that the difference covers just the requests caused by
    // scrolling.
    const std::size_t before = requestCount(kDocumentsPath);
    bar->setValue(bar->maximum() - MemoryFragmentPicker::kPagingReach);
    ASSERT_TRUE(ltt::test::spinUntil([&] { return bloc->state().documents.size() == 25u && !bloc->state().isLoadingMore; }));
    // Exactly one more request: the scroll must not ask for the same page twice.
    EXPECT_EQ(requestCount(kDocumentsPath), before + 1);
    EXPECT_FALSE(bloc->state().hasMore);
    // Goes to the top and back so that the bar really moves into reach of the end again. With no
    // pages left, this must not send a request.
    bar->setValue(0);
    bar->setValue(bar->maximum());
    EXPECT_EQ(requestCount(kDocumentsPath), before + 1);
}

} // namespace
} // namespace ltt::creation::test
