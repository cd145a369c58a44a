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
#include "models/record_table.h"
#include "models/value_record.h"

#include <QString>

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ltt::market {

using editor::ai::QdwIMAiCardCallRecord;

class MarketDecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The rules of the market records: a failure names the innermost record that holds the key,
// "AIConfigOption: \"option_value\" is not a text".
struct MarketRules {
    static constexpr bool kValuesRequired = true;
    static constexpr bool kCutFloats = true;
    static constexpr bool kNestedNamed = true;
    static constexpr bool kNestedFailurePassesOn = true;
    static std::string failure(std::string_view key, record::Expect expected, bool orNull);
    static std::string notAnObject(std::string_view typeName);
};

struct AIConfigOption {
    QString id;
    QString configId;
    QString optionKey;
    QString optionValue;

    static AIConfigOption fromJson(const Json& json);
    Json toJson() const;

    LTT_RECORD(AIConfigOption, MarketRules,
               LTT_COLUMN(id, "id"),
               LTT_COLUMN(configId, "config_id"),
               LTT_COLUMN(optionKey, "option_key"),
               LTT_COLUMN(optionValue, "option_value"))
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

    LTT_RECORD(AIConfig, MarketRules,
               LTT_COLUMN(id, "id"),
               LTT_COLUMN(configName, "config_name"),
               LTT_COLUMN(configKey, "config_key"),
               LTT_COLUMN(configValue, "config_value"),
               LTT_COLUMN(required, "required"),
               LTT_COLUMN(configType, "config_type"),
               LTT_COLUMN(description, "description"),
               LTT_COLUMN(min, "min"),
               LTT_COLUMN(max, "max"),
               LTT_COLUMN(maxLens, "max_lens"),
               LTT_COLUMN(aiOptions, "ai_options"))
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

    LTT_RECORD(QdwIMAICategory, MarketRules,
               LTT_COLUMN(id, "id"),
               LTT_COLUMN(name, "name"),
               LTT_COLUMN(icon, "icon"),
               LTT_COLUMN(description, "description"))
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

    LTT_RECORD(AICard, MarketRules,
               LTT_COLUMN(id, "id"),
               LTT_COLUMN(icon, "icon"),
               LTT_COLUMN(remoteIcon, "remote_icon"),
               LTT_COLUMN(title, "title"),
               LTT_COLUMN(description, "description"),
               LTT_COLUMN(generateCount, "generate_count"),
               LTT_COLUMN(estimatePower, "estimate_power"),
               LTT_COLUMN(categoryId, "category_id"),
               LTT_COLUMN(greeting, "greeting"),
               LTT_COLUMN(processingHintText, "processing_hint_text"),
               LTT_COLUMN(fastOptions, "fast_options"),
               LTT_COLUMN(renderMode, "render_mode"),
               LTT_COLUMN(payMode, "pay_mode"),
               LTT_COLUMN(payPower, "pay_power"),
               LTT_COLUMN(unitChars, "unit_chars"),
               LTT_COLUMN(likeCount, "like_count"),
               LTT_COLUMN(isVipExclusive, "is_vip_exclusive"),
               LTT_COLUMN(supportStop, "support_stop"),
               LTT_COLUMN(createdAt, "created_at"),
               LTT_COLUMN(updatedAt, "updated_at"),
               LTT_COLUMN(deletedAt, "deleted_at"),
               LTT_COLUMN(aiConfigs, "ai_configs"),
               LTT_COLUMN(category, "category"))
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

    LTT_RECORD(AICategory, MarketRules,
               LTT_COLUMN(id, "id"),
               LTT_COLUMN(name, "name"),
               LTT_COLUMN(icon, "icon"),
               LTT_COLUMN(remoteIcon, "remote_icon"),
               LTT_COLUMN(description, "description"),
               LTT_COLUMN(aiCards, "ai_cards"))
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
