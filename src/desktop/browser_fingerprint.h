#pragma once

#include "models/json.h"
#include "models/value_record.h"

#include <QString>

namespace ltt::desktop {

// How the embedded browser describes itself; the creator-site requests send the user agent and
// some lookups read platform and language. Process-wide, set at start-up from a hidden page.
struct BrowserFingerprint {
    QString userAgent;
    QString platform;
    QString language;
    QString appVersion;
    QString vendor;

    LTT_FIELDS(BrowserFingerprint, userAgent, platform, language, appVersion, vendor)
    friend bool operator==(const BrowserFingerprint&, const BrowserFingerprint&) = default;
};

// For each of "userAgent", "platform", "language", "appVersion" and "vendor" that `values` holds
// as text, replaces the stored value; any other key, or a key missing, null or not text, keeps it.
void setBrowserFingerprint(const Json& values);
BrowserFingerprint browserFingerprint();
// Back to the empty fingerprint (tests).
void resetBrowserFingerprint();

} // namespace ltt::desktop
