/*
 * Drives the picture generator's widgets, first the input form alone over a node and then the
 * whole block inside the article editor. The form tests click controls found by object name and
 * compare the form's choices with the attributes written to the node. The block tests prepare the
 * attributes and the back end's answers, open the page, and wait for the card that the node's
 * status calls for. Cards and chips are replaced as the node changes, so they are looked up again
 * and waited for, not kept. Several tests also save a picture of the widget to the gallery.
 */
#include "ai_image_fixture.h"

#include "editor/ai/ai_image_cards.h"
#include "editor/ai/ai_image_generator_block.h"
#include "editor/ai/ai_image_generator_dialog.h"
#include "editor/document_editor.h"
#include "editor/editor_extensions.h"
#include "editor/view/document_layout.h"
#include "editor/view/editor_widget.h"
#include "kit/theme.h"
#include "support/screenshots.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTest>

#include <atomic>

#include <gtest/gtest.h>

namespace ltt::editor::ai {
namespace {

// Keeps one form at a time in m_form. chip and click search inside it, so openForm has to be
// called before either of them.
class AIImageDialogTest : public AIImageTest {
protected:
    void SetUp() override
    {
        AIImageTest::SetUp();
        // The theme belongs to the whole process, so it is set here and the saved pictures do not
        // depend on an earlier test.
        ThemeController::instance().setBrightness(Brightness::light, false);
        // This comes after the base set-up because it reads the block from the document made
        // there.
        m_service = AIImageServiceRegistry::instance().ensureImageService(block());
    }

    // A form over the block's node as it is now, shown in the test's window.
    AIImageGeneratorDialog& openForm()
    {
        // A second call destroys the form of the first, so a reference returned earlier must not
        // be used after it.
        m_form = std::make_unique<AIImageGeneratorDialog>(m_state.get(), m_node, m_service, false, std::nullopt);
        m_form->resize(640, m_form->heightForWidth(640));
        m_form->show();
        // The function returns a reference, and a fatal assertion can only stand in a function
        // returning void, so a plain expectation is used.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_form.get()));
        return *m_form;
    }

    // Gives null when no visible chip has the name, which the tests also use to show that a
    // control is absent.
    QAbstractButton* chip(const QString& name) const
    {
        QAbstractButton* found = nullptr;
        // Chips of an earlier draw wait for their deletion; the shown one is the live one.
        for (QAbstractButton* button : m_form->findChildren<QAbstractButton*>(name))
            if (button->isVisible())
                found = button;
        return found;
    }
    void click(const QString& name)
    {
        // The chip is looked up at each click, because a click may redraw the form and replace its
        // buttons.
        QAbstractButton* button = chip(name);
        ASSERT_TRUE(button) << name.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        // Lets the redraw caused by the click take place before the next lookup.
        QCoreApplication::processEvents();
    }

    std::shared_ptr<AIImageService> m_service;
    // Declared after the service, so it is destroyed before it.
    std::unique_ptr<AIImageGeneratorDialog> m_form;
};

TEST_F(AIImageDialogTest, aBareNodeOpensWithHuoshanStandardAndDoubledSize)
{
    // The fixture's block is replaced by a node that has only a prompt, so that the form meets
    // attributes that were never stored. The removal and the insertion go into one transaction.
    Transaction reset = m_state->transaction();
    reset.deleteNode(block());
    std::vector<NodePtr> bare;
    bare.push_back(Node::create(kAIImageNodeType, Json {{"prompt", "猫"}}));
    // The id is taken before the vector is moved into the transaction, since block and the form
    // find the node through m_node.
    m_node = bare.front()->id();
    reset.insertNodes(Path {0}, std::move(bare));
    ASSERT_TRUE(m_state->apply(std::move(reset)).isApplied());

    AIImageGeneratorDialog& form = openForm();
    // The form opens a node without an engine as huoshan, while a request built from such a node
    // asks for stepfun. The two defaults are separate, and changing one does not change the other.
    EXPECT_EQ(form.selectedEngine(), AIImageEngineType::huoshan);
    EXPECT_EQ(form.selectedPreset().label, "标准");
    EXPECT_TRUE(form.useSuperResolution());
    ASSERT_TRUE(chip(QStringLiteral("aiImageSize_volc_1_1")));
    // The standard size is 512×512; with super resolution on, the tooltip shows both sides
    // doubled.
    EXPECT_EQ(chip(QStringLiteral("aiImageSize_volc_1_1"))->toolTip(), "1024×1024");
    EXPECT_TRUE(chip(QStringLiteral("aiImageSuperResolutionSwitch"))->isChecked());
    EXPECT_EQ(form.promptField()->toPlainText(), "猫");
    EXPECT_TRUE(block().attribute("engineType").is_null()) << "opening the form writes nothing";
    form.grab().save(ltt::test::galleryFile(QStringLiteral("ai_image_form_huoshan.png")));
}

TEST_F(AIImageDialogTest, everySizeCardShowsWholeInANarrowEditor)
{
    for (const int width : {640, 420, 300}) {
        // Hosted as the editor hosts it: a child given the text's width and the height it asks for.
        QWidget host;
        host.resize(width + 40, 900);
        // The host is the form's parent and deletes it at the end of each round, hence the raw
        // pointer.
        auto* form = new AIImageGeneratorDialog(m_state.get(), m_node, m_service, false, std::nullopt, &host);
        form->setGeometry(0, 0, width, form->heightForWidth(width));
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        const auto cards = [&] {
            QList<QAbstractButton*> shown;
            for (QAbstractButton* card : form->findChildren<QAbstractButton*>(QRegularExpression(QStringLiteral("^aiImageSize_"))))
                if (card->isVisible())
                    shown << card;
            return shown;
        };
        // A card is whole when its rectangle, moved into the form's coordinates, lies inside the
        // form and is not smaller than the size it asks for. The first part catches cards cut off
        // at an edge, the second those squeezed by the layout.
        const auto whole = [&](QAbstractButton* card) {
            const QRect inForm(card->mapTo(form, QPoint()), card->size());
            return form->rect().contains(inForm) && card->width() >= card->sizeHint().width()
                && card->height() >= card->sizeHint().height();
        };
        const bool allWhole = test::spinUntil([&] {
            // The geometry is set anew on each try, because the height the form asks for can
            // change while its layout settles.
            form->setGeometry(0, 0, width, form->heightForWidth(width));
            const QList<QAbstractButton*> shown = cards();
            return !shown.isEmpty() && std::all_of(shown.begin(), shown.end(), whole);
        }, 3000);
        EXPECT_TRUE(allWhole) << width;
        // Checked card by card after the wait, so that a failure names the card and the width.
        for (QAbstractButton* card : cards())
            EXPECT_TRUE(whole(card)) << card->objectName().toStdString() << " at " << width;
        // Stepfun has six presets and huoshan seven, so six visible cards means that stepfun's
        // full set is shown and none was dropped to save room.
        EXPECT_EQ(cards().size(), 6) << width;
        form->grab().save(ltt::test::galleryFile(QStringLiteral("editor-ai-image-form-%1.png").arg(width)));
    }
}

TEST_F(AIImageDialogTest, theStoredChoicesOpenTheFormOrFallBackToTheSameShape)
{
    // The second and third rows store ids that are not among huoshan's sizes, and the form shows
    // volc_1_1 for both. In the last row the engine, the size and the switch are all unusable: the
    // form falls back to huoshan, its default size and super resolution on.
    const struct {
        Json stored;
        AIImageEngineType engine;
        const char* preset;
        bool superResolution;
    } rows[] = {
        {{{"engineType", "stepfun"}, {"resolution", "square_512"}, {"useSuperResolution", false}}, AIImageEngineType::stepfun, "square_512", false},
        {{{"engineType", "huoshan"}, {"resolution", "square_512"}}, AIImageEngineType::huoshan, "volc_1_1", false},
        {{{"engineType", "huoshan"}, {"resolution", "wide_1280"}}, AIImageEngineType::huoshan, "volc_1_1", false},
        {{{"engineType", "huoshan"}, {"resolution", "volc_3_2"}, {"useSuperResolution", true}}, AIImageEngineType::huoshan, "volc_3_2", true},
        {{{"engineType", "dalle"}, {"resolution", "no_such"}, {"useSuperResolution", nullptr}}, AIImageEngineType::huoshan, "volc_1_1", true},
    };
    for (const auto& row : rows) {
        Json stored = row.stored;
        // A row that does not name the switch gets an explicit false. Otherwise the value set by
        // an earlier row could remain on the shared node and decide the result.
        if (!stored.contains("useSuperResolution"))
            stored["useSuperResolution"] = false;
        setAttributes(stored);
        const AIImageGeneratorDialog& form = openForm();
        EXPECT_EQ(form.selectedEngine(), row.engine) << row.stored.dump();
        EXPECT_EQ(form.selectedPreset().id, row.preset) << row.stored.dump();
        EXPECT_EQ(form.useSuperResolution(), row.superResolution) << row.stored.dump();
        // The switch exists only for huoshan; for stepfun the lookup has to give null.
        EXPECT_EQ(chip(QStringLiteral("aiImageSuperResolutionSwitch")) != nullptr, row.engine == AIImageEngineType::huoshan);
    }
    setAttributes(Json {{"engineType", "huoshan"}, {"resolution", "volc_2_3"}, {"useSuperResolution", false}});
    openForm();
    EXPECT_EQ(chip(QStringLiteral("aiImageSize_volc_3_2"))->toolTip(), "512×341") << "super resolution is off";
}

TEST_F(AIImageDialogTest, switchingEnginesResetsTheSizeAndKeepsSuperResolutionOffOnceTurnedOff)
{
    setAttributes(Json {{"engineType", "huoshan"}, {"resolution", "volc_4_3"}, {"useSuperResolution", true}});
    AIImageGeneratorDialog& form = openForm();

    // Changing the engine writes all three choices to the node at once, so the size and the switch
    // cannot stay behind with values of the other engine.
    click(QStringLiteral("aiImageEngine_stepfun"));
    EXPECT_EQ(form.selectedPreset().label, "中图");
    EXPECT_FALSE(form.useSuperResolution());
    EXPECT_EQ(block().attribute("engineType"), "stepfun");
    EXPECT_EQ(block().attribute("resolution"), "square_512");
    EXPECT_EQ(block().attribute("useSuperResolution"), false);

    click(QStringLiteral("aiImageEngine_huoshan"));
    EXPECT_EQ(form.selectedPreset().label, "标准");
    // Super resolution comes back on, because it was the change of engine that turned it off and
    // not the user.
    EXPECT_TRUE(form.useSuperResolution());

    click(QStringLiteral("aiImageSize_volc_9_16"));
    EXPECT_EQ(block().attribute("resolution"), "volc_9_16");
    click(QStringLiteral("aiImageEngine_huoshan"));
    EXPECT_EQ(form.selectedPreset().id, "volc_1_1") << "the chosen engine again resets the size";

    // Now the user turns it off. This choice has to outlast a trip to stepfun and back, unlike the
    // one above.
    click(QStringLiteral("aiImageSuperResolutionSwitch"));
    EXPECT_EQ(block().attribute("useSuperResolution"), false);
    click(QStringLiteral("aiImageEngine_stepfun"));
    click(QStringLiteral("aiImageEngine_huoshan"));
    EXPECT_FALSE(form.useSuperResolution());
    EXPECT_EQ(chip(QStringLiteral("aiImageSize_volc_1_1"))->toolTip(), "512×512");
}

TEST_F(AIImageDialogTest, aBlankPromptShowsTheFormsErrorAndSendsNothing)
{
    AIImageGeneratorDialog& form = openForm();
    QTest::keyClicks(form.promptField(), QStringLiteral("   "));
    // Each edit goes to the node as typed, blanks included; the check for an empty prompt waits
    // for the button.
    EXPECT_EQ(block().attribute("prompt"), "   ");
    click(QStringLiteral("aiImageGenerate"));
    EXPECT_EQ(block().attribute("status"), "error");
    // This wording is the form's own. The service has a different text for an empty prompt, so the
    // comparison also shows that the form stopped the start first.
    EXPECT_EQ(block().attribute("errorMessage"), "请输入有效提示词");
    EXPECT_EQ(requestCount(AIImageRoutes::kGeneratePath), 0u);
    // The form must not be left in its submitting state by a start that never happened.
    EXPECT_FALSE(form.isSubmitting());
}

TEST_F(AIImageDialogTest, escapeLeavesThePromptAndFocusingItClearsTheDocumentSelection)
{
    AIImageGeneratorDialog& form = openForm();
    // Puts a caret into the paragraph after the block, so there is a document selection to lose
    // when the prompt takes the focus.
    m_state->updateSelection(Selection {{Path {1}, 1}, {Path {1}, 1}});
    // The window has to be active for the field to receive the focus, and the focus may come only
    // after some events, hence the wait below.
    form.activateWindow();
    form.promptField()->setFocus();
    ASSERT_TRUE(test::spinUntil([&] { return form.promptField()->hasFocus(); }));
    EXPECT_FALSE(m_state->selection());
    QTest::keyClick(form.promptField(), Qt::Key_Escape);
    EXPECT_FALSE(form.promptField()->hasFocus());
}

// --- the block in the article editor ---------------------------------------------------------

class AIImageBlockTest : public AIImageTest {
protected:
    // The list of editor extensions is global. It is copied before the generator is installed, so
    // that TearDown can put back exactly what was there.
    void SetUp() override
    {
        AIImageTest::SetUp();
        ThemeController::instance().setBrightness(Brightness::light, false);
        m_extensionsBefore = editorExtensions();
        installAIImageGenerator();
    }
    void TearDown() override
    {
        // The page goes first, while the document it refers to and the installed extension still
        // exist. The base tears down its own parts last.
        m_page.reset();
        editorExtensions() = m_extensionsBefore;
        AIImageTest::TearDown();
    }

    // Call this only after the attributes and the back end's answers are set: a block that is
    // already generating starts to act as soon as it is shown.
    void openPage()
    {
        EditorPageOptions options;
        // The folder is copied into the callback, so the callback does not depend on the fixture
        // object.
        const QString folder = m_dir.path();
        options.shortcutsFolder = [folder]() -> QCoro::Task<QString> { co_return folder; };
        m_page = std::make_unique<DocumentEditor>(*m_state, options);
        m_page->resize(820, 760);
        m_page->show();
        m_page->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_page.get()));
    }

    // Finds the visible block widget, or null once it has gone. The result is good for the moment
    // only, as the editor may replace the widget.
    AIImageGeneratorBlock* hosted() const
    {
        for (AIImageGeneratorBlock* widget : m_page->findChildren<AIImageGeneratorBlock*>())
            if (widget->isVisible())
                return widget;
        return nullptr;
    }
    // Null means either that no block is shown or that it shows another kind of card. This lets
    // one expression serve both to wait for a card and to check that it has gone.
    template <typename Card>
    Card* shownCard() const
    {
        AIImageGeneratorBlock* block = hosted();
        return block ? qobject_cast<Card*>(block->card()) : nullptr;
    }
    QAbstractButton* button(QWidget* in, const QString& name) const
    {
        for (QAbstractButton* candidate : in->findChildren<QAbstractButton*>(name))
            if (candidate->isVisible())
                return candidate;
        return nullptr;
    }

    EditorExtensions m_extensionsBefore;
    std::unique_ptr<DocumentEditor> m_page;
};

TEST_F(AIImageBlockTest, aPromptBecomesAPictureThatIsInsertedInPlaceOfTheBlock)
{
    // The key can be worked out beforehand because the first task the back end creates is named
    // local-image-1.
    const std::string key = AIImageRoutes::pictureKey(backend::LocalBackend::kDemoUserId, "local-image-1");
    AIImageRoutes::scriptNextTask(m_backend, {statusList(Json::array({{{"status", "success"}, {"image_url", key}}}))});
    openPage();
    ASSERT_TRUE(test::spinUntil([&] { return shownCard<AIImageGeneratorDialog>() != nullptr; }));
    AIImageGeneratorDialog* form = shownCard<AIImageGeneratorDialog>();
    // Here the node comes from the fixture with its engine stored, unlike the bare node of the
    // form test, which opens as huoshan.
    EXPECT_EQ(form->selectedEngine(), AIImageEngineType::stepfun) << "a new block is a stepfun block";
    EXPECT_EQ(form->selectedPreset().label, "中图");
    EXPECT_FALSE(button(form, QStringLiteral("aiImageSuperResolutionSwitch")));
    // Chinese arrives committed by the input method, not as key presses.
    form->promptField()->setFocus();
    form->promptField()->insertPlainText(QStringLiteral("一只猫在阳光下"));
    m_page->grab().save(ltt::test::galleryFile(QStringLiteral("ai_image_block_form.png")));

    QTest::mouseClick(button(form, QStringLiteral("aiImageGenerate")), Qt::LeftButton);
    ASSERT_TRUE(test::spinUntil([&] { return shownCard<AIImageResultCard>() != nullptr; }));
    AIImageResultCard* result = shownCard<AIImageResultCard>();
    // The card appears before its picture has arrived. The error and the size mean nothing until
    // loading has ended.
    ASSERT_TRUE(test::spinUntil([&] { return !result->isLoading(); }));
    ASSERT_FALSE(result->errorText()) << result->errorText()->toStdString();
    EXPECT_EQ(result->imageSize(), QSize(512, 512));
    EXPECT_EQ(text("prompt"), "一只猫在阳光下");
    QCoreApplication::processEvents();
    m_page->grab().save(ltt::test::galleryFile(QStringLiteral("ai_image_block_result.png")));

    QTest::mouseClick(button(result, QStringLiteral("aiImageAction_insert")), Qt::LeftButton);
    // The insertion runs on after the click returns, so the test waits for the block's node to
    // vanish before it reads the image in its place.
    ASSERT_TRUE(test::spinUntil([&] { return !m_state->document().nodeById(m_node); }));
    const Node* image = m_state->document().nodeAtPath(Path {0});
    EXPECT_EQ(image->type(), "image");
    EXPECT_EQ(jsonString(image->attributes(), "url").toStdString(), std::string(kDomain) + "/" + key);
}

TEST_F(AIImageBlockTest, aBlockSavedWhileGeneratingPollsAgainAndAFailureShowsTheFormWithItsMessage)
{
    AIImageRoutes::scriptNextTask(m_backend, {statusList(Json::array({{{"status", "failed"}, {"error_msg", "内容违规"}}}))});
    // A separate service creates the task while no page is open. The node is then as a saved
    // document would hold it: generating, with a task id but nobody polling.
    AIImageService creator;
    setAttributes(Json {{"prompt", "猫"}});
    finish(creator.startImageGeneration(m_state.get(), m_node));
    ASSERT_EQ(text("status"), "generating");

    openPage();
    // Opening the page has to take up the polling by itself. The scripted failure then brings back
    // the form, not the result card.
    ASSERT_TRUE(test::spinUntil([&] { return shownCard<AIImageGeneratorDialog>() != nullptr; }));
    EXPECT_EQ(text("errorMessage"), "内容违规");
    QLabel* message = hosted()->findChild<QLabel*>(QStringLiteral("aiImageErrorText"));
    ASSERT_TRUE(message);
    EXPECT_EQ(message->text(), "内容违规");
    m_page->grab().save(ltt::test::galleryFile(QStringLiteral("ai_image_block_error.png")));

    // Closing the form removes the whole block from the document, not just the error.
    QTest::mouseClick(button(hosted(), QStringLiteral("aiImageClose")), Qt::LeftButton);
    EXPECT_TRUE(test::spinUntil([&] { return !m_state->document().nodeById(m_node); }));
}

TEST_F(AIImageBlockTest, regenerateShowsTheGeneratingCardWhileTheTaskIsCreatedSoNoSecondTaskCanStart)
{
    const std::string key = "ai-images/old.png";
    // The old picture is stored so that the result card has something to load before it is asked
    // to regenerate.
    ASSERT_TRUE(m_storage.putObject(key, AIImageRoutes::demoPicture(8, 8)));
    setAttributes(Json {{"prompt", "猫"}, {"status", "completed"}, {"resultImageUrl", key}, {"id", "old-task"}});
    std::atomic<bool> release = false;
    m_backend.route("POST", AIImageRoutes::kGeneratePath, [&release](const backend::Call&) {
        backend::Reply reply = backend::Reply::ok(Json {{"id", "new-task"}, {"image_id", "i"}, {"prompt", "猫"}, {"status", "pending"}});
        reply.chunks = {reply.body};
        // Holding back the answer stretches the moment between the click and the new task's id,
        // which is when a second press could do harm.
        reply.releaseWhen = [&release] { return release.load(); };
        return reply;
    });
    openPage();
    ASSERT_TRUE(test::spinUntil([&] { return shownCard<AIImageResultCard>() != nullptr; }));
    QTest::mouseClick(button(shownCard<AIImageResultCard>(), QStringLiteral("aiImageAction_regenerate")), Qt::LeftButton);
    ASSERT_TRUE(test::spinUntil([&] { return requestCount(AIImageRoutes::kGeneratePath) == 1; }));
    // The block has left the result card: what it shows instead is what the user can press.
    ASSERT_TRUE(test::spinUntil([&] { return hosted() && !shownCard<AIImageResultCard>() && hosted()->card(); }));
    // The generating card offers no form to submit. If the block went back to the form here, the
    // user could start another task before the first had its id.
    EXPECT_TRUE(shownCard<AIImageGeneratingCard>());
    EXPECT_FALSE(shownCard<AIImageGeneratorDialog>());
    // The new id can reach the node only once the answer is let go, so this stands before the
    // wait.
    release = true;
    ASSERT_TRUE(test::spinUntil([&] { return text("id") == u"new-task"; }));
    EXPECT_EQ(requestCount(AIImageRoutes::kGeneratePath), 1u);
}

TEST_F(AIImageBlockTest, aBlockReopenedWhileItsTaskWasBeingCreatedSaysSoInsteadOfSpinningForEver)
{
    // The node says generating but has been given no task id, as when the document was closed
    // before the back end answered. There is nothing to ask for, so the block has to turn to an
    // error with its own text.
    setAttributes(Json {{"prompt", "猫"}, {"status", "generating"}});
    openPage();
    ASSERT_TRUE(test::spinUntil([&] { return shownCard<AIImageGeneratorDialog>() != nullptr; }));
    EXPECT_EQ(text("status"), "error");
    EXPECT_EQ(text("errorMessage"), QString::fromUtf8(kImageInterruptedText));
    QLabel* message = hosted()->findChild<QLabel*>(QStringLiteral("aiImageErrorText"));
    ASSERT_TRUE(message);
    EXPECT_EQ(message->text(), QString::fromUtf8(kImageInterruptedText));
    // No poll may be sent, since there is no id to send with it.
    EXPECT_EQ(requestCount(AIImageRoutes::kPollPath), 0u);
}

} // namespace
} // namespace ltt::editor::ai
