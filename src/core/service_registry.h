#pragma once

// One registry of singletons and factories by type. A relaunch resets it: created objects are
// disposed in reverse order of registration (a failing dispose is logged and passed), and the
// launcher registers everything afresh through the registration functions that each feature
// contributes, so the core depends on no feature.

#include <QString>

#include <any>
#include <functional>
#include <memory>
#include <stdexcept>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace ltt {

class ServiceNotRegistered : public std::logic_error {
public:
    explicit ServiceNotRegistered(const char* typeName);
};

class ServiceRegistry {
public:
    static ServiceRegistry& instance();

    // A ready object, one per type.
    template <typename T>
    void registerSingleton(std::shared_ptr<T> object)
    {
        Entry& e = add<T>();
        e.instance = object;
        e.dispose = disposerFor<T>();
    }

    // Created by the first `get`.
    template <typename T>
    void registerLazySingleton(std::function<std::shared_ptr<T>()> create)
    {
        Entry& e = add<T>();
        e.create = [create] { return std::any(create()); };
        e.dispose = disposerFor<T>();
    }

    // A new object at every `get`; the registry does not own it.
    template <typename T>
    void registerFactory(std::function<std::shared_ptr<T>()> make)
    {
        Entry& e = add<T>();
        e.factory = [make] { return std::any(make()); };
    }

    // A new object for a parameter at every `get(parameter)`.
    template <typename T, typename P>
    void registerFactoryParam(std::function<std::shared_ptr<T>(const P&)> make)
    {
        Entry& e = add<T>();
        e.factoryParam = [make](const std::any& p) { return std::any(make(std::any_cast<const P&>(p))); };
    }

    template <typename T>
    bool isRegistered() const
    {
        return m_index.contains(std::type_index(typeid(T)));
    }

    template <typename T>
    std::shared_ptr<T> get()
    {
        Entry& e = entry<T>();
        if (e.factory)
            return std::any_cast<std::shared_ptr<T>>(e.factory());
        if (!e.instance.has_value() && e.create)
            e.instance = e.create();
        if (!e.instance.has_value())
            throw ServiceNotRegistered(typeid(T).name());
        return std::any_cast<std::shared_ptr<T>>(e.instance);
    }

    template <typename T, typename P>
    std::shared_ptr<T> get(const P& parameter)
    {
        Entry& e = entry<T>();
        if (!e.factoryParam)
            throw ServiceNotRegistered(typeid(T).name());
        return std::any_cast<std::shared_ptr<T>>(e.factoryParam(std::any(parameter)));
    }

    // Disposes the created objects in reverse order of registration and forgets every entry.
    void reset();

    // Functions that register a feature's services; the launcher runs them after each reset.
    using Registration = std::function<void(ServiceRegistry&)>;
    static void addRegistration(Registration registration);
    void runRegistrations();

private:
    struct Entry {
        std::type_index type = std::type_index(typeid(void));
        std::any instance;
        std::function<std::any()> create;
        std::function<std::any()> factory;
        std::function<std::any(const std::any&)> factoryParam;
        std::function<void(std::any&)> dispose;
    };

    template <typename T>
    static std::function<void(std::any&)> disposerFor()
    {
        return [](std::any& object) {
            if constexpr (requires(T& t) { t.dispose(); }) {
                if (auto p = std::any_cast<std::shared_ptr<T>>(object))
                    p->dispose();
            }
        };
    }

    template <typename T>
    Entry& add()
    {
        const std::type_index type(typeid(T));
        auto it = m_index.find(type);
        if (it != m_index.end()) {
            // One object per type: registering again replaces the earlier entry in place.
            m_entries[it->second] = Entry {};
            m_entries[it->second].type = type;
            return m_entries[it->second];
        }
        m_index.emplace(type, m_entries.size());
        m_entries.push_back(Entry {});
        m_entries.back().type = type;
        return m_entries.back();
    }

    template <typename T>
    Entry& entry()
    {
        auto it = m_index.find(std::type_index(typeid(T)));
        if (it == m_index.end())
            throw ServiceNotRegistered(typeid(T).name());
        return m_entries[it->second];
    }

    std::vector<Entry> m_entries;
    std::unordered_map<std::type_index, std::size_t> m_index;
};

// Short hand for ServiceRegistry::instance().get<T>().
template <typename T>
std::shared_ptr<T> service()
{
    return ServiceRegistry::instance().get<T>();
}

} // namespace ltt
