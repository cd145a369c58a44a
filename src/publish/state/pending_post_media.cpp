/*
 * Adds, replaces and deletes the images of a pending post through one request path per platform
 * word and action. What differs between platforms sits in a table of rules, which each operation
 * looks up by the post's word before it builds its body. The operations do not change the post
 * they hold: after the answer they call the reload function, and the rules decide whether that
 * also happens after a refusal. Each coroutine takes a copy of the object before it waits for the
 * answer.
 */
#include "publish/state/pending_post_media.h"

#include "core/api_client.h"
#include "core/logging.h"
#include "publish/state/publish_bloc.h"

#include <array>
#include <cstring>

namespace ltt::publish {

namespace {

using MissingId = PendingPostMediaRules::MissingReplaceId;

// After a replace or delete that the back end refused, the video panels still reload (their
// tiles then show what the back end kept); Baijiahao reloads after any replace.
constexpr std::array kMediaRules {
    PendingPostMediaRules {"bjh", true, MissingId::emptyText, false, false, false},
    PendingPostMediaRules {"douyin", true, MissingId::required, false, true, false},
    PendingPostMediaRules {"kuaishou", true, MissingId::required, false, true, false},
    PendingPostMediaRules {"shipinhao", true, MissingId::required, false, true, true},
    PendingPostMediaRules {"toutiao", false, MissingId::emptyText, true, false, false},
    PendingPostMediaRules {"xhs", false, MissingId::emptyText, true, false, false},
    PendingPostMediaRules {"zhihu", false, MissingId::null, true, false, false},
};

const QString kMediaTag = QStringLiteral("[PendingPostMedia] ");

// True for a list that is present but empty; only an absent list gives false.
bool hasMediaList(const PendingPost& post)
{
    return std::visit([](const auto& record) { return record.mediaRows().has_value(); }, post);
}

QString wordOf(const PendingPost& post)
{
    return std::visit([](const auto& record) { return QString::fromLatin1(record.kPlatformWord); }, post);
}

// Word "xhs" and action "add" give "/api/v1/xhs-view-add-media"; the actions in use are "add",
// "update" and "del".
QString mediaPath(const PendingPostMediaRules& rules, const char* action)
{
    return QStringLiteral("/api/v1/%1-view-%2-media").arg(QLatin1String(rules.word), QLatin1String(action));
}

} // namespace

// Returns a reference into a table with static lifetime, so callers may keep using it after a
// co_await. A new record type needs its own row, or it would get the first row's rules.
const PendingPostMediaRules& pendingPostMediaRules(const PendingPost& post)
{
    const QString word = wordOf(post);
    for (const PendingPostMediaRules& rules : kMediaRules) {
        if (word == QLatin1String(rules.word))
            return rules;
    }
    return kMediaRules.front(); // every record type has its word in the table
}

PendingPostMediaOperations::PendingPostMediaOperations(PendingPost post, std::shared_ptr<PublishIIBloc> bloc)
    : m_post(std::move(post))
{
    // The lambda shares ownership of the bloc, so it still exists when an answer arrives late. It
    // may have been closed by then, and no event is added in that case. With a null bloc a reload
    // does nothing.
    m_reload = [bloc](const PendingPost& reloaded) {
        if (bloc && !bloc->isClosed())
            bloc->add(publish_event::UpdateViewGeneric {reloaded, Json::object()});
    };
}

PendingPostMediaOperations::PendingPostMediaOperations(PendingPost post, std::function<void(const PendingPost&)> reload)
    : m_post(std::move(post)), m_reload(std::move(reload))
{
}

void PendingPostMediaOperations::reload() const
{
    if (m_reload)
        m_reload(m_post);
}

QCoro::Task<QString> PendingPostMediaOperations::addMedia(int, PickedImage image) const
{
    const PendingPostMediaRules& rules = pendingPostMediaRules(m_post);
    Json body = Json::object();
    body[std::string(rules.word) + "_view_id"] = toStd(pendingPostId(m_post));
    if (rules.addsMediaType)
        body["media_type"] = "image";
    // Adding sends the key inside a list, unlike replacing, which sends "media_url" as plain text.
    body["media_url"] = Json::array({toStd(image.key)});
    // The caller may destroy this object while the request is under way, so the code after the
    // wait uses the copy for the reload and does not touch the members of this.
    const PendingPostMediaOperations self = *this;
    auto posting = apiClient().post(mediaPath(rules, "add"), std::move(body));
    const Result<ApiResponse> answer = co_await std::move(posting);
    if (!answer.ok()) {
        logError(kMediaTag + QStringLiteral("%1 add refused").arg(QLatin1String(rules.word)), answer.error().message);
        co_return QString();
    }
    const Json& data = answer.value().data;
    QString id;
    // The id is taken from the first element of the answer's list, as text or as a whole number
    // (42 becomes "42"). For any other shape the result is "" although the add was accepted, and
    // the reload still runs; an empty id alone therefore does not prove a refusal. The object
    // check matters because value() throws on other JSON types.
    if (data.is_array() && !data.empty() && data.front().is_object()) {
        const Json& first = data.front().value("id", Json());
        if (first.is_string())
            id = QString::fromStdString(first.get<std::string>());
        else if (first.is_number_integer())
            id = QString::number(first.get<qint64>());
    }
    self.reload();
    co_return id;
}

QCoro::Task<bool> PendingPostMediaOperations::replaceMedia(int index, PickedImage image,
                                                           std::optional<ImageEntry> replaced) const
{
    const PendingPostMediaRules& rules = pendingPostMediaRules(m_post);
    // The id sent depends on whether the tile had an entry: its own id if so, otherwise "", null
    // or no request at all, as the rules say. For "douyin" without an entry the method returns
    // false before anything is sent or reloaded.
    Json id;
    if (replaced) {
        id = toStd(replaced->id);
    } else if (rules.missingReplaceId == MissingId::emptyText) {
        id = "";
    } else if (rules.missingReplaceId == MissingId::null) {
        id = nullptr;
    } else {
        logWarn(kMediaTag + QStringLiteral("%1 replace without a media row; nothing sent").arg(QLatin1String(rules.word)));
        co_return false;
    }
    if (QLatin1String(rules.word) == QLatin1String("kuaishou"))
        logDebug(QStringLiteral("onReplaceComplete: index:%1 key:%2").arg(index).arg(image.key));
    Json body {{"id", std::move(id)}, {"media_url", toStd(image.key)}};
    const PendingPostMediaOperations self = *this;
    auto posting = apiClient().post(mediaPath(rules, "update"), std::move(body));
    const Result<ApiResponse> answer = co_await std::move(posting);
    if (!answer.ok())
        logError(kMediaTag + QStringLiteral("%1 replace refused").arg(QLatin1String(rules.word)), answer.error().message);
    // The reload may run after a refusal too, but the result still reports only whether the back
    // end accepted.
    if (answer.ok() || rules.reloadAfterFailedReplace)
        self.reload();
    co_return answer.ok();
}

QCoro::Task<void> PendingPostMediaOperations::deleteMedia(int, std::optional<ImageEntry> entry) const
{
    const PendingPostMediaRules& rules = pendingPostMediaRules(m_post);
    if (!entry)
        co_return;
    // For "toutiao", "xhs" and "zhihu" an absent media list ends the call here, with neither a
    // request nor a reload.
    if (rules.deleteNeedsMediaList && !hasMediaList(m_post))
        co_return;
    const PendingPostMediaOperations self = *this;
    auto posting = apiClient().post(mediaPath(rules, "del"), Json {{"id", toStd(entry->id)}});
    const Result<ApiResponse> answer = co_await std::move(posting);
    if (!answer.ok())
        logError(kMediaTag + QStringLiteral("%1 delete refused").arg(QLatin1String(rules.word)), answer.error().message);
    if (answer.ok() || rules.reloadAfterFailedDelete)
        self.reload();
}

} // namespace ltt::publish
