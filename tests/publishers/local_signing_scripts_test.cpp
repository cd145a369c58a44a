#include "local-backend/stand_in_signatures.h"

#include "core/app_config.h"
#include "desktop/run_to_end.h"
#include "platforms/request_signer.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

namespace ltt::test {

using namespace ltt::platforms;

// The scripts `make run` configures must sign as the stand-in recomputes, or every local publish
// would be refused.
TEST(LocalSigningScriptsTest, theLocalScriptsSignInTheHiddenPageAsTheStandInRecomputes)
{
    AppConfig::instance().loadText(QStringLiteral("BASE_URL=http://127.0.0.1:1\nTOUTIAO_SIGNING_SCRIPT=%1\nXHS_SIGNING_SCRIPT=%2")
                                       .arg(sourcePath(QStringLiteral("tools/local-backend/signing/toutiao-sign.js")),
                                            sourcePath(QStringLiteral("tools/local-backend/signing/xhs-sign.js"))));
    setRequestSigner(nullptr);

    const std::string address = "https://mp.toutiao.com/mp/agw/article/publish?source=mp&msToken=a%3D";
    // Percent escapes, both kinds of quote and a non-ASCII agent would show any difference in
    // quoting or encoding between the two sides.
    const std::string body = "title=%E5%B2%9A%E6%8B%93&content=%3Cp%3E'\"%3C%2Fp%3E";
    const std::string agent = "Mozilla/5.0 岚";
    const Json aBogus = runToEnd(requestSigner().sign(SigningScript::toutiao, {Json(address), Json(body), Json(agent)}));
    EXPECT_EQ(aBogus, Json(backend::standInToutiaoSignature(address, body, agent)));

    const Json form {{"common", {{"title", "周末'\"笔记"}, {"desc", "#旅行[话题]#"}, {"ats", Json::array()}}}, {"video_info", nullptr}};
    const QMap<QString, QString> signature = runToEnd(signXhsRequest(QStringLiteral("/web_api/sns/v2/note"), form));
    // The expected value covers form.dump(), so the signer has to sign exactly that serialization.
    EXPECT_EQ(signature.value(QStringLiteral("X-s")), toQString(backend::standInXhsSignature("/web_api/sns/v2/note", form.dump())));
    EXPECT_FALSE(signature.value(QStringLiteral("X-t")).isEmpty());
    AppConfig::instance().clear();
}

} // namespace ltt::test
