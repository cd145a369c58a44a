/*
 * Turns a studio's name and times into the short marks and texts that the views show. The
 * functions keep no state: the time functions take now as a parameter and work on the milliseconds
 * between the two times, with division cutting off the remainder.
 */
#include "studio/studios/studio_format.h"

#include <array>

namespace ltt::studio {

namespace {

constexpr std::array<quint32, 14> kStudioAvatarPalette = {
    0x6F42C1, 0xD73A49, 0x28A745, 0x0366D6, 0xF39C12, 0xE74C3C, 0x3498DB,
    0x2ECC71, 0x9B59B6, 0x34495E, 0xE67E22, 0x95A5A6, 0xF1C40F, 0x2C3E50,
};

} // namespace

QString studioInitial(const QString& name)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("?");
    return name.left(1);
}

quint32 studioAvatarRgb(const QString& name)
{
    const QString initial = studioInitial(name).toLower();
    // The initial is never empty, so at(0) is valid, and the remainder keeps the index within the
    // table. "Alpha" gives "a", and 97 % 14 = 13 picks the last colour, 0x2C3E50.
    return kStudioAvatarPalette[initial.at(0).unicode() % kStudioAvatarPalette.size()];
}

QString formatStudioActiveAgo(const QDateTime& time, const QDateTime& now)
{
    const qint64 ms = time.msecsTo(now);
    // Units are tried from the largest down and the first count above zero wins: 90 minutes are 0
    // days, then 1 hour.
    if (const qint64 days = ms / 86'400'000; days > 0)
        return QString::number(days) + QStringLiteral("天前");
    if (const qint64 hours = ms / 3'600'000; hours > 0)
        return QString::number(hours) + QStringLiteral("小时前");
    if (const qint64 minutes = ms / 60'000; minutes > 0)
        return QString::number(minutes) + QStringLiteral("分钟前");
    return QStringLiteral("刚刚");
}

QString formatStudioCreatedAge(const QDateTime& time, const QDateTime& now)
{
    // Counts full spans of 24 hours, not calendar dates. Further down, 13 days give 13 / 7 = 1
    // week and 29 days give 4.
    const qint64 days = time.msecsTo(now) / 86'400'000;
    if (days <= 0)
        return QStringLiteral("今天");
    if (days < 7)
        return QString::number(days) + QStringLiteral("天前");
    if (days < 30)
        return QString::number(days / 7) + QStringLiteral("周前");
    const QDate date = time.toLocalTime().date();
    return QStringLiteral("%1/%2/%3").arg(date.year()).arg(date.month()).arg(date.day());
}

QString formatStudioUpdateTime(const QDateTime& time, const QDateTime& now)
{
    // Integer division truncates towards zero, so a future time counts down with the same units.
    const qint64 ms = time.msecsTo(now);
    // The distance only picks the unit; the number comes from the signed ms, so 90 minutes ahead
    // gives -5,400,000 / 3,600,000 = -1 hour.
    const qint64 distance = ms < 0 ? -ms : ms;
    constexpr qint64 kMinute = 60'000;
    constexpr qint64 kHour = 60 * kMinute;
    constexpr qint64 kDay = 24 * kHour;
    if (distance < kHour)
        return QString::number(ms / kMinute) + QStringLiteral("分钟前");
    if (distance < kDay)
        return QString::number(ms / kHour) + QStringLiteral("小时前");
    if (distance < 30 * kDay)
        return QString::number(ms / kDay) + QStringLiteral("天前");
    const QDate date = time.toLocalTime().date();
    return QStringLiteral("%1/%2").arg(date.month()).arg(date.day());
}

} // namespace ltt::studio
