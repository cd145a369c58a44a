#pragma once

// Formatting helpers shared by every page.

#include "models/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace ltt {

// An ISO-8601 time shown in local time as "yyyy-MM-dd HH:mm:ss"; "" when it cannot be read.
QString formatDateTime(const QString& iso);
QString formatDateTime(const QDateTime& time);

// A scheduled time as the publish-time control writes it ("yyyy-MM-dd HH:mm:ss", local time) or
// as ISO-8601 (without a zone it is local time too); none when it reads as neither.
std::optional<QDateTime> parseDelayAt(const QString& text);

// The back end takes times as ISO-8601 wall times of UTC+8 followed by "+08:00", with
// milliseconds ("…T10:00:00.000+08:00") where an endpoint wants them.
QString toBackendTime(const QDateTime& time, bool withMilliseconds = false);

// The plain text of an editor document JSON ({"document": {"type": "page", …}}): the text of
// each block, blocks separated by a line break.
QString documentPlainText(const Json& document);

// Validation messages, joined without blanks: "请输入标题", "能力名称至少需要2个字符",
// "标题不能超过50个字符".
QString requiredMessage(const QString& field);
QString minLengthMessage(const QString& field, int count);
QString maxLengthMessage(const QString& field, int count);

// A count as the statistics show it: below 10000 in decimal (negative counts too), then in
// units of ten thousand and of a hundred million (the translations of "numberUnit.tenThousand"
// and "numberUnit.hundredMillion"), a whole quotient without decimals, any other with one.
QString formatCountWithUnit(qint64 count);

// An id made on the device: the current time in milliseconds as decimal text.
QString deviceMadeId();

} // namespace ltt
