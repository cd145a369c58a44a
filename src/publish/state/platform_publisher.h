#pragma once

// Everything that differs between the seven publishing platforms sits behind PlatformPublisher:
// one object per pending post (or none, for creating pending posts), made afresh for every use
// and never kept in the state. Creating and updating pending posts are the same table-driven
// requests on every platform and live here; validation and publishing belong to the platform
// publishers library, which registers its classes (subclasses of the seven below) through
// registerPublisherFactory from the composition root, so that this library links none of them.
// The seven below already carry their platform's validation rules; publishing is the site
// publishers' own.

#include "models/json.h"
#include "publish/model/pending_post_records.h"
#include "workspace/view_entity.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ltt::publish {

// One successful publication as a publisher reports it; a platform reports only what it knows.
struct PublishResult {
    std::optional<QString> publishId;
    std::optional<QString> docId;
    std::optional<QString> title;
    std::optional<QString> cover;
    // {"publish_id", "doc_id", "title", "cover"}, an absent field as null
    [[nodiscard]] Json toJson() const;
    LTT_FIELDS(PublishResult, publishId, docId, title, cover)
    friend bool operator==(const PublishResult&, const PublishResult&) = default;
};

// The named values of one progress report; each may be left out.
struct ProgressReport {
    std::optional<QString> status;   // "success" or "failed"
    std::optional<qint64> errorCode; // -1 for an error inside the publisher, else the site's own
    Json response;                   // the site's answer or an error text
    std::optional<PublishResult> publishData;
};

// (bound-account id, progress 0..100, the named values)
using PublishProgress = std::function<void(const QString& accountId, double progress, const ProgressReport& report)>;

// What a platform's requests are made of.
struct PlatformTraits;

class PlatformPublisher {
public:
    virtual ~PlatformPublisher();
    PlatformPublisher(const PlatformPublisher&) = delete;
    PlatformPublisher& operator=(const PlatformPublisher&) = delete;

    // The platform key ("baijiahao", "douyin", …).
    [[nodiscard]] QString platform() const;
    // The pending post this publisher works on; none for one made to create pending posts.
    [[nodiscard]] const std::optional<PendingPost>& draft() const { return m_draft; }
    // Validation errors, error key -> message; a later message under a key replaces the earlier.
    [[nodiscard]] const Json& errors() const { return m_errors; }
    Json& errors() { return m_errors; }

    // POSTs the platform's creation of pending posts for `accountIds` on `view`; true when the
    // back end accepted. Never raises: a failure is logged ("【word:创建待发布数据异常】") when
    // the request could not be made, and silent when the back end refused.
    [[nodiscard]] QCoro::Task<bool> createDraft(workspace::ViewEntity view, QStringList accountIds) const;

    // POSTs the changed panel fields (`data`, data key -> value) of the held pending post and
    // answers the post as the back end stored it, or none. Never raises.
    [[nodiscard]] QCoro::Task<std::optional<PendingPost>> update(Json data) const;
    // The request body of update(): "id", then the accepted keys in the platform's order under
    // their wire names.
    [[nodiscard]] Json updateBody(const Json& data) const;

    // Fills errors(). The base knows no rules of any platform, so it always refuses: a post must
    // never pass unchecked.
    [[nodiscard]] virtual QCoro::Task<> validate(workspace::ViewEntity view);
    // Submits the pending post as its first linked account, reporting through `onProgress`.
    // The base submits nothing and reports a failure for the first account.
    [[nodiscard]] virtual QCoro::Task<> publish(workspace::ViewEntity view, PublishProgress onProgress);

protected:
    PlatformPublisher(const PlatformTraits& traits, std::optional<PendingPost> draft);

private:
    const PlatformTraits& m_traits;
    std::optional<PendingPost> m_draft;
    Json m_errors = Json::object();
};

// The seven publishers: each holds a pending post of its platform's record type.
template <typename Record>
class DraftPublisher : public PlatformPublisher {
public:
    using DraftRecord = Record;
    explicit DraftPublisher(std::optional<Record> draft = std::nullopt);
    // The platform's rules (publish_validation.h); a publisher without a pending post has
    // nothing to test.
    [[nodiscard]] QCoro::Task<> validate(workspace::ViewEntity view) override;
    // The held pending post with its own type.
    [[nodiscard]] const Record* typedDraft() const
    {
        return draft() ? &std::get<Record>(*draft()) : nullptr;
    }
};

class BjhPublisher : public DraftPublisher<ViewBjhEntity> {
public:
    using DraftPublisher::DraftPublisher;
};
class DouyinPublisher : public DraftPublisher<ViewDouyinEntity> {
public:
    using DraftPublisher::DraftPublisher;
};
class KuaishouPublisher : public DraftPublisher<ViewKuaishouEntity> {
public:
    using DraftPublisher::DraftPublisher;
};
class ShipinhaoPublisher : public DraftPublisher<ViewShipinhaoEntity> {
public:
    using DraftPublisher::DraftPublisher;
};
class ToutiaoPublisher : public DraftPublisher<ViewToutiaoEntity> {
public:
    using DraftPublisher::DraftPublisher;
};
class XhsPublisher : public DraftPublisher<ViewXhsEntity> {
public:
    using DraftPublisher::DraftPublisher;
};
class ZhihuPublisher : public DraftPublisher<ViewZhihuEntity> {
public:
    using DraftPublisher::DraftPublisher;
};

// Makes the publisher of one platform for a pending post of that platform, or without one. The
// publisher it answers must be of that platform.
using PublisherFactory = std::function<std::unique_ptr<PlatformPublisher>(std::optional<PendingPost> draft)>;

// Installs the factory of one platform key; an empty factory brings back the built-in class.
void registerPublisherFactory(const QString& platformKey, PublisherFactory factory);
// Every platform back to its built-in class (tests).
void clearPublisherFactories();

// The publisher of the record's type holding the record. Throws AppException "Unknown publisher
// type." when the installed factory answers no publisher of that platform.
[[nodiscard]] std::unique_ptr<PlatformPublisher> publisherForDraft(const PendingPost& draft);
// The publisher of a platform key without a pending post; none for a key that is not one of the
// seven (or whose factory answers none).
[[nodiscard]] std::unique_ptr<PlatformPublisher> publisherForPlatform(const QString& platformKey);
// One new publisher per pending post, in order; posts whose factory answers none are skipped.
[[nodiscard]] std::vector<std::unique_ptr<PlatformPublisher>> collectPublishers(const std::vector<PendingPost>& drafts);

} // namespace ltt::publish
