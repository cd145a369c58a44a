#pragma once

// Short texts and marks of a studio shared by the studio views: the initial and its colour, how
// long ago it was active, how old it is.

#include <QDateTime>
#include <QString>

namespace ltt::studio {

// The first character of the name, "?" for an empty or blank one.
QString studioInitial(const QString& name);
// 0xRRGGBB of the fourteen avatar colours, picked by the lower-cased initial's first code unit.
quint32 studioAvatarRgb(const QString& name);

// "N天前", "N小时前", "N分钟前" or "刚刚" (also for a time ahead of now).
QString formatStudioActiveAgo(const QDateTime& time, const QDateTime& now = QDateTime::currentDateTime());
// "今天" (also ahead of now), "N天前" below a week, "N周前" below 30 days, else "yyyy/M/d".
QString formatStudioCreatedAge(const QDateTime& time, const QDateTime& now = QDateTime::currentDateTime());
// The studio card's "updated" line: whole minutes below an hour ("N分钟前"), whole hours below a
// day ("N小时前"), whole days below 30 ("N天前"), else the local month and day ("3/7"). A time
// ahead of now keeps the unit its distance picks and counts negatively ("-2小时前").
QString formatStudioUpdateTime(const QDateTime& time, const QDateTime& now = QDateTime::currentDateTime());

} // namespace ltt::studio
