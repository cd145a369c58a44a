/*
 * Pure functions over a form, the account list and dates that decide what the task editor accepts
 * and what its schedule and publish sections display. They keep no state besides two constant
 * tables built on first use, and the current day or moment comes in as an argument, so equal
 * inputs give equal answers. Account questions go through one lookup by id. Toggling an account
 * derives the platform list anew, and the save check reads the marks of the chosen accounts, so
 * both rely on the account list carried inside the form.
 */
#include "tasks/editor/core/task_editor_rules.h"

#include <algorithm>
#include <map>

namespace ltt::tasks {

namespace {

// The pointer leads into the given list, so it holds only while that list lives unchanged. An
// unknown id gives nullptr, which callers must test.
const platforms::PlatformEntity* accountWithId(const PlatformAccounts& accounts, const QString& id)
{
    const auto it = std::find_if(accounts.begin(), accounts.end(), [&](const auto& account) { return account.id == id; });
    return it == accounts.end() ? nullptr : &*it;
}

} // namespace

QStringList platformsOfAccounts(const QStringList& accountIds, const PlatformAccounts& accounts)
{
    QStringList platforms;
    for (const QString& id : accountIds) {
        const platforms::PlatformEntity* account = accountWithId(accounts, id);
        if (!account || account->isInvalid)
            continue;
        // The first account of a platform fixes its place: accounts on weibo, zhihu, weibo give
        // weibo, zhihu.
        if (!platforms.contains(account->platform))
            platforms.push_back(account->platform);
    }
    return platforms;
}

TaskForm toggleAccount(const TaskForm& form, const QString& accountId)
{
    TaskFormChanges changes;
    // The empty id stands for the publish switch. Ids and platforms stay unset in the changes, so
    // copyTaskForm keeps them and switching off and on again brings back the same choice.
    if (accountId.isEmpty()) {
        changes.shouldPublish = !form.shouldPublish;
        return copyTaskForm(form, changes);
    }
    QStringList ids = form.targetAccountIds;
    // A removed account that is chosen again goes to the end, so the order of ids, and of the
    // platforms built from them, can change.
    if (ids.contains(accountId))
        ids.removeAll(accountId);
    else
        ids.push_back(accountId);
    // Derived from the whole new id list instead of adding or removing one platform: dropping one
    // of two zhihu accounts must keep zhihu.
    changes.targetPlatformIds = platformsOfAccounts(ids, form.availableAccounts);
    changes.targetAccountIds = ids;
    return copyTaskForm(form, changes);
}

std::optional<QString> taskEditorValidationMessage(const TaskForm& form, const QString& titleText, const QDateTime& now)
{
    // With now at 12:00:00, a time of 11:59:00 still passes and 11:58:59 is refused.
    if (form.scheduledTime < now.addSecs(-kAllowedLatenessSeconds))
        return kPastTimeMessage;
    // Stricter than canSubmitTask: a title of blanks enables the button but stops here.
    if (titleText.trimmed().isEmpty())
        return kEmptyTitleMessage;
    // A stored persona id is enough even when no persona object could be matched to it.
    if (!form.virtualHuman && form.virtualHumanId.value_or(QString()).isEmpty())
        return kNoVirtualHumanMessage;
    if (form.shouldPublish && form.targetAccountIds.isEmpty())
        return kNoAccountMessage;
    // Comparing with true refuses both an unset and a switched-off image generation.
    if (form.shouldPublish && publishMarks(form.targetAccountIds, form.availableAccounts).xiaohongshu
        && form.imageGenerationEnabled != true)
        return kXiaohongshuImagesMessage;
    return std::nullopt;
}

bool canSubmitTask(const QString& titleText, const TaskForm& form)
{
    // Only the cheap conditions that enable the button; the time, the persona and the image rule
    // are left to taskEditorValidationMessage, which reports them in words.
    return !titleText.isEmpty() && (!form.shouldPublish || !form.targetAccountIds.isEmpty());
}

const std::vector<QuickPickChip>& quickPickChips()
{
    static const std::vector<QuickPickChip> chips = {
        {QStringLiteral("今天上午 9 点"), 9, 0},  {QStringLiteral("今天中午 12 点"), 12, 0},
        {QStringLiteral("今天下午 2 点"), 14, 0}, {QStringLiteral("今天晚上 8 点"), 20, 0},
        {QStringLiteral("+15分钟"), -1, 15},      {QStringLiteral("+30分钟"), -1, 30},
        {QStringLiteral("+1小时"), -1, 60},       {QStringLiteral("+2小时"), -1, 120},
        {QStringLiteral("+6小时"), -1, 360},
    };
    return chips;
}

QDateTime quickPickTime(const QuickPickChip& chip, const QDateTime& scheduled, const QDate& today)
{
    // A fixed chip ignores the scheduled time and can name a moment already past: 9:00 picked at
    // 15:00 is set here and refused by the save check.
    if (chip.isFixed())
        return QDateTime(today, QTime(chip.fixedHour, 0));
    // The base is the scheduled time, not now, so repeated picks add up: 10:00 with +15 twice
    // becomes 10:30.
    return scheduled.addSecs(qint64(chip.addMinutes) * 60);
}

bool quickPickHighlighted(const QuickPickChip& chip, const QDateTime& scheduled, const QDate& today)
{
    // A relative chip names no moment of its own that the scheduled time could equal.
    if (!chip.isFixed())
        return false;
    // Seconds are not compared, so 14:00:40 today still highlights the 14:00 chip.
    return scheduled.date() == today && scheduled.time().hour() == chip.fixedHour && scheduled.time().minute() == 0;
}

QString scheduleDateLabel(const QDate& date, const QDate& today)
{
    if (date == today)
        return QStringLiteral("今天");
    if (date == today.addDays(1))
        return QStringLiteral("明天");
    if (date == today.addDays(2))
        return QStringLiteral("后天");
    // Days before today also end up here and show their month and day, without a year.
    return QStringLiteral("%1月%2日").arg(date.month()).arg(date.day());
}

QString scheduleTimeText(const QTime& time)
{
    return QStringLiteral("%1:%2").arg(time.hour(), 2, 10, QLatin1Char('0')).arg(time.minute(), 2, 10, QLatin1Char('0'));
}

QDate datePickerInitialDate(const QDate& scheduled, const QDate& today)
{
    // Both ends are bounded: a date beyond the range comes back as its last day, just as an
    // earlier one becomes today.
    return std::clamp(scheduled, today, today.addDays(kDatePickerDays));
}

QDateTime withScheduleDate(const QDateTime& scheduled, const QDate& date)
{
    // Rebuilt from hour and minute only, so 10:15:42 becomes 10:15:00 on the new date.
    return QDateTime(date, QTime(scheduled.time().hour(), scheduled.time().minute()));
}

QDateTime withScheduleTime(const QDateTime& scheduled, int hour, int minute)
{
    return QDateTime(scheduled.date(), QTime(hour, minute));
}

const std::vector<PublishPlatformInfo>& knownPublishPlatforms()
{
    // The list is built once, on the first call, and lives until the program ends, so callers may
    // keep the reference.
    static const std::vector<PublishPlatformInfo> platforms = [] {
        std::vector<PublishPlatformInfo> list;
        const std::pair<const char*, const char*> entries[] = {
            {"toutiao", "今日头条"}, {"xiaohongshu", "小红书"}, {"zhihu", "知乎"},   {"baijiahao", "百家号"},
            {"douyin", "抖音"},      {"kuaishou", "快手"},      {"shipinhao", "视频号"}, {"weibo", "微博"},
        };
        // The key also names the logo file, so a new entry needs an image called after it: zhihu
        // leads to zhihu.png.
        for (const auto& [key, name] : entries)
            list.push_back({QString::fromLatin1(key), QString::fromUtf8(name),
                            QStringLiteral("assets/images/platform_logos/%1.png").arg(QLatin1String(key))});
        return list;
    }();
    return platforms;
}

PublishPlatformInfo publishPlatformInfo(const QString& key)
{
    for (const PublishPlatformInfo& info : knownPublishPlatforms())
        if (info.key == key)
            return info;
    return {key, key, QStringLiteral("assets/images/platform_logos/default.png")};
}

PlatformAccounts candidateAccounts(const PlatformAccounts& accounts)
{
    const auto known = [](const QString& key) {
        const auto& list = knownPublishPlatforms();
        return std::any_of(list.begin(), list.end(), [&](const auto& info) { return info.key == key; });
    };
    // The map sorts by key, so this list remembers the order in which platforms first appeared.
    // Accounts on weibo, douyin, weibo come out as weibo, weibo, douyin.
    QStringList order;
    std::map<QString, PlatformAccounts> groups;
    for (const platforms::PlatformEntity& account : accounts) {
        if (account.isInvalid || !known(account.platform))
            continue;
        if (!order.contains(account.platform))
            order.push_back(account.platform);
        groups[account.platform].push_back(account);
    }
    PlatformAccounts out;
    for (const QString& platform : order)
        for (const auto& account : groups[platform])
            out.push_back(account);
    return out;
}

PublishMarks publishMarks(const QStringList& accountIds, const PlatformAccounts& accounts)
{
    PublishMarks marks;
    for (const QString& id : accountIds) {
        const platforms::PlatformEntity* account = accountWithId(accounts, id);
        if (!account)
            continue;
        if (account->platform == QLatin1String("xiaohongshu"))
            marks.xiaohongshu = true;
        else if (account->platform == QLatin1String("toutiao"))
            marks.toutiao = true;
    }
    return marks;
}

// The division rounds down: 350 / 100 gives 3 tiles, 99 / 100 gives 0 and is raised to 1.
int tilesPerRow(int available)
{
    // A width below one tile would divide by zero: one tile then takes the whole row.
    return std::max(1, available / kTileBaseWidth);
}

// Shares the whole width among the tiles, so a width of 350 gives three of about 116.7. A negative
// width counts as 0.
double tileWidth(int available)
{
    return double(std::max(available, 0)) / tilesPerRow(available);
}

} // namespace ltt::tasks
