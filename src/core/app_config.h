#pragma once

// The configuration read from the environment file `.env`: the back end, the product web site
// and every other outside address, so that tests and `make run` point them at local servers.

#include "models/enums.h"

#include <QHash>
#include <QString>

#include <stdexcept>

namespace ltt {

class ConfigNotLoaded : public std::logic_error {
public:
    explicit ConfigNotLoaded(const QString& key);
};

class AppConfig {
public:
    // Keys the application reads. Only BASE_URL is required; the others have defaults.
    static constexpr const char* kBaseUrl = "BASE_URL";
    static constexpr const char* kWebsiteUrl = "WEBSITE_URL";
    static constexpr const char* kLogCollectorHost = "LOG_COLLECTOR_HOST";
    static constexpr const char* kLogCollectorPort = "LOG_COLLECTOR_PORT";
    static constexpr const char* kDownloadStorageUrl = "DOWNLOAD_STORAGE_URL";
    static constexpr const char* kHelpDocumentUrl = "HELP_DOCUMENT_URL";
    static constexpr const char* kReaderServiceUrl = "READER_SERVICE_URL";
    static constexpr const char* kDetectionPageUrl = "DETECTION_PAGE_URL";
    static constexpr const char* kSigningServiceUrl = "SIGNING_SERVICE_URL";
    static constexpr const char* kAppPlatform = "APP_PLATFORM";

    static AppConfig& instance();

    // Reads KEY=VALUE lines (blank lines and # comments skipped, optional quotes stripped).
    // Process environment variables of the same name win over the file, so a test or a shell
    // can point one address elsewhere without editing it.
    bool loadFile(const QString& path, QString* error = nullptr);
    void loadText(const QString& text);
    void set(const QString& key, const QString& value);
    void clear();
    bool isLoaded() const { return m_loaded; }

    // Throws ConfigNotLoaded before the file is loaded.
    QString value(const char* key) const;
    QString value(const char* key, const QString& fallback) const;

    QString baseUrl() const { return value(kBaseUrl); }
    QString websiteUrl() const { return value(kWebsiteUrl); }
    QString appPlatform() const { return value(kAppPlatform, QStringLiteral("windows")); }

private:
    QHash<QString, QString> m_values;
    bool m_loaded = false;
};

// The variable that the test harness sets; its presence makes the run mode `unitTest`.
inline constexpr const char* kUnitTestVariable = "LTT_UNIT_TEST";
// Chooses `integrationTest` explicitly (the command-line switch --integration-test does too).
inline constexpr const char* kIntegrationTestVariable = "LTT_INTEGRATION_TEST";

IntegrationMode integrationModeFromEnvironment();

// Set to 1 by `make run`: a developer's run against local servers.
inline constexpr const char* kDevelopmentVariable = "LTT_DEVELOPMENT";
// True in a developer's run, which may reach the machine's own servers however it likes: its
// data folder is "data_dev", the environment file may come from the working folder, downloads
// may come over plain HTTP and the creator sites' addresses may be moved.
bool isDevelopmentRun();

// The mode of this run, picked once at start-up.
IntegrationMode currentIntegrationMode();
void setCurrentIntegrationMode(IntegrationMode mode);

// The application's version from the build.
QString applicationVersion();

} // namespace ltt
