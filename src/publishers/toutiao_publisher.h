#pragma once

// The Toutiao publisher: the workspace view as an article, first stored as a draft (reported at
// 20), then, after a pause of one to three seconds, published with its covers (100).

#include "publishers/publisher_frame.h"
#include "publishers/toutiao_site.h"

namespace ltt::publishers {

inline constexpr qint64 kToutiaoDraftFailedCode = 300001;
inline constexpr qint64 kToutiaoPublishFailedCode = 300002;

struct ToutiaoPublishOptions {
    ImageCache imageCache; // the registry's cloud storage when none
    // The pause between draft and publish; the timer when none.
    std::function<QCoro::Task<>(std::chrono::seconds)> pause;
};

// The two requests as `account`, reported through `onProgress`.
[[nodiscard]] QCoro::Task<> runToutiao(const ToutiaoSiteClient& client, platforms::PlatformEntity account, PublishProgress onProgress,
                                       ToutiaoPublishOptions options = {});

// The publish operation: the run as the post's first account, then the mark-published request
// (skipped when the run raised). Nothing at all for a post without accounts.
[[nodiscard]] QCoro::Task<> publishToutiao(const publish::ViewToutiaoEntity& draft, workspace::ViewEntity view,
                                           PublishProgress onProgress, ToutiaoPublishOptions options = {});

class ToutiaoPublisher : public publish::ToutiaoPublisher {
public:
    explicit ToutiaoPublisher(std::optional<publish::ViewToutiaoEntity> draft = std::nullopt, ToutiaoPublishOptions options = {});
    [[nodiscard]] QCoro::Task<> publish(workspace::ViewEntity view, PublishProgress onProgress) override;

private:
    ToutiaoPublishOptions m_options;
};

} // namespace ltt::publishers
