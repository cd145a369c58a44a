#pragma once

// The one way into the user's cloud space for the whole application: uploads (capacity check,
// signed PUT, record on the back end), signed addresses of stored objects, local copies of
// remote pictures, and the image cache manager of the screens. One per run, from the service
// registry.

#include "core/app_paths.h"
#include "models/api_result.h"
#include "models/user_profile.h"
#include "models/value_record.h"
#include "workspace/object_storage_client.h"
#include "workspace/storage_notice.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace ltt::workspace {

class ImageCacheManager;

struct UploadedFile {
    QString objectKey;
    QString resourceId; // the id of the UserResource the back end recorded
    QString url;        // the object's address, without query

    LTT_FIELDS(UploadedFile, objectKey, resourceId, url)
    friend bool operator==(const UploadedFile&, const UploadedFile&) = default;
};

// The file path and the fraction done (0 to 1).
using UploadProgress = std::function<void(const QString& path, double fraction)>;

struct CloudStorageOptions {
    NoticeSink notify;                                      // the log when none
    std::function<QString()> dataDirectory;                 // AppPaths::dataDirectory when none
    std::function<std::optional<UserProfile>()> storedUser; // loadStoredUser when none
    std::function<QDateTime()> clock;                       // the system clock when none
};

class CloudStorageService : public std::enable_shared_from_this<CloudStorageService> {
public:
    static constexpr const char* kImageCacheFolder = kImageCacheFolderName;
    static constexpr qint64 kDefaultSignedUrlExpiry = 600;

    // User-visible texts of the failures.
    static const QString kCredentialsFailed;
    static const QString kCapacityRefused;
    static const QString kUploadFailedPrefix;
    static const QString kNoStorageConfigLog;

    explicit CloudStorageService(CloudStorageOptions options = {});

    void setNoticeSink(NoticeSink notify) { m_options.notify = std::move(notify); }

    // The object-storage client of this run, created on the first call that finds a signed-in
    // user with a storage configuration; none (and one error line) otherwise.
    std::shared_ptr<ObjectStorageClient> initObjectStorage();

    // GET "/api/v1/aliyun-upload-token": the "Credentials" of the answer. A refusal shows
    // kCredentialsFailed and fails with it.
    [[nodiscard]] QCoro::Task<Result<StsCredentials>> fetchUploadCredentials();

    // Never fails towards the caller: a refusal or failure is shown or logged and gives none.
    [[nodiscard]] QCoro::Task<std::optional<UploadedFile>> uploadToCloudSpace(QString filePath, QByteArray bytes,
                                                                                UploadProgress progress = {});
    // Reads the file (off the UI thread) and uploads it; a missing file is logged and gives none.
    [[nodiscard]] QCoro::Task<std::optional<UploadedFile>> uploadLocalFile(QString filePath, UploadProgress progress = {});

    [[nodiscard]] QCoro::Task<Result<QString>> getSignedObjectUrl(QString objectKey, qint64 expirySeconds = kDefaultSignedUrlExpiry);

    // The local copy of a picture in the image cache folder, named by the MD5 of `address`;
    // downloaded once. With `sign`, a bare object key or an address on the user's own storage
    // is fetched through a signed address; any other address is fetched as it is. A failed
    // download gives an error and leaves nothing in the cache.
    [[nodiscard]] QCoro::Task<Result<QString>> cacheRemoteImage(QString address, bool sign = true);

    // "uuid/yyyy/MM/<hash><8 digits>.<ext>"; "" without a signed-in user.
    QString buildObjectKey(const QString& filePath) const;

    // The object key that `address` names in the user's own storage (OssSigner::objectKeyOf): the
    // text itself when it is no web address, the path of an address on the storage domain, the
    // bucket host or the configured storage origin; none for an address anywhere else.
    std::optional<QString> ownObjectKey(const QString& address) const;

    std::shared_ptr<ImageCacheManager> getImageCacheManager();

    QString imageCacheFolder() const;
    // The picture extension of an address: "png", "jpg", "jpeg", "gif" or "webp" as written,
    // else "png".
    static QString imageExtension(const QString& address);
    // The stored user's "aliyun_domain" (prefix of public object addresses), or none.
    std::optional<QString> storageDomain() const;
    // The public address of an object: the storage domain, one "/" and the key; none while the
    // account has no storage domain, where any address made would point at nothing.
    std::optional<QString> publicObjectAddress(const QString& objectKey) const;
    // What the user is told when a picture cannot be put into a work because the account has no
    // storage domain: trying again does not mend that, so it says what is missing.
    static QString missingStorageDomainText();

    // Writes what the cache manager keeps in memory (the registry calls it at a relaunch).
    void dispose();

private:
    std::optional<UserProfile> storedUser() const;
    QDateTime now() const;

    CloudStorageOptions m_options;
    std::shared_ptr<ObjectStorageClient> m_client;
    std::shared_ptr<ImageCacheManager> m_cacheManager;
};

} // namespace ltt::workspace
