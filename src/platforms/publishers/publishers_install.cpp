#include "platforms/publishers/publishers.h"

namespace ltt::publishers {

void installPlatformPublishers()
{
    publish::registerPublisherFactory(QStringLiteral("zhihu"), [](std::optional<publish::PendingPost> draft) {
        std::optional<publish::ViewZhihuEntity> typed;
        if (draft) {
            const auto* record = std::get_if<publish::ViewZhihuEntity>(&*draft);
            if (!record)
                return std::unique_ptr<publish::PlatformPublisher>();
            typed = *record;
        }
        return std::unique_ptr<publish::PlatformPublisher>(std::make_unique<ZhihuPublisher>(std::move(typed)));
    });
}

} // namespace ltt::publishers
