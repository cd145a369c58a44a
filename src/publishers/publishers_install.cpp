/*
 * Gives each platform key a factory that turns the library's untyped pending post into the typed
 * record of one site publisher. One template does this for the seven platforms, so key, record
 * type and publisher class are paired only in installPlatformPublishers.
 */
#include "publishers/publishers.h"

namespace ltt::publishers {

namespace {

// The factory of one platform: its site publisher for a post of its record type, none for
// another record.
template <typename Record, typename SitePublisher>
void installSitePublisher(const char* platformKey)
{
    publish::registerPublisherFactory(QString::fromLatin1(platformKey), [](std::optional<publish::PendingPost> draft) {
        // Without a draft the publisher is still made, holding no record. A draft of another type
        // gives a null pointer: a Zhihu record under "douyin" yields no publisher.
        std::optional<Record> typed;
        if (draft) {
            const auto* record = std::get_if<Record>(&*draft);
            if (!record)
                return std::unique_ptr<publish::PlatformPublisher>();
            typed = *record;
        }
        return std::unique_ptr<publish::PlatformPublisher>(std::make_unique<SitePublisher>(std::move(typed)));
    });
}

} // namespace

void installPlatformPublishers()
{
    installSitePublisher<publish::ViewBjhEntity, BjhPublisher>("baijiahao");
    installSitePublisher<publish::ViewDouyinEntity, DouyinPublisher>("douyin");
    installSitePublisher<publish::ViewKuaishouEntity, KuaishouPublisher>("kuaishou");
    installSitePublisher<publish::ViewShipinhaoEntity, ShipinhaoPublisher>("shipinhao");
    installSitePublisher<publish::ViewToutiaoEntity, ToutiaoPublisher>("toutiao");
    installSitePublisher<publish::ViewXhsEntity, XhsPublisher>("xiaohongshu");
    installSitePublisher<publish::ViewZhihuEntity, ZhihuPublisher>("zhihu");
}

} // namespace ltt::publishers
