#include "platforms/request_signer.h"

#include "core/app_config.h"
#include "desktop/run_to_end.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ltt::test {

using namespace ltt::platforms;

TEST(RequestSignerTest, xiaohongshuInputsAreWrittenIntoTheScriptAsJsonLiterals)
{
    const QString script = QStringLiteral("var a = getSign(param1, JSON.parse(param2)); var b = getSign(param1, JSON.parse(param2));");
    const QString bound = bindXhsSigningScript(script, QStringLiteral("/api/x'y\"z), alert(1"), Json {{"k", "v\"w"}});
    const QString call = QStringLiteral(R"(getSign("/api/x'y\"z), alert(1", {"k":"v\"w"}))");
    EXPECT_EQ(bound, QStringLiteral("var a = ") + call + QStringLiteral("; var b = ") + call + QLatin1Char(';'));
    EXPECT_EQ(bindXhsSigningScript(QStringLiteral("getSign(param1, JSON.parse(param2))"), QStringLiteral("/p"), Json()),
              QStringLiteral("getSign(\"/p\", null)"));
}

TEST(RequestSignerTest, toutiaoInputsAreWrittenIntoTheScriptAsJsonLiterals)
{
    const QString bound = bindToutiaoSigningScript(QStringLiteral("x = getABogus(param1, param2, param3);"),
                                                   QStringLiteral("https://h/p?q=1'"), QStringLiteral("a=\"); alert(1); (\""),
                                                   QStringLiteral("UA\n2"));
    EXPECT_EQ(bound, QStringLiteral(R"(x = getABogus("https://h/p?q=1'", "a=\"); alert(1); (\"", "UA\n2");)"));
}

TEST(RequestSignerTest, anUnconfiguredScriptRaisesSignerUnavailable)
{
    AppConfig::instance().loadText(QStringLiteral("BASE_URL=http://127.0.0.1:1\nXHS_SIGNING_SCRIPT=/nonexistent/xhs-sign.js"));
    setRequestSigner(nullptr);
    EXPECT_THROW(runToEnd(signXhsRequest(QStringLiteral("/api/galaxy/user/info"))), SignerUnavailable);
    AppConfig::instance().loadText(QStringLiteral("BASE_URL=http://127.0.0.1:1"));
    EXPECT_THROW(runToEnd(signXhsRequest(QStringLiteral("/api/galaxy/user/info"))), SignerUnavailable);
    AppConfig::instance().clear();
}

TEST(RequestSignerTest, theSigningScriptRunsInAHiddenPageWithItsInputsIntact)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("xhs-sign.js"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("function getSign(path, data) {\n"
               "  return {'X-s': path, 'X-t': 1700000000, 'n': 12.05, 'data': JSON.stringify(data)};\n"
               "}\n"
               "getSign(param1, JSON.parse(param2));\n");
    file.close();
    AppConfig::instance().loadText(QStringLiteral("BASE_URL=http://127.0.0.1:1\nXHS_SIGNING_SCRIPT=") + path);
    setRequestSigner(nullptr);

    const QString quoted = QStringLiteral("/api/sns/v1/note?q=a'b\"c");
    const QMap<QString, QString> values = runToEnd(signXhsRequest(quoted, Json {{"title", "岚'拓\""}}));
    EXPECT_EQ(values.value(QStringLiteral("X-s")), quoted);
    EXPECT_EQ(values.value(QStringLiteral("X-t")), QStringLiteral("1700000000"));
    EXPECT_EQ(values.value(QStringLiteral("n")), QStringLiteral("12.05"));
    EXPECT_EQ(values.value(QStringLiteral("data")), QStringLiteral(R"({"title":"岚'拓\""})"));
    AppConfig::instance().clear();
}

TEST(RequestSignerTest, theToutiaoScriptRunsInAHiddenPageAndAnswersItsText)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("toutiao-sign.js"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("function getABogus(address, body, agent) { return [address, body, agent].join('|'); }\n"
               "getABogus(param1, param2, param3);\n");
    file.close();
    AppConfig::instance().loadText(QStringLiteral("BASE_URL=http://127.0.0.1:1\nTOUTIAO_SIGNING_SCRIPT=") + path);
    setRequestSigner(nullptr);

    const QList<Json> inputs {Json("https://mp.toutiao.com/p?x='1'"), Json("title=%E5%B2%9A\"&x=1"), Json("UA/1.0")};
    const Json result = runToEnd(requestSigner().sign(SigningScript::toutiao, inputs));
    EXPECT_EQ(result, Json("https://mp.toutiao.com/p?x='1'|title=%E5%B2%9A\"&x=1|UA/1.0"));
    AppConfig::instance().clear();
}

} // namespace ltt::test
