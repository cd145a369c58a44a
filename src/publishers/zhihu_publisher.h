#pragma once

// The Zhihu publisher: the workspace view as a column article (draft, content with its
// pictures, cover, topics, publish), reported at 20, 40, 60, 80 and 100, then, when the pending
// post names a question, the article as an answer to it.

#include "publishers/publisher_frame.h"
#include "publishers/zhihu_site.h"

#include <vector>

namespace ltt::publishers {

// Error codes of the failed steps.
inline constexpr qint64 kZhihuDraftFailed = 100001;
inline constexpr qint64 kZhihuContentFailed = 100002;
inline constexpr qint64 kZhihuCoverFailed = 100003;
inline constexpr qint64 kZhihuTopicFailed = 100004;
inline constexpr qint64 kZhihuPublishFailed = 100005;

struct ZhihuPublishOptions {
    ImageCache imageCache; // the registry's cloud storage when none
};

// Runs the steps for `accounts` (the publisher passes its one) and reports through `onProgress`.
// A transport failure of the draft, content or publish request raises out of the run.
[[nodiscard]] QCoro::Task<> runZhihuSteps(const ZhihuSiteClient& client, std::vector<platforms::PlatformEntity> accounts,
                                          PublishProgress onProgress, ZhihuPublishOptions options = {});

// The publish operation: the steps as the post's first account, then the mark-published request
// (skipped when the steps raised). Nothing at all for a post without accounts.
[[nodiscard]] QCoro::Task<> publishZhihu(const publish::ViewZhihuEntity& draft, workspace::ViewEntity view,
                                         PublishProgress onProgress, ZhihuPublishOptions options = {});

class ZhihuPublisher : public publish::ZhihuPublisher {
public:
    explicit ZhihuPublisher(std::optional<publish::ViewZhihuEntity> draft = std::nullopt, ZhihuPublishOptions options = {});
    [[nodiscard]] QCoro::Task<> publish(workspace::ViewEntity view, PublishProgress onProgress) override;

private:
    ZhihuPublishOptions m_options;
};

} // namespace ltt::publishers
