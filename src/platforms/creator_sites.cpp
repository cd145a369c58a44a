/*
 * Resolves each creator site to the origin and host that requests go to. One constant table ties a
 * site to its setting, its production origin and, for some, a registry key, and the per-site
 * lookups start from that row. An origin is chosen in steps: a usable configured value first, then
 * the registry's login host, then the production origin. The host is derived from the chosen
 * origin, so the two move together. Nothing is kept between calls here, so each call reads the
 * configuration again.
 */
#include "platforms/creator_sites.h"

#include "core/app_config.h"
#include "platforms/platform_registry.h"

#include <QUrl>

#include <array>

namespace ltt::platforms {

namespace {

struct SiteRow {
    CreatorSite site;
    const char* setting;
    const char* productionOrigin;
    const char* registryKey; // the platform whose login host this is, or null
};

// The count is part of the type: a 26th row does not compile until it is raised, while a row taken
// out without lowering it leaves a zeroed row at the end.
constexpr std::array<SiteRow, 25> kSiteRows {{
    {CreatorSite::douyinCreator, "DOUYIN_CREATOR_ORIGIN", "https://creator.douyin.com", "douyin"},
    {CreatorSite::toutiaoMedia, "TOUTIAO_MEDIA_ORIGIN", "https://mp.toutiao.com", "toutiao"},
    {CreatorSite::xiaohongshuCreator, "XIAOHONGSHU_CREATOR_ORIGIN", "https://creator.xiaohongshu.com", "xiaohongshu"},
    {CreatorSite::zhihuMain, "ZHIHU_MAIN_ORIGIN", "https://www.zhihu.com", "zhihu"},
    {CreatorSite::channelsCreator, "SHIPINHAO_CREATOR_ORIGIN", "https://channels.weixin.qq.com", "shipinhao"},
    {CreatorSite::kuaishouCreator, "KUAISHOU_CREATOR_ORIGIN", "https://cp.kuaishou.com", "kuaishou"},
    {CreatorSite::kuaishouPublic, "KUAISHOU_PUBLIC_ORIGIN", "https://www.kuaishou.com", nullptr},
    {CreatorSite::baijiahao, "BAIJIAHAO_ORIGIN", "https://baijiahao.baidu.com", "baijiahao"},
    {CreatorSite::acfunMember, "ACFUN_MEMBER_ORIGIN", "https://member.acfun.cn", nullptr},
    {CreatorSite::bilibiliApi, "BILIBILI_API_ORIGIN", "https://api.bilibili.com", nullptr},
    {CreatorSite::bilibiliMember, "BILIBILI_MEMBER_ORIGIN", "https://member.bilibili.com", nullptr},
    {CreatorSite::miaopaiCreator, "MIAOPAI_CREATOR_ORIGIN", "https://creator.miaopai.com", "miaopai"},
    {CreatorSite::pinduoduoLive, "PINDUODUO_LIVE_ORIGIN", "https://live.pinduoduo.com", "pinduoduo"},
    {CreatorSite::sohuMedia, "SOHU_MEDIA_ORIGIN", "https://mp.sohu.com", "souhuhao"},
    {CreatorSite::neteaseMedia, "NETEASE_MEDIA_ORIGIN", "https://mp.163.com", "wangyi"},
    {CreatorSite::weiboMain, "WEIBO_MAIN_ORIGIN", "https://weibo.com", "weibo"},
    {CreatorSite::weixinPlatform, "WEIXIN_PLATFORM_ORIGIN", "https://mp.weixin.qq.com", "weixin"},
    {CreatorSite::yidianMedia, "YIDIAN_MEDIA_ORIGIN", "https://mp.yidianzixun.com", "yidianhao"},
    {CreatorSite::zhihuColumn, "ZHIHU_COLUMN_ORIGIN", "https://zhuanlan.zhihu.com", nullptr},
    {CreatorSite::zhihuImageApi, "ZHIHU_IMAGE_API_ORIGIN", "https://api.zhihu.com", nullptr},
    {CreatorSite::zhihuPictureStore, "ZHIHU_PICTURE_STORE_ORIGIN", "https://zhihu-pics-upload.zhimg.com", nullptr},
    {CreatorSite::xiaohongshuApi, "XIAOHONGSHU_API_ORIGIN", "https://edith.xiaohongshu.com", nullptr},
    {CreatorSite::xiaohongshuMain, "XIAOHONGSHU_MAIN_ORIGIN", "https://www.xiaohongshu.com", nullptr},
    {CreatorSite::douyinVideoUpload, "DOUYIN_VIDEO_UPLOAD_ORIGIN", "https://vod.bytedanceapi.com", nullptr},
    {CreatorSite::douyinImageUpload, "DOUYIN_IMAGE_UPLOAD_ORIGIN", "https://imagex.bytedanceapi.com", nullptr},
}};

// Linear search by enumerator. A value without a row gets the first row, so the reference returned
// is valid for any input.
const SiteRow& rowOf(CreatorSite site)
{
    for (const SiteRow& row : kSiteRows) {
        if (row.site == site)
            return row;
    }
    return kSiteRows.front();
}

} // namespace

// May be called before the configuration is loaded: ConfigNotLoaded is caught here and reads as an
// unset setting.
QString configuredOrigin(const char* key)
{
    QString origin;
    try {
        origin = AppConfig::instance().value(key, QString()).trimmed();
    } catch (const ConfigNotLoaded&) {
        return {};
    }
    // A loop, so that "host//" also ends as "host"; callers append paths that begin with their own
    // slash.
    while (origin.endsWith(QLatin1Char('/')))
        origin.chop(1);
    return origin;
}

QString creatorSiteSetting(CreatorSite site)
{
    return QString::fromLatin1(rowOf(site).setting);
}

// Follows the table's order, one entry for each row.
QStringList creatorSiteSettings()
{
    QStringList settings;
    for (const SiteRow& row : kSiteRows)
        settings << QString::fromLatin1(row.setting);
    return settings;
}

QString creatorSiteOrigin(CreatorSite site)
{
    const SiteRow& row = rowOf(site);
    const QString origin = configuredOrigin(row.setting);
    const QUrl url(origin);
    // A configured value that is no http or https address with a host is passed over silently. A
    // bare host name, for example, parses as a path and leaves host() empty.
    if (!origin.isEmpty() && url.isValid() && !url.host().isEmpty()
        && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")))
        return origin;
    // Rows with a registry key end here, so their productionOrigin is not reached. The scheme is
    // fixed to https; plain http needs the site's own setting.
    if (row.registryKey)
        return QStringLiteral("https://") + siteHost(QString::fromLatin1(row.registryKey));
    return QString::fromLatin1(row.productionOrigin);
}

QString creatorSiteHost(CreatorSite site)
{
    const QUrl url(creatorSiteOrigin(site));
    // port() is -1 when the origin names none, so only a written port is appended, as in
    // "host:8443".
    return url.port() > 0 ? url.host() + QLatin1Char(':') + QString::number(url.port()) : url.host();
}

} // namespace ltt::platforms
