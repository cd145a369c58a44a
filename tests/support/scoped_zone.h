#pragma once

// Sets the machine's time zone while it lives, for tests of local times.

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

namespace ltt::test {

class ScopedZone {
public:
    explicit ScopedZone(const char* zone) : m_previous(qgetenv("TZ")), m_hadOne(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedZone()
    {
        if (m_hadOne)
            qputenv("TZ", m_previous);
        else
            qunsetenv("TZ");
        tzset();
    }
    ScopedZone(const ScopedZone&) = delete;
    ScopedZone& operator=(const ScopedZone&) = delete;

private:
    QByteArray m_previous;
    bool m_hadOne;
};

} // namespace ltt::test
