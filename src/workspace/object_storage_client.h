#pragma once

// The object-storage client of one run: uploads with a signed PUT and signed GET addresses of
// private objects, on temporary credentials that it fetches on first use and again once they
// have expired. The bucket and region come from the signed-in user's configuration; the
// setting OBJECT_STORAGE_URL sends every request to another origin (a local stand-in in tests)
// while the signatures stay those of the bucket.

#include "models/api_result.h"
#include "models/json.h"
#include "workspace/object_storage_credentials.h"
#include "workspace/oss_signer.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace ltt::workspace {

inline constexpr const char* kObjectStorageUrlSetting = "OBJECT_STORAGE_URL";

struct ObjectStorageConfig {
    QString bucket;
    QString endpoint;       // host of the region, without scheme
    QString originOverride; // "scheme://host[:port]" from the setting; empty in production

    // The bucket's host: bucket "." endpoint.
    QString bucketHost() const { return bucket + QLatin1Char('.') + endpoint; }
    // Where requests go: "https://" + bucketHost(), or the override.
    QString origin() const;

    // "aliyun_bucket" and "aliyun_endpoint" of the user's configs (both required, both texts),
    // and the override from the configuration.
    static Result<ObjectStorageConfig> fromUserConfigs(const Json& configs);
};

using TransferProgress = std::function<void(qint64 done, qint64 total)>;

class ObjectStorageClient : public std::enable_shared_from_this<ObjectStorageClient> {
public:
    using CredentialGetter = std::function<QCoro::Task<Result<StsCredentials>>()>;
    using Clock = std::function<QDateTime()>;

    // Credentials this close to their end are replaced first, so that an upload signed just
    // before the expiry is not refused on arrival.
    static constexpr qint64 kCredentialMarginSeconds = 60;
    // The storage service answers a stalled transfer never; give up after this much silence.
    static constexpr int kTransferTimeoutMs = 60'000;

    ObjectStorageClient(ObjectStorageConfig config, CredentialGetter getCredentials, Clock clock = {});

    const ObjectStorageConfig& config() const { return m_config; }

    // The cached credentials while valid, else fresh ones from the getter (then cached).
    [[nodiscard]] QCoro::Task<Result<StsCredentials>> getValidCredentials();

    // The signed PUT of `bytes` under `key`; answers the object's address (without query). A
    // status outside 200..299 and a transport failure are errors.
    [[nodiscard]] QCoro::Task<Result<QUrl>> putObject(QByteArray bytes, QString key, TransferProgress onSend = {},
                                                      TransferProgress onReceive = {});

    // A GET address of `key` valid for `expirySeconds` from now.
    [[nodiscard]] QCoro::Task<Result<QString>> signObjectUrl(QString key, qint64 expirySeconds);

    // The unsigned PUT request of an upload of `size` bytes under `key`, headers in their order.
    SignedRequest putRequest(const QString& key, qint64 size) const;

    QDateTime now() const;

private:
    ObjectStorageConfig m_config;
    CredentialGetter m_getCredentials;
    Clock m_clock;
    std::optional<StsCredentials> m_credentials;
};

} // namespace ltt::workspace
