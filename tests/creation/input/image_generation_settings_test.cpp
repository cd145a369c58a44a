/*
 * Checks the image generation settings from their defaults and size presets to their round trip
 * through the key-value storage. Settings are written as one JSON map plus a separate enabled
 * flag, and are read back into optional values. Two ways of merging are pinned, and they run in
 * opposite directions: loading from storage fills gaps in the values given, while reading a task's
 * map overrides them.
 */
#include "core/key_value_storage.h"
#include "creation/input/image_generation_settings.h"
#include "creation/topics/topics_fixture.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>

namespace ltt::creation {
namespace {

using topics::test::ConsoleCapture;

TEST(ImageGenerationSettings, defaultsWithTheFlagOffMapToTheSixKeysInOrder)
{
    // Comparing the text and not the parsed map pins the key order as well as the values. The
    // engine is written with its "ImageEngine." prefix, the form that parseImageEngine expects
    // back.
    EXPECT_EQ(jsonText(ImageGenerationSettings {}.toSettingsMap()),
              QStringLiteral(R"({"image_generation_enabled":false,"image_generation_mode":"main_image",)"
                             R"("image_generation_count":1,"image_generation_engine":"ImageEngine.stepsCipher",)"
                             R"("image_generation_resolution":"square_512","image_generation_use_sr":false})"));
}

TEST(ImageGenerationSettings, onlyTheExactTextFormNamesAnEngine)
{
    // The match needs the prefix and the exact case. Anything else, including a null text, falls
    // back to stepsCipher instead of failing.
    const std::vector<std::pair<QString, ImageEngine>> cases = {
        {QStringLiteral("ImageEngine.volcEngine"), ImageEngine::volcEngine},
        {QStringLiteral("ImageEngine.stepsCipher"), ImageEngine::stepsCipher},
        {QStringLiteral("volcEngine"), ImageEngine::stepsCipher},
        {QStringLiteral("ImageEngine.VolcEngine"), ImageEngine::stepsCipher},
        {QString(), ImageEngine::stepsCipher},
    };
    for (const auto& [text, engine] : cases)
        EXPECT_EQ(parseImageEngine(text), engine) << text.toStdString();
}

TEST(ImageGenerationSettings, presetsKeepTheirStoredRatiosAndEngines)
{
    EXPECT_EQ(imageGenerationSizePresets().size(), 13u);
    QStringList ids;
    for (const ImageGenerationSizePreset& preset : imageGenerationSizePresets())
        ids << preset.id;
    EXPECT_EQ(ids, (QStringList {"square_256", "square_512", "square_768", "square_1024", "wide_1280", "tall_1280", "volc_1_1",
                                 "volc_4_3", "volc_3_4", "volc_3_2", "volc_2_3", "volc_16_9", "volc_9_16"}));
    // The 6 and 7 presets of the two engines add up to the 13 of the whole list.
    EXPECT_EQ(sizePresetsOfEngine(ImageEngine::stepsCipher).size(), 6u);
    EXPECT_EQ(sizePresetsOfEngine(ImageEngine::volcEngine).size(), 7u);
    // The sizes are whole pixels: 512 * 2 / 3 is 341.33 and is stored as 341. The 9:16 preset
    // below comes out even, as 512 * 9 / 16 = 288.
    EXPECT_EQ(findSizePreset(QStringLiteral("volc_3_2")).sizeText(), QStringLiteral("512x341 (3:2)"));
    const ImageGenerationSizePreset tall = findSizePreset(QStringLiteral("volc_9_16"));
    EXPECT_EQ(std::make_pair(tall.width, tall.height), std::make_pair(288, 512));
    // An unknown id and no id both give square_512, so callers get a usable preset without
    // checking the id first.
    EXPECT_EQ(findSizePreset(QStringLiteral("volc_7_7")).id, QStringLiteral("square_512"));
    EXPECT_EQ(findSizePreset(std::nullopt).id, QStringLiteral("square_512"));
    EXPECT_EQ(presetAfterEngineChange(ImageEngine::volcEngine).id, QStringLiteral("volc_1_1"));
    // The preset after a change to stepsCipher is square_512, which is not the first of its list;
    // that would be square_256.
    EXPECT_EQ(presetAfterEngineChange(ImageEngine::stepsCipher).id, QStringLiteral("square_512"));
    // The flag is true in both calls, but the engine matters: square_512 under stepsCipher is
    // still delivered at 512 by 512.
    EXPECT_EQ(deliveredImageSize(findSizePreset(QStringLiteral("volc_4_3")), ImageEngine::volcEngine, true), QSize(1024, 768));
    EXPECT_EQ(deliveredImageSize(findSizePreset(QStringLiteral("square_512")), ImageEngine::stepsCipher, true), QSize(512, 512));
}

class ImageSettingsStoreTest : public ::testing::Test {
protected:
    // Writes raw text under the settings key, past the normal save, so that partial and broken
    // maps can be loaded too.
    void store(const QString& text) { ASSERT_TRUE(storage.set(QString::fromLatin1(kImageGenerationSettingsKey), text).ok()); }

    // Has to be declared before the storage, whose initializer asks it for a path. Members are
    // destroyed in reverse, so the storage also goes before the directory does.
    ltt::test::TempDataDir dir;
    KeyValueStorage storage {dir.file(QStringLiteral("settings.ini"))};
};

TEST_F(ImageSettingsStoreTest, savingWritesTheWholeMapAndTheFlagAsText)
{
    ImageGenerationSettings settings;
    settings.mode = kCustomCountMode;
    settings.count = 4;
    saveImageGenerationSettings(settings.toSettingsMap(), storage);
    // The flag is kept a second time under its own key, as the text "true" or "false". Both come
    // from the same map, so a save has to update the two together.
    EXPECT_EQ(storage.value(QString::fromLatin1(kImageGenerationEnabledKey)), QStringLiteral("false"));
    EXPECT_EQ(parseJson(storage.value(QString::fromLatin1(kImageGenerationSettingsKey))), settings.toSettingsMap());

    settings.enabled = true;
    saveImageGenerationSettings(settings.toSettingsMap(), storage);
    EXPECT_EQ(storage.value(QString::fromLatin1(kImageGenerationEnabledKey)), QStringLiteral("true"));
}

TEST_F(ImageSettingsStoreTest, aSavedMapLoadsBackAndMissingValuesTakeTheDefaults)
{
    ImageGenerationSettings settings;
    settings.engine = ImageEngine::volcEngine;
    settings.preset = findSizePreset(QStringLiteral("volc_16_9"));
    settings.useSuperResolution = true;
    saveImageGenerationSettings(settings.toSettingsMap(), storage);
    const std::optional<ImageSettingsValues> loaded = loadImageGenerationSettings(storage);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, (ImageSettingsValues {kMainImageMode, 1, true, ImageEngine::volcEngine, QStringLiteral("volc_16_9")}));

    // Replaces the whole saved map, so nothing of the save above remains to fill the gaps.
    store(QStringLiteral(R"({"image_generation_use_sr":true})"));
    ImageSettingsValues current;
    current.engine = ImageEngine::volcEngine;
    const std::optional<ImageSettingsValues> partial = loadImageGenerationSettings(storage, current);
    ASSERT_TRUE(partial);
    // Three sources meet here: super resolution comes from the store, the engine from the values
    // passed in, and mode, count and preset from the defaults. The default preset is square_512
    // even with volcEngine passed in.
    EXPECT_EQ(*partial, (ImageSettingsValues {kMainImageMode, 1, true, ImageEngine::volcEngine, QStringLiteral("square_512")}));
}

TEST_F(ImageSettingsStoreTest, theStoredSettingsFillOnlyTheValuesATaskLeftUnset)
{
    store(QStringLiteral(R"({"image_generation_mode":"main_image","image_generation_count":1,"image_generation_use_sr":true,)"
                         R"("image_generation_engine":"ImageEngine.stepsCipher","image_generation_resolution":"square_256"})"));
    // The task leaves super resolution out, so that is the one value the store can supply. The
    // stored count of 1 gives way to the task's 3, and likewise for mode, engine and preset.
    const ImageSettingsValues task = readImageGenerationSettingsMap(
        Json {{"image_generation_mode", "custom_count"}, {"image_generation_count", 3},
              {"image_generation_engine", "ImageEngine.volcEngine"}, {"image_generation_resolution", "volc_1_1"}});
    const std::optional<ImageSettingsValues> filled = loadImageGenerationSettings(storage, task);
    ASSERT_TRUE(filled);
    EXPECT_EQ(*filled, (ImageSettingsValues {kCustomCountMode, 3, true, ImageEngine::volcEngine, QStringLiteral("volc_1_1")}));
}

TEST_F(ImageSettingsStoreTest, nothingOrAnEmptyTextLoadsNothingAndPrintsNothing)
{
    ConsoleCapture console;
    EXPECT_FALSE(loadImageGenerationSettings(storage));
    // An empty text under the key is treated like a missing key and not as broken JSON, which
    // would print a line.
    store(QString());
    EXPECT_FALSE(loadImageGenerationSettings(storage));
    EXPECT_TRUE(ConsoleCapture::lines().isEmpty());
}

TEST_F(ImageSettingsStoreTest, aValueOfTheWrongTypeEndsTheLoadWithItsDebugLine)
{
    // A count held as text is not converted, and it ends the whole load instead of falling back to
    // a default for that one value. Text that is no JSON ends the same way.
    for (const QString& text : {QStringLiteral(R"({"image_generation_count":"3"})"), QStringLiteral("{not json")}) {
        // A new capture for each text, so the single line counted below belongs to this load.
        ConsoleCapture console;
        store(text);
        EXPECT_FALSE(loadImageGenerationSettings(storage)) << text.toStdString();
        ASSERT_EQ(ConsoleCapture::lines().size(), 1);
        EXPECT_TRUE(ConsoleCapture::lines().front().startsWith(QStringLiteral("Error loading image settings from KV: ")));
    }
}

TEST(ImageGenerationSettings, aTaskMapReplacesOnlyWhatItCarries)
{
    ImageSettingsValues current;
    current.engine = ImageEngine::volcEngine;
    current.count = 5;
    const ImageSettingsValues read = readImageGenerationSettingsMap(
        parseJson(QStringLiteral(R"({"image_generation_mode":"per_paragraph","image_generation_use_sr":true})")).value(), current);
    // Mode and super resolution come from the map, while the count of 5 and the engine stay as
    // they were. The preset remains unset: unlike a load from storage, this reader fills in no
    // defaults.
    EXPECT_EQ(read, (ImageSettingsValues {kPerParagraphMode, 5, true, ImageEngine::volcEngine, std::nullopt}));
    const ImageSettingsValues engine = readImageGenerationSettingsMap(
        parseJson(QStringLiteral(R"({"image_generation_engine":"volcEngine"})")).value(), current);
    // An engine name that is present but not recognised still replaces the current one, so
    // volcEngine turns into the fallback stepsCipher and is not kept.
    EXPECT_EQ(engine.engine, ImageEngine::stepsCipher);
}

} // namespace
} // namespace ltt::creation
