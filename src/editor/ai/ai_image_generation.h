#pragma once

// The records of AI picture generation: the engines with their labels and wire values, the
// task statuses, the lookups over the size presets, the request a picture task asks with, the
// outcome of a create or a poll, the picture record the back end returns, and the attribute
// sets an "ai_image_generator" node is written with. No network and no widgets here.

#include "editor/ai_entries.h"
#include "editor/core/node.h"
#include "models/json.h"
#include "models/record_table.h"
#include "models/value_record.h"

#include <QString>

#include <optional>
#include <vector>

namespace ltt::editor::ai {

inline constexpr const char* kGenerateImagesPath = "/api/v1/ai/generate-images";
inline constexpr const char* kPollGenerateImagesPath = "/api/v1/ai/poll-generate-images";
inline const QString kAIImageNodeType = QStringLiteral("ai_image_generator");

// --- engines ---------------------------------------------------------------------------------

inline constexpr AIImageEngineType kAIImageEngines[] = {AIImageEngineType::stepfun, AIImageEngineType::huoshan};

// "AIImageEngineType.stepfun".
[[nodiscard]] QString aiImageEngineTextForm(AIImageEngineType engine);
// "阶跃星辰", "火山引擎".
[[nodiscard]] QString aiImageEngineDisplayName(AIImageEngineType engine);
// What "image_generation_engine" carries: "ImageEngine.stepsCipher", "ImageEngine.volcEngine".
[[nodiscard]] QString aiImageEngineWireValue(AIImageEngineType engine);
// The points one picture costs, shown by the form's footer.
[[nodiscard]] int aiImageEnginePoints(AIImageEngineType engine);
// Whether the form offers the engine.
[[nodiscard]] bool aiImageEngineAvailable(AIImageEngineType engine);
// The engine whose name is `name`; none for any other text.
[[nodiscard]] std::optional<AIImageEngineType> aiImageEngineNamed(const QString& name);

// --- statuses --------------------------------------------------------------------------------

enum class AIImageStatus { idle, generating, completed, error };
[[nodiscard]] QString aiImageStatusName(AIImageStatus status);
// "AIImageStatus.generating".
[[nodiscard]] QString aiImageStatusTextForm(AIImageStatus status);
// Absent, null or a text that is no status's name: idle.
[[nodiscard]] AIImageStatus parseAIImageStatus(const Json& value);

// --- size presets ----------------------------------------------------------------------------

[[nodiscard]] std::vector<ImageSizePreset> sizePresetsForEngine(AIImageEngineType engine);
[[nodiscard]] std::optional<ImageSizePreset> presetById(const QString& id);
// The engine's first recommended preset, else its first: square_512 and volc_1_1.
[[nodiscard]] ImageSizePreset defaultPresetForEngine(AIImageEngineType engine);
// Width and height over their greatest common divisor ("4:3"); 341 × 512 and 512 × 341, which
// stand for 2:3 and 3:2 at a whole-pixel width, read so.
[[nodiscard]] QString sizePresetRatioLabel(const ImageSizePreset& preset);

// --- request and outcome ---------------------------------------------------------------------

struct AIImageRequest {
    QString prompt;
    AIImageEngineType engine = AIImageEngineType::stepfun;
    ImageSizePreset preset = defaultImageSizePreset();
    bool useSuperResolution = false;

    // Exactly {"prompt", "image_generation_resolution", "image_generation_engine",
    // "image_generation_use_sr"}, in this order.
    [[nodiscard]] Json toJson() const;

    friend bool operator==(const AIImageRequest&, const AIImageRequest&) = default;
};

// The request a node asks for: its prompt as stored; stepfun when "engineType" is absent or no
// engine's name (a console line); the preset of "resolution" when one has that id, whatever
// the engine, else square_512; "useSuperResolution" when a boolean, else false.
[[nodiscard]] AIImageRequest imageRequestFromNode(const Json& attributes);

struct AIImageTaskResult {
    AIImageStatus status = AIImageStatus::idle;
    std::optional<QString> imageUrl;
    std::optional<QString> taskId;
    std::optional<QString> errorMessage;

    friend bool operator==(const AIImageTaskResult&, const AIImageTaskResult&) = default;
};

// The answer data of a poll: the first entry of "status_list" that is "success" completes with
// its "image_url", the first "failed" fails with its "error_msg"; no deciding entry keeps the
// task generating. Throws std::runtime_error for a missing list or an entry of the wrong kind.
[[nodiscard]] AIImageTaskResult pollResultFromData(const Json& data);

// The picture record's reading: a text that is not optional must be one, an optional value may
// be null, a failure names the record and the key ("picture record: \"width\" is not a number or
// null"); a whole number is written as an integer (512, not 512.0).
struct ImageRecordRules {
    static constexpr bool kValuesRequired = true;
    static constexpr bool kCutFloats = false;
    static constexpr bool kNestedNamed = false;
    static constexpr bool kRecordNamed = false;
    static std::string failure(std::string_view key, record::Expect expected, bool orNull);
    static std::string notAnObject(std::string_view readName);
    static Json realJson(double number);
};

// The picture record of a create answer; the pictures of an instant creation are the same record.
struct QdwIMAiRagCreationImage {
    QString id;
    std::optional<QString> userId;
    std::optional<QString> ragCreationId;
    QString imageId;
    QString prompt;
    QString status;
    std::optional<QString> taskId;
    std::optional<QString> url;
    std::optional<QString> errorMsg;
    std::optional<double> width;
    std::optional<double> height;
    std::optional<double> retryCount;
    std::optional<QString> lastRetryTime;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;

    // Throws std::runtime_error when a required key is missing or a key holds another kind.
    [[nodiscard]] static QdwIMAiRagCreationImage fromJson(const Json& json);
    // The fifteen keys in their wire order, null for what is absent.
    [[nodiscard]] Json toJson() const;

    LTT_RECORD(QdwIMAiRagCreationImage, ImageRecordRules,
               LTT_COLUMN(id, "id"),
               LTT_COLUMN(userId, "user_id"),
               LTT_COLUMN(ragCreationId, "rag_creation_id"),
               LTT_COLUMN(imageId, "image_id"),
               LTT_COLUMN(prompt, "prompt"),
               LTT_COLUMN(status, "status"),
               LTT_COLUMN(taskId, "task_id"),
               LTT_COLUMN(url, "image_url"),
               LTT_COLUMN(errorMsg, "error_message"),
               LTT_COLUMN(width, "width"),
               LTT_COLUMN(height, "height"),
               LTT_COLUMN(retryCount, "retry_count"),
               LTT_COLUMN(lastRetryTime, "last_retry_time"),
               LTT_COLUMN(createdAt, "created_at"),
               LTT_COLUMN(updatedAt, "updated_at"))
    friend bool operator==(const QdwIMAiRagCreationImage&, const QdwIMAiRagCreationImage&) = default;
};

// --- node attributes -------------------------------------------------------------------------

// "status" "generating", "id" the task, "progress" 0, "lastPollTime" `nowMs`.
[[nodiscard]] Json taskStartedImageAttributes(const QString& taskId, qint64 nowMs);
[[nodiscard]] Json completedImageAttributes(const QString& url);
[[nodiscard]] Json errorImageAttributes(const QString& message);
// "重新生成": generating a new task, the old task, its result and its error cleared (null).
[[nodiscard]] Json regenerateImageAttributes();

// The errors a block shows when its task cannot end otherwise.
inline constexpr const char* kMissingPictureText = "图片已生成但未返回地址，请重新生成";
inline constexpr const char* kImageTimedOutText = "图片生成超时，请重新生成";
inline constexpr const char* kImageInterruptedText = "图片生成已中断，请重新生成";

// The "resultImageUrl" of a node; none when absent or not a text (an empty text counts).
[[nodiscard]] std::optional<QString> resultImageUrl(const Json& attributes);

} // namespace ltt::editor::ai
