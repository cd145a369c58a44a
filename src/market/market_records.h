#pragma once

// The records of the AI market as the back end sends them: the categories with their cards, each
// card's form fields and their options, and the category summary inside a card. The call record
// of a generation is the AI writing engine's (editor/ai/workflow_events.h).
//
// The readers are strict: a required key must hold its exact JSON type (integers accept any
// number and are cut toward zero, reals any number), an optional key may be missing or null, and
// one bad value fails the whole read with MarketDecodeError, so one bad card fails the list.

#include "editor/ai/workflow_events.h"
#include "models/json.h"
#include "models/value_record.h"

#include <QString>

#include <optional>
#include <stdexcept>
#include <vector>

namespace ltt::market {

using editor::ai::QdwIMAiCardCallRecord;

class MarketDecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct AIConfigOption {
    QString id;
    QString configId;
    QString optionKey;
    QString optionValue;

    static AIConfigOption fromJson(const Json& json);
    Json toJson() const;

    LTT_FIELDS(AIConfigOption, id, configId, optionKey, optionValue)
    friend bool operator==(const AIConfigOption&, const AIConfigOption&) = default;
};

// One field of a card's configuration form.
struct AIConfig {
    QString id;
    QString configName;
    QString configKey;
    QString configValue;
    bool required = false;
    QString configType; // "input", "rich_text", "number", "slider", "single_select", "hidden"
    QString description;
    qint64 min = 0;
    qint64 max = 0;
    qint64 maxLens = 0;
    std::vector<AIConfigOption> aiOptions;

    static AIConfig fromJson(const Json& json);
    Json toJson() const;

    LTT_FIELDS(AIConfig, id, configName, configKey, configValue, required, configType, description, min, max,
               maxLens, aiOptions)
    friend bool operator==(const AIConfig&, const AIConfig&) = default;
};

// The summary of the owning category inside a card.
struct QdwIMAICategory {
    QString id;
    QString name;
    QString icon;
    QString description;

    static QdwIMAICategory fromJson(const Json& json);
    Json toJson() const;

    LTT_FIELDS(QdwIMAICategory, id, name, icon, description)
    friend bool operator==(const QdwIMAICategory&, const QdwIMAICategory&) = default;
};

// One ready-made AI agent (智能体).
struct AICard {
    QString id;
    QString icon;
    std::optional<QString> remoteIcon;
    QString title;
    QString description;
    qint64 generateCount = 0;
    double estimatePower = 0.0;
    QString categoryId;
    std::optional<QString> greeting;
    std::optional<QString> processingHintText;
    std::optional<QString> fastOptions;
    std::optional<QString> renderMode;
    std::optional<QString> payMode;
    std::optional<double> payPower;
    std::optional<qint64> unitChars;
    qint64 likeCount = 0;
    bool isVipExclusive = false;
    bool supportStop = false;
    QString createdAt;
    QString updatedAt;
    std::optional<QString> deletedAt;
    std::vector<AIConfig> aiConfigs;
    QdwIMAICategory category;

    static AICard fromJson(const Json& json);
    Json toJson() const;

    LTT_FIELDS(AICard, id, icon, remoteIcon, title, description, generateCount, estimatePower, categoryId, greeting,
               processingHintText, fastOptions, renderMode, payMode, payPower, unitChars, likeCount, isVipExclusive,
               supportStop, createdAt, updatedAt, deletedAt, aiConfigs, category)
    friend bool operator==(const AICard&, const AICard&) = default;
};

struct AICategory {
    QString id;
    QString name;
    QString icon;
    std::optional<QString> remoteIcon;
    QString description;
    std::vector<AICard> aiCards;

    static AICategory fromJson(const Json& json);
    Json toJson() const;

    LTT_FIELDS(AICategory, id, name, icon, remoteIcon, description, aiCards)
    friend bool operator==(const AICategory&, const AICategory&) = default;
};

// The answer of the categories endpoint: a list of category objects.
[[nodiscard]] std::vector<AICategory> categoriesFromJson(const Json& list);

// Picks the panel, the stream handler and the stop path of a card; anything but "completion"
// and "longtext" (absent included) is a workflow.
enum class MarketRenderMode { workflow, longtext, completion };
[[nodiscard]] MarketRenderMode renderModeOf(const AICard& card);

// The AI market's diagnostic lines: the process console only, neither the log file nor the
// collector.
void marketConsole(const QString& line);

} // namespace ltt::market
