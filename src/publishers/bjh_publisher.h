#pragma once

// The Baijiahao publisher: the workspace view as an image-text article of the post's first
// account. It fetches the account's app id and a publish token, asks for keyword and title
// recommendations, places the body's pictures on the site and rewrites their addresses, places
// and crops the covers and the vertical cover, and submits the article form; it reports 10, 15,
// 20, 30 and the result at 100. Unlike the other platforms it sends no mark-published request.

#include "publishers/bjh_site.h"
#include "publishers/publisher_frame.h"

#include "publish/model/pending_post_records.h"

#include <functional>
#include <optional>
#include <vector>

namespace ltt::publishers {

inline constexpr const char* kBjhImageTextFailed = "发布失败，请查看详细错误信息";

struct BjhPublishData {
    QString taskId;
    QString title;
    std::optional<QStringList> covers; // the chosen media addresses, none when none were chosen
    std::optional<QString> verticalCover;
    QString content;
    qint64 publishTime = 0;
    // As the debug log prints it.
    [[nodiscard]] Json toJson() const;
};

struct BjhPublishOutcome {
    qint64 code = 0;
    QString msg = QStringLiteral("ok");
    QString taskId;
    QString errorInfo;
    QString publishId;
    [[nodiscard]] Json toJson() const;
};

struct BjhSyncedImage {
    QString bosUrl;
};

struct BjhCovers {
    Json coverImages = Json::array();    // {"src", "cropData": {"x", "y", "width", "height"}, "machine_chooseimg", "isLegal"}
    Json coverImagesMap = Json::array(); // {"src", "originSrc"}
};

// A random pause before each picture and around each cut; tests replace it.
using BjhPause = std::function<QCoro::Task<>()>;
struct BjhPublishOptions {
    BjhPause pause; // 500 to 1000 ms on the timer when none
};

// Raises AppException when the post has no media list.
[[nodiscard]] BjhPublishData buildBjhPublishData(const publish::ViewBjhEntity& draft, const QString& accountId);

[[nodiscard]] QCoro::Task<QString> bjhDocumentToHtml(std::optional<QString> content);
// The whole HTML document with the body's pictures placed; one synced entry per placed picture.
[[nodiscard]] QCoro::Task<QString> rewriteBjhContentImages(const BjhSiteClient& client, qint64 appId, QString html,
                                                           std::vector<BjhSyncedImage>& synced, BjhPublishOptions options = {});
[[nodiscard]] QCoro::Task<BjhCovers> prepareBjhCovers(const BjhSiteClient& client, qint64 appId, QStringList sources,
                                                      BjhPublishOptions options = {});
[[nodiscard]] QCoro::Task<QString> prepareBjhVerticalCover(const BjhSiteClient& client, qint64 appId, QString source);

// The article form: pairs sorted by name, "_cover_images_map" first and "vertical_cover" last.
[[nodiscard]] QString buildBjhPublishForm(const BjhPublishData& data, const QString& html, const BjhCovers& covers,
                                          const QString& verticalCover);

[[nodiscard]] QCoro::Task<BjhPublishOutcome> publishBjhImageText(const BjhSiteClient& client, qint64 appId, BjhPublishData data,
                                                                 QString publishToken, PublishProgress onProgress,
                                                                 BjhPublishOptions options = {});
[[nodiscard]] QCoro::Task<> publishBjhAccount(workspace::ViewEntity view, publish::ViewBjhEntity draft, platforms::PlatformEntity account,
                                              PublishProgress onProgress, BjhPublishOptions options = {});
[[nodiscard]] QCoro::Task<> publishBaijiahao(const publish::ViewBjhEntity& draft, workspace::ViewEntity view, PublishProgress onProgress,
                                             BjhPublishOptions options = {});

class BjhPublisher : public publish::BjhPublisher {
public:
    explicit BjhPublisher(std::optional<publish::ViewBjhEntity> draft = std::nullopt, BjhPublishOptions options = {});
    [[nodiscard]] QCoro::Task<> publish(workspace::ViewEntity view, PublishProgress onProgress) override;

private:
    BjhPublishOptions m_options;
};

} // namespace ltt::publishers
