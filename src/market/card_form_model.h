#pragma once

// The values of a card's configuration form and its rules, without widgets: the start values,
// which field is the main one, the checks with their fixed messages, whether the form may be
// sent, the value tags and what a press of the send button does. The form's views show this
// model and route every edit through it.
//
// A field of type "input", "rich_text" or "number" has a text controller: its text is what the
// field shows. "input" and "rich_text" are read from the controller, every other type from
// `formValues`, whose keys keep the order of the fields.

#include "market/market_records.h"
#include "models/json.h"

#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace ltt::market {

// The checks count code points (a surrogate pair once); counters and cuts count UTF-16 units.
[[nodiscard]] qsizetype codePointCount(const QString& text);

// What the digits-only number field makes of an edit from `before` to `after`: every character
// but 0-9 dropped, then kept within [min, max] (as decimal text); none when the edit is refused,
// because the digits are no 64-bit whole number.
// Both input filters of the field: the digits-only one, then the NumberRangeFormatter.
[[nodiscard]] std::optional<QString> numberFieldEdit(const QString& after, qint64 min, qint64 max);

// The colour rule of a length counter.
enum class CounterTone { neutral, belowMin, overMax };
[[nodiscard]] CounterTone counterTone(qsizetype length, qint64 min, qint64 max, bool required);
// "len/max", the length in UTF-16 units.
[[nodiscard]] QString counterText(const QString& text, qint64 max);

// `configName`: the shown value, cut to 10 units and "..." when longer than 12.
[[nodiscard]] QString valueTagText(const AIConfig& config, const QString& value);

// The main field: the first required "input", else the first "input", else the first required
// "rich_text", else the first "rich_text"; none when the card has no text field.
[[nodiscard]] const AIConfig* mainFieldOf(const std::vector<AIConfig>& configs);

// What a press of the send button asks for.
enum class SendPress { stop, submit, validate, nothing };

struct SendButtonState {
    bool mainOk = false;
    bool mainRequired = false;
    bool enabled = false;
};

class CardFormModel {
public:
    // The start values of the fields, in list order (initFormData).
    explicit CardFormModel(std::vector<AIConfig> configs);

    const std::vector<AIConfig>& configs() const { return m_configs; }
    const AIConfig* mainField() const;
    std::optional<QString> mainFieldKey() const;
    // Every field but the main one and the hidden ones, in list order.
    std::vector<const AIConfig*> advancedFields() const;

    const Json& formValues() const { return m_formValues; }
    // The controller's text; none when the key has no controller.
    std::optional<QString> controllerText(const QString& key) const;
    // The controller edited or reset by its field: nothing else happens.
    void setControllerText(const QString& key, const QString& text);
    // The value the rules read: the controller's text for "input" and "rich_text", else the
    // `formValues` entry; none when absent.
    std::optional<QString> valueOf(const AIConfig& config) const;
    // The `formValues` entry as text ("" when absent).
    QString formValue(const QString& key) const;

    const std::map<QString, QString>& fieldErrors() const { return m_errors; }
    std::optional<QString> errorOf(const QString& key) const;

    bool showAdvanced() const { return m_showAdvanced; }
    void setShowAdvanced(bool show) { m_showAdvanced = show; }

    // Recomputes every message; true when there is none.
    bool validateForm();
    // Every required, not hidden field holds a value, a text field at least `min` code points.
    [[nodiscard]] bool canSubmitForm() const;
    [[nodiscard]] SendButtonState sendButtonState() const;

    // The main input's edit.
    void mainInputChanged(const QString& text);
    // A field control's report: the controller's edit of a text field, the new value of any
    // other; then every field is checked again.
    void fieldChanged(const AIConfig& config, const QString& text);

    // The inputs to send, in field order; none when a check failed (the advanced options then
    // open). A successful submit closes them and empties the main field only.
    [[nodiscard]] std::optional<Json> submitForm();
    // What a press of the send button does, while a generation runs or not.
    [[nodiscard]] SendPress sendPressOutcome(bool isGenerating) const;

    // One tag per filled, not hidden field, the main one included, in list order.
    [[nodiscard]] std::vector<QString> valueTags() const;

private:
    std::vector<AIConfig> m_configs;
    std::optional<std::size_t> m_main; // index into m_configs
    Json m_formValues = Json::object();
    std::map<QString, QString> m_controllers;
    std::map<QString, QString> m_errors;
    bool m_showAdvanced = false;
};

} // namespace ltt::market
