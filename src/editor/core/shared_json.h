#pragma once

#include "models/json.h"

#include <memory>
#include <string_view>

namespace ltt::editor {

// A JSON value of an op or a run (its inline attributes, embed, extra keys): one immutable
// value shared by every copy. A document repeats the same few attribute sets (bold, a link, a
// colour) thousands of times, and ops are copied all the time (slices, splices, undo steps, the
// runs layout reads), so a copy only takes a reference, and the null most ops hold costs no
// allocation. `edit()` copies the value first when another holder still reads it. Reads go
// through the value itself (`json()`, or the conversion where a Json is expected).
class SharedJson {
public:
    SharedJson() = default;
    // Implicit: attributes are written from Json values all over the editor.
    SharedJson(const Json& value)  // NOLINT(google-explicit-constructor)
        : m_value(value.is_null() ? nullptr : std::make_shared<Json>(value))
    {
    }
    SharedJson(Json&& value)  // NOLINT(google-explicit-constructor)
        : m_value(value.is_null() ? nullptr : std::make_shared<Json>(std::move(value)))
    {
    }

    [[nodiscard]] const Json& json() const { return m_value ? *m_value : nullValue(); }
    operator const Json&() const { return json(); }  // NOLINT(google-explicit-constructor)

    [[nodiscard]] bool is_null() const { return !m_value; }
    [[nodiscard]] bool is_object() const { return m_value && m_value->is_object(); }
    [[nodiscard]] bool empty() const { return json().empty(); }
    [[nodiscard]] bool contains(std::string_view key) const { return is_object() && m_value->contains(key); }
    [[nodiscard]] Json::const_iterator find(std::string_view key) const { return json().find(key); }
    [[nodiscard]] Json::const_iterator begin() const { return json().begin(); }
    [[nodiscard]] Json::const_iterator end() const { return json().end(); }
    [[nodiscard]] auto items() const { return json().items(); }
    [[nodiscard]] std::string dump() const { return json().dump(); }
    // The object held, to tell shared copies apart (null for none).
    [[nodiscard]] const void* identity() const { return m_value.get(); }

    // A value to change in place, unshared first.
    Json& edit()
    {
        if (!m_value || m_value.use_count() > 1)
            m_value = std::make_shared<Json>(m_value ? *m_value : Json());
        return *m_value;
    }

    // Two holders of one object are equal without looking inside; two objects by their members.
    friend bool operator==(const SharedJson& a, const SharedJson& b)
    {
        return a.m_value == b.m_value || a.json() == b.json();
    }
    friend bool operator==(const SharedJson& a, const Json& b) { return a.json() == b; }

private:
    static const Json& nullValue()
    {
        static const Json null;
        return null;
    }

    std::shared_ptr<Json> m_value;  // never changed while shared
};

inline void to_json(Json& out, const SharedJson& attributes)
{
    out = attributes.json();
}

} // namespace ltt::editor
