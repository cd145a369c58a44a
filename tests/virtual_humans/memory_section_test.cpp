/*
 * Drives the memory section of a persona through its widgets, from the document grid to the
 * rename, delete, preview and upload dialogs. A test seeds the local back end, shows the section,
 * waits for its first load, then hovers, clicks and types, and checks three things: the requests
 * that arrived, the toasts shown and the state the section ends in. Answers come through the event
 * loop, so what depends on one is waited for and not read straight after the click. Dialogs are
 * found as the content of the topmost panel, so one dialog at a time is looked at. The file picker
 * is a process-wide function that tests swap and the fixture puts back.
 */
#include "memory_fixture.h"

#include "kit/buttons.h"
#include "kit/modal_panel.h"
#include "kit/text_fields.h"
#include "kit/toasts.h"
#include "virtual_humans/memory_upload.h"
#include "virtual_humans/ui/memory_dialogs.h"
#include "virtual_humans/ui/memory_document_grid.h"
#include "virtual_humans/ui/memory_section.h"
#include "virtual_humans/ui/memory_upload_dialog.h"

#include <QApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace ltt::virtual_humans {
namespace {

using backend::Reply;
using test::topPanel;

class MemorySectionTest : public test::MemoryTest {
protected:
    void TearDown() override
    {
        // Tests replace this global picker, and a replacement left in place would answer for later
        // tests.
        memoryFilePicker() = m_pickerBefore;
        test::MemoryTest::TearDown();
    }

    VirtualHumanMemorySection* showSection()
    {
        auto* section = host(new VirtualHumanMemorySection(QString::fromLatin1(kPersona)));
        // The list has to be loaded before a test looks for cards; the extra pass of the event
        // loop then runs what the answer left queued.
        EXPECT_TRUE(test::spinUntil([&] { return !section->bloc()->state().isLoading; }));
        QCoreApplication::processEvents();
        return section;
    }

    // A null widget fails the check and leaves this helper alone: the calling test goes on to its
    // next line. Tests therefore assert on a card or dialog themselves before they use it further.
    static void click(QWidget* widget)
    {
        ASSERT_TRUE(widget);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }

    // Sends the enter event straight to the widget, so the real pointer plays no part. Tests do
    // this to a card before clicking its rename, delete or preview button.
    static void hover(QWidget* widget)
    {
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(widget, &enter);
    }

    // Gives null both when no panel is open and when the top panel holds another kind of dialog,
    // so the same call serves to find a dialog and to wait until it has gone.
    template <typename Dialog>
    static Dialog* openDialog()
    {
        ModalPanel* panel = topPanel();
        return panel ? qobject_cast<Dialog*>(panel->content()) : nullptr;
    }

    // The whole message must match, so a failure toast is found only with the server's reason in
    // it.
    static bool toastShown(const QString& message)
    {
        for (const ShownToast& t : shownToasts())
            if (t.message == message)
                return true;
        return false;
    }

    // Despite the name, the replacement answers each later opening as well, until the next call or
    // TearDown.
    void pickOnNextOpen(QStringList paths)
    {
        memoryFilePicker() = [paths](QWidget*) { return paths; };
    }

    // Read while the fixture is being built, before a test body can swap the picker.
    MemoryFilePicker m_pickerBefore = memoryFilePicker();
};

TEST_F(MemorySectionTest, theGridHasAColumnPer180PxAndOneMoreCellWhileMorePagesWait)
{
    // Widths are divided by 180 and rounded down, with at least one column: 359 gives 1, 360 gives
    // 2, and 100, which would give 0, still gives 1.
    for (const auto& [width, columns] : std::vector<std::pair<int, int>> {{100, 1}, {359, 1}, {360, 2}, {540, 3}})
        EXPECT_EQ(MemoryDocumentGrid::columnsFor(width), columns) << width;

    seedDocuments(25);
    VirtualHumanMemorySection* section = showSection();
    MemoryDocumentGrid* grid = section->grid();
    EXPECT_EQ(section->height(), 380);
    EXPECT_LE(section->uploadCard()->width(), 400);
    EXPECT_EQ(grid->columnCount(), MemoryDocumentGrid::columnsFor(grid->width()));
    // The first page brings 20 of the 25 documents, and the extra cell for the waiting page makes
    // 21. Once the second page is in, the extra cell goes and the count is 25, not 26.
    EXPECT_EQ(section->bloc()->state().documents.size(), 20u);
    EXPECT_EQ(grid->cellCount(), 21);
    // Only the rows in view have cards; scrolling near the end asks for the next page.
    EXPECT_LT(grid->cards().size(), 20u);
    QScrollBar* bar = grid->scrollArea()->verticalScrollBar();
    bar->setValue(bar->maximum());
    ASSERT_TRUE(test::spinUntil([&] { return section->bloc()->state().documents.size() == 25u; }));
    EXPECT_EQ(grid->cellCount(), 25);
    EXPECT_FALSE(grid->cardOf(QStringLiteral("doc-1"))); // scrolled out of view
    // The expected date is worked out from the seeded second, 1700000000 + 21, in the machine's
    // time zone, so the test holds wherever it runs.
    ASSERT_TRUE(grid->cardOf(QStringLiteral("doc-21")));
    EXPECT_EQ(grid->cardOf(QStringLiteral("doc-21"))->dateText(),
              QDateTime::fromSecsSinceEpoch(1700000021).toString(QStringLiteral("yyyy-MM-dd")));
}

TEST_F(MemorySectionTest, anEmptyMemoryShowsItsText)
{
    // The empty list has to be set: left alone, the persona starts with two documents, which the
    // pasted text test counts on.
    backend::MemoryRoutes::setDocuments(m_backend, kPersona, backend::Json::array());
    EXPECT_EQ(showSection()->grid()->shownMessage(), QStringLiteral("暂无记忆文档"));
}

TEST_F(MemorySectionTest, fileIconsSizesAndNameSplitsFollowTheName)
{
    // The ending is matched without regard to case, a bare "pdf" counts as the type itself, and a
    // name that gives no known type gets the generic icon.
    const std::vector<std::pair<QString, QString>> icons = {
        {QStringLiteral("年报.PDF"), QStringLiteral("assets/icons/24x/file_pdf.svg")},
        {QStringLiteral("pdf"), QStringLiteral("assets/icons/24x/file_pdf.svg")},
        {QStringLiteral("a.docx"), QStringLiteral("assets/icons/24x/file_word.svg")},
        {QStringLiteral("a.xls"), QStringLiteral("assets/icons/memory/file_sheet.svg")},
        {QStringLiteral("a.csv"), QStringLiteral("assets/icons/24x/file_csv.svg")},
        {QStringLiteral("notes"), QStringLiteral("assets/icons/memory/file_generic.svg")},
    };
    for (const auto& [name, icon] : icons)
        EXPECT_EQ(memoryFileIcon(name), icon) << name.toStdString();

    // The unit is chosen from the byte count before rounding, so 1048575, one byte short of a
    // megabyte, stays in KB and rounds up to 1024.0.
    const std::vector<std::pair<qint64, QString>> sizes = {
        {1023, QStringLiteral("1023 B")}, {1024, QStringLiteral("1.0 KB")}, {1048575, QStringLiteral("1024.0 KB")}, {1048576, QStringLiteral("1.0 MB")}};
    for (const auto& [bytes, text] : sizes)
        EXPECT_EQ(memoryFileSizeText(bytes), text) << bytes;

    // The split is at the last dot, so "报告.final.pdf" keeps ".final" in its base. A dot at the
    // very start opens no extension, and base and extension together always give the name back in
    // these rows.
    const std::vector<std::tuple<QString, QString, QString>> splits = {
        {QStringLiteral("报告.final.pdf"), QStringLiteral("报告.final"), QStringLiteral(".pdf")},
        {QStringLiteral(".bashrc"), QStringLiteral(".bashrc"), QString()},
        {QStringLiteral("README"), QStringLiteral("README"), QString()},
    };
    for (const auto& [name, base, extension] : splits) {
        EXPECT_EQ(splitMemoryName(name).base, base) << name.toStdString();
        EXPECT_EQ(splitMemoryName(name).extension, extension) << name.toStdString();
    }

    // The pasted text goes up as UTF-8: its bytes count, a CJK character three.
    EXPECT_TRUE(memoryTextFits(QString(int(kMemoryUploadLimit), QLatin1Char('a'))));
    EXPECT_FALSE(memoryTextFits(QString(int(kMemoryUploadLimit) + 1, QLatin1Char('a'))));
    // This pair works because the limit divides by three without a remainder: a third of it in CJK
    // characters fills it exactly, so the single "a" added next is one byte too many. With a
    // remainder that "a" would still fit.
    EXPECT_TRUE(memoryTextFits(QString(int(kMemoryUploadLimit / 3), QChar(0x4E2D))));
    EXPECT_FALSE(memoryTextFits(QString(int(kMemoryUploadLimit / 3), QChar(0x4E2D)) + QStringLiteral("a")));
}

TEST_F(MemorySectionTest, renamingOffersTheBaseAndSendsItWithTheFixedExtension)
{
    // The resource is named differently from the document that points to it. The dialog must offer
    // the resource's name, and the edit request must carry the resource's id, not "doc-r".
    const backend::Json resource = m_cloud.addResource(demoUserId(), "报告.final.pdf", 2048, "k/report.pdf");
    backend::MemoryRoutes::setDocuments(
        m_backend, kPersona, backend::Json::array({backend::MemoryRoutes::document("doc-r", "原始名.pdf", 1700000000, "内容", resource["id"].get<std::string>())}));
    VirtualHumanMemorySection* section = showSection();
    MemoryDocumentCard* card = section->grid()->cardOf(QStringLiteral("doc-r"));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->iconAsset(), QStringLiteral("assets/icons/24x/file_pdf.svg"));
    hover(card);
    click(card->renameButton());
    auto* dialog = openDialog<MemoryRenameDialog>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->field()->text(), QStringLiteral("报告.final"));
    EXPECT_EQ(dialog->extensionText(), QStringLiteral(".pdf"));
    // Blanks alone count as no name. The error shows while typing, and saving then leaves the
    // dialog open.
    dialog->field()->lineEdit()->setText(QStringLiteral("   "));
    EXPECT_EQ(dialog->errorText(), QStringLiteral("名称不能为空"));
    click(dialog->saveButton());
    EXPECT_EQ(openDialog<MemoryRenameDialog>(), dialog); // stays

    // The outer blanks are cut and the extension is put back, so "  季度报告 " is sent as "季度报告.pdf".
    // The comparison covers the whole request body, so a further key in it would fail too.
    dialog->field()->lineEdit()->setText(QStringLiteral("  季度报告 "));
    click(dialog->saveButton());
    ASSERT_TRUE(waitForRequests(kEditPath, 1));
    EXPECT_EQ(m_backend.requests(kEditPath).front().json(), (backend::Json {{"id", resource["id"]}, {"file_name", "季度报告.pdf"}}));
    ASSERT_TRUE(test::spinUntil([&] { return toastShown(QStringLiteral("名称修改成功")); }));
    EXPECT_TRUE(test::spinUntil([&] { return !openDialog<MemoryRenameDialog>(); }));
    // The new name must reach the list itself; the toast alone does not show that.
    ASSERT_TRUE(test::spinUntil([&] {
        const auto& docs = section->bloc()->state().documents;
        return !docs.empty() && docs.front()->displayName() == QStringLiteral("季度报告.pdf");
    }));

    m_cloud.refuse("edit-resource", "资源被占用");
    // The card is looked up again, as the list has changed since the first one was found.
    MemoryDocumentCard* renamed = section->grid()->cardOf(QStringLiteral("doc-r"));
    ASSERT_TRUE(renamed);
    hover(renamed);
    click(renamed->renameButton());
    // The guarded pointer turns null if the dialog is deleted, so the wait below can ask about it
    // without touching freed memory.
    QPointer<MemoryRenameDialog> refused = openDialog<MemoryRenameDialog>();
    ASSERT_TRUE(refused);
    refused->field()->lineEdit()->setText(QStringLiteral("别名"));
    click(refused->saveButton());
    ASSERT_TRUE(test::spinUntil([&] { return toastShown(QStringLiteral("修改失败: 资源被占用")); }));
    // The dialog used to close as the request went out: a refusal lost the typed name.
    ASSERT_TRUE(test::spinUntil([&] { return refused && !refused->isSaving(); }));
    EXPECT_EQ(openDialog<MemoryRenameDialog>(), refused.data());
    EXPECT_EQ(refused->field()->text(), QStringLiteral("别名"));
}

TEST_F(MemorySectionTest, aStoredNameLongerThanTheLimitIsOfferedWholeAndNamedTooLong)
{
    // Nine characters taken twelve times make 108, above the limit of 100.
    const QString base = QStringLiteral("一份很长的季度报告").repeated(12);
    ASSERT_GT(base.size(), 100);
    std::vector<QString> saved;
    // The save handler notes each name and would accept it, so an empty list at the end proves
    // that it was not called.
    MemoryRenameDialog dialog(base, QStringLiteral(".pdf"), [&saved](QString name) -> QCoro::Task<bool> {
        saved.push_back(name);
        co_return true;
    });
    dialog.show();
    EXPECT_EQ(dialog.field()->text(), base) << "the name is never cut";
    QLineEdit* edit = dialog.field()->lineEdit();
    edit->setFocus();
    // Moves the cursor to the end and drops any selection; otherwise the typed letter would
    // replace the selected text and could make a shorter, allowed name.
    edit->end(false);
    QTest::keyClicks(edit, QStringLiteral("x"));
    EXPECT_EQ(dialog.field()->text(), base) << "typing past the limit is refused";
    // Deleting is still allowed above the limit. It brings the name to 107 characters, which is
    // too long yet, so the error appears and saving does nothing.
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(dialog.errorText(), QStringLiteral("名称不能超过100个字符"));
    click(dialog.saveButton());
    EXPECT_TRUE(saved.empty()) << "a name too long is named, not saved cut";
}

TEST_F(MemorySectionTest, aRefusedDeletionKeepsTheCardAndAnAcceptedOneRemovesIt)
{
    seedDocuments(2);
    VirtualHumanMemorySection* section = showSection();
    // Replaces the delete route with one that refuses, so the first round fails on the server's
    // side and not in the dialog.
    m_backend.route("POST", kDeletePath, [](const backend::Call&) { return Reply::fail(1, "文档正在索引"); });
    // Both rounds go through the same steps. The assertions in here leave only the lambda, so a
    // missing card shows up again in the waits that follow it.
    const auto remove = [&] {
        MemoryDocumentCard* card = section->grid()->cardOf(QStringLiteral("doc-2"));
        ASSERT_TRUE(card);
        hover(card);
        click(card->deleteButton());
        auto* prompt = openDialog<DangerConfirmPrompt>();
        ASSERT_TRUE(prompt);
        click(prompt->confirmButton());
    };
    remove();
    ASSERT_TRUE(test::spinUntil([&] { return toastShown(QStringLiteral("删除失败: 文档正在索引")); }));
    EXPECT_FALSE(toastShown(QStringLiteral("删除成功")));
    // Gives a removal that was queued by mistake the chance to happen before the card is looked
    // for.
    QCoreApplication::processEvents();
    EXPECT_TRUE(section->grid()->cardOf(QStringLiteral("doc-2")));

    // Installing the routes again puts the normal deletion back in place of the refusing one.
    backend::MemoryRoutes::install(m_backend);
    remove();
    ASSERT_TRUE(test::spinUntil([&] { return toastShown(QStringLiteral("删除成功")); }));
    EXPECT_TRUE(test::spinUntil([&] { return !section->grid()->cardOf(QStringLiteral("doc-2")); }));
    EXPECT_EQ(section->bloc()->state().documents.size(), 1u);
}

TEST_F(MemorySectionTest, thePreviewShowsTheSegmentsOfItsDocument)
{
    seedDocuments(1);
    VirtualHumanMemorySection* section = showSection();
    MemoryDocumentCard* card = section->grid()->cardOf(QStringLiteral("doc-1"));
    ASSERT_TRUE(card);
    hover(card);
    click(card->previewButton());
    auto* preview = openDialog<MemorySegmentPreviewDialog>();
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->title(), QStringLiteral("文档1.txt 记忆片段预览"));
    // The dialog opens before its segments have arrived, so they are waited for. The seeded text
    // has one blank line and so gives two segments, in the order of the text.
    ASSERT_TRUE(test::spinUntil([&] { return !preview->shownSegments().isEmpty(); }));
    EXPECT_EQ(preview->shownSegments(), (QStringList {QStringLiteral("第一段"), QStringLiteral("第二段")}));
}

TEST_F(MemorySectionTest, pickedFilesMergeByNameAndSizeAndUploadAsDocumentsWithTheirBytes)
{
    seedDocuments(0);
    VirtualHumanMemorySection* section = showSection();
    click(section->uploadCard()->uploadButton());
    auto* dialog = openDialog<MemoryUploadDialog>();
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->uploadButton()->isEnabled());

    // Sizes alone decide the filter, so sparse files stand in for large ones.
    const QString atLimit = writeFile(QStringLiteral("limit.txt"), {});
    const QString over = writeFile(QStringLiteral("over.pdf"), {});
    // One file is exactly at the limit and the other a single byte over, which fixes the limit
    // itself as allowed.
    QFile::resize(atLimit, kMemoryUploadLimit);
    QFile::resize(over, kMemoryUploadLimit + 1);
    dialog->addFiles({MemoryFile::fromPath(over)});
    EXPECT_TRUE(toastShown(QStringLiteral("over.pdf 超过15MB限制，已自动过滤")));
    EXPECT_EQ(dialog->selectionHeader(), QStringLiteral("已选择 0 个文件"));
    EXPECT_FALSE(dialog->uploadButton()->isEnabled());
    dialog->addFiles({MemoryFile::fromPath(atLimit)});
    ASSERT_TRUE(dialog->selection());
    EXPECT_EQ(dialog->selection()->size(), 1u);
    // Taking out the last file leaves no selection at all, rather than an empty one.
    dialog->removeFile(0);
    EXPECT_FALSE(dialog->selection());

    // A length of -1 makes QByteArray measure the literal up to its closing zero.
    const QByteArray first("第一份记忆\n\n第二段", -1);
    const QString a = writeFile(QStringLiteral("记忆一.txt"), first);
    const QString b = writeFile(QStringLiteral("b.md"), QByteArrayLiteral("# b"));
    // The first file is picked twice, alone and then together with the second: 1 + 2 picks leave 2
    // files.
    pickOnNextOpen({a});
    click(dialog->pickButton());
    pickOnNextOpen({a, b});
    click(dialog->addMoreButton());
    EXPECT_EQ(dialog->selectionHeader(), QStringLiteral("已选择 2 个文件")); // the repeated name is skipped
    ASSERT_TRUE(dialog->uploadButton()->isEnabled());
    click(dialog->uploadButton());
    // The dialog closes by itself once the whole batch is up, so its closing marks the point from
    // which the requests can be counted.
    ASSERT_TRUE(test::spinUntil([&] { return !openDialog<MemoryUploadDialog>(); }));
    EXPECT_TRUE(toastShown(QStringLiteral("上传成功")));

    const auto created = m_backend.requests(kCreatePath);
    ASSERT_EQ(created.size(), 2u);
    const backend::Json body = created[0].json();
    // The keys are gathered in the order they stand in the body, and the comparison below checks
    // that order as well as the names.
    std::vector<std::string> keys;
    for (auto it = body.begin(); it != body.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string> {"resource_id", "virtual_human_id", "file_name", "upload_dify_file"}));
    EXPECT_EQ(body["virtual_human_id"], "vh-own-1");
    EXPECT_EQ(body["file_name"], "记忆一.txt");
    // The document must refer to the resource that the upload created for the same file, so the id
    // is compared with the one the cloud routes stored.
    const std::vector<backend::Json> resources = m_cloud.resources(demoUserId());
    const auto uploaded = std::find_if(resources.begin(), resources.end(), [](const backend::Json& r) { return r["file_name"] == "记忆一.txt"; });
    ASSERT_NE(uploaded, resources.end());
    EXPECT_EQ(body["resource_id"], (*uploaded)["id"]);
    // The content travels as an array of numbers from 0 to 255. Going through unsigned char
    // matters: the first byte here is 231, which a signed char would turn into -25.
    std::vector<int> bytes;
    for (const unsigned char c : first)
        bytes.push_back(c);
    EXPECT_EQ(body["upload_dify_file"].get<std::vector<int>>(), bytes);
    // The local path never leaves the machine.
    for (const auto& r : created)
        EXPECT_EQ(r.body.find(toStd(m_dir.path())), std::string::npos);
    // The list started empty, so the two uploads make two documents once the section has reloaded.
    EXPECT_TRUE(test::spinUntil([&] { return section->bloc()->state().documents.size() == 2u; }));
}

TEST_F(MemorySectionTest, theFirstFailedFileStopsTheBatchAndTheDialogKeepsItsSelection)
{
    // Refuses the creation of a document, which comes after the file has been stored and added as
    // a resource.
    m_backend.route("POST", kCreatePath, [](const backend::Call&) { return Reply::fail(1, "解析失败"); });
    VirtualHumanMemorySection* section = showSection();
    click(section->uploadCard()->uploadButton());
    auto* dialog = openDialog<MemoryUploadDialog>();
    dialog->addFiles({MemoryFile::fromPath(writeFile(QStringLiteral("a.txt"), "a")), MemoryFile::fromPath(writeFile(QStringLiteral("b.txt"), "b"))});
    // The spy is set up before the click, so a quick end of the upload is not missed.
    QSignalSpy finished(dialog, &MemoryUploadDialog::uploadFinished);
    click(dialog->uploadButton());
    ASSERT_TRUE(test::spinUntil([&] { return finished.count() == 1; }));
    // One request of each kind shows that the batch stopped at "a.txt" and that nothing was
    // started for "b.txt". As no file went up completely, both stay selected.
    EXPECT_EQ(requestCount(kCreatePath), 1u);
    EXPECT_EQ(requestCount("/api/v1/add-resource"), 1u);
    EXPECT_TRUE(toastShown(QStringLiteral("上传失败")));
    EXPECT_EQ(openDialog<MemoryUploadDialog>(), dialog);
    EXPECT_EQ(dialog->selection()->size(), 2u);
    EXPECT_FALSE(dialog->isUploading());
}

TEST_F(MemorySectionTest, aRetryAfterAPartlyFailedUploadSendsOnlyTheFilesStillMissing)
{
    // The route shares this string with the test, which can then change what is refused while the
    // route stays in place.
    auto refused = std::make_shared<std::string>("b.txt");
    m_backend.route("POST", kCreatePath, [refused](const backend::Call& call) {
        return call.body.value("file_name", std::string()) == *refused ? Reply::fail(1, "解析失败") : Reply::ok(backend::Json::object());
    });
    VirtualHumanMemorySection* section = showSection();
    QSignalSpy closed(section->uploadCard(), &MemoryUploadCard::dialogClosed);
    click(section->uploadCard()->uploadButton());
    auto* dialog = openDialog<MemoryUploadDialog>();
    ASSERT_TRUE(dialog);
    dialog->addFiles({MemoryFile::fromPath(writeFile(QStringLiteral("a.txt"), "a")), MemoryFile::fromPath(writeFile(QStringLiteral("b.txt"), "b")),
                      MemoryFile::fromPath(writeFile(QStringLiteral("c.txt"), "c"))});
    QSignalSpy finished(dialog, &MemoryUploadDialog::uploadFinished);
    // Lists the names in the order the create requests came in, refused ones included.
    const auto sentNames = [&] {
        std::vector<std::string> names;
        for (const auto& request : m_backend.requests(kCreatePath))
            names.push_back(request.json().value("file_name", std::string()));
        return names;
    };

    click(dialog->uploadButton());
    ASSERT_TRUE(test::spinUntil([&] { return finished.count() == 1; }));
    EXPECT_TRUE(toastShown(QStringLiteral("上传失败")));
    ASSERT_TRUE(dialog->selection());
    // "a.txt" went up and left the selection. The refused "b.txt" stays at the front, and "c.txt"
    // stays although it was not tried.
    ASSERT_EQ(dialog->selection()->size(), 2u);
    EXPECT_EQ(dialog->selection()->front().name, QStringLiteral("b.txt"));
    EXPECT_EQ(dialog->selectionHeader(), QStringLiteral("已选择 2 个文件"));

    // No file has an empty name, so from here on the route accepts them all.
    refused->clear();
    click(dialog->uploadButton());
    ASSERT_TRUE(test::spinUntil([&] { return !openDialog<MemoryUploadDialog>(); }));
    // The first click sends a and b and stops at the refusal; the second sends b again and then c.
    // A second "a.txt" here would mean a duplicate document.
    EXPECT_EQ(sentNames(), (std::vector<std::string> {"a.txt", "b.txt", "b.txt", "c.txt"}));
    ASSERT_TRUE(test::spinUntil([&] { return closed.count() == 1; }));
    // The flag tells that something was uploaded while the dialog was open.
    EXPECT_TRUE(closed.first().first().toBool());
}

TEST_F(MemorySectionTest, closingTheDialogAfterAPartlyFailedUploadStillRefreshesTheList)
{
    // Accepts "a.txt" and refuses "b.txt", so the dialog is left with one file done and one still
    // selected.
    m_backend.route("POST", kCreatePath, [](const backend::Call& call) {
        return call.body.value("file_name", std::string()) == "b.txt" ? Reply::fail(1, "解析失败") : Reply::ok(backend::Json::object());
    });
    VirtualHumanMemorySection* section = showSection();
    QSignalSpy closed(section->uploadCard(), &MemoryUploadCard::dialogClosed);
    click(section->uploadCard()->uploadButton());
    auto* dialog = openDialog<MemoryUploadDialog>();
    ASSERT_TRUE(dialog);
    dialog->addFiles({MemoryFile::fromPath(writeFile(QStringLiteral("a.txt"), "a")), MemoryFile::fromPath(writeFile(QStringLiteral("b.txt"), "b"))});
    QSignalSpy finished(dialog, &MemoryUploadDialog::uploadFinished);
    click(dialog->uploadButton());
    ASSERT_TRUE(test::spinUntil([&] { return finished.count() == 1; }));
    // Cancelling drops the remaining file, but the closing must still report the one that went up,
    // or the list would go on without it.
    click(dialog->cancelButton());
    ASSERT_TRUE(test::spinUntil([&] { return closed.count() == 1; }));
    EXPECT_TRUE(closed.first().first().toBool()) << "a.txt went up, so the list reloads";
}

TEST_F(MemorySectionTest, pastedTextGoesUpAsAFileOfItsOwnAndAnOversizedOneIsRefusedWithoutARequest)
{
    VirtualHumanMemorySection* section = showSection();
    click(section->uploadCard()->uploadButton());
    auto* dialog = openDialog<MemoryUploadDialog>();
    dialog->setTab(MemoryUploadDialog::textTab);
    // Blanks alone are no text, so there is nothing to upload and the button stays off.
    dialog->textEdit()->setPlainText(QStringLiteral("   "));
    EXPECT_FALSE(dialog->uploadButton()->isEnabled());

    // One byte over, in lines, so the editor lays out only the few in view.
    QString over;
    over.reserve(int(kMemoryUploadLimit) + 1);
    // Adds lines of 99 letters and a line break while a whole line still fits; the last piece then
    // brings the text to the limit plus one. With a limit of 250 that would be two lines, 200
    // characters, and then 51 more, 251 in all.
    while (over.size() + 100 <= kMemoryUploadLimit)
        over += QString(99, QLatin1Char('x')) + QLatin1Char('\n');
    over += QString(int(kMemoryUploadLimit - over.size()) + 1, QLatin1Char('x'));
    dialog->textEdit()->setPlainText(over);
    QSignalSpy finished(dialog, &MemoryUploadDialog::uploadFinished);
    click(dialog->uploadButton());
    ASSERT_TRUE(test::spinUntil([&] { return finished.count() == 1; }));
    EXPECT_TRUE(toastShown(QStringLiteral("文本内容超过15MB限制")));
    // The size is checked before the first step of an upload, so not even the resource check is
    // asked for.
    EXPECT_EQ(requestCount("/api/v1/add-resource-check"), 0u);

    // The outer blanks are cut before sending, while the blank line between the paragraphs is
    // kept.
    dialog->textEdit()->setPlainText(QStringLiteral("  今天读完了一本书。\n\n很喜欢结尾。  "));
    click(dialog->uploadButton());
    ASSERT_TRUE(test::spinUntil([&] { return !openDialog<MemoryUploadDialog>(); }));
    const backend::Json body = m_backend.requests(kCreatePath).front().json();
    const std::string name = body["file_name"];
    EXPECT_TRUE(name.starts_with("memory_") && name.ends_with(".txt")) << name;
    // Turns the numbers of the body back into bytes, so that they can be compared with the text as
    // UTF-8.
    std::string sent;
    for (const backend::Json& byte : body["upload_dify_file"])
        sent.push_back(char(byte.get<int>()));
    EXPECT_EQ(sent, "今天读完了一本书。\n\n很喜欢结尾。");
    // The persona starts with two documents here, so the pasted one makes three, and as the newest
    // it stands first under its generated name.
    EXPECT_TRUE(test::spinUntil([&] {
        const auto& docs = section->bloc()->state().documents;
        return docs.size() == 3u && docs.front()->displayName() == toQString(name);
    }));
}

TEST_F(MemorySectionTest, aDropOfLocalFilesFramesTheCardAndOpensTheDialogWithThem)
{
    MemoryUploadCard* card = showSection()->uploadCard();
    // Drag and drop events hold just a pointer to their data, so it has to live until both have
    // been handled.
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(writeFile(QStringLiteral("一.txt"), "1")), QUrl::fromLocalFile(writeFile(QStringLiteral("二.csv"), "2"))});
    const QPoint at = card->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
    // Events are sent straight to the card, first the entering and then the drop, as a real drag
    // would bring them.
    QApplication::sendEvent(card, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(card->isDropHovered());
    EXPECT_EQ(card->iconAsset(), QStringLiteral("assets/icons/memory/upload_done.svg"));
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(card, &drop);
    // The drop has to take the frame away itself, since no leave event follows it.
    EXPECT_FALSE(card->isDropHovered());
    auto* dialog = openDialog<MemoryUploadDialog>();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(dialog->selection());
    EXPECT_EQ(dialog->selectionHeader(), QStringLiteral("已选择 2 个文件"));

    // A drag that carries text and no file addresses is turned down on entering, so the dialog
    // would not open for it.
    QMimeData text;
    text.setText(QStringLiteral("not a file"));
    QDragEnterEvent other(at, Qt::CopyAction, &text, Qt::LeftButton, {});
    QApplication::sendEvent(card, &other);
    EXPECT_FALSE(other.isAccepted());
}

} // namespace
} // namespace ltt::virtual_humans
