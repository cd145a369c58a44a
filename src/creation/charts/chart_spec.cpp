/*
 * Parses a chart record's JSON text and hands it to the reader for its chart type, which returns
 * one alternative of ChartSpec. Small helpers fetch members, treat JSON null like a missing member
 * and throw ChartDataTypeError for a wrong type. Point lists and pie sections are more lenient and
 * fall back to empty or zero values, leaving it to the plot builders to refuse the chart. The
 * resulting specs own their values, so the parsed JSON can go once reading is done.
 */
#include "creation/charts/chart_spec.h"

namespace ltt::creation {

namespace {

// A point list that cannot be read in full reads as no points at all.
struct UnreadablePoints : std::runtime_error {
    UnreadablePoints() : std::runtime_error("unreadable point list") {}
};

// The pointer leads into object and is valid only as long as that object lives unchanged.
const Json* chartMember(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

const Json& chartList(const Json& object, const char* key)
{
    // Static because the function returns a reference, which must outlive the call when the list
    // is missing.
    static const Json empty = Json::array();
    const Json* value = chartMember(object, key);
    if (!value)
        return empty;
    if (!value->is_array())
        throw ChartDataTypeError(std::string("\"") + key + "\" is no list");
    return *value;
}

// A text or nothing; a value of any other type fails the whole chart.
std::optional<QString> optionalChartText(const Json& object, const char* key)
{
    const Json* value = chartMember(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        throw ChartDataTypeError(std::string("\"") + key + "\" is no text");
    return toQString(value->get<std::string>());
}

// A missing colour becomes an empty text, which parses to the default; a colour of another type
// throws.
QRgb chartColorOf(const Json& object)
{
    return parseChartColor(optionalChartText(object, "color").value_or(QString()));
}

const Json& requireChartObject(const Json& value, const char* what)
{
    if (!value.is_object())
        throw ChartDataTypeError(std::string(what) + " is no object");
    return value;
}

// All or nothing: one element that is no object or has no numeric y discards the points already
// read, so a line is not drawn with gaps. UnreadablePoints is caught here and never reaches the
// caller. chartList is not used, since its ChartDataTypeError would fail the whole chart.
std::vector<ChartDataPoint> readPoints(const Json& object, const char* key)
{
    try {
        const auto it = object.find(key);
        if (it == object.end() || it->is_null())
            return {};
        if (!it->is_array())
            throw UnreadablePoints();
        std::vector<ChartDataPoint> points;
        for (const Json& element : *it) {
            if (!element.is_object())
                throw UnreadablePoints();
            const auto x = element.find("x");
            const auto y = element.find("y");
            if (y == element.end() || !y->is_number())
                throw UnreadablePoints();
            // The x is taken unchecked, and a missing one becomes JSON null; the plot builders
            // decide whether it can be placed.
            points.push_back({x == element.end() ? Json() : *x, y->get<double>()});
        }
        return points;
    } catch (const UnreadablePoints&) {
        return {};
    }
}

// Serves line and bar charts. The label is read only for its type check and then dropped, so a
// label that is no text still fails the chart.
std::vector<SeriesDataset> readSeriesDatasets(const Json& object)
{
    std::vector<SeriesDataset> datasets;
    for (const Json& element : chartList(object, "datasets")) {
        requireChartObject(element, "a data set");
        (void)optionalChartText(element, "label");
        datasets.push_back({chartColorOf(element), readPoints(element, "dataPoints")});
    }
    return datasets;
}

PieSection readPieSection(const Json& element)
{
    requireChartObject(element, "a section");
    const std::optional<QString> label = optionalChartText(element, "label");
    const Json* value = chartMember(element, "value");
    const Json* color = chartMember(element, "color");
    // The colour's type is tested here because chartColorOf would throw for it. A section lacking
    // a usable label, value or colour type becomes 0 and fully transparent but keeps its place in
    // the list; a merely missing colour gets the default.
    if (!label || !value || !value->is_number() || (color && !color->is_string()))
        return {0, label.value_or(QString()), qRgba(0, 0, 0, 0)};
    return {value->get<double>(), *label, chartColorOf(element)};
}

// Stricter than the point lists: any category, label or value of the wrong type throws. Whether
// each data set has one value per category is not compared here but in buildRadarPlot.
RadarChartSpec readRadar(const Json& object, std::optional<QString> title)
{
    RadarChartSpec chartSpec {std::move(title), {}, {}};
    for (const Json& category : chartList(object, "categories")) {
        if (!category.is_string())
            throw ChartDataTypeError("a radar category is no text");
        chartSpec.categories.push_back(toQString(category.get<std::string>()));
    }
    for (const Json& element : chartList(object, "dataSets")) {
        requireChartObject(element, "a radar data set");
        const std::optional<QString> label = optionalChartText(element, "label");
        if (!label)
            throw ChartDataTypeError("a radar data set has no label");
        ChartDataset dataset {*label, {}, chartColorOf(element)};
        for (const Json& value : chartList(element, "values")) {
            if (!value.is_number())
                throw ChartDataTypeError("a radar value is no number");
            dataset.values.push_back(value.get<double>());
        }
        chartSpec.dataSets.push_back(std::move(dataset));
    }
    return chartSpec;
}

} // namespace

UnsupportedChartType::UnsupportedChartType(const QString& type)
    : std::logic_error(toStd(QStringLiteral("Unsupported chart type: ") + type))
{
}

ChartSpec parseChartSpec(const ChartRecord& record)
{
    // The data is checked before the type, so unreadable data of an unknown type throws
    // ChartDataTypeError. The readers below work on references into parsed, which lives until the
    // function returns.
    const std::optional<Json> parsed = parseJson(record.data);
    if (!parsed || !parsed->is_object())
        throw ChartDataTypeError("the chart data is no object");
    const Json& object = *parsed;
    const QString& type = record.chartType;
    if (type == QLatin1String("line"))
        return LineChartSpec {optionalChartText(object, "title"), readSeriesDatasets(object)};
    if (type == QLatin1String("bar"))
        return BarChartSpec {optionalChartText(object, "title"), readSeriesDatasets(object)};
    if (type == QLatin1String("pie")) {
        PieChartSpec chartSpec {optionalChartText(object, "title"), {}};
        for (const Json& element : chartList(object, "sections"))
            chartSpec.sections.push_back(readPieSection(element));
        return chartSpec;
    }
    if (type == QLatin1String("scatter"))
        return ScatterChartSpec {optionalChartText(object, "title"), readPoints(object, "dataPoints")};
    if (type == QLatin1String("radar"))
        return readRadar(object, optionalChartText(object, "title"));
    // This is a logic_error, so a handler for ChartDataTypeError or runtime_error does not catch
    // it.
    throw UnsupportedChartType(type);
}

// Brings the text to eight hex digits: "#2196F3" loses its prefix, gains "FF" for full opacity and
// reads as 0xFF2196F3. A short form such as "#FFF" has neither six nor eight digits and gives the
// default.
QRgb parseChartColor(const QString& text)
{
    QString hex = text.trimmed();
    if (hex.isEmpty())
        return kDefaultChartColor;
    for (const char* prefix : {"#", "0x", "0X"}) {
        if (hex.startsWith(QLatin1String(prefix))) {
            hex.remove(0, qsizetype(qstrlen(prefix)));
            // At most one prefix is removed.
            break;
        }
    }
    if (hex.size() == 6)
        hex.prepend(QStringLiteral("FF"));
    else if (hex.size() != 8)
        return kDefaultChartColor;
    bool ok = false;
    const uint value = hex.toUInt(&ok, 16);
    // A text of the right length can still hold characters that are no hex digits, such as
    // "GGGGGG".
    return ok ? QRgb(value) : kDefaultChartColor;
}

// One generic lambda serves all alternatives, so a new kind of chart needs a title member to
// compile.
std::optional<QString> chartTitle(const ChartSpec& chartSpec)
{
    return std::visit([](const auto& kind) { return kind.title; }, chartSpec);
}

} // namespace ltt::creation
