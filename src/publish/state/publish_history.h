#pragma once

// The publish history as the history page reads it: past jobs in a form of their own (not
// PublishJob), ten to a page, newest completion first, filtered by keyword, type and the
// completion day; and the load of one page from the back end.

#include "models/json.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace ltt::publish {

// The platform's logo asset of a history key ("xhs" and "xiaohongshu" alike); empty for a key
// without a logo.
QString publishHistoryLogo(const QString& platformKey);
// The platform key a logo asset stands for ("…/xiaohongshu.png" -> "xiaohongshu").
QString publishHistoryLogoKey(const QString& logoAsset);

// One account's outcome, from one entry of the job's "publish_data".
struct PublishHistoryAccountResult {
    QString logoAsset; // empty when "platform" is absent or has no logo
    QString platformAvatar;
    QString platformUsername;
    QString status;
    QString response;
    friend bool operator==(const PublishHistoryAccountResult&, const PublishHistoryAccountResult&) = default;
};

// One row of the history.
struct PublishHistoryRecord {
    QString serial;
    QString cover;
    QString title;
    QString typeLabel;      // "视频" or "图文"
    QString completionTime; // empty without a readable "completed_at"
    QStringList logos;      // the platforms the job went to, in the history's order
    std::vector<PublishHistoryAccountResult> results;
    QString viewId;         // empty without one: the row cannot be edited again
    friend bool operator==(const PublishHistoryRecord&, const PublishHistoryRecord&) = default;
};

// What one load asks for; pages counted from 1.
struct PublishHistoryQuery {
    static constexpr int kPageSize = 10;

    int page = 1;
    QString sort = QStringLiteral("-completed_at");
    QString keyword;
    QString type; // "", "article" or "video"
    std::optional<QDate> start;
    std::optional<QDate> end;
    friend bool operator==(const PublishHistoryQuery&, const PublishHistoryQuery&) = default;
};

// The query parameters in the order the back end is sent them; absent dates go as bare names.
QList<QPair<QString, std::optional<QString>>> publishHistoryParams(const PublishHistoryQuery& query);

// The row at `position` (from 0) of page `page` (from 1). An unreadable "publish_data" leaves
// the row without results and writes a debug line; missing texts stay empty.
PublishHistoryRecord readPublishHistoryRecord(const Json& job, int page, int position);

struct PublishHistoryAnswer {
    int totalPages = 1;
    std::vector<PublishHistoryRecord> rows;
};

// One page; none when the request or its answer fails (written as a debug line).
[[nodiscard]] QCoro::Task<std::optional<PublishHistoryAnswer>> loadPublishHistory(PublishHistoryQuery query);

} // namespace ltt::publish
