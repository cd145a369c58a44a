// Pictures of the template editor and its dialogs in both themes, for a person to look at. Runs
// only when LTT_TEMPLATE_SCREENSHOTS names a folder to write them to.

#include "account/account_fixture.h"
#include "core/user_bloc.h"
#include "creation/templates/ui/template_editor.h"
#include "creation/templates/ui/template_editor_dialogs.h"
#include "creation/templates/ui/template_section_list.h"
#include "creation/templates/ui/template_detail_dialog.h"
#include "creation/templates/ui/template_text_input.h"
#include "template_picker_fixture.h"
#include "kit/buttons.h"
#include "kit/theme.h"
#include "shell/root_app.h"
#include "support/screenshots.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace ltt::templates {
namespace {

// Walks the template screens in the light and then the dark theme and saves a picture of the
// window at each stop; its few assertions are there to keep the walk in step. The first test goes
// through the editor, its dialogs and an extraction held in progress by m_release, the second
// through the picker, its details, copy and delete dialogs and its error state. Both tests use one
// store for both themes, so each pass closes its panels and flushes pending deletions before the
// next begins.
class TemplateGallery : public ltt::test::NamedFolderScreenshots<test::AccountTest> {
protected:
    TemplateGallery()
        : NamedFolderScreenshots("LTT_TEMPLATE_SCREENSHOTS")
    {
    }

    void SetUp() override
    {
        NamedFolderScreenshots::SetUp();
        // A skip in the base SetUp() only returns from that function, so without this check the
        // rest of the set-up would still run for a skipped test.
        if (IsSkipped())
            return;
        m_window->resize(1280, 860);
        applyApplicationStyle();
        signInDemoUser();
    }
    void TearDown() override
    {
        // Lets a generate handler that is still waiting answer before the base fixture is taken
        // down.
        m_release = true;
        NamedFolderScreenshots::TearDown();
    }
    void save(const QString& name)
    {
        // The wait gives opening panels and repaints time to finish, so the picture does not catch
        // them halfway. Only the window is grabbed, so a dialog appears because it lies inside
        // that window.
        test::spinFor(350);
        m_window->grab().save(shotPath(name));
    }

    std::atomic<bool> m_release {false};
};

ArticleTemplatePtr sample()
{
    auto t = std::make_shared<ArticleTemplate>();
    t->id = QStringLiteral("42");
    t->name = QStringLiteral("产品测评");
    t->description = QStringLiteral("从外观、性能到使用体验，完整评测一款数码产品");
    t->icon = QStringLiteral("📱");
    const char* titles[] = {"开箱与外观", "性能实测", "总结与建议"};
    for (int i = 0; i < 3; ++i) {
        TemplateSection s;
        s.id = QStringLiteral("s%1").arg(i);
        s.title = QString::fromUtf8(titles[i]);
        s.description = QStringLiteral("写清这一部分的看点");
        s.sortOrder = i;
        // Each section gets one point with two keywords and one with none, so both looks are in
        // the picture. Ids join the two indexes: the second point of the third section is "p21".
        for (int k = 0; k < 2; ++k) {
            TemplateKeyPoint p;
            p.id = QStringLiteral("p%1%2").arg(i).arg(k);
            p.title = k == 0 ? QStringLiteral("核心卖点") : QStringLiteral("对比数据");
            if (k == 0)
                p.keywords = {QStringLiteral("续航"), QStringLiteral("屏幕")};
            s.points.push_back(p);
        }
        t->sections.push_back(s);
    }
    return t;
}

TEST_F(TemplateGallery, editorKeyPointIconPickerAndExtractionInBothThemes)
{
    // Holds the answer so that the progress state can be photographed, for ten seconds at most.
    // The answer is then a failure, which leaves the editor and its dialog open, where a success
    // would close them.
    m_backend.route("POST", "/api/v1/article-templates/generate", [this](const backend::Call&) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!m_release && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return backend::Reply::fail(1, "stop");
    });
    auto store = std::make_shared<AIArticleTemplateBloc>();
    auto points = std::make_shared<UserBloc>();
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        ThemeController::instance().setBrightness(brightness, false);
        const QString theme = brightness == Brightness::dark ? QStringLiteral("dark") : QStringLiteral("light");
        QPointer<ModalPanel> panel = openTemplateEditor(m_window.get(), {sample(), QStringLiteral("1")}, store, points);
        save(QStringLiteral("template-editor-") + theme);
        auto* editor = panel->findChild<TemplateEditor*>();
        // Scrolls down to the sections for the next picture; a scroll bar keeps its value within
        // its range, so shorter content simply ends at its bottom.
        if (auto* area = editor->findChild<QAbstractScrollArea*>())
            area->verticalScrollBar()->setValue(330);
        save(QStringLiteral("template-editor-sections-") + theme);
        TemplateSectionEditorCard* card = editor->sectionList()->cards()[0];
        QTest::mouseClick(card->keyPoints()->chips()[0], Qt::LeftButton, {}, QPoint(8, 8));
        save(QStringLiteral("template-key-point-") + theme);
        // Closes only the key point dialog on top. The editor beneath stays open for the icon
        // picker.
        test::topPanel()->close();
        QTest::mouseClick(editor->iconBox(), Qt::LeftButton);
        save(QStringLiteral("template-icon-picker-") + theme);
        test::topPanel()->close();
        panel->close();

        QPointer<ModalPanel> fresh = openTemplateEditor(m_window.get(), {nullptr, QStringLiteral("1")}, store, points);
        auto* blank = fresh->findChild<TemplateEditor*>();
        save(QStringLiteral("template-editor-new-") + theme);
        QTest::mouseClick(blank->aiButton(), Qt::LeftButton);
        // Without some text the generate button would only bring up a toast and send no request.
        blank->aiDialog()->sampleInput()->textEdit()->setPlainText(QStringLiteral("第一段：介绍背景。\n第二段：展开分析。"));
        QTest::mouseClick(blank->aiDialog()->generateButton(), Qt::LeftButton);
        save(QStringLiteral("template-ai-extraction-") + theme);
        // Released only after the picture was taken. The spy on the next line still comes in time,
        // because the answer is handled once spinUntil() lets events run.
        m_release = true;
        QSignalSpy ended(blank, &TemplateEditor::generationEnded);
        ASSERT_TRUE(test::spinUntil([&] { return ended.count() == 1; }));
        // Set back so that the dark pass finds its request held as well.
        m_release = false;
        for (ModalPanel* open : ModalPanel::openPanels())
            open->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// An own template whose details show every part: an optional section with an example, key
// points with and without keywords.
backend::Json richOwnTemplate()
{
    // Three sections are asked for because the lines below reach into indexes 1 and 2. The first
    // stays as it was made, to compare with the changed ones.
    backend::Json t = backend::TemplateRoutes::ownTemplate(1001, "产品测评", "1", 3);
    t["description"] = "从外观、性能到使用体验，完整评测一款数码产品";
    t["icon"] = "📱";
    t["creation_count"] = 12;
    t["sections"][1]["is_required"] = false;
    t["sections"][1]["example"] = "连续播放视频 8 小时后电量还剩 35%";
    t["sections"][1]["points"][0]["example"] = "和上一代相比提升了多少";
    t["sections"][1]["points"][0]["is_required"] = false;
    t["sections"][2]["points"][0]["keywords"] = backend::Json::array();
    return t;
}

TEST_F(TemplateGallery, pickerDetailsCopyAndDeleteInBothThemes)
{
    backend::Json own = backend::Json::array({richOwnTemplate()});
    // Adds ids 1002 to 1005 with one to four sections, which makes five own templates and a row
    // long enough to scroll.
    for (int i = 1; i < 5; ++i)
        own.push_back(backend::TemplateRoutes::ownTemplate(1001 + i, "我的模版" + std::to_string(i + 1), "1", i));
    backend::TemplateRoutes::setUserTemplates(m_backend, own);
    auto store = std::make_shared<AIArticleTemplateBloc>();
    auto points = std::make_shared<UserBloc>();
    const auto settled = [&] { return !store->state().isLoadingUser && !store->state().isLoadingSystem; };
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        ThemeController::instance().setBrightness(brightness, false);
        const QString theme = brightness == Brightness::dark ? QStringLiteral("dark") : QStringLiteral("light");
        auto& expansion = creation::CreationSectionExpansion::instance();

        TemplatePickerParams params;
        params.domainId = QStringLiteral("1");
        params.subDomain = picker_test::subDomain(QStringLiteral("11"));
        params.track = picker_test::track(QStringLiteral("111"));
        // The flag is shared by the whole process, so each pass sets it before building a picker
        // instead of relying on what came before.
        expansion.templatePickerExpanded = true;
        auto host = std::make_unique<picker_test::PickerHost>(params, store, points);
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(24, 24, 24, 24);
        // The layout makes the picker a child of `page`, so deleting the page at the end of the
        // pass deletes the picker too. The host only keeps a plain pointer to it and does not
        // delete it.
        column->addWidget(host->picker);
        column->addStretch(1);
        m_window->layout()->addWidget(page);
        ASSERT_TRUE(test::spinUntil(settled));
        // The system cards exist only once the lists have loaded, hence the wait above. select()
        // toggles, and as nothing was chosen yet this marks the second card as selected.
        host->select(host->picker->systemCards()[1]->tpl());
        host->picker->userRow()->scrollBar()->setValue(120);
        save(QStringLiteral("template-picker-expanded-") + theme);
        QScrollBar* ownRow = host->picker->userRow()->scrollBar();
        ownRow->setValue(ownRow->maximum());
        save(QStringLiteral("template-picker-row-end-") + theme);

        QTest::mouseClick(host->picker->toggleButton(), Qt::LeftButton);
        save(QStringLiteral("template-picker-collapsed-") + theme);
        // The second click opens the section again, since the steps below need its cards.
        QTest::mouseClick(host->picker->toggleButton(), Qt::LeftButton);

        QTest::mouseClick(host->picker->userCards()[0]->detailButton(), Qt::LeftButton);
        save(QStringLiteral("template-details-") + theme);
        // The pointer stays in use after the delete dialog has been cancelled: that dialog opens
        // above the details, which are still there for the copy button.
        auto* details = qobject_cast<TemplateDetailDialog*>(test::topPanel()->content());
        QTest::mouseClick(details->deleteButton(), Qt::LeftButton);
        save(QStringLiteral("template-delete-") + theme);
        QTest::mouseClick(qobject_cast<DeleteTemplateDialog*>(test::topPanel()->content())->cancelButton(), Qt::LeftButton);
        QTest::mouseClick(details->copyButton(), Qt::LeftButton);
        auto* form = qobject_cast<CopyTemplateDialog*>(test::topPanel()->content());
        // An empty description keeps the form from being accepted, so it stays open with its
        // message for the picture and can then be cancelled.
        form->descriptionInput()->textEdit()->clear();
        QTest::mouseClick(form->confirmButton(), Qt::LeftButton);
        save(QStringLiteral("template-copy-") + theme);
        QTest::mouseClick(form->cancelButton(), Qt::LeftButton);

        // Both lists are refused and loaded again, so that one picture shows the error state of
        // each.
        backend::TemplateRoutes::refuse(m_backend, "user-article-templates", "网络连接失败");
        backend::TemplateRoutes::refuse(m_backend, "system-article-templates", "服务暂不可用");
        host->picker->reloadUserTemplates();
        host->picker->reloadSystemTemplates();
        ASSERT_TRUE(test::spinUntil(settled));
        save(QStringLiteral("template-picker-error-") + theme);
        // The refusals must not outlast this pass: the dark one takes cards from both lists and
        // needs them loaded.
        backend::TemplateRoutes::refuse(m_backend, "user-article-templates", "");
        backend::TemplateRoutes::refuse(m_backend, "system-article-templates", "");
        for (ModalPanel* open : ModalPanel::openPanels())
            open->close();
        // The page goes before the host, which leaves scope at the end of the pass and does not
        // touch its picker again.
        delete page;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    creation::CreationSectionExpansion::instance().templatePickerExpanded = true;
}

} // namespace
} // namespace ltt::templates
