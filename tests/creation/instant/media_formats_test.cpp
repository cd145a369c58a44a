/*
 * Checks the small helpers that classify downloaded bytes and take web addresses apart, by feeding
 * each a table or a few literals and comparing the answer. The image cases run as one
 * parameterized suite, while the address tests loop over input and expected pairs. An empty
 * expected string stands for "not recognised". The streamed input names the failing row, since a
 * loop's assertions share one source line.
 */
#include "creation/instant/media_formats.h"

#include <gtest/gtest.h>

namespace ltt::creation {
namespace {

struct FormatCase {
    const char* name;
    QByteArray bytes;
    const char* format;
};

class DetectImageFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(DetectImageFormat, needsMoreBytesThanItsSignature)
{
    EXPECT_EQ(detectImageFormat(GetParam().bytes), QString::fromLatin1(GetParam().format)) << GetParam().name;
}

// The explicit length 12 keeps the zero bytes; without it the array would end at the first zero,
// after 5 bytes.
const QByteArray kWebpHeader = QByteArray("RIFF\x10\x00\x00\x00WEBP", 12);

// The PNG, JPEG and WebP rows sit on both sides of a length limit: 12 WebP bytes give "", one more
// gives "webp".
INSTANTIATE_TEST_SUITE_P(Signatures, DetectImageFormat,
                         ::testing::Values(FormatCase {"4 PNG bytes", QByteArray("\x89PNG", 4), ""},
                                           FormatCase {"5 PNG bytes", QByteArray("\x89PNG\r", 5), "png"},
                                           FormatCase {"FF D8 FF alone", QByteArray("\xFF\xD8\xFF", 3), ""},
                                           FormatCase {"FF D8 FF and one", QByteArray("\xFF\xD8\xFF\xE0", 4), "jpg"},
                                           FormatCase {"GIF89a", QByteArray("GIF89a\x01", 7), "gif"},
                                           FormatCase {"12 WebP bytes", kWebpHeader, ""},
                                           FormatCase {"13 WebP bytes", kWebpHeader + 'V', "webp"},
                                           FormatCase {"an HTML page", QByteArray("<!DOCTYPE html><html>"), ""}));

TEST(VideoExtensionOf, isTheShortWordAfterTheLastDotOfTheLastSegment)
{
    // The dot counts in the last path segment alone, so "v.x/abc" gives nothing and
    // "a.tar.webm?token=1" gives "webm" without its query. An escaped slash after "mp4" or an
    // 11-letter word also gives nothing.
    const std::vector<std::pair<const char*, const char*>> cases {
        {"https://cdn.example.com/v/a.mp4", "mp4"},
        {"https://cdn.example.com/v/a.tar.webm?token=1", "webm"},
        {"https://cdn.example.com/v/a.", ""},
        {"https://cdn.example.com/v/abc", ""},
        {"https://cdn.example.com/v.x/abc", ""},
        {"https://cdn.example.com/v/a.mp4%2F..%2Fevil", ""},
        {"https://cdn.example.com/v/a.verylongext", ""},
        {"", ""},
    };
    for (const auto& [url, extension] : cases)
        EXPECT_EQ(videoExtensionOf(QString::fromLatin1(url)), QString::fromLatin1(extension)) << url;
}

TEST(RefererOf, isTheOriginWithoutADefaultPortOrTheTextItself)
{
    // Port 443 is the https default and goes, 8123 stays. The last two rows yield no origin and
    // come back unchanged.
    const std::vector<std::pair<const char*, const char*>> cases {
        {"https://i.vimeocdn.example/video/123_640.jpg?r=pad", "https://i.vimeocdn.example"},
        {"https://cdn.example.com:443/a.jpg", "https://cdn.example.com"},
        {"http://127.0.0.1:8123/local/media/thumbnail.jpg", "http://127.0.0.1:8123"},
        {"not a url at all", "not a url at all"},
        {"http://[::1", "http://[::1"},
    };
    for (const auto& [url, referer] : cases)
        EXPECT_EQ(refererOf(QString::fromLatin1(url)), QString::fromLatin1(referer)) << url;
}

TEST(HostLabelOf, isTheHostOrTheTextItself)
{
    EXPECT_EQ(hostLabelOf(QStringLiteral("https://pixabay.com/videos/id-1/")), QStringLiteral("pixabay.com"));
    EXPECT_EQ(hostLabelOf(QStringLiteral("页面")), QStringLiteral("页面"));
}

TEST(IsOpenableWebLink, acceptsOnlyWebAddresses)
{
    EXPECT_TRUE(isOpenableWebLink(QStringLiteral("https://example.com/a")));
    EXPECT_TRUE(isOpenableWebLink(QStringLiteral("HTTP://example.com")));
    for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "smb://host/share", "ms-settings:", "", "http://"})
        EXPECT_FALSE(isOpenableWebLink(QString::fromLatin1(refused))) << refused;
}

} // namespace
} // namespace ltt::creation
