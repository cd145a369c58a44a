#pragma once

// The Xiaohongshu publisher: the pending post's images through upload permits (reported in
// steps up to 90), then the note with its text, topics, mentions, place, privacy and schedule,
// signed and submitted (100).

#include "publishers/publisher_frame.h"
#include "publishers/xhs_site.h"

#include <vector>

namespace ltt::publishers {

inline constexpr qint64 kXhsImagesFailedCode = 200001;
inline constexpr qint64 kXhsSubmitFailedCode = 200002;
// The status of an account whose images all failed; the page reads any status but "success" as
// a failure.
inline constexpr const char* kXhsStatusImagesFailed = "Failed";

using XhsPublishOptions = XhsUploadOptions;

// The images and the note for `accounts` (the publisher passes its one), reported through
// `onProgress`.
[[nodiscard]] QCoro::Task<> runXiaohongshu(const XhsSiteClient& client, std::vector<platforms::PlatformEntity> accounts,
                                           PublishProgress onProgress, XhsPublishOptions options = {});

// The publish operation: the run as the post's first account, then the mark-published request
// (skipped when the run raised). Nothing at all for a post without accounts.
[[nodiscard]] QCoro::Task<> publishXiaohongshu(const publish::ViewXhsEntity& draft, workspace::ViewEntity view,
                                               PublishProgress onProgress, XhsPublishOptions options = {});

class XhsPublisher : public publish::XhsPublisher {
public:
    explicit XhsPublisher(std::optional<publish::ViewXhsEntity> draft = std::nullopt, XhsPublishOptions options = {});
    [[nodiscard]] QCoro::Task<> publish(workspace::ViewEntity view, PublishProgress onProgress) override;

private:
    XhsPublishOptions m_options;
};

} // namespace ltt::publishers
