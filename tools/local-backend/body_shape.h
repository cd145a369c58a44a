#pragma once

// The exact body a stand-in route expects, declared once beside the route: the keys of a JSON
// object in their order, each with the kind of its value or the one value it must hold, objects
// within objects declared the same way. A request whose body differs is refused with the first
// difference, so that a publisher test names it: "expected key 'x' at position 3, got 'y'".
// The same message form serves the order of form fields and of header names. A form is checked
// as an object whose values are all texts; a text that holds JSON is declared as such and its JSON
// checked in turn.

#include <nlohmann/json.hpp>

#include <cctype>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ltt::backend {

struct BodyShape;

struct BodyField {
    enum class Kind { text, integer, number, boolean, null, object, array, any, decimalText };

    std::string key;
    Kind kind = Kind::any;
    std::optional<nlohmann::ordered_json> fixed; // the value the key must hold
    std::shared_ptr<const BodyShape> nested;     // the object's own keys, for Kind::object
    bool optional = false;                       // may be left out; when there, at this place
    // For Kind::array: every element is an object of one of these shapes (none: not checked).
    // With several, an element is checked against the first whose fixed keys it holds.
    std::vector<std::shared_ptr<const BodyShape>> each;
    bool jsonInText = false; // the value is a text holding JSON of the declared kind
    std::optional<std::string> standIn; // a text that may stand in for the value (the empty text, "null")

    static BodyField of(std::string key, Kind kind)
    {
        BodyField field;
        field.key = std::move(key);
        field.kind = kind;
        return field;
    }
    static BodyField fixedAt(std::string key, nlohmann::ordered_json value)
    {
        BodyField field = of(std::move(key), Kind::any);
        field.fixed = std::move(value);
        return field;
    }
    static BodyField object(std::string key, std::vector<BodyField> fields);
    static BodyField listOf(std::string key, std::vector<BodyField> fields);
    static BodyField listOfEither(std::string key, std::vector<std::vector<BodyField>> shapes);
    BodyField leftOutOr() const
    {
        BodyField field = *this;
        field.optional = true;
        return field;
    }
    BodyField inText() const
    {
        BodyField field = *this;
        field.jsonInText = true;
        return field;
    }
    BodyField orText(std::string text) const
    {
        BodyField field = *this;
        field.standIn = std::move(text);
        return field;
    }
    BodyField orEmptyText() const { return orText({}); }
};

struct BodyShape {
    std::vector<BodyField> fields;
};

inline BodyField BodyField::object(std::string key, std::vector<BodyField> fields)
{
    BodyField field = of(std::move(key), Kind::object);
    field.nested = std::make_shared<const BodyShape>(BodyShape {std::move(fields)});
    return field;
}

inline BodyField BodyField::listOf(std::string key, std::vector<BodyField> fields)
{
    return listOfEither(std::move(key), {std::move(fields)});
}

inline BodyField BodyField::listOfEither(std::string key, std::vector<std::vector<BodyField>> shapes)
{
    BodyField field = of(std::move(key), Kind::array);
    for (std::vector<BodyField>& fields : shapes)
        field.each.push_back(std::make_shared<const BodyShape>(BodyShape {std::move(fields)}));
    return field;
}

namespace body_shape_detail {

inline const char* kindName(BodyField::Kind kind)
{
    switch (kind) {
    case BodyField::Kind::text: return "text";
    case BodyField::Kind::integer: return "an integer";
    case BodyField::Kind::number: return "a number";
    case BodyField::Kind::boolean: return "a boolean";
    case BodyField::Kind::null: return "null";
    case BodyField::Kind::object: return "an object";
    case BodyField::Kind::array: return "a list";
    case BodyField::Kind::any: return "any value";
    case BodyField::Kind::decimalText: return "a decimal text";
    }
    return "?";
}

inline const char* kindOf(const nlohmann::ordered_json& value)
{
    if (value.is_string())
        return "text";
    if (value.is_number_integer())
        return "an integer";
    if (value.is_number())
        return "a number";
    if (value.is_boolean())
        return "a boolean";
    if (value.is_null())
        return "null";
    if (value.is_object())
        return "an object";
    return "a list";
}

inline bool fits(const nlohmann::ordered_json& value, BodyField::Kind kind)
{
    switch (kind) {
    case BodyField::Kind::text: return value.is_string();
    case BodyField::Kind::integer: return value.is_number_integer();
    case BodyField::Kind::number: return value.is_number();
    case BodyField::Kind::boolean: return value.is_boolean();
    case BodyField::Kind::null: return value.is_null();
    case BodyField::Kind::object: return value.is_object();
    case BodyField::Kind::array: return value.is_array();
    case BodyField::Kind::any: return true;
    case BodyField::Kind::decimalText: {
        if (!value.is_string())
            return false;
        const std::string& text = value.get_ref<const std::string&>();
        const std::size_t digits = !text.empty() && text[0] == '-' ? 1 : 0;
        return text.size() > digits && text.find_first_not_of("0123456789", digits) == std::string::npos;
    }
    }
    return false;
}

} // namespace body_shape_detail

inline std::string bodyDifference(const nlohmann::ordered_json& body, const BodyShape& shape, const std::string& where = {});

// The first difference of a list of names from the expected one, empty when they are equal:
// `what` names the things ("key", "field", "header").
inline std::string nameOrderDifference(const std::vector<std::string>& got, const std::vector<std::string>& expected, const char* what,
                                       const std::string& where = {})
{
    const std::string in = where.empty() ? std::string() : " in " + where;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (i >= got.size())
            return std::string("expected ") + what + " '" + expected[i] + "' at position " + std::to_string(i + 1) + in + ", got none";
        if (got[i] != expected[i])
            return std::string("expected ") + what + " '" + expected[i] + "' at position " + std::to_string(i + 1) + in + ", got '" + got[i]
                + "'";
    }
    if (got.size() > expected.size())
        return std::string("unexpected ") + what + " '" + got[expected.size()] + "' at position " + std::to_string(expected.size() + 1) + in;
    return {};
}

namespace body_shape_detail {

// The shape of `each` an element is checked against: the first whose fixed keys it holds.
inline const BodyShape& shapeFor(const nlohmann::ordered_json& element, const std::vector<std::shared_ptr<const BodyShape>>& each)
{
    for (const auto& shape : each) {
        bool holds = element.is_object();
        for (const BodyField& field : shape->fields) {
            if (holds && field.fixed)
                holds = element.contains(field.key) && element[field.key] == *field.fixed;
        }
        if (holds)
            return *shape;
    }
    return *each.front();
}

} // namespace body_shape_detail

// The first difference of `body` from `shape`, empty when the body is exactly that.
inline std::string bodyDifference(const nlohmann::ordered_json& body, const BodyShape& shape, const std::string& where)
{
    using namespace body_shape_detail;
    if (!body.is_object())
        return "expected an object" + (where.empty() ? std::string() : " at " + where) + ", got " + kindOf(body);
    std::vector<std::string> got;
    for (const auto& item : body.items())
        got.push_back(item.key());
    // The expected keys of this body: an optional one counts where the body has it.
    std::vector<std::string> expected;
    std::vector<const BodyField*> present;
    for (const BodyField& field : shape.fields) {
        if (field.optional && !body.contains(field.key))
            continue;
        expected.push_back(field.key);
        present.push_back(&field);
    }
    if (std::string order = nameOrderDifference(got, expected, "key", where); !order.empty())
        return order;
    for (const BodyField* declared : present) {
        const BodyField& field = *declared;
        const std::string path = where.empty() ? field.key : where + "." + field.key;
        const nlohmann::ordered_json& stored = body[field.key];
        if (field.standIn && stored == *field.standIn)
            continue;
        nlohmann::ordered_json parsed;
        if (field.jsonInText) {
            if (!stored.is_string())
                return "key '" + path + "' is " + kindOf(stored) + ", expected a text of JSON";
            parsed = nlohmann::ordered_json::parse(stored.get<std::string>(), nullptr, false);
            if (parsed.is_discarded())
                return "key '" + path + "' holds no JSON";
        }
        const nlohmann::ordered_json& value = field.jsonInText ? parsed : stored;
        if (field.fixed && value != *field.fixed)
            return "key '" + path + "' is " + value.dump() + ", expected " + field.fixed->dump();
        if (!fits(value, field.kind))
            return "key '" + path + "' is " + kindOf(value) + ", expected " + kindName(field.kind);
        if (field.nested) {
            if (std::string inner = bodyDifference(value, *field.nested, path); !inner.empty())
                return inner;
        }
        if (!field.each.empty()) {
            for (std::size_t i = 0; i < value.size(); ++i) {
                const std::string at = path + "[" + std::to_string(i) + "]";
                if (std::string inner = bodyDifference(value[i], shapeFor(value[i], field.each), at); !inner.empty())
                    return inner;
            }
        }
    }
    return {};
}

// The first difference of a form, its entries in order and decoded, from `shape`: each value is a
// text, so the shape's fixed values are texts too.
inline std::string formDifference(const std::vector<std::pair<std::string, std::string>>& entries, const BodyShape& shape)
{
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& [key, value] = entries[i];
        if (body.contains(key))
            return "key '" + key + "' again at position " + std::to_string(i + 1);
        body[key] = value;
    }
    return bodyDifference(body, shape);
}

// The first key a JSON text gives twice in one object, as "key 'k' again in <where>"; empty when
// there is none or the text is no JSON (a reader keeps one of the two values, so such a body says
// two things at once).
inline std::string repeatedJsonKey(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos || (text[first] != '{' && text[first] != '['))
        return {};
    std::vector<std::set<std::string>> objects;
    std::string repeated;
    const nlohmann::ordered_json::parser_callback_t watch = [&](int, nlohmann::ordered_json::parse_event_t event,
                                                                nlohmann::ordered_json& parsed) {
        using Event = nlohmann::ordered_json::parse_event_t;
        if (event == Event::object_start) {
            objects.emplace_back();
        } else if (event == Event::object_end && !objects.empty()) {
            objects.pop_back();
        } else if (event == Event::key && !objects.empty() && parsed.is_string()) {
            const std::string key = parsed.get<std::string>();
            if (repeated.empty() && !objects.back().insert(key).second)
                repeated = "key '" + key + "' again in the JSON body";
        }
        return true;
    };
    (void)nlohmann::ordered_json::parse(text, watch, false);
    return repeated;
}

// The same for a body text, which must be a JSON object.
inline std::string bodyTextDifference(const std::string& text, const BodyShape& shape)
{
    if (std::string repeated = repeatedJsonKey(text); !repeated.empty())
        return repeated;
    const nlohmann::ordered_json body = nlohmann::ordered_json::parse(text, nullptr, false);
    if (body.is_discarded())
        return "the body is no JSON";
    return bodyDifference(body, shape);
}

// A part of a multipart form as it arrived.
struct ReceivedPart {
    std::string name;
    std::optional<std::string> fileName; // a file part's
    std::string contentType;             // empty when the part names none
    std::string content;
};

// The parts of a multipart body in their order, read with the boundary of its Content-Type;
// none when the body is not such a form.
inline std::optional<std::vector<ReceivedPart>> multipartParts(const std::string& body, const std::string& contentType)
{
    const std::string marker = "boundary=";
    const std::size_t at = contentType.find(marker);
    if (contentType.rfind("multipart/form-data", 0) != 0 || at == std::string::npos)
        return std::nullopt;
    std::string boundary = contentType.substr(at + marker.size());
    if (boundary.size() >= 2 && boundary.front() == '"' && boundary.back() == '"')
        boundary = boundary.substr(1, boundary.size() - 2);
    const std::string delimiter = "--" + boundary;
    std::vector<ReceivedPart> parts;
    std::size_t from = body.find(delimiter);
    if (from == std::string::npos)
        return std::nullopt;
    while (true) {
        from += delimiter.size();
        if (body.compare(from, 2, "--") == 0)
            return parts;
        if (body.compare(from, 2, "\r\n") != 0)
            return std::nullopt;
        from += 2;
        const std::size_t headEnd = body.find("\r\n\r\n", from);
        const std::size_t next = body.find("\r\n" + delimiter, from);
        if (headEnd == std::string::npos || next == std::string::npos || headEnd > next)
            return std::nullopt;
        ReceivedPart part;
        const std::string head = body.substr(from, headEnd - from) + "\r\n";
        for (std::size_t line = 0; line < head.size();) {
            const std::size_t end = head.find("\r\n", line);
            const std::string text = head.substr(line, end - line);
            line = end + 2;
            const std::size_t colon = text.find(':');
            if (colon == std::string::npos)
                continue;
            std::string name = text.substr(0, colon);
            for (char& c : name)
                c = char(std::tolower(static_cast<unsigned char>(c)));
            const std::string value = text.substr(text.find_first_not_of(' ', colon + 1) == std::string::npos ? text.size()
                                                                                                             : text.find_first_not_of(' ', colon + 1));
            if (name == "content-type")
                part.contentType = value;
            if (name != "content-disposition")
                continue;
            const auto quoted = [&](const std::string& key) -> std::optional<std::string> {
                for (std::size_t found = value.find(key + "=\""); found != std::string::npos; found = value.find(key + "=\"", found + 1)) {
                    if (found == 0 || value[found - 1] == ' ' || value[found - 1] == ';') {
                        const std::size_t start = found + key.size() + 2;
                        return value.substr(start, value.find('"', start) - start);
                    }
                }
                return std::nullopt;
            };
            part.name = quoted("name").value_or(std::string());
            part.fileName = quoted("filename");
        }
        part.content = body.substr(headEnd + 4, next - headEnd - 4);
        parts.push_back(std::move(part));
        from = next + 2;
    }
}

// A part a route expects: a text field, with its value when that is fixed, or a file part.
struct FormPart {
    std::string name;
    std::optional<std::string> value;
    bool file = false;
    std::string contentType; // a file part's

    static FormPart text(std::string name, std::optional<std::string> value = std::nullopt)
    {
        return {std::move(name), std::move(value), false, {}};
    }
    static FormPart fileOf(std::string name, std::string contentType) { return {std::move(name), std::nullopt, true, std::move(contentType)}; }
};

// The first difference of the parts from those expected, empty when they are those.
inline std::string partsDifference(const std::vector<ReceivedPart>& parts, const std::vector<FormPart>& expected)
{
    std::vector<std::string> got;
    std::vector<std::string> names;
    for (const ReceivedPart& part : parts)
        got.push_back(part.name);
    for (const FormPart& part : expected)
        names.push_back(part.name);
    if (std::string order = nameOrderDifference(got, names, "field"); !order.empty())
        return order;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const ReceivedPart& part = parts[i];
        const FormPart& want = expected[i];
        if (want.file != part.fileName.has_value())
            return "field '" + part.name + "' is " + (want.file ? "no file" : "a file") + ", expected " + (want.file ? "a file" : "a text");
        if (want.file && part.fileName->empty())
            return "file '" + part.name + "' has no file name";
        if (want.file && part.contentType != want.contentType)
            return "file '" + part.name + "' is of type \"" + part.contentType + "\", expected \"" + want.contentType + "\"";
        if (want.value && part.content != *want.value)
            return "field '" + part.name + "' is \"" + part.content + "\", expected \"" + *want.value + "\"";
    }
    return {};
}

} // namespace ltt::backend
