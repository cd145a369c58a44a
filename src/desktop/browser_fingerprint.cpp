/*
 * Keeps one fingerprint for the whole process and updates it field by field from JSON. The setter,
 * getter and reset all work on the object inside stored(); readers receive a copy, so later
 * updates do not change what they hold.
 */
#include "desktop/browser_fingerprint.h"

namespace ltt::desktop {

namespace {

BrowserFingerprint& stored()
{
    static BrowserFingerprint fingerprint;
    return fingerprint;
}

// Leaves `field` untouched unless the key holds a string. An empty string counts as text and does
// replace the old value.
void take(const Json& values, const char* key, QString& field)
{
    if (!values.is_object())
        return;
    const auto it = values.find(key);
    if (it != values.end() && it->is_string())
        field = toQString(it->get<std::string>());
}

} // namespace

void setBrowserFingerprint(const Json& values)
{
    BrowserFingerprint& f = stored();
    take(values, "userAgent", f.userAgent);
    take(values, "platform", f.platform);
    take(values, "language", f.language);
    take(values, "appVersion", f.appVersion);
    take(values, "vendor", f.vendor);
}

BrowserFingerprint browserFingerprint()
{
    return stored();
}

void resetBrowserFingerprint()
{
    stored() = BrowserFingerprint {};
}

} // namespace ltt::desktop
