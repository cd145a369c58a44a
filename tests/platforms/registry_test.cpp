#include "core/app_config.h"
#include "core/translator.h"
#include "platforms/connector.h"
#include "platforms/platform_registry.h"

#include <gtest/gtest.h>

namespace ltt::test {

using namespace ltt::platforms;

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppConfig::instance().clear();
        AppConfig::instance().loadText(QString());
    }
    void TearDown() override
    {
        AppConfig::instance().clear();
        Translator::instance().setLocale(QStringLiteral("zh-CN"));
    }
};

namespace {

struct RegistryCase {
    const char* key;
    const char* displayName;
    const char* loginUrl;
    const char* loginCookie;
};

// The production hosts of the sites, with the fixed paths and fragments.
const RegistryCase kRegistry[] = {
    {"douyin", "抖音", "https://creator.douyin.com", "sessionid_ss"},
    {"toutiao", "今日头条", "https://mp.toutiao.com/profile_v4/index", "toutiao_sso_user"},
    {"xiaohongshu", "小红书", "https://creator.xiaohongshu.com/creator/home", "access-token-creator.xiaohongshu.com"},
    {"zhihu", "知乎", "https://www.zhihu.com/creator/manage/creation/article", "z_c0"},
    {"shipinhao", "视频号", "https://channels.weixin.qq.com", "sessionid"},
    {"kuaishou", "快手", "https://cp.kuaishou.com", "userId"},
    {"baijiahao", "百家号", "https://baijiahao.baidu.com/builder/theme/bjh/login", "BDUSS"},
    {"weixin", "公众号", "https://mp.weixin.qq.com", "slave_sid"},
    {"bilibili", "哔哩哔哩", "https://passport.bilibili.com/login", "SESSDATA"},
    {"acfun", "AcFun", "https://www.acfun.cn/login", "acPasstoken"},
    {"miaopai", "秒拍", "https://creator.miaopai.com/login", "acPasstoken"},
    {"yidianhao", "一点号", "https://mp.yidianzixun.com/#/Home", "JSESSIONID"},
    {"weibo", "微博", "https://weibo.com/", "XSRF-TOKEN"},
    {"wangyi", "网易号", "https://mp.163.com/login.html#/", "NTES_YD_SESS"},
    {"pinduoduo", "多多视频", "https://live.pinduoduo.com/login/anchor", "L_PASS_ID"},
    {"souhuhao", "搜狐号", "https://mp.sohu.com/mpfe/v4/login", "ppinf"},
};

const char* const kNamedKeys[] = {
    "toutiao", "zhihu", "xiaohongshu", "douyin", "shipinhao", "kuaishou", "baijiahao", "acfun", "aiqiyi",
    "baiduzhidao", "baobaoshu", "baobaozhidao", "bilibili", "caifuhao", "csdn", "dayuhao", "douban", "douyu",
    "haokanshipin", "heimaotousu", "huya", "jianshu", "mangguotv", "meipai", "meiyou", "miaopai", "pinduoduo",
    "pipixia", "qichezhijia", "qiehao", "souhuhao", "souhushipin", "taipinyang", "tengxunshipin", "wangyi",
    "weibo", "weishi", "weixin", "xiguashipin", "ximalaya", "xueqiu", "yiche", "yidianhao",
};

} // namespace

TEST_F(RegistryTest, sixteenPlatformsInTableOrderWithTheirLoginPagesAndLoginCookies)
{
    QStringList keys;
    for (const RegistryCase& row : kRegistry) {
        SCOPED_TRACE(row.key);
        keys << QString::fromLatin1(row.key);
        const auto descriptor = platformDescriptorFor(QString::fromLatin1(row.key));
        ASSERT_TRUE(descriptor);
        EXPECT_EQ(*descriptor, (PlatformDescriptor {QString::fromLatin1(row.loginUrl), QString::fromUtf8(row.displayName),
                                                    QString::fromLatin1(row.key)}));
        const auto connector = platformLoginProbeFor(QString::fromLatin1(row.key));
        ASSERT_TRUE(connector);
        EXPECT_EQ(connector->loginCookieName, QString::fromLatin1(row.loginCookie));
    }
    EXPECT_EQ(platformKeys(), keys);
}

TEST_F(RegistryTest, keysAreMatchedExactly)
{
    for (const char* key : {"Douyin", "", " douyin", "douyin ", "aiqiyi", "bjh", "xhs"}) {
        EXPECT_EQ(platformDescriptorFor(QString::fromLatin1(key)), std::nullopt) << key;
        EXPECT_EQ(platformLoginProbeFor(QString::fromLatin1(key)), std::nullopt) << key;
    }
}

TEST_F(RegistryTest, configuredHostReplacesOnlyTheHost)
{
    AppConfig::instance().set(QStringLiteral("ACFUN_SITE_HOST"), QStringLiteral("127.0.0.1:8443"));
    AppConfig::instance().set(QStringLiteral("XIAOHONGSHU_SITE_HOST"), QStringLiteral("creator.xhs.test:9000"));
    AppConfig::instance().set(QStringLiteral("WANGYI_SITE_HOST"), QStringLiteral("evil.test/path?q"));
    EXPECT_EQ(platformDescriptorFor(QStringLiteral("acfun"))->loginUrl, QStringLiteral("https://127.0.0.1:8443/login"));
    EXPECT_EQ(platformDescriptorFor(QStringLiteral("xiaohongshu"))->loginUrl,
              QStringLiteral("https://creator.xhs.test:9000/creator/home"));
    // The site names its login cookie after its host name, without the port.
    EXPECT_EQ(platformLoginProbeFor(QStringLiteral("xiaohongshu"))->loginCookieName,
              QStringLiteral("access-token-creator.xhs.test"));
    EXPECT_EQ(platformDescriptorFor(QStringLiteral("wangyi"))->loginUrl, QStringLiteral("https://mp.163.com/login.html#/"))
        << "a setting that is no host is not used";
}

TEST_F(RegistryTest, displayNameTranslatesTheFortyThreeKnownKeysInEveryLanguage)
{
    EXPECT_EQ(platformDisplayName(QStringLiteral("weixin")), QStringLiteral("公众号"));
    EXPECT_EQ(platformDisplayName(QStringLiteral("aiqiyi")), QStringLiteral("爱奇艺"));
    EXPECT_EQ(platformDescriptorFor(QStringLiteral("aiqiyi")), std::nullopt);
    for (const char* locale : {"zh-CN", "zh-TW", "en"}) {
        Translator::instance().setLocale(QString::fromLatin1(locale));
        for (const char* key : kNamedKeys) {
            const QString name = platformDisplayName(QString::fromLatin1(key));
            EXPECT_EQ(name, translate(QStringLiteral("platform.") + QLatin1String(key))) << locale << " " << key;
            EXPECT_NE(name, QStringLiteral("platform.") + QLatin1String(key)) << locale << " lacks " << key;
        }
    }
    EXPECT_EQ(platformDisplayName(QStringLiteral("zhihu")), QStringLiteral("Zhihu"));
}

TEST_F(RegistryTest, anyOtherKeyIsItsOwnDisplayName)
{
    for (const char* key : {"Weixin", "WEIBO", "unknown", "", "publish", " zhihu"})
        EXPECT_EQ(platformDisplayName(QString::fromLatin1(key)), QString::fromLatin1(key)) << key;
}

} // namespace ltt::test
