#pragma once

// The state holders a view provides to everything inside it. A widget finds a holder by
// walking up its parents to the nearest provider of that type (the root view provides the
// window-wide ones).

#include <QObject>
#include <QWidget>

#include <any>
#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>

namespace ltt {

class HolderProvider : public QObject {
    Q_OBJECT
public:
    // The provider attached to `widget`, made on first use.
    static HolderProvider* on(QWidget* widget);
    static HolderProvider* existingOn(const QWidget* widget);

    template <typename T>
    void provide(std::shared_ptr<T> holder)
    {
        m_entries[std::type_index(typeid(T))] = Entry {std::any(std::move(holder)), {}};
    }

    // Created on its first look-up.
    template <typename T>
    void provideLazy(std::function<std::shared_ptr<T>()> create)
    {
        m_entries[std::type_index(typeid(T))] = Entry {{}, [create] { return std::any(create()); }};
    }

    template <typename T>
    bool provides() const
    {
        return m_entries.contains(std::type_index(typeid(T)));
    }

    template <typename T>
    std::shared_ptr<T> get()
    {
        auto it = m_entries.find(std::type_index(typeid(T)));
        if (it == m_entries.end())
            return nullptr;
        if (!it->second.value.has_value() && it->second.create)
            it->second.value = it->second.create();
        return std::any_cast<std::shared_ptr<T>>(it->second.value);
    }

private:
    explicit HolderProvider(QWidget* owner);

    struct Entry {
        std::any value;
        std::function<std::any()> create;
    };
    std::unordered_map<std::type_index, Entry> m_entries;
};

// The nearest holder of type T provided by `from` or one of its parents; none when no view
// above provides one.
template <typename T>
std::shared_ptr<T> findHolder(const QWidget* from)
{
    for (const QWidget* w = from; w; w = w->parentWidget()) {
        if (HolderProvider* provider = HolderProvider::existingOn(w); provider && provider->provides<T>())
            return provider->get<T>();
    }
    return nullptr;
}

// As findHolder, and when no view above provides one, the first provider of T anywhere in the
// window: a dialog or panel sits in the window's overlay, outside the pages that provide the
// holders its content works on.
template <typename T>
std::shared_ptr<T> findHolderInWindow(const QWidget* from)
{
    if (!from)
        return nullptr;
    if (auto holder = findHolder<T>(from))
        return holder;
    const QWidget* window = from->window();
    for (HolderProvider* provider : window->findChildren<HolderProvider*>()) {
        if (provider->provides<T>())
            return provider->get<T>();
    }
    return nullptr;
}

} // namespace ltt
