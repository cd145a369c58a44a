/*
 * Drives the image settings dialog with simulated taps and keys, then compares what it shows with
 * what it reports. Each test gets its dialog from open(), which puts it in the window's overlay
 * and waits for the opening to finish. The dialog answers through two callbacks: settings changes
 * are appended to a list in the fixture and closings are counted. Starting values are optional, so
 * several tests check what stands in for a missing or unknown one.
 */
#include "creation_input_fixture.h"

#include "creation/input/ui/image_generation_settings_dialog.h"
#include "creation/input/ui/image_placement_preview.h"
#include "kit/buttons.h"
#include "kit/overlay.h"
#include "kit/toggle_switch.h"

namespace ltt::creation::test {
namespace {

class ImageSettingsDialogTest : public CreationInputTest {
protected:
    // The callbacks capture the fixture, so the dialog must not call them once the test object is
    // gone. A failed wait is recorded with EXPECT because the ASSERT macros cannot be used in a
    // function that returns a value.
    ImageGenerationSettingsDialog* open(bool enabled, ImageSettingsValues values)
    {
        auto* dialog = new ImageGenerationSettingsDialog({enabled, std::move(values)}, [this] { ++closes; },
                                                         [this](const ImageGenerationSettings& s) { reports.push_back(s); });
        Overlay::of(m_window.get())->insert(dialog, true);
        EXPECT_TRUE(ltt::test::spinUntil([dialog] { return dialog->hasOpened(); }));
        return dialog;
    }

    // Shared by all dialogs a test opens. After a second open(), the newest report is therefore
    // read with back(), not by a fixed index.
    std::vector<ImageGenerationSettings> reports;
    int closes = 0;
};

TEST_F(ImageSettingsDialogTest, theVolcEngineTileTakesItsRecommendedSize)
{
    // The values are positional: mode, count, super resolution, engine, size id.
    ImageGenerationSettingsDialog* dialog = open(true, {kMainImageMode, 1, false, ImageEngine::volcEngine, QStringLiteral("volc_16_9")});
    EXPECT_TRUE(reports.empty()) << "nothing is reported at start";
    EXPECT_EQ(dialog->chosenSizeChip(), QStringLiteral("volc_16_9"));
    tap(dialog->engineTile());
    // Stops the test when the report is missing, since reports[0] below would read past the end.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].preset.id, QStringLiteral("volc_1_1"));
    EXPECT_EQ(reports[0].engine, ImageEngine::volcEngine);
}

TEST_F(ImageSettingsDialogTest, aPresetOfAnotherEngineShowsTheEnginesSizesWithNoneChosen)
{
    ImageGenerationSettingsDialog* dialog = open(true, {std::nullopt, std::nullopt, std::nullopt, ImageEngine::volcEngine, QStringLiteral("square_512")});
    // The chips come from the engine, while the preset comes from the stored id. An id outside the
    // engine's seven sizes leaves no chip chosen, yet it stays the current preset and sets the
    // preview's size.
    EXPECT_EQ(dialog->sizeChipIds().size(), 7);
    EXPECT_FALSE(dialog->chosenSizeChip());
    EXPECT_EQ(dialog->preview()->sizeText(), QStringLiteral("512x512"));
    EXPECT_EQ(dialog->current().preset.id, QStringLiteral("square_512"));
}

TEST_F(ImageSettingsDialogTest, missingValuesStartAsOneMainPictureAndAnUnknownSizeAsTheMiddleSquare)
{
    // No size has this id, so the preset falls back to square_512 instead of staying empty, and
    // the missing engine becomes stepsCipher.
    ImageGenerationSettingsDialog* unknown = open(false, {std::nullopt, std::nullopt, std::nullopt, std::nullopt, QStringLiteral("volc_7_7")});
    EXPECT_FALSE(unknown->current().enabled);
    EXPECT_EQ(unknown->current().mode, kMainImageMode);
    EXPECT_EQ(unknown->current().count, 1);
    EXPECT_EQ(unknown->current().engine, ImageEngine::stepsCipher);
    EXPECT_FALSE(unknown->current().useSuperResolution);
    EXPECT_EQ(unknown->current().preset.id, QStringLiteral("square_512"));
    EXPECT_EQ(unknown->current().preset.label, QStringLiteral("中图"));

    ImageGenerationSettingsDialog* volc = open(true, {std::nullopt, std::nullopt, std::nullopt, std::nullopt, QStringLiteral("volc_2_3")});
    EXPECT_EQ(volc->current().preset.id, QStringLiteral("volc_2_3")) << "the size is kept without its engine";
    // Two to three at a height of 512 gives 341.33, which is kept as the whole number 341.
    EXPECT_EQ(std::make_pair(volc->current().preset.width, volc->current().preset.height), std::make_pair(341, 512));
    EXPECT_EQ(volc->current().engine, ImageEngine::stepsCipher);
}

TEST_F(ImageSettingsDialogTest, superResolutionDoublesTheShownSizeButNotThePictureBox)
{
    ImageGenerationSettingsDialog* dialog = open(true, {kMainImageMode, 1, true, ImageEngine::volcEngine, QStringLiteral("volc_3_2")});
    // This is 512x341 doubled on both sides. The flag changes the text, while the picture box
    // below is checked against its own height.
    EXPECT_EQ(dialog->preview()->sizeText(), QStringLiteral("1024x682"));
    ASSERT_TRUE(dialog->preview()->mock());
    EXPECT_EQ(dialog->preview()->mock()->pictureHeight(), 173);

    ImageGenerationSettingsDialog* steps = open(true, {kMainImageMode, 1, true, ImageEngine::stepsCipher, QStringLiteral("square_768")});
    // With this engine the flag has no tile and does not double the shown size, but it must
    // survive in the settings. Tapping a mode card is simply a way to get a report that shows the
    // flag is still set.
    EXPECT_FALSE(steps->superResolutionTile());
    EXPECT_EQ(steps->preview()->sizeText(), QStringLiteral("768x768"));
    tap(steps->modeCard(kPerParagraphMode));
    ASSERT_FALSE(reports.empty());
    EXPECT_TRUE(reports.back().useSuperResolution);
}

TEST_F(ImageSettingsDialogTest, theCountStopsAtOneAndTen)
{
    // One tap takes 9 to the upper limit of 10 and disables the button. The second tap must add no
    // report, so the list stays at one entry.
    ImageGenerationSettingsDialog* dialog = open(true, {kCustomCountMode, 9, false, std::nullopt, std::nullopt});
    tap(dialog->plusButton());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].count, 10);
    EXPECT_FALSE(dialog->plusButton()->isEnabled());
    tap(dialog->plusButton());
    EXPECT_EQ(reports.size(), 1u);

    // The lower limit mirrors the upper one: one tap takes 2 to 1 and disables the minus button.
    ImageGenerationSettingsDialog* low = open(true, {kCustomCountMode, 2, false, std::nullopt, std::nullopt});
    tap(low->minusButton());
    EXPECT_EQ(reports.back().count, 1);
    EXPECT_FALSE(low->minusButton()->isEnabled());

    tap(low->modeCard(kMainImageMode));
    EXPECT_FALSE(low->countCard());
    EXPECT_EQ(reports.back().count, 1) << "the count stays in the settings";
}

TEST_F(ImageSettingsDialogTest, theVeilFollowsTheFlagAndKeepsTheOtherValues)
{
    // Mode, count and size all differ from the defaults seen above, so a reset while enabling
    // would show up in the report.
    ImageGenerationSettingsDialog* dialog = open(false, {kPerParagraphMode, 4, false, std::nullopt, QStringLiteral("square_1024")});
    EXPECT_TRUE(dialog->veil()->isVisible());
    tap(dialog->enableButton());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].enabled);
    EXPECT_EQ(reports[0].mode, kPerParagraphMode);
    EXPECT_EQ(reports[0].count, 4);
    EXPECT_EQ(reports[0].preset.id, QStringLiteral("square_1024"));
    EXPECT_FALSE(dialog->veil()->isVisible());

    tap(dialog->headerSwitch());
    EXPECT_FALSE(reports.back().enabled);
    EXPECT_TRUE(dialog->veil()->isVisible());
    EXPECT_EQ(reports.back().preset.id, QStringLiteral("square_1024"));
}

TEST_F(ImageSettingsDialogTest, aTapOutsideTheBoxClosesAfterTheAnimation)
{
    ImageGenerationSettingsDialog* dialog = open(true, {});
    EXPECT_LE(dialog->box()->width(), ImageGenerationSettingsDialog::kMaxWidth);
    // The click is sent to the dialog itself, at a corner its box does not cover. The close
    // callback comes later, hence the wait.
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_TRUE(ltt::test::spinUntil([&] { return closes == 1; }));
    EXPECT_TRUE(reports.empty());
}

TEST_F(ImageSettingsDialogTest, escapeClosesAfterTheAnimationAsATapOutsideDoes)
{
    ImageGenerationSettingsDialog* dialog = open(true, {});
    // Puts one report in the list first, so that the unchanged size at the end shows that closing
    // added none.
    tap(dialog->engineTile());
    ASSERT_EQ(reports.size(), 1u);
    // The key goes where the keyboard is, as a user's press does.
    QWidget* focused = QApplication::focusWidget();
    // There may be no focused widget, in which case the window receives the key.
    QTest::keyClick(focused ? focused : m_window.get(), Qt::Key_Escape);
    // Closing has two stages: the dialog is marked as closing straight away, and the callback
    // follows when the animation ends.
    EXPECT_TRUE(dialog->isClosing());
    EXPECT_TRUE(ltt::test::spinUntil([&] { return closes == 1; }));
    EXPECT_EQ(reports.size(), 1u) << "closing reports nothing";
}

} // namespace
} // namespace ltt::creation::test
