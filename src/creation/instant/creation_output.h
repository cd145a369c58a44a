#pragma once

// The final text of a creation run: the article text (the stored output, else the streamed
// chunks), its reasoning block for a reasoning model, its cut into text and picture markers,
// and the composed text with the generated pictures in place of their markers. The AI market's
// result views use the same builder.

#include "creation/instant/creation_record.h"
#include "editor/ai/workflow_events.h"
#include "models/enum_codec.h"
#include "models/json.h"

#include <QString>

#include <qcorotask.h>

#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace ltt::creation {

// A picture item of CreationOutput::parts is {"type": "image_prompt", "prompt", "key"}; a text
// segment is a JSON text.
struct CreationOutput {
    QString text;
    std::optional<QString> reasoning;
    Json parts = Json::array();
    bool deepThinking = false; // the run used a DeepSeek-R1 model

    LTT_FIELDS(CreationOutput, text, reasoning, parts, deepThinking)
    friend bool operator==(const CreationOutput&, const CreationOutput&) = default;
};

LTT_ENUM(GeneratedImageStatus, success, failed, processing, pending)
// "success", "failed" and "processing" exactly; anything else is pending.
[[nodiscard]] GeneratedImageStatus generatedImageStatusFrom(const QString& text);

struct GeneratedImageInfo {
    QString imageId;
    QString prompt;
    std::optional<QString> url; // a path in the object storage
    std::optional<QString> errorMessage;
    GeneratedImageStatus status = GeneratedImageStatus::pending;

    bool isUnfinished() const
    {
        return status == GeneratedImageStatus::processing || status == GeneratedImageStatus::pending;
    }

    LTT_FIELDS(GeneratedImageInfo, imageId, prompt, url, errorMessage, status)
    friend bool operator==(const GeneratedImageInfo&, const GeneratedImageInfo&) = default;
};

// Pictures by image id, in the order their ids first appeared; a later one with the same id
// takes the earlier one's place.
class GeneratedImageMap {
public:
    void put(const GeneratedImageInfo& info);
    const GeneratedImageInfo* find(const QString& imageId) const;
    bool empty() const { return m_entries.empty(); }
    std::size_t size() const { return m_entries.size(); }
    bool hasUnfinished() const;
    auto begin() const { return m_entries.begin(); }
    auto end() const { return m_entries.end(); }

    QString toString() const;
    friend bool operator==(const GeneratedImageMap&, const GeneratedImageMap&) = default;

private:
    std::vector<GeneratedImageInfo> m_entries;
};

// "[type:image,id:<id>,prompt:<prompt>]", the shortest id and prompt, neither across a line.
[[nodiscard]] Json splitImagePlaceholders(const QString& text);

[[nodiscard]] CreationOutput buildCreationOutput(const std::vector<editor::ai::TextChunkEvent>& textChunks,
                                                 const std::optional<QdwIMAiRagCreation>& creation,
                                                 const QdwIMAiCardCallRecord& callRecord);

[[nodiscard]] GeneratedImageMap collectGenerationImages(const QdwIMAiRagCreation& creation);

// Where the storage domain comes from (the stored user's, through the cloud storage service).
using StorageDomainSource = std::function<std::optional<QString>()>;
StorageDomainSource& storageDomainSource();

// Markers with a successful picture become "\n\n![](<domain>/<path>)", the others vanish; runs
// of three or more line breaks become two; the result is trimmed. Pictures come from
// `imageInfos` when given, else from the creation's own generated pictures. Without a storage
// domain a picture cannot be addressed: its marker is removed and the failure logged.
[[nodiscard]] QCoro::Task<QString> composeFinalCreationText(std::optional<QdwIMAiRagCreation> creation, QString text,
                                                            std::optional<GeneratedImageMap> imageInfos = std::nullopt);

} // namespace ltt::creation
