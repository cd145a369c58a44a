/*
 * Converts the market records from and to JSON through their column tables and words the decode
 * errors. Each fromJson runs through marketRecord, which turns a failed Result into a
 * MarketDecodeError, so callers deal with exceptions only.
 */
#include "market/market_records.h"

#include "models/record_io.h"

#include <QDebug>

namespace ltt::market {

namespace {

const char* marketWord(record::Expect expected)
{
    switch (expected) {
    case record::Expect::Text: return "a text";
    case record::Expect::Boolean: return "a flag";
    case record::Expect::Integer:
    case record::Expect::Real: return "a number";
    case record::Expect::List:
    case record::Expect::TextList:
    case record::Expect::TextListItem: return "a list";
    default: return "an object";
    }
}

template <typename Record>
Record marketRecord(const Json& json)
{
    Result<Record> read = record::read<Record>(json);
    if (!read.ok())
        throw MarketDecodeError(read.error().message.toStdString());
    return std::move(read).value();
}

} // namespace

// For the key min with an expected integer this gives "min" is not a number, with the key in
// quotes; integers and reals share that wording.
std::string MarketRules::failure(std::string_view key, record::Expect expected, bool)
{
    return "\"" + std::string(key) + "\" is not " + marketWord(expected);
}

std::string MarketRules::notAnObject(std::string_view typeName)
{
    return std::string(typeName) + " is not an object";
}

// Defines both conversions of one record; a new record type that declares them needs its own line
// below.
#define LTT_MARKET_RECORD_JSON(Name)                                                                 \
    Name Name::fromJson(const Json& json) { return marketRecord<Name>(json); }                       \
    Json Name::toJson() const { return record::write(*this); }

LTT_MARKET_RECORD_JSON(AIConfigOption)
LTT_MARKET_RECORD_JSON(AIConfig)
LTT_MARKET_RECORD_JSON(QdwIMAICategory)
LTT_MARKET_RECORD_JSON(AICard)
LTT_MARKET_RECORD_JSON(AICategory)

#undef LTT_MARKET_RECORD_JSON

std::vector<AICategory> categoriesFromJson(const Json& list)
{
    if (!list.is_array())
        throw MarketDecodeError("the categories are not a list");
    std::vector<AICategory> categories;
    for (const Json& element : list)
        categories.push_back(AICategory::fromJson(element));
    return categories;
}

// An empty optional equals neither word, so a missing mode needs no check of its own. The
// comparison is case-sensitive: "Completion" gives workflow.
MarketRenderMode renderModeOf(const AICard& card)
{
    if (card.renderMode == u"completion")
        return MarketRenderMode::completion;
    if (card.renderMode == u"longtext")
        return MarketRenderMode::longtext;
    return MarketRenderMode::workflow;
}

void marketConsole(const QString& line)
{
    // Without noquote() QDebug would put the line in quotation marks and escape characters in it.
    qDebug().noquote() << line;
}

} // namespace ltt::market
