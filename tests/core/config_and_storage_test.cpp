/*
 * Pins the text-level behaviour of the configuration reader, the key-value store, the date and
 * message formatters and the translator. Some of what they read is shared by the whole process:
 * environment variables, the C library's time zone and the single Translator instance. Tests that
 * change the run mode, the zone or the language therefore end by setting it again, and a new test
 * here has to do the same or it will alter the ones that run after it.
 */
#include "core/app_config.h"
#include "core/formatting.h"
#include "core/key_value_storage.h"
#include "core/translator.h"
#include "support/temp_data_dir.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace ltt {
namespace {

TEST(AppConfig, readingBeforeLoadingFailsAndFileValuesLoad)
{
    AppConfig config;
    EXPECT_THROW(config.value(AppConfig::kWebsiteUrl), ConfigNotLoaded);
    // Covers a comment line, a blank line, a bare value and a quoted one whose quotes must be
    // stripped. No platform is named here, so the value expected from appPlatform() does not come
    // from this text.
    config.loadText(QStringLiteral("# comment\nBASE_URL=http://127.0.0.1:1\n\nWEBSITE_URL=\"https://example.test\"\n"));
    EXPECT_EQ(config.baseUrl(), QStringLiteral("http://127.0.0.1:1"));
    EXPECT_EQ(config.websiteUrl(), QStringLiteral("https://example.test"));
    EXPECT_EQ(config.appPlatform(), QStringLiteral("windows"));
}

TEST(AppConfig, runModeFollowsTheTestVariable)
{
    EXPECT_EQ(integrationModeFromEnvironment(), IntegrationMode::unitTest);
    // The first check needs the variable to be set already by whatever starts the tests. Its value
    // is kept so that the rest of the run stays in unit-test mode.
    const QByteArray saved = qgetenv(kUnitTestVariable);
    qunsetenv(kUnitTestVariable);
    EXPECT_EQ(integrationModeFromEnvironment(), IntegrationMode::release);
    qputenv(kUnitTestVariable, saved);
}

TEST(KeyValueStorage, missingKeyIsAbsentAndValuesSurviveANewInstance)
{
    test::TempDataDir dir;
    const QString path = dir.file(QStringLiteral("settings.ini"));
    {
        // The inner scope destroys this store before a second one opens the same path, so the
        // later reads can only be answered from the file.
        KeyValueStorage store(path);
        const auto missing = store.get(QStringLiteral("nothing"));
        ASSERT_FALSE(missing.ok());
        EXPECT_EQ(missing.error(), ApiError(ErrorCode::Internal, QString()));
        EXPECT_TRUE(store.set(QStringLiteral("ukeyprod"), QStringLiteral("{\"token\":\"秘密\"}")).ok());
        EXPECT_TRUE(store.set(QStringLiteral("settings.notifications"), QStringLiteral("true")).ok());
        EXPECT_TRUE(store.set(QStringLiteral("gone"), QStringLiteral("x")).ok());
        EXPECT_TRUE(store.remove(QStringLiteral("gone")).ok());
    }
    KeyValueStorage again(path);
    EXPECT_EQ(again.get(QStringLiteral("ukeyprod")).value(), QStringLiteral("{\"token\":\"秘密\"}"));
    EXPECT_TRUE(again.flag(QStringLiteral("settings.notifications")));
    EXPECT_FALSE(again.get(QStringLiteral("gone")).ok());
    // The mask keeps just the group and other read bits, and both must be clear because the file
    // holds a token.
    EXPECT_EQ(QFileInfo(path).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
}

TEST(Formatting, dateTimesAndValidationTexts)
{
    // With the zone at UTC+8 the expected text shows the same wall clock as the input's own
    // offset. tzset makes the C library take up the new variable.
    qputenv("TZ", "Asia/Shanghai");
    tzset();
    EXPECT_EQ(formatDateTime(QStringLiteral("2024-05-01T08:00:00+08:00")), QStringLiteral("2024-05-01 08:00:00"));
    EXPECT_EQ(formatDateTime(QStringLiteral("garbage")), QString());
    qunsetenv("TZ");
    tzset();

    EXPECT_EQ(requiredMessage(QStringLiteral("标题")), QStringLiteral("请输入标题"));
    EXPECT_EQ(minLengthMessage(QStringLiteral("能力名称"), 2), QStringLiteral("能力名称至少需要2个字符"));
    EXPECT_EQ(maxLengthMessage(QStringLiteral("标题"), 50), QStringLiteral("标题不能超过50个字符"));
}

TEST(Formatting, delayAtReadsThePublishTimeControlsFormAndIso)
{
    // A text without an offset is read as local time, with either a space or a T between date and
    // time, while a trailing Z makes it UTC. Empty or unreadable text gives nullopt.
    const QDateTime local(QDate(2024, 5, 1), QTime(8, 0));
    EXPECT_EQ(parseDelayAt(QStringLiteral("2024-05-01 08:00:00")), local);
    EXPECT_EQ(parseDelayAt(QStringLiteral("2024-05-01T08:00:00")), local);
    EXPECT_EQ(parseDelayAt(QStringLiteral("2024-05-01T08:00:00Z")), QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC));
    EXPECT_EQ(parseDelayAt(QString()), std::nullopt);
    EXPECT_EQ(parseDelayAt(QStringLiteral("明天早上")), std::nullopt);
}

TEST(Formatting, backendTimeNamesTheSameInstantInEveryTimeZone)
{
    // 01:30 UTC is 09:30 in UTC+8, wherever the machine is.
    const QDateTime instant(QDate(2024, 5, 1), QTime(1, 30, 0), Qt::UTC);
    // In New York, for example, the instant is 21:30 on 30 April local time, yet the text must
    // still read 09:30 on 1 May with +08:00. The local and the UTC form of the instant are both
    // tried.
    for (const char* zone : {"Asia/Shanghai", "Asia/Tokyo", "UTC", "America/New_York"}) {
        qputenv("TZ", zone);
        tzset();
        EXPECT_EQ(toBackendTime(instant.toLocalTime()), QStringLiteral("2024-05-01T09:30:00+08:00")) << zone;
        EXPECT_EQ(toBackendTime(instant), QStringLiteral("2024-05-01T09:30:00+08:00")) << zone;
    }
    qunsetenv("TZ");
    tzset();
}

TEST(Formatting, documentPlainTextJoinsBlocks)
{
    // The inserts of one block join without a separator, so "a" and "b" give "ab" whatever their
    // attributes, and a nested block starts a line of its own. The innermost paragraph has no
    // children entry, which must be accepted too.
    const Json doc = Json::parse(R"({"document":{"type":"page","data":{},"children":[
        {"type":"heading","data":{"delta":[{"insert":"标题"}]},"children":[]},
        {"type":"paragraph","data":{"delta":[{"insert":"a","attributes":{"bold":true}},{"insert":"b"}]},
         "children":[{"type":"paragraph","data":{"delta":[{"insert":"c"}]}}]}]}})");
    EXPECT_EQ(documentPlainText(doc), QStringLiteral("标题\nab\nc"));
    EXPECT_EQ(documentPlainText(Json()), QString());
}

TEST(Translator, fallsBackToChineseThenToTheKey)
{
    QTemporaryDir dir;
    QFile en(dir.filePath(QStringLiteral("en.json")));
    ASSERT_TRUE(en.open(QIODevice::WriteOnly));
    // In this pattern {} takes the next positional argument and {name} the named one. The table
    // holds a single entry, so the other lookups have to go through the fallbacks.
    en.write(R"({"greeting": {"hello": "Hello {}, {name}"}})");
    en.close();
    Translator& t = Translator::instance();
    ASSERT_TRUE(t.load(QStringLiteral("en"), en.fileName()));
    t.setLocale(QStringLiteral("en"));
    EXPECT_EQ(translate(QStringLiteral("greeting.hello"), {QStringLiteral("A")}, {{QStringLiteral("name"), QStringLiteral("B")}}),
              QStringLiteral("Hello A, B"));
    EXPECT_EQ(translate(QStringLiteral("appName")), QStringLiteral("岚拓拓")); // only in zh-CN
    EXPECT_EQ(translate(QStringLiteral("no.such.key")), QStringLiteral("no.such.key"));
    t.setLocale(QStringLiteral("zh-CN"));
    // Puts the bundled English table back, since the shared instance would otherwise keep the
    // one-entry table for later tests.
    t.load(QStringLiteral("en"), QStringLiteral(":/translations/en.json"));
}

// Only the fallback is read at start; a language is read when it is first chosen.
TEST(Translator, aLanguageChosenLaterIsReadThen)
{
    Translator& t = Translator::instance();
    for (const auto& [locale, welcome] : {std::pair {QStringLiteral("zh-TW"), QStringLiteral("歡迎使用嵐拓拓")},
                                          std::pair {QStringLiteral("en"), QStringLiteral("Welcome to Lantuotuo")},
                                          std::pair {QStringLiteral("zh-CN"), QStringLiteral("欢迎使用岚拓拓")},
                                          std::pair {QStringLiteral("fr"), QStringLiteral("欢迎使用岚拓拓")}}) {
        t.setLocale(locale);
        // There is no table for "fr", so locale() reports the fallback that is really in use and
        // not the requested name.
        EXPECT_EQ(t.locale(), locale == QStringLiteral("fr") ? QStringLiteral("zh-CN") : locale);
        EXPECT_EQ(translate(QStringLiteral("welcomeText")), welcome) << locale.toStdString();
    }
    t.setLocale(QStringLiteral("zh-CN"));
}

TEST(Translator, QtsOwnTextsFollowTheLanguage)
{
    struct Case {
        QString locale;
        QString open;
    };
    Translator& t = Translator::instance();
    for (const Case& c : {Case {QStringLiteral("zh-CN"), QStringLiteral("打开")}, Case {QStringLiteral("en"), QStringLiteral("Open")}}) {
        t.setLocale(c.locale);
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Open"), c.open) << c.locale.toStdString();
    }
    t.setLocale(QStringLiteral("zh-CN"));
    // Only asks that the text differ from its source, which shows that a translation was found
    // without fixing its wording.
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "File &name:"), QStringLiteral("File &name:"));
}

} // namespace
} // namespace ltt
