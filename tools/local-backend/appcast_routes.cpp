/*
 * Answers an open GET request with a one-item RSS text built anew from the state. The handler
 * reads the download address, or falls back to the back end's own download page, then gets the
 * version from announcedVersion and hands both to feed, which escapes them. Nothing is cached, so
 * a change to the state's "version" object shows in the next answer.
 */
#include "local-backend/appcast_routes.h"

#ifndef LTT_APP_VERSION
#define LTT_APP_VERSION "0.0.0"
#endif

namespace ltt::backend {

namespace {

// Reads the source one character at a time, so the ampersands it writes itself are not escaped
// again. The bytes of non-ASCII UTF-8 characters pass unchanged.
std::string escapeXml(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += c;
        }
    }
    return out;
}

} // namespace

std::string AppcastRoutes::announcedVersion(LocalBackend& backend)
{
    const std::string latest = backend.withState([](const Json& state) {
        // The state is const here, so find() is used: indexing a missing key would be invalid. A
        // missing object, a missing key and a value that is no text all end in the empty result
        // that selects the built-in version.
        const auto version = state.find("version");
        if (version == state.end() || !version->is_object())
            return std::string();
        const auto latest = version->find("latest_version");
        return latest != version->end() && latest->is_string() ? latest->get<std::string>() : std::string();
    });
    return latest.empty() ? std::string(LTT_APP_VERSION) : latest;
}

std::string AppcastRoutes::feed(const std::string& version, const std::string& downloadUrl)
{
    // The version also lands inside a quoted attribute, so its quotes need escaping as well as its
    // angle brackets.
    const std::string v = escapeXml(version);
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<rss version=\"2.0\" xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\">\n"
           "  <channel>\n"
           "    <title>lantuotuo</title>\n"
           "    <item>\n"
           "      <title>Version "
        + v
        + "</title>\n"
          "      <sparkle:version>"
        + v
        + "</sparkle:version>\n"
          "      <sparkle:os>linux</sparkle:os>\n"
          "      <enclosure url=\""
        + escapeXml(downloadUrl) + "\" sparkle:version=\"" + v
        + "\" type=\"application/octet-stream\"/>\n"
          "    </item>\n"
          "  </channel>\n"
          "</rss>\n";
}

void AppcastRoutes::install(LocalBackend& backend)
{
    backend.route(
        "GET", kPath,
        [](const Call& call) {
            std::string download = call.backend.withState([](const Json& state) {
                const auto version = state.find("version");
                if (version == state.end() || !version->is_object())
                    return std::string();
                const auto url = version->find("update_url");
                return url != version->end() && url->is_string() ? url->get<std::string>() : std::string();
            });
            if (download.empty())
                download = call.backend.baseUrl() + "/website/download";
            // announcedVersion makes a state call of its own, which is why it runs after the one
            // above has returned.
            return Reply::text(200, feed(announcedVersion(call.backend), download), "application/rss+xml; charset=utf-8");
        },
        Access::Open);
}

} // namespace ltt::backend
