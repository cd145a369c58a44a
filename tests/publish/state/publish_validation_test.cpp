/*
 * Runs tables of small changes against the validation of pending posts and compares the complete
 * set of errors left with the set each row expects. A row starts from a post that passes for its
 * platform, edits the post's JSON, and hands it to a coroutine that is driven by spinning the
 * event loop until it finishes. Covers come from the fixture's local back end and videos from a
 * temporary folder, so size and format rules meet real bytes. The login check and the video probe
 * are replaceable hooks, installed before validation and cleared after each test. A separate test
 * at the end checks title weights and title results directly.
 */
#include "core/service_registry.h"
#include "core/translator.h"
#include "desktop/ffmpeg_runner.h"
#include "publish/state/video_file_check.h"
#include "publish_test_video.h"
#include "publish/state/publish_validation.h"
#include "publish_fixture.h"
#include "workspace/cloud_storage_service.h"

#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace ltt::publish::test {
namespace {

using Errors = std::map<std::string, std::string>;

// A valid pending post of each platform is changed by one row; the row names every error left.
class ValidationTest;
// The word is the short prefix used in the JSON field names, so "bjh" leads to bjh_view_media,
// while the platform's full name is looked up in kPlatformOfWord. The name becomes the test's
// suffix, so it must be unique within its suite and hold only characters GoogleTest accepts there.
struct ValidationCase {
    const char* name;
    const char* word;
    // It receives the fixture as well as the post, so a row can create files and covers or flip
    // m_loggedIn. An empty function leaves the valid post as it is.
    std::function<void(ValidationTest&, Json& post)> change;
    // "@key" stands for the translation of key; text before the "@" is kept.
    Errors expected;
    // Without a value, validate uses a text of nine characters and no picture. That is enough for
    // the zhihu rows, whose eight-character text is refused, but not for bjh, which needs a
    // picture in the text.
    std::optional<QString> content = std::nullopt; // the view's document text, when not the default
};

// Only bjh and xhs differ from their platform's full name. Lookups use at(), so a row with a word
// that is absent here throws instead of testing the wrong platform.
const std::map<std::string, std::string> kPlatformOfWord {{"douyin", "douyin"}, {"kuaishou", "kuaishou"},
                                                          {"shipinhao", "shipinhao"}, {"bjh", "baijiahao"},
                                                          {"toutiao", "toutiao"}, {"xhs", "xiaohongshu"},
                                                          {"zhihu", "zhihu"}};

class ValidationTest : public PublishTest, public ::testing::WithParamInterface<ValidationCase> {
protected:
    // The base fixture goes up first and comes down last, so the back end and the services below
    // live inside its lifetime.
    void SetUp() override
    {
        PublishTest::SetUp();
        workspace::CloudStorageOptions options;
        const QString folder = m_files.path();
        // The folder is copied into the lambda because the options outlive this function and a
        // reference to the local would dangle.
        options.dataDirectory = [folder] { return folder; };
        ServiceRegistry::instance().registerSingleton<workspace::CloudStorageService>(
            std::make_shared<workspace::CloudStorageService>(std::move(options)));
        // m_loggedIn is read when the check runs, not when it is installed, so a row may change it
        // after SetUp.
        setPlatformLoginCheck([this](platforms::PlatformEntity account) -> QCoro::Task<bool> {
            // This account name simulates a check that fails with an exception. The row using it
            // expects only the translated login message, so the exception's own text must not
            // reach the errors.
            if (account.platformUsername == QStringLiteral("抛出"))
                throw AppException(QStringLiteral("cookie=secret refused"));
            co_return m_loggedIn;
        });
    }
    void TearDown() override
    {
        // Some rows install the FFmpeg probe. Clearing it here keeps it from reaching the next
        // test, whose default clip.mp4 is just zero bytes.
        setVideoFileProbe({});
        // The installed lambda holds this fixture's address, so it has to go before the fixture is
        // destroyed.
        setPlatformLoginCheck({});
        ServiceRegistry::instance().reset();
        PublishTest::TearDown();
    }

public:
    // An address on the local back end that answers `bytes` bytes of picture.
    std::string coverUrl(qint64 bytes)
    {
        // The size is part of the path, so covers of different sizes get separate routes and can
        // be used in one post, as in the xhs row with 499 and 20971521 bytes.
        const std::string path = "/covers/" + std::to_string(bytes) + ".png";
        // The size is captured by value because the handler runs after this call has returned.
        // Rows ask for sizes just past a limit: 20 * 1024 * 1024 + 1 = 20971521, 5 * 1024 * 1024 +
        // 1 = 5242881, and 499 against a minimum of 500.
        m_backend.route(
            "GET", path, [bytes](const backend::Call&) { return backend::Reply::text(200, std::string(std::size_t(bytes), 'x'), "image/png"); },
            backend::Access::Open);
        return m_backend.baseUrl() + path;
    }
    // A (sparse) file of `bytes` bytes.
    std::string videoFile(const QString& name, qint64 bytes)
    {
        const QString path = m_files.filePath(name);
        QFile file(path);
        // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
        // function that returns a string.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // Growing the file by resize avoids writing its contents, which keeps the 2 GiB rows
        // quick. A size of 0 leaves the empty file that three rows expect to be reported as
        // unreadable.
        EXPECT_TRUE(file.resize(bytes));
        return toStd(path);
    }
    // A file whose bytes are text, under a video's name.
    std::string textFile(const QString& name)
    {
        const QString path = m_files.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The file is not empty and its name ends in mp4, so neither of those rules can refuse it
        // and the result depends on the probe.
        file.write("这不是视频，只是一段文字。\n");
        return toStd(path);
    }
    // The probe the application installs: Debian's FFmpeg reads the file.
    static void probeWithFfmpeg()
    {
        // Rows call this from their change, before validate runs. Without it the contents are not
        // examined: the default clip.mp4 passes although it holds 4096 zero bytes.
        setVideoFileProbe([](QString path) { return desktop::probeVideoFile(std::move(path)); });
    }
    // Builds one media row in the back end's shape; the word gives the owner key, such as
    // douyin_view_id. The id is derived from the address, so two rows with the same address would
    // also share an id.
    static Json mediaRow(const std::string& word, const std::string& type, const std::string& url, const char* extra = nullptr)
    {
        Json row {{"id", "m-" + url}, {"uuid", "u"}, {word + "_view_id", "1"}, {"media_type", type}, {"media_url", url},
                  {"description", ""}, {"sort_order", 0}};
        // A null extra leaves the key out altogether, which is how the article pictures are built,
        // whereas video posts carry JSON text there.
        if (extra)
            row["extra"] = extra;
        return row;
    }
    // Returns a reference into the post, so pushing to it or assigning an empty array changes the
    // post itself.
    static Json& media(Json& post, const std::string& word) { return post[word + "_view_media"]; }
    // Returns the first video row by reference so that callers can edit it in place. It throws
    // when there is none, so a row that needs a video cannot go on without one.
    static Json& video(Json& post, const std::string& word)
    {
        for (Json& row : media(post, word)) {
            if (row["media_type"] == "video")
                return row;
        }
        throw std::runtime_error("no video row");
    }

    // A pending post of the word's platform that passes every rule.
    Json validPost(const std::string& word)
    {
        // The post is linked to a new account of the full platform name, because the login rule
        // refuses a post without links.
        Json post = postOn(word, account(kPlatformOfWord.at(word)));
        Json& rows = media(post, word);
        // Rows rely on this order: the video is at index 0 and the cover at index 1. Article posts
        // have just the picture, at index 0.
        if (word == "douyin" || word == "kuaishou" || word == "shipinhao") {
            // Sixty seconds is below every duration limit in the table. The extra field holds JSON
            // as text, not a nested object.
            rows.push_back(mediaRow(word, "video", videoFile(QStringLiteral("clip.mp4"), 4096), R"({"duration": 60})"));
            rows.push_back(mediaRow(word, "image", coverUrl(1000), "{}"));
        } else if (word == "bjh" || word == "toutiao" || word == "xhs" || word == "zhihu") {
            rows.push_back(mediaRow(word, "image", coverUrl(1000)));
        }
        // Words without a branch here keep the name postOn gave them. The bjh name has 16 ASCII
        // characters, which weigh 16 * 0.5 = 8 and so sit exactly on the lower limit for that
        // platform.
        if (word == "shipinhao")
            post["name"] = ""; // the short title may be left out
        else if (word == "bjh")
            post["name"] = "sixteen letters!";
        else if (word == "toutiao")
            post["name"] = "今日标题";
        else if (word == "zhihu") {
            post["name"] = "知乎标题";
            // One topic is the smallest accepted number; the rows below show that an empty object,
            // an empty string and four topics are refused.
            post["bind_topics"] = R"({"1": "科技"})";
        }
        // With this value one cover picture is enough. Rows change it to 3, which needs three
        // pictures, to 0, which bjh refuses and toutiao accepts, or to -1, which toutiao refuses.
        post["cover_type"] = 1;
        return post;
    }

    // Runs the validation to its end and returns the errors as a map. The errors, the flag and the
    // failure text are locals that the coroutine reaches by reference, so they must stay alive
    // until it has finished.
    Errors validate(const std::string& word, const Json& post, const std::optional<QString>& content)
    {
        const workspace::ViewEntity entity = view("article", content.value_or(documentText(QStringLiteral("九个字的正文内容呀"))));
        Json errors = Json::object();
        bool finished = false;
        std::string failure;
        // A coroutine lambda reads its captures from the lambda object, so it is kept in a named
        // variable that outlives the run rather than being called as a temporary.
        auto run = [&]() -> QCoro::Task<> {
            try {
                // The platform is known only at run time, so the visitor receives a tag object
                // whose nested type selects the record that the JSON is converted to.
                visitRecordType(QString::fromStdString(kPlatformOfWord.at(word)), [&](auto type) {
                    using Record = typename decltype(type)::type;
                    // The visitor is a plain function and cannot await, so it stores the task in a
                    // member and the surrounding coroutine awaits it afterwards.
                    m_pending = validatePendingPost(record<Record>(post), entity, errors);
                });
                // An exception from inside the validation comes out at this await, where the
                // handler below can record it.
                co_await std::move(*m_pending);
            } catch (const std::exception& error) {
                // The text is checked after the loop, so a validation that throws fails the test
                // with its message. This also proves that a throwing login check is handled inside
                // the validation.
                failure = error.what();
            }
            // This stands outside the try block so that it is reached after an exception too;
            // otherwise the wait below could not end early.
            finished = true;
        };
        auto task = run();
        EXPECT_TRUE(workspace::test::spinUntil([&] { return finished; }));
        EXPECT_EQ(failure, "");
        Errors out;
        // An error whose value is not a string makes the conversion throw, so rows may count on
        // plain text.
        for (const auto& item : errors.items())
            out[item.key()] = item.value().get<std::string>();
        return out;
    }
    // Turns a row's shorthand into final text, using the same translate function at run time so
    // that rows do not depend on the active language.
    static Errors expand(const Errors& expected)
    {
        Errors out;
        for (const auto& [key, text] : expected) {
            // The first "@" splits the text. In "3th,@platform.publish.xhs.coverImageSizeError" it
            // is at position 4, so "3th," is kept and the rest is translated. A literal message
            // containing "@" therefore cannot be expected.
            const auto at = text.find('@');
            out[key] = at == std::string::npos ? text
                                               : text.substr(0, at) + toStd(translate(QString::fromStdString(text.substr(at + 1))));
        }
        return out;
    }

    bool m_loggedIn = true;
    // Holds the test videos and also serves as the storage service's data directory. It is removed
    // with its contents when the fixture goes, so file names may repeat between tests.
    QTemporaryDir m_files;
    std::optional<QCoro::Task<>> m_pending;
};

// The maps are compared whole, so an unexpected extra error fails a row just as a missing one
// does.
TEST_P(ValidationTest, leavesExactlyTheRowsErrors)
{
    const ValidationCase& c = GetParam();
    Json post = validPost(c.word);
    // Calling an empty std::function throws, so rows without a change need this guard.
    if (c.change)
        c.change(*this, post);
    EXPECT_EQ(validate(c.word, post, c.content), expand(c.expected));
}

using V = ValidationTest;
// 2 * 1024 * 1024 * 1024 is one more than a 32-bit signed integer can hold, hence the 64-bit type.
constexpr qint64 k2GiB = 2147483648;

void setName(Json& post, const std::string& name) { post["name"] = name; }
// Replaces the whole extra text, dropping any other key in it. The limits tested are not all
// strict: 901 seconds passes the 15-minute rule, 1801 the 30-minute rule and 7201 the two-hour
// rule, yet 3601 already fails the one-hour rule. The 3600 and 3601 rows set allow_save to 0 so
// that the 15-minute rule for downloads adds no second error.
void setDuration(V&, Json& post, const std::string& word, double seconds)
{
    V::video(post, word)["extra"] = Json {{"duration", seconds}}.dump();
}
// The unit is a string because one Chinese character takes three bytes in UTF-8: repeat("字", 1001)
// gives 1001 characters in 3003 bytes. A count of zero or less gives an empty string.
std::string repeat(const std::string& unit, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += unit;
    return out;
}

const std::string kUnreadable = "视频文件无法读取，请重新上传视频";
const std::string kDouyinFormats = "视频文件格式不正确，仅支持mp4、mov、flv、avi、webm、wmv";
// This list has no flv, unlike the one above, so big.flv breaks both the size and the format rule
// here. Both cannot be reported under video_error, and the row fixes the format message as the one
// that remains.
const std::string kKuaishouFormats = "视频文件格式不正确，仅支持mp4、mov、mkv、avi、ogg、vob、webm、wmv、rmvb、mpeg";

// Most limits are tested on both sides, as with 2 GiB passing and one more byte failing. An error
// key holds a single text, so when two rules share a key the row also fixes which one wins: a
// shipinhao name of twenty letters and "!" ends with the character message. The suffix comparison
// differs too: clip.MP4 is refused for douyin and shipinhao but accepted for kuaishou.
INSTANTIATE_TEST_SUITE_P(
    Video, ValidationTest,
    ::testing::Values(
        ValidationCase {"douyinValid", "douyin", {}, {}},
        ValidationCase {"douyinExactly2GiBPasses", "douyin",
                        [](V& t, Json& p) { V::video(p, "douyin")["media_url"] = t.videoFile("big.mp4", k2GiB); }, {}},
        ValidationCase {"douyinOneByteOver2GiB", "douyin",
                        [](V& t, Json& p) { V::video(p, "douyin")["media_url"] = t.videoFile("big.mp4", k2GiB + 1); },
                        {{"video_size_error", "视频文件大小不能超过2GB"}}},
        ValidationCase {"douyinUpperCaseMP4", "douyin",
                        [](V& t, Json& p) { V::video(p, "douyin")["media_url"] = t.videoFile("clip.MP4", 10); },
                        {{"video_type_error", kDouyinFormats}}},
        ValidationCase {"douyinPathWithoutDot", "douyin",
                        [](V& t, Json& p) { V::video(p, "douyin")["media_url"] = t.videoFile("clip", 10); },
                        {{"video_type_error", kDouyinFormats}}},
        ValidationCase {"douyin3600Passes", "douyin",
                        [](V& t, Json& p) { p["allow_save"] = 0; setDuration(t, p, "douyin", 3600); }, {}},
        ValidationCase {"douyin3601", "douyin", [](V& t, Json& p) { p["allow_save"] = 0; setDuration(t, p, "douyin", 3601); },
                        {{"video_error", "视频时长不能超过1小时"}}},
        ValidationCase {"douyin901WithDownloadsPasses", "douyin", [](V& t, Json& p) { setDuration(t, p, "douyin", 901); }, {}},
        ValidationCase {"douyin902WithDownloads", "douyin", [](V& t, Json& p) { setDuration(t, p, "douyin", 902); },
                        {{"allow_save_error", "视频时长超过15分钟，请关闭启允许下载"}}},
        ValidationCase {"douyinNoDurationKeyPasses", "douyin", [](V&, Json& p) { V::video(p, "douyin")["extra"] = "{}"; }, {}},
        ValidationCase {"douyinNoVideoAndNoCover", "douyin", [](V&, Json& p) { V::media(p, "douyin") = Json::array(); },
                        {{"video_error", "视频资源不存在"}, {"cover_error", "封面资源不存在"}}},
        ValidationCase {"douyinMissingFile", "douyin", [](V&, Json& p) { V::video(p, "douyin")["media_url"] = "/nowhere/clip.mp4"; },
                        {{"video_error", "视频文件不存在"}}},
        ValidationCase {"douyinEmptyVideoFile", "douyin", [](V& t, Json& p) { V::video(p, "douyin")["media_url"] = t.videoFile("empty.mp4", 0); },
                        {{"video_error", kUnreadable}}},
        ValidationCase {"kuaishouEmptyVideoFile", "kuaishou",
                        [](V& t, Json& p) { V::video(p, "kuaishou")["media_url"] = t.videoFile("empty.mp4", 0); }, {{"video_error", kUnreadable}}},
        ValidationCase {"shipinhaoEmptyVideoFile", "shipinhao",
                        [](V& t, Json& p) { V::video(p, "shipinhao")["media_url"] = t.videoFile("empty.mp4", 0); }, {{"video_error", kUnreadable}}},
        ValidationCase {"douyinTextUnderAVideosNameWithTheProbe", "douyin",
                        [](V& t, Json& p) {
                            // The probe must be in place before validate runs, because that is
                            // when the file is read.
                            V::probeWithFfmpeg();
                            V::video(p, "douyin")["media_url"] = t.textFile("note.mp4");
                        },
                        {{"video_error", kUnreadable}}},
        ValidationCase {"shipinhaoTextUnderAVideosNameWithTheProbe", "shipinhao",
                        [](V& t, Json& p) {
                            V::probeWithFfmpeg();
                            // The same text file as in the douyin row shows that shipinhao uses
                            // the probe as well and reports the same message.
                            V::video(p, "shipinhao")["media_url"] = t.textFile("note.mp4");
                        },
                        {{"video_error", kUnreadable}}},
        ValidationCase {"douyinARealVideoPassesTheProbe", "douyin",
                        [](V& t, Json& p) {
                            V::probeWithFfmpeg();
                            // The default clip has to be replaced here, since zero bytes are not a
                            // video and the installed probe would have to read them.
                            V::video(p, "douyin")["media_url"] = toStd(makeTestVideo(t.m_files, 1));
                        },
                        {}},
        ValidationCase {"douyinCoverOver20MB", "douyin",
                        [](V& t, Json& p) { V::media(p, "douyin")[1]["media_url"] = t.coverUrl(20971521); },
                        {{"image_size_error", "封面大小不能超 20 MB"}}},
        ValidationCase {"douyinLongDescriptionAndTitle", "douyin",
                        [](V&, Json& p) {
                            // One character past the limit of 1000. The row breaks two rules under
                            // different keys and expects both, so the first error must not end the
                            // validation.
                            p["video_desc"] = repeat("字", 1001);
                            // Douyin counts characters, not weight: 31 letters would weigh only
                            // 15.5, yet they exceed the limit of 30.
                            setName(p, repeat("a", 31));
                        },
                        {{"video_desc_error", "视频描述不能超过1000字"}, {"name_error", "标题不能超过30字"}}},
        ValidationCase {"kuaishouUpperCaseMP4Passes", "kuaishou",
                        [](V& t, Json& p) { V::video(p, "kuaishou")["media_url"] = t.videoFile("clip.MP4", 10); }, {}},
        ValidationCase {"kuaishouTooLargeAndWrongFormatKeepsTheFormat", "kuaishou",
                        [](V& t, Json& p) { V::video(p, "kuaishou")["media_url"] = t.videoFile("big.flv", k2GiB + 1); },
                        {{"video_error", kKuaishouFormats}}},
        ValidationCase {"kuaishou1801Passes", "kuaishou", [](V& t, Json& p) { setDuration(t, p, "kuaishou", 1801); }, {}},
        ValidationCase {"kuaishou1801AndAHalf", "kuaishou", [](V& t, Json& p) { setDuration(t, p, "kuaishou", 1801.5); },
                        {{"video_error", "视频时长不能超过30分钟"}}},
        ValidationCase {"kuaishouCollectionNeedsPublic", "kuaishou",
                        [](V&, Json& p) {
                            p["collection"] = R"({"collectionId": "9"})";
                            // The rule needs both a collection and a visibility other than public;
                            // the next row leaves this field at its default and passes.
                            p["visibility_type"] = 2;
                        },
                        {{"visibility_type_error", "设置了合集，可见范围必须是公开"}}},
        ValidationCase {"kuaishouCollectionWhenPublicPasses", "kuaishou",
                        [](V&, Json& p) { p["collection"] = R"({"collectionId": "9"})"; }, {}},
        ValidationCase {"kuaishouClearedCollectionPassesAnyVisibility", "kuaishou",
                        [](V&, Json& p) {
                            // The text is not empty but holds an object without a collection,
                            // which must count as none. The visibility stays at the value refused
                            // above, so only this field makes the difference.
                            p["collection"] = "{}";
                            p["visibility_type"] = 2;
                        },
                        {}},
        ValidationCase {"kuaishouCoverUnder500Bytes", "kuaishou",
                        [](V& t, Json& p) { V::media(p, "kuaishou")[1]["media_url"] = t.coverUrl(499); },
                        {{"image_size_error", "封面大小不能小于 500b"}}},
        ValidationCase {"kuaishouCoverOver5MB", "kuaishou",
                        [](V& t, Json& p) { V::media(p, "kuaishou")[1]["media_url"] = t.coverUrl(5242881); },
                        {{"image_size_error", "封面大小不能超 5 MB"}}},
        ValidationCase {"shipinhaoUpperCaseMP4", "shipinhao",
                        [](V& t, Json& p) { V::video(p, "shipinhao")["media_url"] = t.videoFile("clip.MP4", 10); },
                        {{"video_error", "视频文件格式不正确，仅支持mp4、mov"}}},
        ValidationCase {"shipinhaoFiveCharacterName", "shipinhao", [](V&, Json& p) { setName(p, "五个字标题"); },
                        {{"name_error", "短标题不能少于6字"}}},
        ValidationCase {"shipinhaoLongNameWithExclamationEndsWithTheCharacterRule", "shipinhao",
                        [](V&, Json& p) { setName(p, repeat("a", 20) + "!"); }, {{"name_error", "短标题包含特殊字符"}}},
        ValidationCase {"shipinhaoNameOfAllowedMarksPasses", "shipinhao", [](V&, Json& p) { setName(p, "《标题》：好?%,+"); }, {}},
        ValidationCase {"shipinhao7201Passes", "shipinhao", [](V& t, Json& p) { setDuration(t, p, "shipinhao", 7201); }, {}},
        ValidationCase {"shipinhao7202", "shipinhao", [](V& t, Json& p) { setDuration(t, p, "shipinhao", 7202); },
                        {{"video_error", "视频时长不能超过2小时"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A logged-out account, a check that throws, a post without links and a link without its account
// all have to give the same message, so the user is not shown the cause.
INSTANTIATE_TEST_SUITE_P(
    Login, ValidationTest,
    ::testing::Values(
        ValidationCase {"loggedOutAccount", "toutiao", [](V& t, Json&) { t.m_loggedIn = false; },
                        {{"login_status_error", "@platform.publish_validate_account_invalid"}}},
        ValidationCase {"aCheckThatThrows", "zhihu",
                        [](V&, Json& p) { p["zhihu_view_cookies"][0]["from_cookie"]["platform_username"] = "抛出"; },
                        {{"login_status_error", "@platform.publish_validate_account_invalid"}}},
        ValidationCase {"noLinksStillRunsTheOtherRules", "xhs",
                        [](V&, Json& p) {
                            // No links means there is no account to check, and that must count as
                            // a failed login rather than as nothing to report.
                            p["xhs_view_cookies"] = Json::array();
                            // One character past the limit of 20, added to show that a failed
                            // login does not keep the title rule from running.
                            setName(p, repeat("题", 21));
                        },
                        {{"login_status_error", "@platform.publish_validate_account_invalid"},
                         {"title_length_error", "标题长度不能超过 20 个字符"}}},
        ValidationCase {"aLinkWithoutItsAccount", "douyin", [](V&, Json& p) { p["douyin_view_cookies"][0].erase("from_cookie"); },
                        {{"login_status_error", "@platform.publish_validate_account_invalid"}}}),
    [](const auto& info) { return std::string(info.param.name); });

const std::string kBjhTitle = "@platform.publish.bjh.titleHintTextLength";
const std::string kToutiaoLength = "@platform.publish.toutiao.titleErrorLength";
// Shares the key title_error with the length message, so a title gets one or the other. An empty
// title gets this one, while "abc", weighing 1.5, gets the length message.
const std::string kToutiaoCharacter = "@platform.publish.toutiao.titleErrorCharInvalid";
// One picture in the text matches the one cover of the valid bjh post. With the default text,
// which has none, the post fails because it has more covers than pictures.
const QString kImageDocument = QStringLiteral(
    R"({"document": {"type": "page", "children": [{"type": "image", "data": {"url": "https://img.example/a.png"}}]}})");

// The bjh rows fix a weight from 8 to 30, both included: 15 ASCII letters weigh 7.5 and fail, 60
// weigh 30 and pass, 61 weigh 30.5 and fail, and four emoji weigh 4 * 2 = 8 and pass. Content that
// cannot be parsed counts as an empty text for toutiao and gives its content error.
INSTANTIATE_TEST_SUITE_P(
    Article, ValidationTest,
    ::testing::Values(
        ValidationCase {"bjhSixteenAsciiPasses", "bjh", {}, {}, kImageDocument},
        ValidationCase {"bjhFifteenAscii", "bjh", [](V&, Json& p) { setName(p, repeat("a", 15)); }, {{"title_length_error", kBjhTitle}},
                        kImageDocument},
        ValidationCase {"bjhSixtyAsciiPass", "bjh", [](V&, Json& p) { setName(p, repeat("a", 60)); }, {}, kImageDocument},
        ValidationCase {"bjhSixtyOneAscii", "bjh", [](V&, Json& p) { setName(p, repeat("a", 61)); },
                        {{"title_length_error", kBjhTitle}}, kImageDocument},
        ValidationCase {"bjhThirtyCjkPass", "bjh", [](V&, Json& p) { setName(p, repeat("中", 30)); }, {}, kImageDocument},
        ValidationCase {"bjhThirtyOneCjk", "bjh", [](V&, Json& p) { setName(p, repeat("中", 31)); },
                        {{"title_length_error", kBjhTitle}}, kImageDocument},
        ValidationCase {"bjhFourEmojiWeighEight", "bjh", [](V&, Json& p) { setName(p, "😀😀😀😀"); }, {}, kImageDocument},
        ValidationCase {"bjhMoreCoverImagesThanInTheText", "bjh", {},
                        {{"content_image_error", "内容中包含的图片数量不能少于封面图片数量"}}},
        ValidationCase {"bjhTripleWithOneImage", "bjh", [](V&, Json& p) { p["cover_type"] = 3; },
                        {{"image_size_error", "当前封面图片不足三张"}}, kImageDocument},
        ValidationCase {"bjhNoCoverLayout", "bjh", [](V&, Json& p) { p["cover_type"] = 0; },
                        {{"image_count_error", "封面图片至少需要添加一张"}}, kImageDocument},
        ValidationCase {"toutiaoEmptyTitle", "toutiao", [](V&, Json& p) { setName(p, ""); }, {{"title_error", kToutiaoCharacter}}},
        ValidationCase {"toutiaoThreeLetters", "toutiao", [](V&, Json& p) { setName(p, "abc"); }, {{"title_error", kToutiaoLength}}},
        ValidationCase {"toutiaoFourLettersPass", "toutiao", [](V&, Json& p) { setName(p, "abcd"); }, {}},
        ValidationCase {"toutiaoAsciiExclamation", "toutiao", [](V&, Json& p) { setName(p, "标题!"); },
                        {{"title_error", kToutiaoCharacter}}},
        ValidationCase {"toutiaoFullWidthExclamationPasses", "toutiao", [](V&, Json& p) { setName(p, "标题！"); }, {}},
        ValidationCase {"toutiaoCustomCoverAlwaysFails", "toutiao", [](V&, Json& p) { p["cover_type"] = -1; },
                        {{"image_count_error", "@platform.publish.toutiao.uploadCoverError"}}},
        ValidationCase {"toutiaoNoCoverNeverFails", "toutiao",
                        [](V&, Json& p) {
                            // Without a cover layout the missing pictures below must not matter,
                            // although bjh refuses the same value.
                            p["cover_type"] = 0;
                            V::media(p, "toutiao") = Json::array();
                        },
                        {}},
        ValidationCase {"toutiaoEmptyDocument", "toutiao", {}, {{"content_error", "@platform.publish.toutiao.contentLengthError"}},
                        QStringLiteral("not a document")},
        ValidationCase {"xhsOnlyTheThirdImageIsNamed", "xhs",
                        [](V& t, Json& p) {
                            V::media(p, "xhs").push_back(V::mediaRow("xhs", "image", t.coverUrl(499)));
                            // This is the third picture after the valid one and the 499-byte one.
                            // The number in the message counts from 1, and the earlier two are not
                            // named in it.
                            V::media(p, "xhs").push_back(V::mediaRow("xhs", "image", t.coverUrl(20971521)));
                        },
                        {{"image_size_error", "3th,@platform.publish.xhs.coverImageSizeError"}}},
        ValidationCase {"xhsWithoutImages", "xhs", [](V&, Json& p) { V::media(p, "xhs") = Json::array(); },
                        {{"image_size_error", "@platform.publish.xhs.uploadImageErrorAtLeastOne"}}},
        ValidationCase {"xhsLongNote", "xhs", [](V&, Json& p) { p["publish_content"] = repeat("😀", 1001); },
                        {{"content_length_error", "@platform.publish.xhs.contentLengthOverLimit"}}},
        ValidationCase {"zhihuEightCharacters", "zhihu", {}, {{"content_length_error", "@platform.publish.zhihu.contentLengthError"}},
                        QString::fromStdString(
                            R"({"document": {"type": "page", "children": [{"type": "paragraph", "data": {"delta": [{"insert": "八个字的正文内容"}]}}]}})")},
        ValidationCase {"zhihuEmptyTopics", "zhihu", [](V&, Json& p) { p["bind_topics"] = "{}"; },
                        {{"bind_topics", "@platform.publish.zhihu.bindTopicsErrorAtLeastOne"}}},
        ValidationCase {"zhihuNoTopics", "zhihu", [](V&, Json& p) { p["bind_topics"] = ""; },
                        {{"bind_topics", "@platform.publish.zhihu.bindTopicsErrorAtLeastOne"}}},
        ValidationCase {"zhihuFourTopics", "zhihu",
                        [](V&, Json& p) { p["bind_topics"] = R"({"1": "a", "2": "b", "3": "c", "4": "d"})"; },
                        {{"bind_topics", "@platform.publish.zhihu.bindTopicsErrorNotAllowExceed"}}},
        ValidationCase {"zhihuOneCharacterTitleAndSmallCover", "zhihu",
                        [](V& t, Json& p) {
                            setName(p, "题");
                            // Article posts hold their picture at index 0. The title and the cover
                            // are broken together and use different keys, so both errors are
                            // expected.
                            V::media(p, "zhihu")[0]["media_url"] = t.coverUrl(499);
                        },
                        {{"title_length_error", "@platform.publish.zhihu.titleHintTextLength"},
                         {"image_size_error", "@platform.publish.zhihu.coverImageSizeError"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Calls the two helpers without a fixture, since they need neither a back end nor an account.
TEST(TitleRules, weightByCodePointAndCheckToutiaoTitles)
{
    // The weights are multiples of one half, which a double holds exactly, so plain equality is
    // sound. The last entry adds up to 0.5 + 0.5 for the space + 1 + 2 = 4.
    const std::vector<std::pair<QString, double>> weights {
        {QStringLiteral("a"), 0.5}, {QStringLiteral("中"), 1}, {QStringLiteral("😀"), 2}, {QStringLiteral("！"), 2},
        {QStringLiteral("a 中😀"), 4}};
    for (const auto& [text, weight] : weights)
        EXPECT_EQ(weightedLength(text), weight) << text.toStdString();
    // Characters take precedence over length: the empty title and two emoji, which weigh 4, are
    // both reported as invalid characters. 0x4E2D is "中" with weight 1, so 30 of them fit and 31
    // are too long.
    const std::vector<std::pair<QString, TitleCheckResult>> titles {
        {QString(), TitleCheckResult::invalidCharacter},
        {QStringLiteral("《标题》“引”—｜？，：！"), TitleCheckResult::valid},
        {QStringLiteral("😀😀"), TitleCheckResult::invalidCharacter},
        {QStringLiteral("中"), TitleCheckResult::tooShort},
        {QString(31, QChar(0x4E2D)), TitleCheckResult::tooLong},
        {QString(30, QChar(0x4E2D)), TitleCheckResult::valid}};
    for (const auto& [text, result] : titles)
        EXPECT_EQ(checkTitle(text), result) << text.toStdString();
}

} // namespace
} // namespace ltt::publish::test
