// Pictures of the virtual-human page in both themes, for a person to look at. Runs only when
// LTT_VIRTUAL_HUMAN_SCREENSHOTS names a folder to write them to.

#include "kit/theme.h"
#include "shell/root_app.h"
#include "virtual_human_fixture.h"
#include "kit/modal_panel.h"
#include "virtual_humans/ui/memory_dialogs.h"
#include "virtual_humans/ui/memory_document_grid.h"
#include "virtual_humans/ui/memory_section.h"
#include "virtual_humans/ui/memory_upload_dialog.h"
#include "local-backend/cloud_space_routes.h"
#include "local-backend/memory_routes.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include "virtual_humans/ui/virtual_human_card_grid.h"
#include "virtual_humans/ui/virtual_human_detail_view.h"
#include "virtual_humans/ui/virtual_human_page.h"
#include "local-backend/capability_routes.h"
#include "virtual_humans/soft_capability_cubit.h"
#include "virtual_humans/studio_soft_capability_cubit.h"
#include "virtual_humans/ui/capability_management_center.h"
#include "virtual_humans/ui/capability_mount_panel.h"
#include "virtual_humans/ui/member_capability_panel.h"
#include "virtual_humans/ui/attribute_dialogs.h"
#include "virtual_humans/ui/persona_making_controls.h"
#include "virtual_humans/ui/virtual_human_attributes_editor.h"
#include "virtual_humans/ui/virtual_human_creation_dialog.h"
#include "virtual_humans/ui/virtual_human_page_parts.h"
#include "virtual_humans/ui/virtual_human_profile_form.h"
#include "virtual_humans/ui/virtual_humans_install.h"
#include "local-backend/virtual_human_routes.h"
#include "support/screenshots.h"
#include <QPlainTextEdit>
#include <QLineEdit>

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace ltt::virtual_humans {
namespace {

// The base class takes the name of the environment variable and supplies the folder handling on
// top of the usual virtual-human fixture. The tests mostly wait for data and take pictures, so
// their assertions guard the steps needed to reach a view, not how it looks.
class VirtualHumanScreenshots : public ltt::test::NamedFolderScreenshots<test::VirtualHumanTest> {
protected:
    VirtualHumanScreenshots()
        : NamedFolderScreenshots("LTT_VIRTUAL_HUMAN_SCREENSHOTS")
    {
    }

    // A skip in the base set-up only leaves that function, so it has to be asked for here before
    // going on to apply the style.
    void SetUp() override
    {
        NamedFolderScreenshots::SetUp();
        if (IsSkipped())
            return;
        applyApplicationStyle();
    }

    // Runs the event loop for 400 ms before grabbing, so that layout, fades and late repaints can
    // settle. Each picture therefore adds at least that long to the run.
    void save(QWidget* widget, const QString& name)
    {
        test::spinFor(400);
        widget->grab().save(shotPath(name));
    }
};

TEST_F(VirtualHumanScreenshots, gridAndProfileInBothThemes)
{
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        // The theme is set before the page is built, so the widgets are created under the colours
        // they are pictured in.
        ThemeController::instance().setBrightness(brightness, false);
        const QString theme = brightness == Brightness::dark ? QStringLiteral("dark") : QStringLiteral("light");
        auto* page = host(new VirtualHumanPage());
        // Without this wait the first picture could show the loading state instead of the cards.
        ASSERT_TRUE(test::spinUntil([&] { return !page->bloc()->state().isLoading; }));
        save(m_window.get(), QStringLiteral("virtual-humans-grid-") + theme);
        // Cards are found by their value and not by their position in the grid, because the grid
        // also holds entry cards such as the one for generating.
        for (VirtualHumanCard* card : page->grid()->cards()) {
            if (card->value() == 3)
                QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(20, 20));
        }
        save(m_window.get(), QStringLiteral("virtual-humans-profile-") + theme);
        // The profile can be taller than the window, so a second picture is taken with its scroll
        // area at the end.
        if (auto* area = page->detailView()->findChild<QAbstractScrollArea*>())
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        save(m_window.get(), QStringLiteral("virtual-humans-profile-end-") + theme);
        // Removing the page lets the next theme start from a new one, with no card still selected.
        delete page;
    }
}

TEST_F(VirtualHumanScreenshots, memorySectionAndDialogsInBothThemes)
{
    backend::CloudSpaceRoutes cloud(m_backend);
    // The name has two dots, which goes with the rename dialog below: "产品需求说明.final" is the
    // editable part and ".pdf" the ending.
    const backend::Json resource = cloud.addResource(demoUserId(), "产品需求说明.final.pdf", 524288, "k/requirements.pdf");
    backend::Json documents = backend::Json::array();
    const char* names[] = {"访谈记录.docx", "用户数据.xlsx", "渠道表.csv", "周报.txt", "灵感.md"};
    // Creation times lie 86400 seconds apart, one day, so the five cards do not all carry the same
    // date: the last gets 1734000000 + 4 * 86400 = 1734345600.
    for (int i = 0; i < 5; ++i)
        documents.push_back(backend::MemoryRoutes::document("doc-s" + std::to_string(i), names[i], 1734000000 + i * 86400,
                                                            "第一段内容，记录了这位虚拟人的经历。\n\n第二段内容。"));
    // Linked to the cloud resource by its id. Its own name, x.pdf, differs from the resource's, so
    // the picture shows which of the two the card displays.
    documents.push_back(backend::MemoryRoutes::document("doc-res", "x.pdf", 1734600000, "需求", resource["id"].get<std::string>()));
    backend::MemoryRoutes::setDocuments(m_backend, "vh-own-1", documents);
    // The folder and its files are deleted when this object goes out of scope, so it has to
    // outlive the loop over both themes, which reads them each time.
    QTemporaryDir files;
    QStringList paths;
    for (const char* name : {"访谈记录.docx", "年度复盘.pdf"}) {
        // The file closes at the end of each pass, which writes out the 3000 bytes before the
        // upload dialog looks at them.
        QFile f(files.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(3000, 'a'));
        paths << f.fileName();
    }
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        ThemeController::instance().setBrightness(brightness, false);
        const QString theme = brightness == Brightness::dark ? QStringLiteral("dark") : QStringLiteral("light");
        auto* section = host(new VirtualHumanMemorySection(QStringLiteral("vh-own-1")));
        // Five documents from the loop plus the linked one make six. The second theme waits for
        // the same number, so the dialogs in between must not add or remove a document.
        ASSERT_TRUE(test::spinUntil([&] { return section->bloc()->state().documents.size() == 6u; }));
        test::spinFor(100);
        if (MemoryDocumentCard* card = section->grid()->cardOf(QStringLiteral("doc-res"))) {
            // The enter event is built by hand because no real pointer moves over the card. It
            // brings up the hover look on the linked document before the picture is taken.
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), card->mapToGlobal(QPointF(5, 5)));
            QApplication::sendEvent(card, &enter);
        }
        save(m_window.get(), QStringLiteral("memory-section-") + theme);

        auto* upload = new MemoryUploadDialog(QStringLiteral("vh-own-1"));
        openModalPanel(upload, m_window.get());
        std::vector<MemoryFile> picked;
        for (const QString& path : paths)
            picked.push_back(MemoryFile::fromPath(path));
        upload->addFiles(picked);
        save(m_window.get(), QStringLiteral("memory-upload-dialog-") + theme);
        closeModalPanel(upload);

        openModalPanel(new MemoryRenameDialog(QStringLiteral("产品需求说明.final"), QStringLiteral(".pdf"), {}), m_window.get());
        save(m_window.get(), QStringLiteral("memory-rename-dialog-") + theme);
        // No pointer to the rename dialog was kept, so it is closed through the list of open
        // panels; left open, it would cover the preview picture.
        for (ModalPanel* panel : ModalPanel::openPanels())
            panel->close();

        // The preview works with the section's bloc, so it is closed before the section is deleted
        // at the end of the pass.
        auto* preview = new MemorySegmentPreviewDialog(section->bloc(), QStringLiteral("doc-s0"), QStringLiteral("访谈记录.docx"));
        openModalPanel(preview, m_window.get());
        // The segments are fetched after the dialog opens, so an immediate picture would show it
        // empty.
        ASSERT_TRUE(test::spinUntil([&] { return !preview->shownSegments().isEmpty(); }));
        save(m_window.get(), QStringLiteral("memory-preview-") + theme);
        for (ModalPanel* panel : ModalPanel::openPanels())
            panel->close();
        delete section;
    }
}

TEST_F(VirtualHumanScreenshots, abilityCentreTabsAndDetailDialogsInBothThemes)
{
    m_window->resize(760, 820);
    // Reads the whole list, changes only its first entry and writes everything back, so the other
    // demo abilities stay as they were. The tags, variable and description give that card every
    // kind of detail to draw.
    backend::Json tagged = backend::CapabilityRoutes::capabilities(m_backend, "vh-own-1");
    tagged[0]["tags"] = backend::Json::array({"测评", "科技", "数码"});
    tagged[0]["variables"] = backend::Json::array({"product"});
    tagged[0]["description"] = "从场景、优缺点到购买建议的完整测评";
    backend::CapabilityRoutes::setCapabilities(m_backend, "vh-own-1", tagged);
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        ThemeController::instance().setBrightness(brightness, false);
        const QString theme = brightness == Brightness::dark ? QStringLiteral("dark") : QStringLiteral("light");
        auto* center = host(new CapabilityManagementCenter({QStringLiteral("vh-own-1"), QStringLiteral("林晓"), {}},
                                                           {QString::fromLatin1(backend::CapabilityRoutes::kDemoStudioId),
                                                            QStringLiteral("林晓的内容工作室")},
                                                           {}));
        // The two tabs have separate holders. The mount holder loads its abilities and its enabled
        // states separately, and both must be finished before that tab is pictured further down.
        ASSERT_TRUE(test::spinUntil([&] {
            return !center->listHolder()->state().capabilities.empty() && !center->mountHolder()->state().isLoadingEnables
                && !center->mountHolder()->state().isLoadingCapabilities;
        }));
        save(m_window.get(), QStringLiteral("ability-centre-management-") + theme);
        // Opens the detail through the panel directly instead of through a click, so the picture
        // does not depend on where the last card lies.
        center->memberPanel()->openDetail(center->listHolder()->state().filteredCapabilities.back());
        save(m_window.get(), QStringLiteral("ability-detail-dialog-") + theme);
        for (ModalPanel* panel : ModalPanel::openPanels())
            panel->close();
        // The detail dialog has been closed by now; otherwise it would lie over the second tab.
        center->switchManagementMode(CapabilityManagementMode::enable);
        save(m_window.get(), QStringLiteral("ability-centre-mounts-") + theme);
        center->mountPanel()->openDetail(center->mountHolder()->state().capabilities.back());
        save(m_window.get(), QStringLiteral("ability-mount-dialog-") + theme);
        for (ModalPanel* panel : ModalPanel::openPanels())
            panel->close();
        delete center;
    }
}

TEST_F(VirtualHumanScreenshots, makingAPersonaInBothThemes)
{
    installVirtualHumans();
    // Holds the answers back for two seconds, so the waiting dialog is still open when pictured:
    // the 600 ms below and the 400 ms in save() add up to only one second.
    backend::VirtualHumanRoutes::setAnswerDelayMs(m_backend, 2'000);
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        ThemeController::instance().setBrightness(brightness, false);
        const QString theme = brightness == Brightness::dark ? QStringLiteral("dark") : QStringLiteral("light");
        auto* page = host(new VirtualHumanPage());
        ASSERT_TRUE(test::spinUntil([&] { return !page->bloc()->state().isLoading; }));
        // A page that has just loaded shows the create form on the right. The cast gives null for
        // any other widget, and the assertion then stops the test before the pointer is used.
        auto* create = qobject_cast<VirtualHumanCreateForm*>(page->rightContent());
        ASSERT_TRUE(create);
        // The chips are clicked by index next, so the domain options have to be there first.
        ASSERT_TRUE(test::spinUntil([&] { return !create->domainPicker()->showsSpinner(); }));
        QTest::mouseClick(create->domainPicker()->chips()[0], Qt::LeftButton);
        QTest::mouseClick(create->avatarTiles()[2], Qt::LeftButton);
        create->nameField()->setText(QStringLiteral("苏晴"));
        create->ageField()->setText(QStringLiteral("27"));
        save(m_window.get(), QStringLiteral("making-create-form-") + theme);

        // Clicking the generating entry replaces the create form on the right, so the create
        // pointer is not used after this point.
        for (VirtualHumanCard* card : page->grid()->cards())
            if (card->value() == kGenerateEntry)
                QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(20, 20));
        auto* generation = qobject_cast<VirtualHumanCreationDialog*>(page->rightContent());
        ASSERT_TRUE(generation);
        ASSERT_TRUE(test::spinUntil([&] { return !generation->domainPicker()->showsSpinner(); }));
        // Uses one of the dialog's own examples, so the description has a realistic length;
        // together with a domain it gives the generate button what it needs.
        generation->descriptionEdit()->setPlainText(generation->examplePrompts()[0]);
        QTest::mouseClick(generation->domainPicker()->chips()[1], Qt::LeftButton);
        save(m_window.get(), QStringLiteral("making-generation-form-") + theme);
        QTest::mouseClick(generation->generateButton(), Qt::LeftButton);
        ASSERT_TRUE(generation->waitingDialog());
        // Moves the countdown to 37.5 seconds instead of waiting that long, then allows time for
        // it to redraw partway through.
        generation->waitingDialog()->countdown()->setElapsedMs(37'500);
        test::spinFor(600);
        save(m_window.get(), QStringLiteral("making-waiting-dialog-") + theme);
        // Jumps on to 120 seconds, again without waiting, before the steps below return to the
        // cards on the page.
        generation->waitingDialog()->countdown()->setElapsedMs(120'000);

        for (VirtualHumanCard* card : page->grid()->cards())
            if (card->value() == 3)
                QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(20, 20));
        // The edit form is reached the way a user gets there: selecting the persona shows its
        // profile, and the edit button there swaps the form in.
        ASSERT_TRUE(page->detailView());
        QTest::mouseClick(page->detailView()->editButton(), Qt::LeftButton);
        auto* edit = qobject_cast<VirtualHumanEditForm*>(page->rightContent());
        ASSERT_TRUE(edit);
        ASSERT_TRUE(test::spinUntil([&] { return !edit->domainPicker()->showsSpinner(); }));
        save(m_window.get(), QStringLiteral("making-edit-form-") + theme);
        // Multiplying before dividing matters with whole numbers: a maximum of 900 gives 1800 / 3
        // = 600, whereas 2 / 3 taken first would be 0 and leave the view at the top.
        if (auto* area = edit->findChild<QAbstractScrollArea*>())
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum() * 2 / 3);
        save(m_window.get(), QStringLiteral("making-edit-form-attributes-") + theme);

        QTest::mouseClick(edit->attributesEditor()->addKeyEventButton(), Qt::LeftButton);
        save(m_window.get(), QStringLiteral("making-key-event-dialog-") + theme);
        // The key event dialog was opened from the edit form, so it is closed before the page that
        // holds the form is deleted.
        for (ModalPanel* panel : ModalPanel::openPanels())
            panel->close();
        delete page;
    }
    // The installed parts are shared beyond this test, so they are emptied again and later tests
    // do not find the forms still registered.
    virtualHumanPageParts() = {};
}

} // namespace
} // namespace ltt::virtual_humans
