#pragma once

// A GET of an absolute address that a pending post names (a cover picture on the web), through
// the creator-site layer so that CREATOR_SITES_URL reaches it too; no headers of its own.

#include "platforms/site_client.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace ltt::publishers {

[[nodiscard]] QCoro::Task<platforms::SiteResponse> getSiteAddress(QString address);

// The bytes of a picture the user's own cloud space holds (a bare object key, or an address on
// that storage), fetched through a signed address as the cover tiles show it; none for a local
// file, an address elsewhere, or when it cannot be had (the reason goes to the log).
[[nodiscard]] QCoro::Task<std::optional<QByteArray>> ownStoragePictureBytes(QString source);

// The bytes of a picture: the user's own stored picture as above; else GET of `source` when `fromAddress` (another status than 200 raises
// AppException `notFound`), else the local file's; none when the file cannot be read, is no regular file or is larger than a
// picture may be.
[[nodiscard]] QCoro::Task<std::optional<QByteArray>> readPictureBytes(QString source, bool fromAddress, QString notFound);

} // namespace ltt::publishers
