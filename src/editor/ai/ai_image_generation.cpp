/*
 * Converts between the three forms picture generation data takes: the attributes stored in a node,
 * the JSON exchanged with the back end, and typed values. A node's attributes become an
 * AIImageRequest and then a request body; a poll's answer becomes an AIImageTaskResult, and the
 * attribute builders at the end give what a node stores at each stage. Faults are treated by
 * origin: unusable node attributes fall back to defaults, while a malformed answer throws
 * std::runtime_error. The functions keep no state between calls.
 */
#include "editor/ai/ai_image_generation.h"

#include "editor/ai/ai_node_data.h"
#include "models/enums.h"
#include "models/record_io.h"

#include <cmath>
#include <numeric>
#include <stdexcept>

namespace ltt::editor::ai {

namespace {

// The poll entry's text field: absent or null is none, anything but a text is a fault.
std::optional<QString> pollEntryText(const Json& entry, const char* key)
{
    const Json& value = jsonMember(entry, key);
    if (value.is_null())
        return std::nullopt;
    // The message names the key, as in: status entry: "image_url" is not a text.
    if (!value.is_string())
        throw std::runtime_error(std::string("status entry: \"") + key + "\" is not a text");
    return toQString(value.get<std::string>());
}

} // namespace

QString aiImageEngineTextForm(AIImageEngineType engine)
{
    return QStringLiteral("AIImageEngineType.") + aiImageEngineName(engine);
}

QString aiImageEngineDisplayName(AIImageEngineType engine)
{
    return engine == AIImageEngineType::huoshan ? QStringLiteral("火山引擎") : QStringLiteral("阶跃星辰");
}

// The back end's names differ from those stored in nodes: huoshan is sent as volcEngine and any
// other value as stepsCipher. A new engine needs its own branch here, in the display name and in
// the points.
QString aiImageEngineWireValue(AIImageEngineType engine)
{
    return toWire(engine == AIImageEngineType::huoshan ? ImageEngine::volcEngine : ImageEngine::stepsCipher);
}

int aiImageEnginePoints(AIImageEngineType engine)
{
    return engine == AIImageEngineType::huoshan ? 2 : 1;
}

bool aiImageEngineAvailable(AIImageEngineType)
{
    return true;
}

// Compares with the names of the engines listed in kAIImageEngines, so one left out of that array
// is not found. The match is exact: "stepfun" is found, "Stepfun" is not.
std::optional<AIImageEngineType> aiImageEngineNamed(const QString& name)
{
    for (const AIImageEngineType engine : kAIImageEngines)
        if (aiImageEngineName(engine) == name)
            return engine;
    return std::nullopt;
}

QString aiImageStatusName(AIImageStatus status)
{
    switch (status) {
    case AIImageStatus::idle: return QStringLiteral("idle");
    case AIImageStatus::generating: return QStringLiteral("generating");
    case AIImageStatus::completed: return QStringLiteral("completed");
    case AIImageStatus::error: return QStringLiteral("error");
    }
    // Reached only by a value outside the enumerators, such as one made by a cast.
    return QStringLiteral("idle");
}

QString aiImageStatusTextForm(AIImageStatus status)
{
    return QStringLiteral("AIImageStatus.") + aiImageStatusName(status);
}

// Reverses aiImageStatusName by comparing with its results, so each name is spelled in one place.
// A new status must also join the list below, or its stored name would read as idle.
AIImageStatus parseAIImageStatus(const Json& value)
{
    if (!value.is_string())
        return AIImageStatus::idle;
    const QString name = toQString(value.get<std::string>());
    for (const AIImageStatus status :
         {AIImageStatus::idle, AIImageStatus::generating, AIImageStatus::completed, AIImageStatus::error})
        if (aiImageStatusName(status) == name)
            return status;
    return AIImageStatus::idle;
}

// Keeps the order of imageSizePresets(), on which defaultPresetForEngine depends for what counts
// as first.
std::vector<ImageSizePreset> sizePresetsForEngine(AIImageEngineType engine)
{
    std::vector<ImageSizePreset> presets;
    for (const ImageSizePreset& preset : imageSizePresets())
        if (preset.engine == engine)
            presets.push_back(preset);
    return presets;
}

std::optional<ImageSizePreset> presetById(const QString& id)
{
    for (const ImageSizePreset& preset : imageSizePresets())
        if (preset.id == id)
            return preset;
    return std::nullopt;
}

ImageSizePreset defaultPresetForEngine(AIImageEngineType engine)
{
    const std::vector<ImageSizePreset> presets = sizePresetsForEngine(engine);
    for (const ImageSizePreset& preset : presets)
        if (preset.recommended)
            return preset;
    // An engine without presets gets the general default, since front() on an empty vector is
    // undefined.
    return presets.empty() ? defaultImageSizePreset() : presets.front();
}

QString sizePresetRatioLabel(const ImageSizePreset& preset)
{
    // 341 and 512 share no divisor, so the division below would give "341:512".
    if (preset.width == 341 && preset.height == 512)
        return QStringLiteral("2:3");
    if (preset.width == 512 && preset.height == 341)
        return QStringLiteral("3:2");
    // For 1024 × 768 the divisor is 256, which gives "4:3". The lower bound of 1 matters for 0 ×
    // 0, whose divisor is 0 and would be divided by.
    const int divisor = std::max(1, std::gcd(preset.width, preset.height));
    return QString::number(preset.width / divisor) + QLatin1Char(':') + QString::number(preset.height / divisor);
}

Json AIImageRequest::toJson() const
{
    // The size travels as the preset's id; its width and height are not sent.
    return Json {{"prompt", toStd(prompt)},
                 {"image_generation_resolution", toStd(preset.id)},
                 {"image_generation_engine", toStd(aiImageEngineWireValue(engine))},
                 {"image_generation_use_sr", useSuperResolution}};
}

AIImageRequest imageRequestFromNode(const Json& attributes)
{
    // Starts from the struct's defaults, and a field is replaced only by a usable value, so an
    // unknown engine or preset id leaves the default in place.
    AIImageRequest request;
    request.prompt = jsonString(attributes, "prompt");
    const Json& engine = jsonMember(attributes, "engineType");
    if (!engine.is_null()) {
        // A value that is not a text is turned into its JSON form, so 5 becomes "5": it matches no
        // engine, and the console line can still show it.
        const QString stored = engine.is_string() ? toQString(engine.get<std::string>()) : toQString(engine.dump());
        if (const auto named = aiImageEngineNamed(stored))
            request.engine = *named;
        else
            aiConsole(QStringLiteral("无法识别引擎类型: ") + stored);
    }
    if (const auto preset = presetById(jsonString(attributes, "resolution")))
        request.preset = *preset;
    request.useSuperResolution = jsonBool(attributes, "useSuperResolution");
    return request;
}

AIImageTaskResult pollResultFromData(const Json& data)
{
    const Json& list = jsonMember(data, "status_list");
    if (!list.is_array())
        throw std::runtime_error("the answer has no status_list");
    // Order decides: for "pending", "failed", "success" the result is the error, and the entries
    // after the deciding one are not even checked for their kind.
    for (const Json& entry : list) {
        if (!entry.is_object())
            throw std::runtime_error("a status entry is not an object");
        // All three fields are read before the status is looked at, so a wrong kind in "error_msg"
        // throws even for a successful entry.
        const std::optional<QString> status = pollEntryText(entry, "status");
        const std::optional<QString> url = pollEntryText(entry, "image_url");
        const std::optional<QString> error = pollEntryText(entry, "error_msg");
        // An absent status equals neither word and leaves the entry undecided. A success without
        // "image_url" still completes, with no address, so the caller has to check for one.
        if (status == u"success")
            return {AIImageStatus::completed, url, std::nullopt, std::nullopt};
        if (status == u"failed")
            return {AIImageStatus::error, std::nullopt, std::nullopt, error};
    }
    return {AIImageStatus::generating, std::nullopt, std::nullopt, std::nullopt};
}

// Kinds other than Real are reported as a text, as in: picture record: "id" is not a text.
std::string ImageRecordRules::failure(std::string_view key, record::Expect expected, bool orNull)
{
    const char* kind = expected == record::Expect::Real ? "a number" : "a text";
    return "picture record: \"" + std::string(key) + "\" is not " + kind + (orNull ? " or null" : "");
}

std::string ImageRecordRules::notAnObject(std::string_view)
{
    return "picture record: not an object";
}

// 2^63 is the first double past the integers; an infinity stays a real.
Json ImageRecordRules::realJson(double number)
{
    // 512.0 is written as 512, while 0.5 stays a real, and so does NaN, which never equals itself.
    // The bound is needed because converting a double beyond the range of qint64 is undefined.
    if (std::trunc(number) == number && std::abs(number) < 9223372036854775808.0)
        return qint64(number);
    return number;
}

QdwIMAiRagCreationImage QdwIMAiRagCreationImage::fromJson(const Json& json)
{
    // record::read reports a failure in its Result; this turns it into the exception that
    // pollResultFromData uses too.
    Result<QdwIMAiRagCreationImage> read = record::read<QdwIMAiRagCreationImage>(json);
    if (!read.ok())
        throw std::runtime_error(read.error().message.toStdString());
    return std::move(read).value();
}

Json QdwIMAiRagCreationImage::toJson() const
{
    return record::write(*this);
}

// The status texts in these builders must match aiImageStatusName, or parseAIImageStatus would
// read the node as idle. The time comes from the caller, so no clock is read here.
Json taskStartedImageAttributes(const QString& taskId, qint64 nowMs)
{
    return Json {{"status", "generating"}, {"id", toStd(taskId)}, {"progress", 0}, {"lastPollTime", nowMs}};
}

Json completedImageAttributes(const QString& url)
{
    return Json {{"status", "completed"}, {"resultImageUrl", toStd(url)}};
}

Json errorImageAttributes(const QString& message)
{
    return Json {{"status", "error"}, {"errorMessage", toStd(message)}};
}

Json regenerateImageAttributes()
{
    // "generating" without a task id, as the form's own start writes it: an idle block would
    // show the form again, whose "生成" would start a second paid task beside this one.
    return Json {{"status", "generating"}, {"resultImageUrl", nullptr}, {"thumbnailUrl", nullptr},
                 {"id", nullptr},          {"progress", nullptr},       {"errorMessage", nullptr}};
}

std::optional<QString> resultImageUrl(const Json& attributes)
{
    return jsonOptString(attributes, "resultImageUrl");
}

} // namespace ltt::editor::ai
