#pragma once

// What the Toutiao and Zhihu converters need of the platform publishers to put a picture into an
// article: the sites' own image services. The publisher that runs the document walk fills these
// with its site client; the converters only know the calls.

#include "models/api_result.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

namespace ltt::convert {

// The publishing account's request headers (with its cookie). Never logged.
using SiteHeaders = QMap<QString, QString>;

// A complete answer of a creator site.
struct SiteAnswer {
    int status = 0;
    QByteArray contentType; // the "Content-Type" header, for the body's character set
    QByteArray body;
};

struct PlatformImageUploads {
    // The site client's platformUploadFile: a multipart POST to its base address + `pathAndQuery`
    // with the headers added and the file in the form field "image". May throw on a transport
    // failure.
    std::function<QCoro::Task<SiteAnswer>(QString pathAndQuery, SiteHeaders headers, QString localFile)> platformUploadFile;
    // uploadZhihuImage: the Zhihu image service's final record of the picture at `address`
    // (hash lookup, upload, status poll). May throw.
    std::function<QCoro::Task<SiteAnswer>(QString address, SiteHeaders headers)> uploadZhihuImage;
    // The local copy of a picture. Default: the registry's CloudStorageService::cacheRemoteImage,
    // signing addresses of the user's own storage.
    std::function<QCoro::Task<Result<QString>>(QString address)> cacheRemoteImage;
};

// The registry's CloudStorageService::cacheRemoteImage, signing addresses of the user's own
// storage: the default of `cacheRemoteImage` above, for the publishers' own uploads too.
[[nodiscard]] QCoro::Task<Result<QString>> cacheWithCloudStorage(QString address);

inline constexpr const char* kToutiaoImageUploadPath =
    "/spice/image?upload_source=20020002&aid=1231&device_platform=web&need_enhance=true";

} // namespace ltt::convert
