/*
 * Drives the files page with clicks, key presses and bloc events, then checks the bloc's state,
 * the detail panel, the notices and the requests that reached the two fake servers. Tests on
 * FilesPageUse start with an open page of eight resources; those on FilesPageTest prepare the data
 * or flags first and open the page themselves. The page works asynchronously, so a step is
 * normally followed by a wait on a count, a text or the actionFinished signal before anything is
 * checked.
 */
#include "files_page_fixture.h"

#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/modal_panel.h"
#include "support/tool_tip.h"
#include "workspace/ui/cloud_dialogs.h"
#include "workspace/ui/cloud_usage_view.h"
#include "workspace/ui/files_page_header.h"
#include "workspace/ui/files_page_metrics.h"
#include "workspace/ui/files_tab_bar.h"
#include "workspace/ui/resource_detail_panel.h"
#include "workspace/ui/resource_empty_state.h"
#include "workspace/ui/resource_grid.h"
#include "workspace/image_cache_manager.h"
#include "workspace/ui/resource_tile.h"

#include <QApplication>
#include <QFileDialog>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

namespace ltt::workspace::test {
namespace {

using ltt::test::spinFor;
using ltt::test::spinUntil;

const std::string kList = "/api/v1/get-resource";

void click(QWidget* widget, Qt::KeyboardModifiers modifiers = {}, QPoint at = {})
{
    // A null point means the centre, so the exact corner (0, 0) cannot be clicked through this
    // helper.
    QTest::mouseClick(widget, Qt::LeftButton, modifiers, at.isNull() ? widget->rect().center() : at);
}

class FilesPageUse : public FilesPageTest {
protected:
    void SetUp() override
    {
        FilesPageTest::SetUp();
        // Tiles 0 to 2 are therefore pictures 3, 2, 1 and tiles 3 to 7 are documents 5 down to 1;
        // the tests below rely on these positions.
        seedResources(3, true); // 5 documents, then 3 pictures (newest first in the list)
        openPage();
        // A fatal failure here makes the test framework skip the test body, so no test runs on a
        // half-loaded page.
        ASSERT_TRUE(waitForResources(8));
        ASSERT_TRUE(spinUntil([&] { return m_page->bloc()->state().userInfo != nullptr; }));
    }
    // Asks the grid afresh on each call, so tests need not hold a tile pointer across a reload. An
    // index past the end throws.
    ResourceTile* tile(int index) const { return m_page->grid()->tiles().at(std::size_t(index)); }
    const UserResourceList& selection() const { return m_page->bloc()->state().selectedResources; }
    void clickTab(int index)
    {
        FilesTabBar* tabs = m_page->header()->tabBar();
        // Goes through the bar's mouse handling, unlike the tests that call setCurrentIndex(). Tab
        // 0 shows everything, 1 documents and 2 pictures.
        click(tabs, {}, tabs->tabRect(index).center());
    }
    static std::vector<ResourceDeleteDialog*> openDeleteDialogs()
    {
        std::vector<ResourceDeleteDialog*> found;
        for (ModalPanel* panel : ModalPanel::openPanels()) {
            for (auto* dialog : panel->findChildren<ResourceDeleteDialog*>())
                found.push_back(dialog);
        }
        return found;
    }
    bool selectedCountIs(std::size_t count)
    {
        // The panel has to agree with the bloc as well, so a test may read either one, or press
        // the panel's buttons, once this returns true. Only the number is compared, not which
        // resources are selected.
        return spinUntil([&] { return selection().size() == count && m_page->detailPanel()->selection().size() == count; });
    }
};

TEST_F(FilesPageUse, tabsSwitchBackFromTheCacheWithoutRequests)
{
    clickTab(2);
    ASSERT_TRUE(waitForResources(3));
    EXPECT_EQ(m_page->bloc()->state().currentCategory, QStringLiteral("image"));
    clickTab(1);
    ASSERT_TRUE(waitForResources(5));
    // Counted once all three tabs have been shown, so later visits have a cached list to use. The
    // sizes 8, 3, 5, 8, 3 differ at each switch, which keeps a wait from passing on the previous
    // tab's list.
    const std::size_t requests = m_backend.requests(kList).size();

    clickTab(0);
    ASSERT_TRUE(waitForResources(8));
    clickTab(2);
    ASSERT_TRUE(waitForResources(3));
    EXPECT_EQ(m_page->header()->tabBar()->currentIndex(), 2);
    // Gives a stray request time to arrive; without the pause the comparison could pass too early.
    spinFor(50);
    EXPECT_EQ(m_backend.requests(kList).size(), requests);
}

TEST_F(FilesPageUse, tapsSelectAndControlOrMetaTapsToggle)
{
    click(tile(0));
    ASSERT_TRUE(selectedCountIs(1));
    EXPECT_TRUE(tile(0)->isSelected());
    click(tile(1));
    ASSERT_TRUE(selectedCountIs(1));
    EXPECT_TRUE(tile(1)->isSelected());
    EXPECT_FALSE(tile(0)->isSelected());
    // The selection goes from {1} to {1, 3, 4}, then a second Control tap on tile 3 leaves {1, 4}.
    click(tile(3), Qt::ControlModifier);
    click(tile(4), Qt::MetaModifier);
    ASSERT_TRUE(selectedCountIs(3));
    click(tile(3), Qt::ControlModifier);
    ASSERT_TRUE(selectedCountIs(2));
    // Tile 1 is still selected here, and a plain tap on a selected tile clears the whole selection
    // rather than narrowing it to that tile.
    click(tile(1));
    ASSERT_TRUE(selectedCountIs(0));
}

TEST_F(FilesPageUse, controlAOrMetaASelectsEverythingAndAAloneNothing)
{
    m_page->setFocus();
    QTest::keyClick(m_page.get(), Qt::Key_A);
    // Nothing is expected to happen, so there is no condition to wait for, just a moment for a
    // wrong selection to show.
    spinFor(30);
    EXPECT_TRUE(selection().empty());
    QTest::keyClick(m_page.get(), Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(selectedCountIs(8));
    click(tile(0));
    ASSERT_TRUE(selectedCountIs(0));
    QTest::keyClick(m_page.get(), Qt::Key_A, Qt::MetaModifier);
    ASSERT_TRUE(selectedCountIs(8));
    for (auto* t : m_page->grid()->tiles())
        EXPECT_TRUE(t->isSelected());
    // The panel stacks three cards for eight files; the full number appears in the text instead.
    EXPECT_EQ(m_page->detailPanel()->stackedCards(), 3);
    EXPECT_TRUE(m_page->detailPanel()->shownTexts().contains(QStringLiteral("已选择 8 个文件")));
}

TEST_F(FilesPageUse, deleteWarnsBySelectionAndDeletesAfterConfirming)
{
    struct Case {
        std::vector<int> tiles; // 0..2 pictures, 3..7 documents
        QStringList lines;
    };
    const QString memory = QStringLiteral("• 如果删除的内容是虚拟人记忆文件，将会同步删除对应的虚拟人记忆");
    const QString articles = QStringLiteral("• 如果删除的图片资源被爆文引用，相关爆文中的图片也会被删除");
    const QString creations = QStringLiteral("• 如果删除的图片资源来自即时创作，相关即时创作中的图片也会被删除");
    // The kinds in the selection choose the warnings: documents bring the memory line, pictures
    // the other two, and a mixture such as tiles 0 and 3 brings all three with the memory line
    // first.
    const Case cases[] = {{{3, 4}, {memory}}, {{0, 1}, {articles, creations}}, {{0, 3}, {memory, articles, creations}}};
    for (const Case& c : cases) {
        click(tile(c.tiles[0]));
        click(tile(c.tiles[1]), Qt::ControlModifier);
        ASSERT_TRUE(selectedCountIs(2));
        click(m_page->detailPanel()->deleteButton());
        auto dialogs = openDeleteDialogs();
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_EQ(dialogs.front()->shownLines(), c.lines);
        click(dialogs.front()->cancelButton());
        ASSERT_TRUE(ModalPanel::openPanels().empty());
        click(tile(c.tiles[0])); // a plain tap on a selected tile clears the selection
        ASSERT_TRUE(selectedCountIs(0));
    }
    // Three dialogs were opened and cancelled by now, and none of them may have sent a request.
    EXPECT_TRUE(m_backend.requests("/api/v1/delete-resource").empty());

    click(tile(0));
    ASSERT_TRUE(selectedCountIs(1));
    // Read before deleting, because the selection no longer offers it once the resource is gone.
    const QString id = selection().front()->id;
    click(m_page->detailPanel()->deleteButton());
    auto dialogs = openDeleteDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    click(dialogs.front()->confirmButton());
    // Checked before the loop spins again: the dialog closes on the click itself and does not wait
    // for the back end.
    EXPECT_TRUE(ModalPanel::openPanels().empty());
    ASSERT_TRUE(waitForResources(7));
    EXPECT_EQ(m_backend.requests("/api/v1/delete-resource").front().json(), (Json {{"ids", Json::array({toStd(id)})}}));
}

TEST_F(FilesPageUse, aRefusedDeleteShowsTheServersMessageAndKeepsTheList)
{
    // Set before the click so that the delete request meets the refusal. The text must reach the
    // notify hook unchanged, as an error.
    m_routes.refuse("delete-resource", "素材正在被爆文引用，无法删除");
    click(tile(0));
    ASSERT_TRUE(selectedCountIs(1));
    click(m_page->detailPanel()->deleteButton());
    auto dialogs = openDeleteDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    click(dialogs.front()->confirmButton());
    ASSERT_TRUE(spinUntil([&] { return !m_notices.empty(); }));
    EXPECT_EQ(m_notices.back(), (std::pair {NoticeKind::error, QStringLiteral("素材正在被爆文引用，无法删除")}));
    EXPECT_EQ(m_page->bloc()->state().resources.size(), 8u);
}

TEST_F(FilesPageUse, downloadOfAClimbingNameLandsInsideTheChosenFolder)
{
    m_routes.addResource(backend::LocalBackend::kDemoUserId, "../../x", 4, "u/2024/03/escape.txt");
    m_storage.putObject("u/2024/03/escape.txt", "DATA");
    // The page had its list before the new resource was added, so it is asked to load again; the
    // count then goes from 8 to 9.
    m_page->bloc()->add(user_resource_event::Initial {});
    ASSERT_TRUE(waitForResources(9));
    QTemporaryDir outer;
    // Two levels below the temporary folder, so that "../../x" followed literally would end at
    // outer/x. That spot is still inside the temporary folder and can be checked.
    const QString chosen = outer.path() + QStringLiteral("/a/b");
    QDir().mkpath(chosen);
    m_chosenFolder = chosen;

    click(tile(0));
    ASSERT_TRUE(selectedCountIs(1));
    ASSERT_EQ(selection().front()->file_name, QStringLiteral("../../x"));
    QSignalSpy finished(m_page.get(), &FilesPage::actionFinished);
    click(m_page->detailPanel()->downloadButton());
    // The signal marks the end of the action, so the file can be read without racing the download.
    ASSERT_TRUE(spinUntil([&] { return finished.count() == 1; }));

    QFile landed(chosen + QStringLiteral("/x"));
    ASSERT_TRUE(landed.open(QIODevice::ReadOnly));
    EXPECT_EQ(landed.readAll(), QByteArrayLiteral("DATA"));
    // Only the last part of the name may be used: the file is a/b/x, and the place two levels up
    // stays empty.
    EXPECT_FALSE(QFileInfo::exists(outer.path() + QStringLiteral("/x")));
    EXPECT_EQ(noticeTexts(), std::vector<QString> {QStringLiteral("下载成功")});

    // The same again: the file exists now, the answer keeps it.
    m_notices.clear();
    // m_overwrite is still false, so the page asks once, with the full name from the list, and
    // reports a skip. The spy keeps counting, hence 2 below.
    click(m_page->detailPanel()->downloadButton());
    ASSERT_TRUE(spinUntil([&] { return finished.count() == 2; }));
    EXPECT_EQ(m_asked, std::vector<QString> {QStringLiteral("../../x")});
    EXPECT_EQ(noticeTexts(), std::vector<QString> {QStringLiteral("已跳过 ../../x")});
}

TEST_F(FilesPageUse, cancellingTheFolderDialogDownloadsNothing)
{
    click(tile(0));
    ASSERT_TRUE(selectedCountIs(1));
    QSignalSpy finished(m_page.get(), &FilesPage::actionFinished);
    click(m_page->detailPanel()->downloadButton());
    // m_chosenFolder was left empty, which the hook returns as a cancelled dialog. The action
    // still reports its end, and it does so without a success or an error notice.
    ASSERT_TRUE(spinUntil([&] { return finished.count() == 1; }));
    EXPECT_TRUE(m_notices.empty());
}

TEST_F(FilesPageUse, addedFilesAreUploadedAndTheListReloads)
{
    m_pickedFiles = {writeFile(QStringLiteral("新图.png"), "PNG"), writeFile(QStringLiteral("笔记.md"), "# hi")};
    QSignalSpy finished(m_page.get(), &FilesPage::actionFinished);
    m_page->header()->addFileButton()->tap();
    ASSERT_TRUE(spinUntil([&] { return finished.count() == 1; }));
    // The end of the upload and the reloaded list are separate waits: 8 resources plus the 2 new
    // ones give 10.
    ASSERT_TRUE(waitForResources(10));
    // The file picked last is the newest entry, so it leads the list.
    EXPECT_EQ(m_page->grid()->tiles().front()->resource()->file_name, QStringLiteral("笔记.md"));
    EXPECT_EQ(m_storage.requests("PUT").size(), 2u);
}

// The page's own open dialog, answered as the user answers it: a file is chosen and 打开 pressed.
TEST_F(FilesPageTest, aFileChosenInTheOpenDialogIsUploaded)
{
    // Has to precede openPage(), which decides there whether to install the picking hook. For that
    // reason the test does not use the fixture that opens the page in SetUp().
    m_realOpenDialog = true;
    openPage();
    ASSERT_TRUE(spinUntil([&] { return m_page->bloc()->state().userInfo != nullptr; }));
    const QString path = writeFile(QStringLiteral("数据.csv"), "a,b\n1,2\n");
    QSignalSpy finished(m_page.get(), &FilesPage::actionFinished);
    m_page->header()->addFileButton()->tap();
    QFileDialog* dialog = nullptr;
    // The dialog appears while the event loop runs and the page hands out no pointer to it, so it
    // is looked for among the visible top-level windows.
    ASSERT_TRUE(spinUntil([&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<QFileDialog*>(top); found && found->isVisible())
                dialog = found;
        }
        return dialog != nullptr;
    }));
    dialog->selectFile(path);
    // QFileDialog declares accept() as protected. Calling it through QDialog, where it is public,
    // still runs QFileDialog's override because the function is virtual.
    static_cast<QDialog*>(dialog)->accept();
    ASSERT_TRUE(spinUntil([&] { return finished.count() == 1; }, 10'000));
    EXPECT_EQ(m_storage.requests("PUT").size(), 1u);
    // One upload needs two steps, the bytes sent to the storage and the entry added at the back
    // end; each must happen exactly once.
    ASSERT_EQ(m_backend.requests("/api/v1/add-resource").size(), 1u);
    EXPECT_EQ(m_backend.requests("/api/v1/add-resource").front().json()["filename"], "数据.csv");
    EXPECT_TRUE(m_notices.empty());
}

TEST_F(FilesPageUse, aPictureSizeProbeThatTimesOutStaysUnknownEvenWhenThePictureComesLater)
{
    m_storage.putObject("u/2024/03/slow.png", picture(QSize(300, 200), Qt::red, Qt::blue));
    m_routes.addResource(backend::LocalBackend::kDemoUserId, "slow.png", 10, "u/2024/03/slow.png");
    // The storage answers after 400 ms while the probe gives up after 50 ms, so the probe is sure
    // to time out although the picture itself arrives later.
    m_storage.setGetDelayMs(400);
    m_page->detailPanel()->setProbeTimeoutMs(50);
    m_page->bloc()->add(user_resource_event::Initial {});
    ASSERT_TRUE(waitForResources(9));
    // Kept from the list so that its id can still be asked about after the selection has moved on.
    const auto probed = m_page->bloc()->state().resources.front();

    click(tile(0));
    ASSERT_TRUE(selectedCountIs(1));
    EXPECT_TRUE(m_page->detailPanel()->shownTexts().contains(QStringLiteral("加载中...")));
    ASSERT_TRUE(spinUntil([&] { return m_page->detailPanel()->shownTexts().contains(QStringLiteral("未知")); }));
    // The tile's own load has no such short limit and succeeds. The pause after it leaves time for
    // a late result to overwrite the text, which it must not do.
    ASSERT_TRUE(spinUntil([&] { return tile(0)->picture()->status() == ResourcePicture::Status::loaded; }));
    spinFor(50);
    EXPECT_TRUE(m_page->detailPanel()->shownTexts().contains(QStringLiteral("未知")));

    // The next probe is meant to succeed: a loaded machine may take longer than 50 ms for it.
    m_storage.setGetDelayMs(0);
    m_page->detailPanel()->setProbeTimeoutMs(FilesPageMetrics::kProbeTimeoutMs);
    // Tile 1 is the third seeded picture, 1024×1024. Waiting for that text shows that probing
    // works again and that the panel has left the slow picture.
    click(tile(1));
    ASSERT_TRUE(spinUntil([&] { return m_page->detailPanel()->shownTexts().contains(QStringLiteral("1024×1024")); }));
    click(tile(0));
    ASSERT_TRUE(selectedCountIs(1));
    // The storage is fast now, so a fresh probe could find 300×200. The remembered result has to
    // stand, and no new probe may be running.
    EXPECT_TRUE(m_page->detailPanel()->shownTexts().contains(QStringLiteral("未知")));
    EXPECT_FALSE(m_page->detailPanel()->isProbing(probed->id));
}

TEST_F(FilesPageTest, aFileNameHoldingMarkupIsShownAsWrittenInTheTooltips)
{
    // Qt tooltips treat text that looks like markup as rich text, so an unescaped name would lose
    // its tags and turn into formatted content.
    const QString name = QStringLiteral("<img src=\"http://127.0.0.1:1/x.png\"><b>封面</b>.md");
    m_routes.addResource(backend::LocalBackend::kDemoUserId, toStd(name), 1000, "u/2024/03/doc-markup.bin", "2024-03-01T09:15:00Z");
    openPage();
    ASSERT_TRUE(waitForResources(1));
    ResourceTile* tile = m_page->grid()->tiles().front();
    EXPECT_EQ(ltt::test::toolTipAsRead(tile), name);
    click(tile);
    ASSERT_TRUE(spinUntil([&] { return m_page->detailPanel()->selection().size() == 1; }));
    const QWidget* shownName = nullptr;
    // The label is found by its exact text, which also shows that the panel displays the name as
    // written; the null check stops the test before a missing label is used.
    for (const AppText* text : m_page->detailPanel()->findChildren<AppText*>()) {
        if (text->text() == name)
            shownName = text;
    }
    ASSERT_NE(shownName, nullptr);
    EXPECT_EQ(ltt::test::toolTipAsRead(shownName), name);
}

TEST_F(FilesPageTest, usageFiguresAndTheirTooltip)
{
    // 1073741824 bytes are 1.00 GB in steps of 1024, and 536870912 are 512.0 MB. Half is used, so
    // the remainder is 512.0 MB as well, and the bar stands at 0.5.
    m_routes.setCapacity(backend::LocalBackend::kDemoUserId, 1073741824, 536870912);
    openPage();
    CloudUsageView* usage = m_page->header()->usageView();
    // Looked at straight after opening, before the test spins the loop for the answer.
    EXPECT_TRUE(usage->showsSpinner());
    ASSERT_TRUE(spinUntil([&] { return !usage->showsSpinner(); }));
    EXPECT_EQ(usage->labelText(), QStringLiteral("我的云空间: 512.0 MB / 1.00 GB"));
    EXPECT_EQ(usage->tooltipText(), QStringLiteral("当前已使用 50.00%，剩余可用：512.0 MB"));
    EXPECT_DOUBLE_EQ(usage->bar()->fraction(), 0.5);
}

TEST_F(FilesPageTest, emptyCategoriesSayWhatToDo)
{
    openPage();
    ASSERT_TRUE(spinUntil([&] { return m_page->bloc()->state().userInfo != nullptr; }));
    EXPECT_FALSE(m_page->showsGrid());
    const std::pair<int, const char*> cases[] = {{0, "暂无文件"}, {1, "暂无文档"}, {2, "暂无图片"}};
    // The title on failure tells which of the three cases timed out.
    for (const auto& [tab, title] : cases) {
        m_page->header()->tabBar()->setCurrentIndex(tab, false);
        ASSERT_TRUE(spinUntil([&] { return m_page->emptyState()->title() == QString::fromUtf8(title); })) << title;
    }
    // The loop ends on the pictures tab, so this is that tab's hint.
    EXPECT_EQ(m_page->emptyState()->subtitle(), QStringLiteral("点击上方\"添加文件\"按钮上传您的第一张图片"));
}

TEST_F(FilesPageTest, loadMoreShowsWhileThereIsMoreAndAppendsTheNextPage)
{
    // Seven resources in pages of four come as 4 and then 3. The second page is the last, so the
    // button has to disappear after one click.
    m_routes.setPageSize(4);
    seedResources(2, true);
    // A small window, so that seven tiles do not fit and the grid has somewhere to scroll.
    openPage(QSize(640, 380));
    ASSERT_TRUE(waitForResources(4));
    EXPECT_FALSE(m_page->loadMoreButton()->isHidden());
    QScrollBar* bar = m_page->grid()->scrollBar();
    EXPECT_EQ(bar->value(), 0);
    click(m_page->loadMoreButton());
    ASSERT_TRUE(waitForResources(7));
    EXPECT_TRUE(m_page->loadMoreButton()->isHidden());
    EXPECT_EQ(m_page->highestCount(), 7);
    // More resources than ever shown: the grid runs to its end.
    ASSERT_TRUE(spinUntil([&] { return bar->maximum() > 0 && bar->value() == bar->maximum(); }));

    // Fewer (a category with less) never scrolls, and the highest count stays.
    bar->setValue(0);
    // Two pictures are fewer than the highest count of 7, so the grid must stay at the top; the
    // pause after the wait lets an unwanted scroll show itself.
    m_page->header()->tabBar()->setCurrentIndex(2, false);
    ASSERT_TRUE(waitForResources(2));
    spinFor(400);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(m_page->highestCount(), 7);
}

TEST_F(FilesPageTest, aPictureThatCannotBeHadShowsTheBrokenGlyphAndNothingIsCached)
{
    // Only the list entry is added and no object is stored under the key, so the request for the
    // picture fails.
    m_routes.addResource(backend::LocalBackend::kDemoUserId, "gone.png", 10, "u/2024/03/gone.png");
    openPage();
    ASSERT_TRUE(waitForResources(1));
    ResourcePicture* picture = m_page->grid()->tiles().front()->picture();
    ASSERT_TRUE(picture);
    ASSERT_TRUE(spinUntil([&] { return picture->status() == ResourcePicture::Status::failed; }));
    // A failed download must not leave a file behind, or a later look in the cache would take it
    // for the picture.
    EXPECT_FALSE(m_service->getImageCacheManager()->cachedFile(QStringLiteral("u/2024/03/gone.png")));
    screenshot(QStringLiteral("files-broken"));
}

// Walks the page through its main states in light and dark. The waits are checked even when no
// screenshot folder is set.
TEST_F(FilesPageTest, screenshotsInBothThemes)
{
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        ThemeController::instance().setBrightness(brightness, false);
        const QString theme = brightness == Brightness::dark ? QStringLiteral("dark") : QStringLiteral("light");
        openPage();
        ASSERT_TRUE(spinUntil([&] { return m_page->bloc()->state().userInfo != nullptr; }));
        screenshot(QStringLiteral("files-empty-") + theme);
    }
    // Seeded after the empty pages were taken. Entries 0 to 4 are now pictures and 5 to 9
    // documents, which the indices below depend on.
    seedResources(5, true);
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        ThemeController::instance().setBrightness(brightness, false);
        const QString theme = brightness == Brightness::dark ? QStringLiteral("dark") : QStringLiteral("light");
        openPage();
        ASSERT_TRUE(waitForResources(10));
        ASSERT_TRUE(spinUntil([&] { return m_page->bloc()->state().userInfo != nullptr; }));
        ASSERT_TRUE(waitForPictures());
        screenshot(QStringLiteral("files-grid-") + theme);

        m_page->bloc()->add(user_resource_event::SelectResource {m_page->bloc()->state().resources[1], false});
        ASSERT_TRUE(spinUntil([&] { return m_page->detailPanel()->selection().size() == 1; }));
        ASSERT_TRUE(waitForPictures());
        // The size probe has to finish first, or the screenshot would show the loading text.
        ASSERT_TRUE(spinUntil([&] { return !m_page->detailPanel()->shownTexts().contains(QStringLiteral("加载中...")); }));
        screenshot(QStringLiteral("files-detail-") + theme);

        // Selecting the same resource again without adding clears the selection, so the four that
        // follow start from nothing: pictures 0 and 2, documents 6 and 7.
        m_page->bloc()->add(user_resource_event::SelectResource {m_page->bloc()->state().resources[1], false});
        for (int i : {0, 6, 2, 7})
            m_page->bloc()->add(user_resource_event::SelectResource {m_page->bloc()->state().resources[std::size_t(i)], true});
        ASSERT_TRUE(spinUntil([&] { return m_page->detailPanel()->selection().size() == 4; }));
        ASSERT_TRUE(waitForPictures());
        screenshot(QStringLiteral("files-several-") + theme);

        click(m_page->detailPanel()->deleteButton());
        screenshot(QStringLiteral("files-delete-") + theme);
        // The open panels are closed and given time to go, so that the delete dialog does not
        // appear in the preview screenshots.
        for (ModalPanel* panel : ModalPanel::openPanels())
            panel->close();
        spinFor(350);
        // Entry 6 is a document and entry 0 a picture, which covers both kinds of preview.
        m_page->openPreview(m_page->bloc()->state().resources[6]);
        screenshot(QStringLiteral("files-file-preview-") + theme);
        for (ModalPanel* panel : ModalPanel::openPanels())
            panel->close();
        spinFor(350);
        m_page->openPreview(m_page->bloc()->state().resources[0]);
        spinFor(300);
        screenshot(QStringLiteral("files-image-preview-") + theme);
        for (ModalPanel* panel : ModalPanel::openPanels())
            panel->close();
        spinFor(350);
    }
}

} // namespace
} // namespace ltt::workspace::test
