#pragma once

// The Kuaishou publisher: the pending post's video through the fragment upload, its cover, the
// submit, then the new work looked up among the account's works that wait for publication and
// refreshed until the site says it is published. Reports 10, the upload's 10…80, 80, 90 (with a
// cover image) and one final 100.

#include "publish/model/pending_post_records.h"
#include "publishers/kuaishou_site.h"

#include <vector>

namespace ltt::publishers {

// A mentionable user of the caption.
struct KuaishouMention {
    QString userName;
    QString userId;
};

struct KuaishouPublishForm {
    QString videoPath;
    std::optional<QString> coverSource;
    QString caption;
    std::optional<std::vector<KuaishouMention>> mentions;
    QString domain;
    QString secondDomain;
    std::optional<qint64> publishTime; // milliseconds since the epoch
    std::optional<KuaishouLocation> location;
    std::optional<bool> downloadType;
    std::optional<bool> disableNearbyShow;
    bool allowSameFrame = false;
    qint64 photoStatus = 2;
    std::optional<qint64> collectionId;
};

// Raises for a post without a video and for a malformed location or individualisation.
[[nodiscard]] KuaishouPublishForm buildKuaishouPublishForm(const publish::ViewKuaishouEntity& post);
// "@name" of a mentionable user becomes "@name(O<id>) ".
[[nodiscard]] QString formatKuaishouMentions(const QString& caption, const std::vector<KuaishouMention>& mentions);
[[nodiscard]] Json kuaishouSubmitBody(const KuaishouPublishForm& form, const Json& video, const QString& coverKey, const QString& apiPh);

struct KuaishouPublishOptions {
    // Replaces the timer of every retry pause (tests count the pauses).
    std::function<QCoro::Task<>(std::chrono::seconds)> pause;
};

// The publish operation: nothing for a post without an account; else the run, then the
// mark-published request whatever it reported.
[[nodiscard]] QCoro::Task<> publishKuaishou(const publish::ViewKuaishouEntity& post, PublishProgress onProgress,
                                            KuaishouPublishOptions options = {});

class KuaishouPublisher : public publish::KuaishouPublisher {
public:
    explicit KuaishouPublisher(std::optional<publish::ViewKuaishouEntity> draft = std::nullopt, KuaishouPublishOptions options = {});
    [[nodiscard]] QCoro::Task<> publish(workspace::ViewEntity view, PublishProgress onProgress) override;

private:
    KuaishouPublishOptions m_options;
};

} // namespace ltt::publishers
