#include "app/font_configuration.h"

#include "core/logging.h"

#include <QString>

#include <fontconfig/fontconfig.h>

namespace ltt {

// FcInit parses the configuration (fonts.conf and the rules in conf.d) and then every template in
// conf.avail again, only for the descriptions that a configuration browser lists: none of those
// templates' rules takes effect. That second pass was a third of what fontconfig took to start,
// and the first window measures its text only after it. These are FcInit's steps without it: the
// same files, rules, caches and fonts.
FcConfig* readFontConfiguration()
{
    FcConfig* config = FcConfigCreate();
    if (!config)
        return nullptr;
    bool ready = FcConfigParseAndLoad(config, nullptr, FcTrue);
    if (ready) {
        // Without a cache folder FcInit would add a fallback one of its own; left to it.
        FcStrList* cacheFolders = FcConfigGetCacheDirs(config);
        ready = cacheFolders && FcStrListNext(cacheFolders);
        if (cacheFolders)
            FcStrListDone(cacheFolders);
    }
    if (!ready || !FcConfigBuildFonts(config)) {
        FcConfigDestroy(config);
        return nullptr;
    }
    return config;
}

void loadFontConfiguration()
{
    FcConfig* config = readFontConfiguration();
    const bool current = config && FcConfigSetCurrent(config);
    // The current configuration holds a reference of its own.
    if (config)
        FcConfigDestroy(config);
    if (!current)
        logInfo(QStringLiteral("[Fonts] the font configuration is left to fontconfig's own start"));
}

} // namespace ltt
