// A cloud-space file that is not a picture: its dialog with the type's icon, name and size, and
// "打开", which hands the cached copy to the system and says so when the file cannot be had.

#include "files_page_fixture.h"

#include "local-backend/memory_routes.h"

#include "kit/app_text.h"
#include "kit/modal_panel.h"
#include "workspace/ui/cloud_dialogs.h"

#include <QTest>

namespace ltt::workspace::test {
namespace {

using ltt::test::spinUntil;

class FilePreviewTest : public FilesPageTest {
protected:
    // Searches the state the page holds at the moment, so the resources must have arrived first.
    // Gives null when no file has the name, and the first one when several do.
    UserResourcePtr resourceNamed(const QString& name) const
    {
        for (const UserResourcePtr& resource : m_page->bloc()->state().resources) {
            if (resource->file_name == name)
                return resource;
        }
        return nullptr;
    }
    // Opens the preview and takes the dialog from the panel opened last. Null means that the file,
    // the panel or the dialog in it is missing, so callers assert the result before using it.
    FilePreviewDialog* preview(const QString& name)
    {
        const UserResourcePtr resource = resourceNamed(name);
        if (!resource)
            return nullptr;
        m_page->openPreview(resource);
        const std::vector<ModalPanel*> panels = ModalPanel::openPanels();
        return panels.empty() ? nullptr : panels.back()->findChild<FilePreviewDialog*>();
    }
    // Looks for a label with exactly this text; a part of a longer text does not count.
    static bool shows(const QWidget* dialog, const QString& text)
    {
        for (const AppText* shown : dialog->findChildren<AppText*>()) {
            if (shown->text() == text)
                return true;
        }
        return false;
    }
    // Counts the GET requests that reached the storage, so a file served from the cache adds
    // nothing.
    std::size_t downloads() const { return m_storage.requests("GET").size(); }
};

TEST_F(FilePreviewTest, openHandsTheCachedCopyToTheSystemAndASecondOpenDownloadsNothing)
{
    // Stored under the same key that the resource below names; without it the download would find
    // nothing.
    m_storage.putObject("u/2024/03/report.pdf", "%PDF-1.4 stand-in");
    m_routes.addResource(backend::LocalBackend::kDemoUserId, "报告.pdf", 1536, "u/2024/03/report.pdf", "2024-03-01T09:15:00Z");
    openPage();
    ASSERT_TRUE(waitForResources(1));
    FilePreviewDialog* dialog = preview(QString::fromUtf8("报告.pdf"));
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(shows(dialog, QString::fromUtf8("报告.pdf")));
    EXPECT_TRUE(shows(dialog, QString::fromUtf8("大小: 1.5 KB")));

    // Set up before the click, so that the signal cannot be missed. Its count grows over both
    // clicks, hence 1 and then 2 below.
    QSignalSpy finished(m_page.get(), &FilesPage::actionFinished);
    QTest::mouseClick(dialog->openButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return finished.count() == 1; }));
    ASSERT_EQ(m_opened.size(), 1u);
    EXPECT_EQ(downloads(), 1u);
    QTest::mouseClick(dialog->openButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return finished.count() == 2; }));
    EXPECT_EQ(m_opened.size(), 2u);
    // The same path both times, with the GET count still at 1: the second open used the cached
    // copy.
    EXPECT_EQ(m_opened[1], m_opened[0]);
    EXPECT_EQ(downloads(), 1u);
    EXPECT_FALSE(ModalPanel::containing(dialog)->isClosed());
    EXPECT_TRUE(m_notices.empty());
}

TEST_F(FilePreviewTest, aFileThatCannotBeHadGivesTheToastAndTheDialogStays)
{
    // Listed as a resource, but nothing is put into the storage under its key, so the download has
    // to fail.
    m_routes.addResource(backend::LocalBackend::kDemoUserId, "笔记.pdf", 512, "u/2024/03/missing.pdf", "2024-03-02T09:15:00Z");
    openPage();
    ASSERT_TRUE(waitForResources(1));
    FilePreviewDialog* dialog = preview(QString::fromUtf8("笔记.pdf"));
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(shows(dialog, QString::fromUtf8("大小: 512 B")));
    QSignalSpy finished(m_page.get(), &FilesPage::actionFinished);
    QTest::mouseClick(dialog->openButton(), Qt::LeftButton);
    // The signal comes after a failed open too, so the wait ends and the checks below see the
    // final state.
    ASSERT_TRUE(spinUntil([&] { return finished.count() == 1; }));
    EXPECT_TRUE(m_opened.empty());
    ASSERT_EQ(m_notices.size(), 1u);
    EXPECT_EQ(m_notices.front(), std::make_pair(NoticeKind::error, QString::fromUtf8("文件无法打开, 链接无法访问")));
    EXPECT_FALSE(ModalPanel::containing(dialog)->isClosed());
}

// The files the local back end starts the cloud space with open as any uploaded file does: the
// object storage has each under its key, and the key keeps the file's extension.
TEST_F(FilePreviewTest, theFilesTheLocalBackEndSeedsOpen)
{
    // Storage and memory documents are filled before the page opens, so that its first load lists
    // the seeded files.
    for (const auto& [key, bytes] : backend::MemoryRoutes::seededFiles())
        m_storage.putObject(key, bytes);
    (void)backend::MemoryRoutes::documents(m_backend, "vh-own-1"); // the memory documents seed their files
    openPage();
    ASSERT_TRUE(waitForResources(2));
    QSignalSpy finished(m_page.get(), &FilesPage::actionFinished);
    int opens = 0;
    // A copy, so the loop does not depend on the page's state, which may change while files are
    // opened.
    const std::vector<UserResourcePtr> seeded = m_page->bloc()->state().resources;
    for (const UserResourcePtr& resource : seeded) {
        SCOPED_TRACE(resource->file_name.toStdString());
        FilePreviewDialog* dialog = preview(resource->file_name);
        ASSERT_TRUE(dialog);
        QTest::mouseClick(dialog->openButton(), Qt::LeftButton);
        ++opens;
        // The spy is never reset, so the count to wait for is the number of opens so far.
        ASSERT_TRUE(spinUntil([&] { return finished.count() == opens; }));
        ASSERT_TRUE(m_notices.empty()) << m_notices.front().second.toStdString();
        ASSERT_FALSE(m_opened.empty());
        QFile opened(m_opened.back());
        ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
        EXPECT_FALSE(opened.readAll().isEmpty());
        // preview() takes the panel opened last, so the old one must be gone before the next
        // round.
        closeModalPanel(dialog);
        ASSERT_TRUE(spinUntil([] { return ModalPanel::openPanels().empty(); }));
    }
    // Also proves that the loop ran for both files and did not pass on an empty list.
    EXPECT_EQ(m_opened.size(), 2u);
}

} // namespace
} // namespace ltt::workspace::test
