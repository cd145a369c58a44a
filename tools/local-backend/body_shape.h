#pragma once

// The exact body a stand-in route expects, declared once beside the route: the keys of a JSON
// object in their order, each with the kind of its value or the one value it must hold, objects
// within objects declared the same way. A request whose body differs is refused with the first
// difference, so that a publisher test names it: "expected key 'x' at position 3, got 'y'".
// The same message form serves the order of form fields and of header names.

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ltt::backend {

struct BodyShape;

struct BodyField {
    enum class Kind { text, integer, number, boolean, null, object, array, any };

    std::string key;
    Kind kind = Kind::any;
    std::optional<nlohmann::ordered_json> fixed; // the value the key must hold
    std::shared_ptr<const BodyShape> nested;     // the object's own keys, for Kind::object
    bool optional = false;                       // may be left out; when there, at this place

    static BodyField of(std::string key, Kind kind) { return {std::move(key), kind, std::nullopt, nullptr}; }
    static BodyField fixedAt(std::string key, nlohmann::ordered_json value)
    {
        return {std::move(key), Kind::any, std::move(value), nullptr};
    }
    static BodyField object(std::string key, std::vector<BodyField> fields);
    BodyField leftOutOr() const
    {
        BodyField field = *this;
        field.optional = true;
        return field;
    }
};

struct BodyShape {
    std::vector<BodyField> fields;
};

inline BodyField BodyField::object(std::string key, std::vector<BodyField> fields)
{
    return {std::move(key), Kind::object, std::nullopt, std::make_shared<const BodyShape>(BodyShape {std::move(fields)})};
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
    }
    return false;
}

} // namespace body_shape_detail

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

// The first difference of `body` from `shape`, empty when the body is exactly that.
inline std::string bodyDifference(const nlohmann::ordered_json& body, const BodyShape& shape, const std::string& where = {})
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
        const nlohmann::ordered_json& value = body[field.key];
        if (field.fixed && value != *field.fixed)
            return "key '" + path + "' is " + value.dump() + ", expected " + field.fixed->dump();
        if (!fits(value, field.kind))
            return "key '" + path + "' is " + kindOf(value) + ", expected " + kindName(field.kind);
        if (field.nested) {
            if (std::string inner = bodyDifference(value, *field.nested, path); !inner.empty())
                return inner;
        }
    }
    return {};
}

// The same for a body text, which must be a JSON object.
inline std::string bodyTextDifference(const std::string& text, const BodyShape& shape)
{
    const nlohmann::ordered_json body = nlohmann::ordered_json::parse(text, nullptr, false);
    if (body.is_discarded())
        return "the body is no JSON";
    return bodyDifference(body, shape);
}

} // namespace ltt::backend
