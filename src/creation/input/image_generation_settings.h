#pragma once

// The picture-generation settings of a creation: the three modes, the thirteen size presets of
// the two engines, the settings record and its map form (the only form that is stored, sent
// with a creation and kept by a planned task), and the reads and writes of the map in the
// key-value settings store. The task editor of the planned tasks uses these too.

#include "models/enums.h"
#include "models/json.h"
#include "models/value_record.h"

#include <QSize>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace ltt {
class KeyValueStorage;
}

namespace ltt::creation {

inline constexpr const char* kImageGenerationSettingsKey = "image_generation_settings";
inline constexpr const char* kImageGenerationEnabledKey = "rag_generation_image_enabled";

inline const QString kMainImageMode = QStringLiteral("main_image");
inline const QString kPerParagraphMode = QStringLiteral("per_paragraph");
inline const QString kCustomCountMode = QStringLiteral("custom_count");
inline constexpr int kMinImageCount = 1;
inline constexpr int kMaxImageCount = 10;

// The exact text form ("ImageEngine.volcEngine"); any other text, a bare name included, is
// stepsCipher.
[[nodiscard]] ImageEngine parseImageEngine(const QString& text);
// "火山引擎" for volcEngine; stepsCipher has no name of its own on these screens.
[[nodiscard]] QString imageEngineDisplayName(ImageEngine engine);

struct ImageGenerationModeOption {
    QString key;
    QString title;
    QString description;
    QString icon;   // icon table name
    QString accent; // "#4CAF50"
};

// "main_image", "per_paragraph", "custom_count", in this order.
[[nodiscard]] const std::vector<ImageGenerationModeOption>& imageGenerationModes();
[[nodiscard]] const ImageGenerationModeOption* findImageGenerationMode(const QString& key);

struct ImageGenerationSizePreset {
    QString id;
    QString label;
    int width = 0;
    int height = 0;
    QString ratio; // a stored text: 512 × 341 is "3:2"
    bool recommended = false;
    std::vector<ImageEngine> engines;

    [[nodiscard]] bool offeredBy(ImageEngine engine) const;
    // "512x512 (1:1)".
    [[nodiscard]] QString sizeText() const;

    LTT_FIELDS(ImageGenerationSizePreset, id, label, width, height, ratio, recommended, engines)
    friend bool operator==(const ImageGenerationSizePreset&, const ImageGenerationSizePreset&) = default;
};

// The thirteen presets in display order.
[[nodiscard]] const std::vector<ImageGenerationSizePreset>& imageGenerationSizePresets();
// The presets an engine offers, in table order (six for stepsCipher, seven for volcEngine).
[[nodiscard]] std::vector<ImageGenerationSizePreset> sizePresetsOfEngine(ImageEngine engine);
// By id alone, whatever the engine; an absent or unknown id gives "square_512".
[[nodiscard]] ImageGenerationSizePreset findSizePreset(const std::optional<QString>& id);
// The engine's first recommended preset, else its first ("volc_1_1" for volcEngine).
[[nodiscard]] ImageGenerationSizePreset presetAfterEngineChange(ImageEngine engine);
// The size the engine delivers: doubled only for volcEngine with super-resolution.
[[nodiscard]] QSize deliveredImageSize(const ImageGenerationSizePreset& preset, ImageEngine engine,
                                       bool useSuperResolution);

struct ImageGenerationSettings {
    bool enabled = false;
    QString mode = kMainImageMode;
    int count = 1;
    ImageEngine engine = ImageEngine::stepsCipher;
    ImageGenerationSizePreset preset = findSizePreset(std::nullopt);
    bool useSuperResolution = false;

    // The six keys in their order: image_generation_enabled, _mode, _count, _engine (text
    // form), _resolution (the preset's id), _use_sr.
    [[nodiscard]] Json toSettingsMap() const;

    LTT_FIELDS(ImageGenerationSettings, enabled, mode, count, engine, preset, useSuperResolution)
    friend bool operator==(const ImageGenerationSettings&, const ImageGenerationSettings&) = default;
};

// The image values a panel or the task editor holds, each unset until something gives it.
struct ImageSettingsValues {
    std::optional<QString> mode;
    std::optional<int> count;
    std::optional<bool> useSuperResolution;
    std::optional<ImageEngine> engine;
    std::optional<QString> resolution;

    LTT_FIELDS(ImageSettingsValues, mode, count, useSuperResolution, engine, resolution)
    friend bool operator==(const ImageSettingsValues&, const ImageSettingsValues&) = default;
};

// The store the settings live in: the registered one, else the data folder's.
[[nodiscard]] std::shared_ptr<KeyValueStorage> imageSettingsStorage();

// Stores the map as JSON text and the flag as "true"/"false". A failure goes to the debug
// output as "Error saving image settings to KV: " and the error; a write done before it stays.
void saveImageGenerationSettings(const Json& settingsMap, KeyValueStorage& storage);
void saveImageGenerationSettings(const Json& settingsMap);

// `current` with its unset values filled from the stored map, read with defaults (mode, count,
// super-resolution, resolution; the engine only when stored). Nothing stored or an empty text:
// none, silently. A
// failure (bad JSON, a value of the wrong type): none and "Error loading image settings from
// KV: " with the error on the debug output.
[[nodiscard]] std::optional<ImageSettingsValues> loadImageGenerationSettings(KeyValueStorage& storage,
                                                                             const ImageSettingsValues& current = {});
[[nodiscard]] std::optional<ImageSettingsValues> loadImageGenerationSettings(const ImageSettingsValues& current = {});

// A planned task's map read without defaults: each present key replaces `current`'s value,
// absent ones keep it. A value of the wrong type leaves its value as it was.
[[nodiscard]] ImageSettingsValues readImageGenerationSettingsMap(const Json& settingsMap,
                                                                 ImageSettingsValues current = {});

} // namespace ltt::creation
