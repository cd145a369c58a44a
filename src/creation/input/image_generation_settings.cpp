/*
 * Holds the fixed tables of picture modes and size presets, and carries the chosen settings
 * between their record, a JSON map and the key-value store. The tables are built once and handed
 * out by reference, while presets picked from them are returned as copies. Saving writes the map
 * and then a separate flag. Two readers take the map back with opposite priority: loading from the
 * store only fills values still unset, while reading a given map replaces the values already held.
 * Storage and JSON failures met while saving or loading end in a line of debug output instead of
 * reaching the caller.
 */
#include "creation/input/image_generation_settings.h"

#include "core/key_value_storage.h"
#include "core/logging.h"
#include "core/service_registry.h"

#include <QDebug>

#include <algorithm>
#include <stdexcept>

namespace ltt::creation {

namespace {

// Throws std::out_of_range for an id the table lacks; findSizePreset catches it. The reference
// stays valid for the whole run because the table is static.
const ImageGenerationSizePreset& presetRow(const QString& id)
{
    const auto& presets = imageGenerationSizePresets();
    const auto it = std::find_if(presets.begin(), presets.end(), [&](const auto& preset) { return preset.id == id; });
    if (it == presets.end())
        throw std::out_of_range("no size preset " + id.toStdString());
    return *it;
}

void imageSettingsConsole(const QString& line)
{
    qDebug().noquote() << line;
}

} // namespace

ImageEngine parseImageEngine(const QString& text)
{
    return fromWire<ImageEngine>(text, ImageEngine::stepsCipher);
}

QString imageEngineDisplayName(ImageEngine engine)
{
    return engine == ImageEngine::volcEngine ? QStringLiteral("火山引擎") : QString();
}

const std::vector<ImageGenerationModeOption>& imageGenerationModes()
{
    static const std::vector<ImageGenerationModeOption> modes = {
        {kMainImageMode, QStringLiteral("仅生成主图"), QStringLiteral("在文章开头生成一张主题图片"),
         QStringLiteral("assets/icons/material/f120.svg"), QStringLiteral("#4CAF50")},
        {kPerParagraphMode, QStringLiteral("每段配图"), QStringLiteral("为每个主要段落生成配图"),
         QStringLiteral("assets/icons/material/f49c.svg"), QStringLiteral("#64B5F6")},
        {kCustomCountMode, QStringLiteral("指定数量"), QStringLiteral("生成指定数量的图片"),
         QStringLiteral("assets/icons/material/f0d7.svg"), QStringLiteral("#BA68C8")},
    };
    return modes;
}

// The result points into the static table, so it may be kept; an unknown key gives null.
const ImageGenerationModeOption* findImageGenerationMode(const QString& key)
{
    for (const ImageGenerationModeOption& mode : imageGenerationModes())
        if (mode.key == key)
            return &mode;
    return nullptr;
}

bool ImageGenerationSizePreset::offeredBy(ImageEngine engine) const
{
    return std::find(engines.begin(), engines.end(), engine) != engines.end();
}

// The ratio is printed as stored, not worked out from the sides: "volc_3_2" gives "512x341 (3:2)",
// although 341 is a rounded side and 512:341 is not exactly 3:2.
QString ImageGenerationSizePreset::sizeText() const
{
    return QStringLiteral("%1x%2 (%3)").arg(width).arg(height).arg(ratio);
}

// Row order matters beyond display: presetAfterEngineChange takes the first recommended row of an
// engine, so "square_512" wins over "square_1024" by standing before it. Ids must stay unique
// across both engines, since findSizePreset looks at the id alone.
const std::vector<ImageGenerationSizePreset>& imageGenerationSizePresets()
{
    constexpr ImageEngine steps = ImageEngine::stepsCipher;
    constexpr ImageEngine volc = ImageEngine::volcEngine;
    static const std::vector<ImageGenerationSizePreset> presets = {
        {QStringLiteral("square_256"), QStringLiteral("小图"), 256, 256, QStringLiteral("1:1"), false, {steps}},
        {QStringLiteral("square_512"), QStringLiteral("中图"), 512, 512, QStringLiteral("1:1"), true, {steps}},
        {QStringLiteral("square_768"), QStringLiteral("大图"), 768, 768, QStringLiteral("1:1"), false, {steps}},
        {QStringLiteral("square_1024"), QStringLiteral("超大图"), 1024, 1024, QStringLiteral("1:1"), true, {steps}},
        {QStringLiteral("wide_1280"), QStringLiteral("横版"), 1280, 800, QStringLiteral("8:5"), false, {steps}},
        {QStringLiteral("tall_1280"), QStringLiteral("竖版"), 800, 1280, QStringLiteral("5:8"), false, {steps}},
        {QStringLiteral("volc_1_1"), QStringLiteral("标准"), 512, 512, QStringLiteral("1:1"), true, {volc}},
        {QStringLiteral("volc_4_3"), QStringLiteral("横版"), 512, 384, QStringLiteral("4:3"), false, {volc}},
        {QStringLiteral("volc_3_4"), QStringLiteral("竖版"), 384, 512, QStringLiteral("3:4"), false, {volc}},
        {QStringLiteral("volc_3_2"), QStringLiteral("宽屏"), 512, 341, QStringLiteral("3:2"), false, {volc}},
        {QStringLiteral("volc_2_3"), QStringLiteral("长图"), 341, 512, QStringLiteral("2:3"), false, {volc}},
        {QStringLiteral("volc_16_9"), QStringLiteral("超宽"), 512, 288, QStringLiteral("16:9"), false, {volc}},
        {QStringLiteral("volc_9_16"), QStringLiteral("超长"), 288, 512, QStringLiteral("9:16"), false, {volc}},
    };
    return presets;
}

std::vector<ImageGenerationSizePreset> sizePresetsOfEngine(ImageEngine engine)
{
    std::vector<ImageGenerationSizePreset> presets;
    for (const ImageGenerationSizePreset& preset : imageGenerationSizePresets())
        if (preset.offeredBy(engine))
            presets.push_back(preset);
    return presets;
}

// An absent id matches no row and falls through to the fallback row. An id of the other engine is
// still found, so a caller that needs a preset the engine offers has to check offeredBy.
ImageGenerationSizePreset findSizePreset(const std::optional<QString>& id)
{
    static const QString fallback = QStringLiteral("square_512");
    try {
        for (const ImageGenerationSizePreset& preset : imageGenerationSizePresets())
            if (id && preset.id == *id)
                return preset;
        return presetRow(fallback);
    } catch (const std::exception& error) {
        logError(QStringLiteral("Error getting initial resolution: ") + QString::fromUtf8(error.what()));
        // Reached when the table has no "square_512" row. The values repeat that row, so a change
        // to the row belongs here too; the settings record also takes its default preset from this
        // function.
        return ImageGenerationSizePreset {fallback, QStringLiteral("中图"), 512, 512, QStringLiteral("1:1"), true,
                                          {ImageEngine::stepsCipher}};
    }
}

// For stepsCipher this gives "square_512", for volcEngine "volc_1_1". Without a recommended row
// the engine's first row is taken, and an engine with no rows at all gets the general fallback
// instead of a read from an empty list.
ImageGenerationSizePreset presetAfterEngineChange(ImageEngine engine)
{
    const std::vector<ImageGenerationSizePreset> presets = sizePresetsOfEngine(engine);
    for (const ImageGenerationSizePreset& preset : presets)
        if (preset.recommended)
            return preset;
    return presets.empty() ? findSizePreset(std::nullopt) : presets.front();
}

// "volc_16_9" (512 by 288) becomes 1024 by 576 with super-resolution on volcEngine. For
// stepsCipher the flag is ignored and the factor stays 1.
QSize deliveredImageSize(const ImageGenerationSizePreset& preset, ImageEngine engine, bool useSuperResolution)
{
    const int factor = useSuperResolution && engine == ImageEngine::volcEngine ? 2 : 1;
    return {preset.width * factor, preset.height * factor};
}

// Of the preset only the id is written; its sides and label come back through findSizePreset. The
// key names must match those in loadImageGenerationSettings and readImageGenerationSettingsMap,
// which treat a key they do not find as absent.
Json ImageGenerationSettings::toSettingsMap() const
{
    Json map = Json::object();
    map["image_generation_enabled"] = enabled;
    map["image_generation_mode"] = toStd(mode);
    map["image_generation_count"] = count;
    map["image_generation_engine"] = toStd(toWire(engine));
    map["image_generation_resolution"] = toStd(preset.id);
    map["image_generation_use_sr"] = useSuperResolution;
    return map;
}

// While no storage is registered, each call builds a new object; the shared pointer keeps it alive
// for as long as the caller holds it.
std::shared_ptr<KeyValueStorage> imageSettingsStorage()
{
    if (ServiceRegistry::instance().isRegistered<KeyValueStorage>())
        return ServiceRegistry::instance().get<KeyValueStorage>();
    return std::make_shared<KeyValueStorage>();
}

void saveImageGenerationSettings(const Json& settingsMap, KeyValueStorage& storage)
{
    try {
        // A failed write comes back as a Status, not as an exception. Rethrowing its message lets
        // one handler report storage errors and JSON errors alike.
        const Status mapWritten = storage.set(QString::fromLatin1(kImageGenerationSettingsKey), jsonText(settingsMap));
        if (!mapWritten.ok())
            throw std::runtime_error(mapWritten.error().message.toStdString());
        // Throws when the key is missing or not a boolean. The map is already written by then, so
        // the stored flag keeps its earlier value.
        const bool enabled = settingsMap.at("image_generation_enabled").get<bool>();
        const Status flagWritten = storage.set(QString::fromLatin1(kImageGenerationEnabledKey),
                                               enabled ? QStringLiteral("true") : QStringLiteral("false"));
        if (!flagWritten.ok())
            throw std::runtime_error(flagWritten.error().message.toStdString());
    } catch (const std::exception& error) {
        imageSettingsConsole(QStringLiteral("Error saving image settings to KV: ") + QString::fromUtf8(error.what()));
    }
}

void saveImageGenerationSettings(const Json& settingsMap)
{
    // The temporary shared pointer lives until the end of this full expression, so the reference
    // stays valid for the whole save.
    saveImageGenerationSettings(settingsMap, *imageSettingsStorage());
}

// Reads all stored values first and merges them afterwards. One stored value of a wrong type
// therefore fails the whole load, even when `current` already holds that value, and the caller
// never gets a half-filled result.
std::optional<ImageSettingsValues> loadImageGenerationSettings(KeyValueStorage& storage, const ImageSettingsValues& current)
{
    try {
        const Result<QString> stored = storage.get(QString::fromLatin1(kImageGenerationSettingsKey));
        if (!stored.ok() || stored.value().isEmpty())
            return std::nullopt;
        const Json map = Json::parse(toStd(stored.value()));
        // A stored null counts as absent, so it gets the default instead of failing the
        // conversion.
        const auto member = [&](const char* key) -> const Json* {
            const auto it = map.find(key);
            return it == map.end() || it->is_null() ? nullptr : &*it;
        };
        ImageSettingsValues fromStore;
        const Json* mode = member("image_generation_mode");
        fromStore.mode = mode ? toQString(mode->get<std::string>()) : kMainImageMode;
        const Json* count = member("image_generation_count");
        // get<int> would quietly cut 2.5 down to 2, so anything but a JSON integer is refused
        // before the conversion; 3.0 is refused as well.
        if (count && !count->is_number_integer())
            throw std::runtime_error("image_generation_count is not an integer");
        fromStore.count = count ? count->get<int>() : 1;
        const Json* useSr = member("image_generation_use_sr");
        fromStore.useSuperResolution = useSr ? useSr->get<bool>() : false;
        const Json* resolution = member("image_generation_resolution");
        fromStore.resolution = resolution ? toQString(resolution->get<std::string>()) : QStringLiteral("square_512");
        // The engine has no default here: without a stored one it stays unset, so the caller can
        // tell that nothing chose it. A stored value that is not a string does not fail the load
        // but counts as stepsCipher.
        if (const Json* engine = member("image_generation_engine"))
            fromStore.engine = engine->is_string() ? parseImageEngine(toQString(engine->get<std::string>()))
                                                   : ImageEngine::stepsCipher;
        // The store only fills gaps: a value the task or the opener already holds is theirs.
        ImageSettingsValues values = current;
        // Each value is decided by itself. With mode "per_paragraph" held and "custom_count" with
        // count 4 stored, the result is "per_paragraph" with count 4.
        if (!values.mode)
            values.mode = fromStore.mode;
        if (!values.count)
            values.count = fromStore.count;
        if (!values.useSuperResolution)
            values.useSuperResolution = fromStore.useSuperResolution;
        if (!values.resolution)
            values.resolution = fromStore.resolution;
        if (!values.engine)
            values.engine = fromStore.engine;
        return values;
    } catch (const std::exception& error) {
        imageSettingsConsole(QStringLiteral("Error loading image settings from KV: ") + QString::fromUtf8(error.what()));
        return std::nullopt;
    }
}

std::optional<ImageSettingsValues> loadImageGenerationSettings(const ImageSettingsValues& current)
{
    return loadImageGenerationSettings(*imageSettingsStorage(), current);
}

// Each key is checked for its type before it is converted, so one odd value does not stop the
// others: a map with mode 7 and count 5 keeps the mode and sets the count to 5. Anything but a
// JSON object returns `current` unchanged.
ImageSettingsValues readImageGenerationSettingsMap(const Json& settingsMap, ImageSettingsValues current)
{
    if (!settingsMap.is_object())
        return current;
    const auto member = [&](const char* key) -> const Json* {
        const auto it = settingsMap.find(key);
        return it == settingsMap.end() || it->is_null() ? nullptr : &*it;
    };
    if (const Json* mode = member("image_generation_mode"); mode && mode->is_string())
        current.mode = toQString(mode->get<std::string>());
    if (const Json* count = member("image_generation_count"); count && count->is_number_integer())
        current.count = count->get<int>();
    if (const Json* useSr = member("image_generation_use_sr"); useSr && useSr->is_boolean())
        current.useSuperResolution = useSr->get<bool>();
    if (const Json* resolution = member("image_generation_resolution"); resolution && resolution->is_string())
        current.resolution = toQString(resolution->get<std::string>());
    // Any present, non-null engine replaces the held one; text that is not an exact wire form, or
    // a value that is not text, gives stepsCipher.
    if (const Json* engine = member("image_generation_engine"))
        current.engine = engine->is_string() ? parseImageEngine(toQString(engine->get<std::string>())) : ImageEngine::stepsCipher;
    return current;
}

} // namespace ltt::creation
