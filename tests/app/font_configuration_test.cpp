/*
 * Compares the application's own way of loading the font configuration with fontconfig's standard
 * start. Both configurations are loaded side by side and must agree on the files loaded, on the
 * full answer to a list of font requests and on the number of system fonts. Helpers copy
 * fontconfig's C results into Qt values and release the originals, so the comparisons work on
 * plain data.
 */
#include "app/font_configuration.h"

#include <QByteArray>
#include <QSet>

#include <fontconfig/fontconfig.h>

#include <gtest/gtest.h>

#include <memory>

namespace ltt {
namespace {

// unique_ptr does not call this for null, so a failed load reaches the assertions without a
// destroy call.
struct ConfigRelease {
    void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};
using Config = std::unique_ptr<FcConfig, ConfigRelease>;

// The whole pattern fontconfig answers for a request: the file and face, and every property the
// configuration's rules set on it (hinting, antialiasing, embolden, ...).
QByteArray matchFor(FcConfig* config, const char* request)
{
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(request));
    // The configuration's rules go first and the defaults fill what is still unset; FcFontMatch
    // expects both to have been applied.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    // Released before the null check, so both ways out have freed the request.
    FcPatternDestroy(pattern);
    if (!match)
        return QByteArray("no match");
    FcChar8* text = FcNameUnparse(match);
    // Copies the text, because fontconfig's string is freed on the next line.
    const QByteArray answer(reinterpret_cast<const char*>(text));
    FcStrFree(text);
    FcPatternDestroy(match);
    return answer;
}

// Kept as a set, so the order of loading does not count. Files that are listed but not enabled are
// only counted.
struct ConfigurationFiles {
    QSet<QByteArray> loaded;
    int onlyDescribed = 0;
};

ConfigurationFiles filesOf(FcConfig* config)
{
    ConfigurationFiles files;
    FcConfigFileInfoIter iterator;
    FcConfigFileInfoIterInit(config, &iterator);
    // The iterator starts on the first entry, so it is read before it is advanced; an empty list
    // leaves through the break.
    do {
        FcChar8* name = nullptr;
        FcChar8* description = nullptr;
        FcBool enabled = FcFalse;
        if (!FcConfigFileInfoIterGet(config, &iterator, &name, &description, &enabled))
            break;
        if (enabled)
            files.loaded.insert(QByteArray(reinterpret_cast<const char*>(name)));
        else
            ++files.onlyDescribed;
        // Both strings are handed to the caller, who has to free them on every round.
        FcStrFree(name);
        FcStrFree(description);
    } while (FcConfigFileInfoIterNext(config, &iterator));
    return files;
}

TEST(FontConfiguration, answersAsFontconfigsOwnStartWithoutReadingTheTemplates)
{
    const Config own(FcInitLoadConfigAndFonts());
    const Config read(readFontConfiguration());
    ASSERT_TRUE(own);
    ASSERT_TRUE(read);

    const ConfigurationFiles ownFiles = filesOf(own.get());
    const ConfigurationFiles readFiles = filesOf(read.get());
    // Without this, two empty sets would pass as equal.
    EXPECT_FALSE(readFiles.loaded.isEmpty());
    EXPECT_EQ(readFiles.loaded, ownFiles.loaded);
    EXPECT_EQ(readFiles.onlyDescribed, 0);

    // A family need not be installed: both sides get the same request and only have to agree.
    for (const char* request : {"sans-serif:lang=zh-cn", "sans-serif:lang=zh-cn:weight=bold", "Microsoft YaHei:lang=zh-cn",
                                "PingFang SC:weight=demibold", "serif:lang=zh-tw", "monospace", "sans-serif:lang=en:pixelsize=9",
                                "emoji", "Arial:slant=italic"})
        EXPECT_EQ(matchFor(read.get(), request), matchFor(own.get(), request)) << request;

    // The font sets belong to their configurations and are not freed here.
    FcFontSet* ownFonts = FcConfigGetFonts(own.get(), FcSetSystem);
    FcFontSet* readFonts = FcConfigGetFonts(read.get(), FcSetSystem);
    ASSERT_TRUE(ownFonts && readFonts);
    EXPECT_EQ(readFonts->nfont, ownFonts->nfont);
}

} // namespace
} // namespace ltt
