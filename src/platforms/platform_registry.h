#pragma once

// The sixteen content platforms on which an account can be bound: where each one's login page is
// and how it is named.

#include "models/value_record.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace ltt::platforms {

struct PlatformDescriptor {
    QString loginUrl;    // absolute HTTPS address the login browser opens
    QString displayName; // the platform's fixed Chinese name, not translated
    QString key;

    LTT_FIELDS(PlatformDescriptor, loginUrl, displayName, key)
    friend bool operator==(const PlatformDescriptor&, const PlatformDescriptor&) = default;
};

// The sixteen keys in the order they are matched.
const QStringList& platformKeys();

// Exact, case-sensitive: "Douyin" and "" answer none.
std::optional<PlatformDescriptor> platformDescriptorFor(const QString& key);

// The configuration key that holds the host of a platform's site ("DOUYIN_SITE_HOST"); the
// login page, and for Xiaohongshu the login cookie's name, are built on it.
QString siteHostSetting(const QString& key);
// The configured host of the platform's site, or the production host when the setting is absent
// or unusable (logged once); empty for a key the registry does not know.
QString siteHost(const QString& key);

// The translation of "platform." + key for the 43 keys of known platforms (the sixteen and 27
// the registry does not bind); any other key, or a known one in other letter case, unchanged.
QString platformDisplayName(const QString& key);

} // namespace ltt::platforms
