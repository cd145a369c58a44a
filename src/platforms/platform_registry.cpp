#include "platforms/platform_registry.h"

#include "core/app_config.h"
#include "core/logging.h"
#include "core/translator.h"

#include <QRegularExpression>
#include <QSet>

#include <array>

namespace ltt::platforms {

namespace {

struct RegistryRow {
    const char* key;
    const char* displayName;
    const char* productionHost;
    const char* pathAndFragment; // fixed; only the host is a setting
};

// In the order in which a key is matched.
constexpr std::array<RegistryRow, 16> kRegistryRows {{
    {"douyin", "抖音", "creator.douyin.com", ""},
    {"toutiao", "今日头条", "mp.toutiao.com", "/profile_v4/index"},
    {"xiaohongshu", "小红书", "creator.xiaohongshu.com", "/creator/home"},
    {"zhihu", "知乎", "www.zhihu.com", "/creator/manage/creation/article"},
    {"shipinhao", "视频号", "channels.weixin.qq.com", ""},
    {"kuaishou", "快手", "cp.kuaishou.com", ""},
    {"baijiahao", "百家号", "baijiahao.baidu.com", "/builder/theme/bjh/login"},
    {"weixin", "公众号", "mp.weixin.qq.com", ""},
    {"bilibili", "哔哩哔哩", "passport.bilibili.com", "/login"},
    {"acfun", "AcFun", "www.acfun.cn", "/login"},
    {"miaopai", "秒拍", "creator.miaopai.com", "/login"},
    {"yidianhao", "一点号", "mp.yidianzixun.com", "/#/Home"},
    {"weibo", "微博", "weibo.com", "/"},
    {"wangyi", "网易号", "mp.163.com", "/login.html#/"},
    {"pinduoduo", "多多视频", "live.pinduoduo.com", "/login/anchor"},
    {"souhuhao", "搜狐号", "mp.sohu.com", "/mpfe/v4/login"},
}};

// Platforms whose names the application shows, in the order they are tested: the sixteen of the
// registry and others that appear in the back end's data although no account can be bound there.
constexpr std::array<const char*, 43> kNamedPlatformKeys {
    "toutiao", "zhihu", "xiaohongshu", "douyin", "shipinhao", "kuaishou", "baijiahao", "acfun", "aiqiyi",
    "baiduzhidao", "baobaoshu", "baobaozhidao", "bilibili", "caifuhao", "csdn", "dayuhao", "douban", "douyu",
    "haokanshipin", "heimaotousu", "huya", "jianshu", "mangguotv", "meipai", "meiyou", "miaopai", "pinduoduo",
    "pipixia", "qichezhijia", "qiehao", "souhuhao", "souhushipin", "taipinyang", "tengxunshipin", "wangyi",
    "weibo", "weishi", "weixin", "xiguashipin", "ximalaya", "xueqiu", "yiche", "yidianhao",
};

const RegistryRow* registryRow(const QString& key)
{
    for (const RegistryRow& row : kRegistryRows) {
        if (key == QLatin1String(row.key))
            return &row;
    }
    return nullptr;
}

bool isUsableHost(const QString& host)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*(:[0-9]{1,5})?$)"));
    return pattern.match(host).hasMatch();
}

} // namespace

const QStringList& platformKeys()
{
    static const QStringList keys = [] {
        QStringList out;
        for (const RegistryRow& row : kRegistryRows)
            out << QString::fromLatin1(row.key);
        return out;
    }();
    return keys;
}

QString siteHostSetting(const QString& key)
{
    return key.toUpper() + QStringLiteral("_SITE_HOST");
}

QString siteHost(const QString& key)
{
    const RegistryRow* row = registryRow(key);
    if (!row)
        return {};
    const QString production = QString::fromLatin1(row->productionHost);
    const QString setting = siteHostSetting(key);
    QString configured;
    try {
        configured = AppConfig::instance().value(setting.toLatin1().constData()).trimmed();
    } catch (const ConfigNotLoaded&) {
        return production;
    }
    if (configured.isEmpty())
        return production;
    if (!isUsableHost(configured)) {
        static QSet<QString> reported;
        if (!reported.contains(setting)) {
            reported.insert(setting);
            logWarn(QStringLiteral("[PlatformRegistry] %1 is not a host name (\"%2\"); using %3")
                        .arg(setting, configured, production));
        }
        return production;
    }
    return configured;
}

std::optional<PlatformDescriptor> platformDescriptorFor(const QString& key)
{
    const RegistryRow* row = registryRow(key);
    if (!row)
        return std::nullopt;
    return PlatformDescriptor {
        .loginUrl = QStringLiteral("https://") + siteHost(key) + QString::fromLatin1(row->pathAndFragment),
        .displayName = QString::fromUtf8(row->displayName),
        .key = QString::fromLatin1(row->key),
    };
}

QString platformDisplayName(const QString& key)
{
    for (const char* named : kNamedPlatformKeys) {
        if (key == QLatin1String(named))
            return translate(QStringLiteral("platform.") + key);
    }
    return key;
}

} // namespace ltt::platforms
