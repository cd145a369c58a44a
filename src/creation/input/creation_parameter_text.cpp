/*
 * Turns the inputs of a creation into labelled texts for display. describeCreationParameters walks
 * the input object, skips the left-out keys and lets describeInput choose a label and a readable
 * value; a key without a case of its own takes its label and number format from the matching
 * config field. An empty value means that there is nothing to show, and such entries are dropped
 * before the list is returned. Separately, one list of config fields is kept for the whole
 * process, to be set and read by the last two functions.
 */
#include "creation/input/creation_parameter_text.h"

#include "creation/input/image_generation_settings.h"

#include <cmath>

namespace ltt::creation {

namespace {

// Whole numbers are printed as integers, so 1500.0 becomes "1500" and 0.25 stays "0.25". Below
// 1e15 the cast fits into qint64 and a double still holds whole numbers exactly; larger values use
// the general format.
QString numberText(double value)
{
    if (std::isfinite(value) && value == std::trunc(value) && std::abs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 12);
}

QString yesNo(bool on)
{
    return on ? QStringLiteral("是") : QStringLiteral("否");
}

// Inputs a creation carries for the service alone, or whose name another input already shows.
bool isLeftOutInput(const std::string& key)
{
    static const char* const kLeftOut[] = {"q", "query", "time", "creation_mode", "virtual_human", "domain_id",
                                           "sub_domain_id", "track_id", "image_generation_enabled"};
    for (const char* leftOut : kLeftOut)
        if (key == leftOut)
            return true;
    return false;
}

QString textOf(const Json& value)
{
    return value.is_string() ? toQString(value.get<std::string>()) : QString();
}

// An id may arrive as text or as a number: 42 and "42" both look up "42". An id of another kind,
// or an empty look-up function, gives an empty name, and the entry is then dropped.
QString nameOf(const std::function<QString(const QString&)>& lookUp, const Json& id)
{
    const QString text = id.is_string() ? textOf(id) : id.is_number() ? numberText(id.get<double>()) : QString();
    return text.isEmpty() || !lookUp ? QString() : lookUp(text);
}

// The domain path is sent as "domain-sub-domain-track" with empty names for the levels not chosen.
QString domainPathText(const QString& path)
{
    QStringList names = path.split(QLatin1Char('-'));
    // "A--C" splits into "A", an empty name and "C"; without this step the result would be "A /  /
    // C" instead of "A / C".
    names.removeAll(QString());
    return names.join(QStringLiteral(" / "));
}

CreationParameter describeInput(const std::string& key, const Json& value, const CreationParameterNames& names)
{
    if (key == "role_id")
        return {QStringLiteral("虚拟人"), nameOf(names.virtualHumanName, value)};
    if (key == "template_id")
        return {QStringLiteral("文章模板"), nameOf(names.templateName, value)};
    if (key == "enable_image_generation")
        return {QStringLiteral("图片生成"), creationOptionText(value)};
    // Shows only that memories are in use, not their text. Blank text counts as none.
    if (key == "memories")
        return {QStringLiteral("记忆"), textOf(value).trimmed().isEmpty() ? QString() : QStringLiteral("已启用")};
    if (key == "domain_and_sub_domain_and_track")
        return {QStringLiteral("创作领域"), domainPathText(textOf(value))};
    if (key == "image_generation_mode") {
        const ImageGenerationModeOption* mode = findImageGenerationMode(textOf(value));
        return {QStringLiteral("配图方式"), mode ? mode->title : QString()};
    }
    if (key == "image_generation_count")
        return {QStringLiteral("图片数量"), creationOptionText(value)};
    if (key == "image_generation_engine")
        return {QStringLiteral("图片引擎"), imageEngineDisplayName(parseImageEngine(textOf(value)))};
    // The type is tested first because the preset's label is read straight from the result: a
    // value that is no text would otherwise be looked up as an empty name.
    if (key == "image_generation_resolution")
        return {QStringLiteral("图片尺寸"), value.is_string() ? findSizePreset(textOf(value)).label : QString()};
    if (key == "image_generation_use_sr")
        return {QStringLiteral("超分辨率"), creationOptionText(value)};
    // A key that no field knows is still described, with an empty label.
    const CreationConfigField* field = findConfigField(names.fields, toQString(key));
    return {field ? field->title : QString(), creationOptionText(value, field)};
}

CreationConfigFields& remembered()
{
    // Created on first use and shared by all callers. The getter hands out a reference to this
    // very object, so a later rememberCreationConfigFields changes what holders of that reference
    // see.
    static CreationConfigFields fields;
    return fields;
}

} // namespace

// Null gives an empty text. Array items are formatted by a call without the field, so the slider's
// cut to whole numbers does not reach them, and items with an empty text leave no stray separator.
QString creationOptionText(const Json& value, const CreationConfigField* field)
{
    if (value.is_boolean())
        return yesNo(value.get<bool>());
    if (value.is_number()) {
        const double number = value.get<double>();
        // A slider value of 1500.7 is shown as "1500", cut in the same way as the content length
        // in the points estimate; for other fields it stays "1500.7".
        return field && field->type == QLatin1String("slider") ? numberText(std::trunc(number)) : numberText(number);
    }
    if (value.is_string())
        return toQString(value.get<std::string>());
    if (value.is_array()) {
        QStringList items;
        for (const Json& item : value)
            if (const QString text = creationOptionText(item); !text.isEmpty())
                items << text;
        return items.join(QStringLiteral("、"));
    }
    if (value.is_object())
        return toQString(value.dump());
    return {};
}

QString CreationParameter::text() const
{
    // Without a label the value stands alone, so that no text begins with a bare colon.
    return label.isEmpty() ? value : label + QStringLiteral("：") + value;
}

std::vector<CreationParameter> describeCreationParameters(const Json& inputs, const CreationParameterNames& names)
{
    std::vector<CreationParameter> parameters;
    if (!inputs.is_object())
        return parameters;
    for (auto it = inputs.begin(); it != inputs.end(); ++it) {
        if (isLeftOutInput(it.key()))
            continue;
        CreationParameter parameter = describeInput(it.key(), it.value(), names);
        // Only an empty text drops an entry. A switch that is off reads "否" and stays in the list,
        // as does a count of 0.
        if (!parameter.value.isEmpty())
            parameters.push_back(std::move(parameter));
    }
    return parameters;
}

void rememberCreationConfigFields(CreationConfigFields fields)
{
    remembered() = std::move(fields);
}

const CreationConfigFields& rememberedCreationConfigFields()
{
    return remembered();
}

} // namespace ltt::creation
