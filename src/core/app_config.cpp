/*
 * Holds the program's key and value settings, read from a text of KEY=value lines, and tells which
 * mode the run is in. loadText fills the shared map, lets environment variables override it, and
 * marks it loaded; until then value throws ConfigNotLoaded. The integration mode is separate from
 * the map and needs no loading.
 */
#include "core/app_config.h"

#include <QFile>

namespace ltt {

namespace {
// Read once at static initialisation; afterwards only setCurrentIntegrationMode changes it.
IntegrationMode g_mode = integrationModeFromEnvironment();
}

ConfigNotLoaded::ConfigNotLoaded(const QString& key)
    : std::logic_error(QStringLiteral("configuration key %1 read before the environment file was loaded").arg(key).toStdString())
{
}

AppConfig& AppConfig::instance()
{
    static AppConfig config;
    return config;
}

bool AppConfig::loadFile(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        if (error)
            *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    loadText(QString::fromUtf8(file.readAll()));
    return true;
}

// Adds to the values already there; a repeated key takes its last value.
void AppConfig::loadText(const QString& text)
{
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1String("export ")))
            line = line.mid(7).trimmed();
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Drops lines without "=" or without a name. Only the first "=" separates, so A=b=c gives
        // A the value b=c.
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        QString value = line.mid(eq + 1).trimmed();
        // The size check keeps a single quote character from being taken as both ends.
        if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\''))
            && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        m_values.insert(key, value);
    }
    // Covers the whole map, values from set included; an empty variable overrides nothing.
    for (auto it = m_values.begin(); it != m_values.end(); ++it) {
        const QByteArray fromEnv = qgetenv(it.key().toUtf8().constData());
        if (!fromEnv.isEmpty())
            it.value() = QString::fromUtf8(fromEnv);
    }
    m_loaded = true;
}

// Doesn't mark the configuration as loaded, so value still throws if loadText hasn't run.
void AppConfig::set(const QString& key, const QString& value)
{
    m_values.insert(key, value);
}

void AppConfig::clear()
{
    m_values.clear();
    m_loaded = false;
}

QString AppConfig::value(const char* key) const
{
    if (!m_loaded)
        throw ConfigNotLoaded(QString::fromLatin1(key));
    const QString name = QString::fromLatin1(key);
    // A key absent from the map is looked up in the environment; found in neither, it is an empty
    // string.
    if (!m_values.contains(name)) {
        const QByteArray fromEnv = qgetenv(key);
        return QString::fromUtf8(fromEnv);
    }
    return m_values.value(name);
}

QString AppConfig::value(const char* key, const QString& fallback) const
{
    // An empty value counts as missing, but an unloaded configuration still throws.
    const QString v = value(key);
    return v.isEmpty() ? fallback : v;
}

IntegrationMode integrationModeFromEnvironment()
{
    // Being set is enough, even to an empty text, and the integration test wins when both
    // variables are set.
    if (qEnvironmentVariableIsSet(kIntegrationTestVariable))
        return IntegrationMode::integrationTest;
    if (qEnvironmentVariableIsSet(kUnitTestVariable))
        return IntegrationMode::unitTest;
    return IntegrationMode::release;
}

bool isDevelopmentRun()
{
    return qEnvironmentVariable(kDevelopmentVariable) == QLatin1String("1");
}

IntegrationMode currentIntegrationMode()
{
    return g_mode;
}

void setCurrentIntegrationMode(IntegrationMode mode)
{
    g_mode = mode;
}

QString applicationVersion()
{
#ifdef LTT_APP_VERSION
    return QStringLiteral(LTT_APP_VERSION);
#else
    return QStringLiteral("0.0.0");
#endif
}

} // namespace ltt
