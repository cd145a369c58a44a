#pragma once

// The Douyin creator site's media user information, shared by the publisher (which needs the
// account's uid) and the statistics collection (which reads its counts).

#include "models/errors.h"
#include "models/json.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace ltt::publishers {

// The user info answered with a status other than 200. Its text stays the publisher's
// "Failed to load media user info"; the status tells a refused login (401, 403) from an outage.
class DouyinUserInfoStatusError : public AppException {
public:
    explicit DouyinUserInfoStatusError(int status);
    int status() const { return m_status; }

private:
    int m_status;
};

// GET "/web/api/media/user/info" with the account's "cookie" and the browser's "user-agent":
// the decoded answer, not yet judged. Another status than 200 raises DouyinUserInfoStatusError,
// a body that is no JSON SiteTransportError.
[[nodiscard]] QCoro::Task<Json> fetchDouyinMediaUserInfo(QString cookie);

struct DouyinUser {
    qint64 awemeCount = 0;
    qint64 followerCount = 0;
    qint64 followingCount = 0;
    QString nickname;
    QString region;
    QString secUid;
    QString shortId;
    QString totalFavorited;
    QString uid;
    QString uniqueId;
    std::optional<QString> signature;
    std::optional<qint64> status;
    std::optional<qint64> verificationType;

    friend bool operator==(const DouyinUser&, const DouyinUser&) = default;
};

// Every one of the ten counts and names must be there in its kind; the other three may be
// missing. Raises SiteTransportError naming the field otherwise.
[[nodiscard]] DouyinUser douyinUserFromJson(const Json& user);

} // namespace ltt::publishers
