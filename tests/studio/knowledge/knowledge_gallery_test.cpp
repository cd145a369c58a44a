/*
 * Renders knowledge cards and pages from a JSON fixture and a test backend, and saves a screenshot
 * of each state in light and dark. everyCardKind builds cards directly on a small host widget,
 * while pageViews goes through page(), which opens a TaskKnowledgePage and waits until the named
 * view is visible. Both tests change the shared theme controller, so TearDown sets it back to
 * light. The pictures are not compared with anything here; what can fail is reading the fixture or
 * a view that does not appear.
 */
#include "studio/knowledge/ui/artifact_summary_cards.h"
#include "studio/knowledge/ui/task_knowledge_page.h"

#include "kit/theme.h"
#include "knowledge_view_helpers.h"
#include "local-backend/global_task_routes.h"
#include "studio/knowledge/task_knowledge_cubit.h"
#include "studio/knowledge/ui/artifact_card_frame.h"
#include "support/backend_test.h"
#include "support/test_paths.h"

#include <QFile>

#include <memory>

namespace ltt::studio {
namespace {

// Screenshots of every card kind, the page's empty and error views and its content, in both
// themes, in the build's gallery/knowledge.
class KnowledgeGallery : public ltt::test::BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        signInDemoUser();
    }
    void TearDown() override
    {
        // The controller is a single instance shared by the process, so a dark theme left here
        // would carry over into later tests.
        ThemeController::instance().setBrightness(Brightness::light, false);
        BackendTest::TearDown();
    }

    std::unique_ptr<TaskKnowledgePage> page(const char* taskId, const char* name, bool dark, const char* view)
    {
        ThemeController::instance().setBrightness(dark ? Brightness::dark : Brightness::light, false);
        TaskKnowledgeArgs args;
        args.taskId = QString::fromLatin1(taskId);
        args.taskTitle = QStringLiteral("春季新品发布");
        auto shown = std::make_unique<TaskKnowledgePage>(args);
        shown->resize(1200, 900);
        shown->show();
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns one. A view that does not appear is thus recorded and the
        // screenshot still taken, which shows what the page was stuck on.
        EXPECT_TRUE(ltt::test::spinUntil([&] {
            auto* w = shown->findChild<QWidget*>(QString::fromLatin1(view));
            return w && w->isVisible();
        }));
        test::saveScreenshot(shown.get(), QString::fromLatin1(name) + (dark ? QStringLiteral("_dark") : QStringLiteral("_light")));
        return shown;
    }
};

TEST_F(KnowledgeGallery, everyCardKind)
{
    QFile file(ltt::test::sourcePath(QStringLiteral("tests/studio/knowledge/data/knowledge_task.json")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    for (bool dark : {false, true}) {
        ThemeController::instance().setBrightness(dark ? Brightness::dark : Brightness::light, false);
        for (const Json& item : Json::parse(file.readAll().toStdString())) {
            auto artifact = readKnowledgeArtifact(item);
            ASSERT_TRUE(artifact.ok());
            QWidget host;
            // Puts the page's fill behind the card, which would otherwise be pictured on the
            // default window colour.
            host.setAutoFillBackground(true);
            QPalette pal = host.palette();
            pal.setColor(QPalette::Window, KnowledgePalette::forDarkness(dark).pageFill);
            host.setPalette(pal);
            auto* card = buildArtifactCard(*artifact, {}, KnowledgePalette::forDarkness(dark));
            // The parent takes ownership: the card is deleted with host at the end of the round.
            card->setParent(&host);
            host.resize(560, 10);
            // heightForWidth gives -1 when the height does not depend on the width; sizeHint then
            // supplies it. The host takes the card's size afterwards, so the picture has no
            // margin.
            card->resize(560, card->heightForWidth(560) > 0 ? card->heightForWidth(560) : card->sizeHint().height());
            host.resize(card->size());
            host.show();
            test::saveScreenshot(&host, QStringLiteral("card_") + toQString(item.value("type", std::string()))
                                            + (dark ? QStringLiteral("_dark") : QStringLiteral("_light")));
        }
        // readAll leaves the file at its end; without the rewind the dark pass would parse an
        // empty text and throw.
        file.seek(0);
    }
}

TEST_F(KnowledgeGallery, pageViews)
{
    QFile file(ltt::test::sourcePath(QStringLiteral("tests/studio/knowledge/data/knowledge_task.json")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    backend::GlobalTaskRoutes::setArtifacts(m_backend, "6", Json::parse(file.readAll().toStdString()));
    for (bool dark : {false, true}) {
        page("6", "page_content", dark, "knowledgeContent");
        page("1", "page_empty", dark, "knowledgeEmpty");
        // The refusal comes after the content and empty pages, and has to be gone before the dark
        // pass, which waits for the content of task 6 again.
        backend::GlobalTaskRoutes::refuse(m_backend, "artifacts", "知识库服务暂不可用");
        page("6", "page_error", dark, "knowledgeError");
        backend::GlobalTaskRoutes::refuse(m_backend, "artifacts", "");
    }
}

} // namespace
} // namespace ltt::studio
