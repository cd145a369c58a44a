#pragma once

// The WeChat Channels publisher: for the pending post's first account the finder data, the
// upload parameters, the video and cover through the upload service, the clip registration, the
// post with its mentions as a "finderTopicInfo" document, and the new work looked up by its
// cover. Reports 5, 10, 15, 20, the upload's 20…85, 85, 95, 99 and one final 100 in every
// outcome: a step's refusal and an error raised on the way both end in "failed" with a non-zero
// code, and a post whose work never shows up in the list is still a success, without "doc_id".

#include "publish/model/pending_post_records.h"
#include "publishers/shipinhao_site.h"

#include <vector>

namespace ltt::publishers {

inline constexpr qint64 kShipinhaoRealNameRequired = -11224;

struct ShipinhaoPublishOptions {
    // Replaces the timer of every retry pause (tests count the pauses).
    std::function<QCoro::Task<>(std::chrono::seconds)> pause;
};

// The task data of one account ("taskId", "desc", "shortTitle", "video", "uin", "pubType",
// "location", "collection", "event", "effectiveTime"); raises for malformed collection, event or
// video facts.
[[nodiscard]] Json buildShipinhaoTask(const publish::ViewShipinhaoEntity& post, const QString& accountKey);

// The steps for one account: {"code", "msg", "taskId", "errInfo", "publishData"}, "code" 0 for
// success. Errors raised on the way leave it.
[[nodiscard]] QCoro::Task<Json> publishShipinhaoAccount(QString cookie, Json task, PublishProgress onProgress,
                                                        ShipinhaoPublishOptions options = {});

// Builds the tasks of `accounts`, runs them side by side and sends each account's final report.
[[nodiscard]] QCoro::Task<> runShipinhaoTasks(publish::ViewShipinhaoEntity post, std::vector<platforms::PlatformEntity> accounts,
                                              PublishProgress onProgress, ShipinhaoPublishOptions options = {});

// The publish operation: nothing for a post without an account; else the run as the first
// account, then the mark-published request.
[[nodiscard]] QCoro::Task<> publishShipinhao(const publish::ViewShipinhaoEntity& post, PublishProgress onProgress,
                                             ShipinhaoPublishOptions options = {});

class ShipinhaoPublisher : public publish::ShipinhaoPublisher {
public:
    explicit ShipinhaoPublisher(std::optional<publish::ViewShipinhaoEntity> draft = std::nullopt, ShipinhaoPublishOptions options = {});
    [[nodiscard]] QCoro::Task<> publish(workspace::ViewEntity view, PublishProgress onProgress) override;

private:
    ShipinhaoPublishOptions m_options;
};

} // namespace ltt::publishers
