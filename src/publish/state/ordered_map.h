#pragma once

// A map from text keys that keeps insertion order: the pending posts of a platform are shown in
// the order the back end listed them, and the account selection is applied in the order it was
// made, and the accounts of a run report in the order of the publishers. A key set again keeps its place.

#include <QString>

#include <stdexcept>
#include <utility>
#include <vector>

namespace ltt::publish {

template <typename V>
class OrderedMap {
public:
    using value_type = std::pair<QString, V>;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    OrderedMap() = default;
    OrderedMap(std::initializer_list<value_type> entries)
    {
        for (const auto& [key, value] : entries)
            insertOrAssign(key, value);
    }

    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }
    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    bool contains(const QString& key) const { return find(key) != nullptr; }

    const V* find(const QString& key) const
    {
        for (const auto& entry : m_entries) {
            if (entry.first == key)
                return &entry.second;
        }
        return nullptr;
    }
    V* find(const QString& key) { return const_cast<V*>(std::as_const(*this).find(key)); }
    // The value of the key, made at the end when the key is new.
    V& operator[](const QString& key)
    {
        if (V* found = find(key))
            return *found;
        return m_entries.emplace_back(key, V {}).second;
    }
    // The value of a key that must be there; std::out_of_range otherwise.
    const V& at(const QString& key) const
    {
        if (const V* found = find(key))
            return *found;
        throw std::out_of_range("OrderedMap::at: no such key");
    }
    // Position of the key in insertion order, or -1.
    int indexOf(const QString& key) const
    {
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            if (m_entries[i].first == key)
                return int(i);
        }
        return -1;
    }
    void insertOrAssign(const QString& key, V value)
    {
        for (auto& entry : m_entries) {
            if (entry.first == key) {
                entry.second = std::move(value);
                return;
            }
        }
        m_entries.emplace_back(key, std::move(value));
    }
    bool erase(const QString& key)
    {
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (it->first == key) {
                m_entries.erase(it);
                return true;
            }
        }
        return false;
    }
    std::vector<QString> keys() const
    {
        std::vector<QString> out;
        for (const auto& entry : m_entries)
            out.push_back(entry.first);
        return out;
    }
    std::vector<V> values() const
    {
        std::vector<V> out;
        for (const auto& entry : m_entries)
            out.push_back(entry.second);
        return out;
    }

    friend bool operator==(const OrderedMap&, const OrderedMap&) = default;

private:
    std::vector<value_type> m_entries;
};

} // namespace ltt::publish
