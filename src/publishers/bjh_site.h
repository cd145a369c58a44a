#pragma once

// The Baijiahao creator-site requests of a publish, in the name of one account: app info, the
// base and edit tokens, keyword and title recommendations, the image chooser, placing pictures
// (by address or upload), crop recommendation and cut, and the article publish. Each is one
// exchange; none retries. Answers count only with a 200 (the app info reads whatever comes), are
// decoded by the charset their Content-Type names (ISO-8859-1 when none) and are checked by key
// kind: numbers keep their integer part, a missing key or null is empty, another kind fails.

#include "platforms/site_client.h"

#include "models/json.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <utility>
#include <vector>

namespace ltt::publishers {

using BjhPairs = std::vector<std::pair<QString, QString>>;

// name=value pairs joined with "&", nothing encoded.
[[nodiscard]] QString bjhJoinPairs(const BjhPairs& pairs);
// Ten of A–Z, a–z, 0–9 and ".jpeg".
[[nodiscard]] QString randomJpegFileName();
// The integer part of a number field; 0 when it is missing or null.
[[nodiscard]] qint64 bjhNumber(const Json& object, std::string_view key);

// The body in the charset the answer names, ISO-8859-1 when it names none.
[[nodiscard]] QString bjhAnswerText(const platforms::SiteResponse& response);
// The answer as the record `name` (its key → kind table); SiteTransportError when it is none.
[[nodiscard]] Json readBjhAnswer(const platforms::SiteResponse& response, const char* name);

struct BjhTokenResult {
    qint64 code = 0;
    QString msg = QStringLiteral("ok");
    QString token;
};

class BjhSiteClient {
public:
    explicit BjhSiteClient(QString cookie);

    [[nodiscard]] QCoro::Task<Json> fetchBjhAppInfo() const;
    [[nodiscard]] QCoro::Task<BjhTokenResult> fetchBjhBaseToken() const;
    [[nodiscard]] QCoro::Task<BjhTokenResult> fetchBjhEditToken(QString baseToken) const;
    [[nodiscard]] QCoro::Task<Json> recommendBjhKeywords(QString title, QString content) const;
    [[nodiscard]] QCoro::Task<Json> recommendBjhTitles(QString pairsText) const;
    [[nodiscard]] QCoro::Task<Json> syncBjhChosenImages(QString text) const;
    [[nodiscard]] QCoro::Task<Json> chooseBjhImages(QString text) const;
    [[nodiscard]] QCoro::Task<Json> getImgFromUrl(QString url) const;
    [[nodiscard]] QCoro::Task<Json> uploadBjhPicture(qint64 appId, QByteArray bytes) const;
    [[nodiscard]] QCoro::Task<Json> getCoordRcmdAsync(qint64 width, qint64 height, QString url, QString type) const;
    [[nodiscard]] QCoro::Task<Json> cutBjhPicture(qint64 x, qint64 y, qint64 w, qint64 h, QString src, QString type) const;
    [[nodiscard]] QCoro::Task<Json> publishBjhArticle(QString token, QString form) const;

private:
    [[nodiscard]] QCoro::Task<Json> postForm(QString path, QByteArray body, const char* failure, const char* record,
                                             bool placement = false) const;

    QString m_cookie;
};

} // namespace ltt::publishers
