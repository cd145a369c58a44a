/*
 * Empties the type-keyed registry and refills it from registration functions kept in a separate
 * static list, which reset() leaves untouched.
 */
#include "core/service_registry.h"

#include "core/logging.h"

namespace ltt {

namespace {
std::vector<ServiceRegistry::Registration>& registrations()
{
    static std::vector<ServiceRegistry::Registration> list;
    return list;
}
} // namespace

ServiceNotRegistered::ServiceNotRegistered(const char* typeName)
    : std::logic_error(std::string("no service registered for ") + typeName)
{
}

ServiceRegistry& ServiceRegistry::instance()
{
    static ServiceRegistry registry;
    return registry;
}

void ServiceRegistry::reset()
{
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
        // Skips factories and lazy singletons that get() never created, so a reset builds nothing
        // just to dispose it.
        if (!it->instance.has_value() || !it->dispose)
            continue;
        try {
            it->dispose(it->instance);
        } catch (const std::exception& error) {
            logError(QStringLiteral("ServiceRegistry dispose error: "), error);
        } catch (...) {
            logError(QStringLiteral("ServiceRegistry dispose error: "), QStringLiteral("unknown"));
        }
    }
    // Objects are released in the same reverse order.
    while (!m_entries.empty())
        m_entries.pop_back();
    // The index holds positions in m_entries; a stale one would send the next add() of that type
    // past the end of the emptied vector.
    m_index.clear();
}

void ServiceRegistry::addRegistration(Registration registration)
{
    registrations().push_back(std::move(registration));
}

void ServiceRegistry::runRegistrations()
{
    for (const auto& registration : registrations())
        registration(*this);
}

} // namespace ltt
