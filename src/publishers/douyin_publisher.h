#pragma once

// The Douyin publisher: the post's video as the first account, with its cover, description,
// topics, mentions, collection, place and schedule. The run checks the file, takes the CSRF
// token of the second of two HEAD requests, the account's Douyin id (unless it is known) and the
// upload credentials, uploads video and cover, and submits the create request; it reports 10,
// 15, 20, 80, 90 and 100, then the result. The pending post is marked published after every run
// that reached the upload.

#include "publishers/douyin_upload.h"
#include "publishers/publisher_frame.h"

#include "publish/model/pending_post_records.h"

#include <optional>
#include <vector>

namespace ltt::publishers {

inline constexpr const char* kDouyinRiskText = "发布失败:系统检测到你的账号存在风险，请前往官方进行短信验证后在发布";
inline constexpr const char* kDouyinRunFailed = "发布失败，请查看详细错误信息";

struct DouyinTopic {
    QString chaName;
    qint64 viewCount = 0;
    QString cid;
};

struct DouyinMention {
    QString nickName;
    QString uid;
};

struct DouyinPublishData {
    QString accountKey;
    QString videoPath;
    QString coverPath;
    std::optional<std::vector<DouyinTopic>> topics;
    std::optional<std::vector<DouyinMention>> mentions;
    QString text;
    qint64 visibilityType = 0;
    qint64 download = 0;
    std::optional<QString> mixId;
    std::optional<qint64> mixOrder;
    std::optional<qint64> timing;
    std::optional<QString> poiId;
    std::optional<QString> poiName;
    qint64 shouldSync = 0;
};

// The data of one publish. Raises AppException when the post lacks its video or cover. The
// optional settings that do not read are logged ("【douyin:发布数据解析异常】") and left unset
// from the first failing one on.
[[nodiscard]] DouyinPublishData buildDouyinPublishData(const publish::ViewDouyinEntity& draft, const QString& accountKey);

// The create request's form ("video_id=…&…"); the video id and cover URI come from the commits.
[[nodiscard]] QString buildAwemeCreateForm(const DouyinPublishData& data, const QString& coverUri, const QString& videoId);

// The upload-and-create run; never raises, the failures are in the outcome.
[[nodiscard]] QCoro::Task<DouyinPublishOutcome> publishDouyinVideo(QString cookie, PublishProgress onProgress, DouyinPublishData data,
                                                                   QString userId);

// The publish operation.
[[nodiscard]] QCoro::Task<> publishDouyin(const publish::ViewDouyinEntity& draft, PublishProgress onProgress);

class DouyinPublisher : public publish::DouyinPublisher {
public:
    using publish::DouyinPublisher::DouyinPublisher;
    [[nodiscard]] QCoro::Task<> publish(workspace::ViewEntity view, PublishProgress onProgress) override;
};

} // namespace ltt::publishers
