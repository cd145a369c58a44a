/*
 * Keeps the state of a card's form and applies its rules, from start values to the JSON that is
 * sent. Texts live in `m_controllers` and values in `m_formValues`; `valueOf` picks the store by
 * field type, so the checks and tags need not know which one counts. `mainInputChanged` and
 * `fieldChanged` store the edit first and then run `validateForm`, which rebuilds `m_errors`.
 * `sendButtonState` reads those errors without recomputing them, so it is only as fresh as the
 * last validation. `submitForm` brings the two stores together, validates and hands out a copy.
 */
#include "market/card_form_model.h"

#include <algorithm>

namespace ltt::market {

namespace {

bool isTextType(const QString& type)
{
    return type == u"input" || type == u"rich_text";
}

bool hasController(const QString& type)
{
    return isTextType(type) || type == u"number";
}

// Strings come out bare because `dump()` would put them in quotes; a number 5 gives "5" and a null
// gives "null".
QString jsonValueText(const Json& value)
{
    return value.is_string() ? toQString(value.get<std::string>()) : toQString(value.dump());
}

} // namespace

qsizetype codePointCount(const QString& text)
{
    qsizetype count = 0;
    // A complete pair moves `i` by two but the count by one, so "a😀" has size 3 and count 2. A
    // lone surrogate still counts as one.
    for (qsizetype i = 0; i < text.size(); ++i, ++count)
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
    return count;
}

std::optional<QString> numberFieldEdit(const QString& after, qint64 min, qint64 max)
{
    QString digits;
    for (const QChar c : after)
        if (c >= u'0' && c <= u'9')
            digits += c;
    // An emptied field stays empty instead of jumping to `min`, so the user can clear it and type
    // anew.
    if (digits.isEmpty())
        return digits;
    bool ok = false;
    // The minus sign was dropped with the other characters, so the value is never negative;
    // failure here means more than 9223372036854775807. With limits 1 to 100, "2a50" becomes 250
    // and then "100", while "0" becomes "1".
    const qint64 value = digits.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    if (value < min)
        return QString::number(min);
    if (value > max)
        return QString::number(max);
    // The digits go back as typed, leading zeros included: "007" within the range stays "007".
    return digits;
}

CounterTone counterTone(qsizetype length, qint64 min, qint64 max, bool required)
{
    // Too long is flagged for optional fields too, too short only for required ones. With limits
    // 10 and 100, length 5 is `belowMin` when required and `neutral` when optional; 101 is
    // `overMax` either way.
    if (length > max)
        return CounterTone::overMax;
    if (length >= min || !required)
        return CounterTone::neutral;
    return CounterTone::belowMin;
}

QString counterText(const QString& text, qint64 max)
{
    return QString::number(text.size()) + QLatin1Char('/') + QString::number(max);
}

QString valueTagText(const AIConfig& config, const QString& value)
{
    QString shown = value;
    // A select stores the option's value but shows its key; a value that matches no option is
    // shown raw.
    if (config.configType == u"single_select") {
        for (const AIConfigOption& option : config.aiOptions)
            if (option.optionValue == value) {
                shown = option.optionKey;
                break;
            }
    }
    const QString tag = config.configName + QStringLiteral(": ") + shown;
    // The limit covers the name and the ": " as well, so a long name can push the value out
    // entirely. A tag of 12 units stays whole; one of 13 becomes its first 10 plus the dots.
    return tag.size() > 12 ? tag.left(10) + QStringLiteral("...") : tag;
}

const AIConfig* mainFieldOf(const std::vector<AIConfig>& configs)
{
    const auto first = [&](const char16_t* type, bool requiredOnly) -> const AIConfig* {
        for (const AIConfig& config : configs)
            if (config.configType == type && (!requiredOnly || config.required))
                return &config;
        return nullptr;
    };
    // The type outranks the required flag: an optional "input" wins over a required "rich_text".
    // The result points into `configs` and is valid only while that vector is unchanged.
    for (const auto& [type, requiredOnly] :
         {std::pair {u"input", true}, {u"input", false}, {u"rich_text", true}, {u"rich_text", false}})
        if (const AIConfig* config = first(type, requiredOnly))
            return config;
    return nullptr;
}

CardFormModel::CardFormModel(std::vector<AIConfig> configs) : m_configs(std::move(configs))
{
    // The subtraction works because `mainFieldOf` was given `m_configs` itself. An index, unlike a
    // pointer, stays right when the model is copied.
    if (const AIConfig* main = mainFieldOf(m_configs))
        m_main = std::size_t(main - m_configs.data());
    for (const AIConfig& config : m_configs) {
        const std::string key = toStd(config.configKey);
        // `m_formValues` starts empty, so a key is present only when an earlier field in the list
        // has the same key; the earlier start value then stays.
        const bool present = m_formValues.contains(key);
        if (hasController(config.configType))
            m_controllers[config.configKey] = QString();
        if (config.configType == u"slider") {
            if (!present)
                m_formValues[key] = toStd(QString::number(config.min));
        } else if (config.configType == u"number") {
            if (!present)
                m_formValues[key] = toStd(QString::number(config.min));
            // Replaces the empty text set above, so a number field shows its start value from the
            // beginning.
            m_controllers[config.configKey] = jsonValueText(m_formValues[key]);
        } else if (config.configType == u"single_select") {
            // A select without options gets no entry at all, so `valueOf` returns none and a
            // required one fails as empty.
            if (!present && !config.aiOptions.empty())
                m_formValues[key] = toStd(config.aiOptions.front().optionValue);
        } else if (!present) {
            // Hidden fields land here too, so they are sent although no check or tag looks at
            // them.
            m_formValues[key] = "";
        }
    }
}

const AIConfig* CardFormModel::mainField() const
{
    return m_main ? &m_configs[*m_main] : nullptr;
}

std::optional<QString> CardFormModel::mainFieldKey() const
{
    if (const AIConfig* main = mainField())
        return main->configKey;
    return std::nullopt;
}

std::vector<const AIConfig*> CardFormModel::advancedFields() const
{
    const std::optional<QString> mainKey = mainFieldKey();
    std::vector<const AIConfig*> fields;
    // Without a main field `mainKey` is empty and differs from every key, so all visible fields
    // are returned.
    for (const AIConfig& config : m_configs)
        if (config.configKey != mainKey && config.configType != u"hidden")
            fields.push_back(&config);
    return fields;
}

std::optional<QString> CardFormModel::controllerText(const QString& key) const
{
    const auto it = m_controllers.find(key);
    if (it == m_controllers.end())
        return std::nullopt;
    return it->second;
}

void CardFormModel::setControllerText(const QString& key, const QString& text)
{
    // An unknown key is ignored rather than added, so the set of controllers stays as the
    // constructor made it.
    const auto it = m_controllers.find(key);
    if (it != m_controllers.end())
        it->second = text;
}

std::optional<QString> CardFormModel::valueOf(const AIConfig& config) const
{
    // A number field also has a controller, but its value is read from `m_formValues`. Setting
    // only its controller text therefore changes nothing for the checks until `submitForm` copies
    // it over.
    if (isTextType(config.configType))
        return controllerText(config.configKey);
    const auto it = m_formValues.find(toStd(config.configKey));
    if (it == m_formValues.end())
        return std::nullopt;
    return jsonValueText(*it);
}

QString CardFormModel::formValue(const QString& key) const
{
    // For a text field this can lag behind the controller: `fieldChanged` leaves the entry alone
    // until the next submit.
    const auto it = m_formValues.find(toStd(key));
    return it == m_formValues.end() ? QString() : jsonValueText(*it);
}

std::optional<QString> CardFormModel::errorOf(const QString& key) const
{
    const auto it = m_errors.find(key);
    if (it == m_errors.end())
        return std::nullopt;
    return it->second;
}

bool CardFormModel::validateForm()
{
    m_errors.clear();
    for (const AIConfig& config : m_configs) {
        if (config.configType == u"hidden")
            continue;
        const QString value = valueOf(config).value_or(QString());
        const QString& name = config.configName;
        // An empty optional field passes here, before its minimum is looked at; once it holds
        // text, the limits apply to it as well.
        if (value.isEmpty()) {
            if (config.required)
                m_errors[config.configKey] = name + QStringLiteral(" 是必填项");
            continue;
        }
        std::optional<QString> message;
        if (isTextType(config.configType)) {
            const qsizetype count = codePointCount(value);
            if (count < config.min)
                message = name + QStringLiteral(" 最少需要 ") + QString::number(config.min) + QStringLiteral(" 个字");
            if (count > config.max)
                message = name + QStringLiteral(" 最多输入 ") + QString::number(config.max) + QStringLiteral(" 个字");
        } else if (config.configType == u"slider" || config.configType == u"number") {
            bool ok = false;
            // Only whole numbers parse, so a slider value of "0.5" gets the invalid number
            // message.
            const qint64 number = value.toLongLong(&ok);
            if (!ok) {
                message = name + QStringLiteral(" 必须是有效数字");
            } else {
                if (number < config.min)
                    message = name + QStringLiteral(" 最小值是 ") + QString::number(config.min);
                if (number > config.max)
                    message = name + QStringLiteral(" 最大值是 ") + QString::number(config.max);
            }
        } else if (config.configType == u"single_select" && !config.aiOptions.empty()) {
            // Compares with the stored option values, not the keys shown to the user. A select
            // without options skips this check.
            const bool known = std::any_of(config.aiOptions.begin(), config.aiOptions.end(),
                                           [&](const AIConfigOption& option) { return option.optionValue == value; });
            if (!known)
                message = name + QStringLiteral(" 选项无效");
        }
        if (message)
            m_errors[config.configKey] = *message;
    }
    return m_errors.empty();
}

// A lighter test than `validateForm`: upper limits, number ranges, option lists and short optional
// texts are left to it. A required text of 120 characters with a maximum of 100 passes here and is
// caught by `m_errors` or at submit.
bool CardFormModel::canSubmitForm() const
{
    for (const AIConfig& config : m_configs) {
        if (!config.required || config.configType == u"hidden")
            continue;
        const QString value = valueOf(config).value_or(QString());
        if (value.isEmpty())
            return false;
        if (isTextType(config.configType) && codePointCount(value) < config.min)
            return false;
    }
    return true;
}

SendButtonState CardFormModel::sendButtonState() const
{
    SendButtonState state;
    const std::optional<QString> mainKey = mainFieldKey();
    const QString mainText = mainKey ? controllerText(*mainKey).value_or(QString()) : QString();
    // Before the first validation `m_errors` is empty, so any non-empty main text counts as fine
    // until an edit or a press runs the checks.
    state.mainOk = mainKey && !mainText.isEmpty() && !m_errors.contains(*mainKey);
    state.mainRequired = mainField() && mainField()->required;
    state.enabled = canSubmitForm() && (state.mainOk || !state.mainRequired);
    return state;
}

SendPress CardFormModel::sendPressOutcome(bool isGenerating) const
{
    if (isGenerating)
        return SendPress::stop;
    const SendButtonState state = sendButtonState();
    if (state.enabled)
        return SendPress::submit;
    // Reached when the main field does not stand in the way but another required field is
    // unfilled; validating then makes its message appear. With a required main field that is empty
    // or wrong, the press does nothing.
    if (state.mainOk || !state.mainRequired)
        return SendPress::validate;
    return SendPress::nothing;
}

void CardFormModel::mainInputChanged(const QString& text)
{
    const std::optional<QString> mainKey = mainFieldKey();
    if (!mainKey)
        return;
    // The controller must be set before `validateForm`, which reads the main text from it and not
    // from `m_formValues`.
    setControllerText(*mainKey, text);
    validateForm();
    m_formValues[toStd(*mainKey)] = toStd(controllerText(*mainKey).value_or(QString()));
}

void CardFormModel::fieldChanged(const AIConfig& config, const QString& text)
{
    // A number field passes both conditions and updates both stores; a text field changes only its
    // controller, and a slider or select only its form value.
    if (hasController(config.configType))
        setControllerText(config.configKey, text);
    if (!isTextType(config.configType))
        m_formValues[toStd(config.configKey)] = toStd(text);
    validateForm();
}

std::optional<Json> CardFormModel::submitForm()
{
    // Must come before the checks: number fields are validated from `m_formValues`, and
    // `setControllerText` may have changed their text without touching it.
    for (const auto& [key, text] : m_controllers)
        m_formValues[toStd(key)] = toStd(text);
    if (!validateForm()) {
        m_showAdvanced = true;
        return std::nullopt;
    }
    // Copied before the main field is emptied below, so the returned inputs still hold its text.
    Json inputs = m_formValues;
    marketConsole(QStringLiteral("提交表单数据: ") + jsonMapText(inputs));
    m_showAdvanced = false;
    // Both stores are emptied so they agree. The checks are not run again, so a required main
    // field shows no message just for having been sent.
    if (const std::optional<QString> mainKey = mainFieldKey()) {
        setControllerText(*mainKey, QString());
        m_formValues[toStd(*mainKey)] = "";
    }
    return inputs;
}

std::vector<QString> CardFormModel::valueTags() const
{
    std::vector<QString> tags;
    for (const AIConfig& config : m_configs) {
        if (config.configType == u"hidden")
            continue;
        const QString value = valueOf(config).value_or(QString());
        if (!value.isEmpty())
            tags.push_back(valueTagText(config, value));
    }
    return tags;
}

} // namespace ltt::market
