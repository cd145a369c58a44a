#pragma once

// The web sites of the platforms that the connectors and publishers reach. Each origin is a
// setting ("ACFUN_MEMBER_ORIGIN"); a site that is also a platform's login host follows that
// host's setting in the registry unless its own origin setting is given.

#include <QString>
#include <QStringList>

namespace ltt::platforms {

enum class CreatorSite {
    douyinCreator,
    toutiaoMedia,
    xiaohongshuCreator,
    zhihuMain,
    channelsCreator,
    kuaishouCreator,
    kuaishouPublic,
    baijiahao,
    acfunMember,
    bilibiliApi,
    bilibiliMember,
    miaopaiCreator,
    pinduoduoLive,
    sohuMedia,
    neteaseMedia,
    weiboMain,
    weixinPlatform,
    yidianMedia,
    zhihuColumn,       // the column site where articles are written and published
    zhihuImageApi,     // the image service of articles and covers
    zhihuPictureStore, // the object store the image service has pictures put into
    xiaohongshuApi,    // the API host that takes Xiaohongshu notes
    xiaohongshuMain,   // the main site, whose place search the note's panel uses
    douyinVideoUpload, // the video upload service, signed requests
    douyinImageUpload, // the image upload service of covers
};

// The configuration key of the site's origin.
QString creatorSiteSetting(CreatorSite site);
// "https://host" (no trailing slash): the setting, else the production origin.
QString creatorSiteOrigin(CreatorSite site);
// The host (with a port when the origin names one).
QString creatorSiteHost(CreatorSite site);

// The settings that move one creator site elsewhere (local stand-ins), every site's.
QStringList creatorSiteSettings();

// The origin a setting holds, trimmed and without a trailing slash; empty when it is unset.
QString configuredOrigin(const char* key);

} // namespace ltt::platforms
