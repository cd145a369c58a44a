/*
 * Searches Zhihu for questions and topics by keyword and shapes the answers for a list to choose
 * from. The question search uses the caller's site client and a fixed path; its entries become
 * items through zhihuQuestionItem, while zhihuStoredQuestion rebuilds such an item from saved
 * text. The topic search gets its address from outside, so zhihuTopicSearchAddress fills and
 * checks it before the cookie is put into a header. Failures differ: the question search logs them
 * and gives none, the topic search raises, except that a status other than 200 gives an empty
 * list.
 */
#include "publishers/zhihu_lookups.h"

#include "core/logging.h"
#include "desktop/browser_fingerprint.h"
#include "models/errors.h"
#include "platforms/creator_sites.h"
#include "publishers/site_lookups.h"

#include <QUrl>

#include <algorithm>
#include <exception>

namespace ltt::publishers {

namespace {

// The encoding works on UTF-8 and gives plain ASCII, so the Latin-1 step loses nothing: "a&b"
// becomes "a%26b".
QString encodedQueryValue(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

bool isZhihuSite(const QUrl& address)
{
    for (const platforms::CreatorSite site : {platforms::CreatorSite::zhihuMain, platforms::CreatorSite::zhihuColumn}) {
        const QUrl origin(platforms::creatorSiteOrigin(site));
        // A missing port counts as 443, so an address with ":443" matches an origin without a port
        // and ":8443" does not. The whole host must match; a subdomain does not. The scheme is
        // left to the caller.
        if (origin.host().compare(address.host(), Qt::CaseInsensitive) == 0 && origin.port(443) == address.port(443))
            return true;
    }
    return false;
}

} // namespace

QString zhihuQuestionSearchPath(const QString& keyword)
{
    return QStringLiteral("/api/v4/creators/search/query?no_draft=1&no_answer=1&query=") + encodedQueryValue(keyword)
        + QStringLiteral("&offset=0&limit=20");
}

QCoro::Task<std::optional<Json>> fetchZhihuQuestions(const ZhihuSiteClient& client, QString keyword, QString cookie)
{
    const QString path = zhihuQuestionSearchPath(keyword);
    logInfo(QStringLiteral("检索知乎投稿问题url: ") + path);
    if (keyword.isEmpty())
        co_return std::nullopt;
    try {
        SiteHeaders headers = zhihuLookupHeaders(cookie);
        auto getting = client.platformGet(path, std::move(headers), lookupRequestOptions());
        const SiteResponse response = co_await std::move(getting);
        // The exceptions raised from here on only carry a message to the catch below; the caller
        // sees none.
        if (response.status != 200)
            throw AppException(QStringLiteral("Failed to load question with status code: %1").arg(response.status));
        const std::optional<Json> answer = parseJson(QString::fromUtf8(response.body));
        if (!answer || !answer->is_object())
            throw AppException(QStringLiteral("the question answer is no JSON object"));
        const Json& data = jsonMember(*answer, "data");
        // A null "data" gives none without a debug line. An empty list is a result and is returned
        // as such.
        if (data.is_null())
            co_return std::nullopt;
        if (!data.is_array())
            throw AppException(QStringLiteral("the question answer's \"data\" is no list"));
        co_return std::optional<Json>(data);
    } catch (const std::exception& error) {
        logDebug(redactSecrets(QString::fromUtf8(error.what())));
    }
    co_return std::nullopt;
}

std::optional<publish::DropdownItemModel> zhihuQuestionItem(const Json& entry)
{
    const Json& question = jsonMember(entry, "question");
    const Json& id = jsonMember(question, "id");
    const Json& title = jsonMember(question, "title");
    // An "id" of 12 instead of "12" gives none.
    if (!id.is_string() || !title.is_string())
        return std::nullopt;
    return publish::DropdownItemModel {toQString(id.get<std::string>()), toQString(title.get<std::string>()), entry};
}

std::optional<publish::DropdownItemModel> zhihuStoredQuestion(const std::optional<QString>& event)
{
    if (!event || event->isEmpty())
        return std::nullopt;
    const std::optional<Json> stored = parseJson(*event);
    if (!stored || !stored->is_object())
        return std::nullopt;
    const Json& question = jsonMember(*stored, "question");
    const Json& id = jsonMember(question, "id");
    const Json& title = jsonMember(question, "title");
    // Looser than zhihuQuestionItem: a missing "id" or "title" is accepted, and only a value of
    // another type refuses the stored question.
    if ((!id.is_null() && !id.is_string()) || (!title.is_null() && !title.is_string()))
        return std::nullopt;
    return publish::DropdownItemModel {jsonString(question, "id"), jsonString(question, "title"), *stored};
}

std::optional<QString> zhihuTopicSearchAddress(const QString& addressTemplate, const QString& keyword)
{
    QString address = addressTemplate;
    address.replace(QStringLiteral("%s"), encodedQueryValue(keyword));
    // The check runs on the filled address, so it covers what the keyword added. User info is
    // refused because text before an "@" can pass for the host.
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || !url.userInfo().isEmpty() || !isZhihuSite(url))
        return std::nullopt;
    return address;
}

QCoro::Task<ZhihuTopicList> searchZhihuTopics(QString addressTemplate, QString keyword, QString cookie)
{
    const std::optional<QString> address = zhihuTopicSearchAddress(addressTemplate, keyword);
    if (!address)
        throw AppException(QStringLiteral("the topic search address is not on a Zhihu site: ") + redactUrl(addressTemplate));
    const platforms::PlatformSiteClient lookup = platforms::siteClientFor(*address);
    SiteHeaders headers {{QStringLiteral("User-Agent"), desktop::browserFingerprint().userAgent}, {QStringLiteral("Cookie"), cookie}};
    auto getting = lookup.platformGet(QString(), std::move(headers), lookupRequestOptions());
    const SiteResponse response = co_await std::move(getting);
    if (response.status != 200)
        co_return ZhihuTopicList {};
    const std::optional<Json> list = lookupAnswerJson(response);
    if (!list || !list->is_array())
        throw AppException(QStringLiteral("the topic answer is no JSON list"));
    ZhihuTopicList topics;
    // One malformed entry fails the whole search instead of being left out.
    for (const Json& entry : *list) {
        const QString id = jsonIdText(entry, "id");
        const Json& name = jsonMember(entry, "name");
        if (id.isEmpty() || !name.is_string())
            throw AppException(QStringLiteral("a topic without \"id\" or \"name\""));
        const QString label = toQString(name.get<std::string>());
        // A repeated id keeps its first position and takes the last name: 1 "a", 2 "b", 1 "c"
        // gives 1 "c", 2 "b".
        const auto same = std::find_if(topics.begin(), topics.end(), [&](const auto& topic) { return topic.first == id; });
        if (same != topics.end())
            same->second = label;
        else
            topics.emplace_back(id, label);
    }
    co_return topics;
}

} // namespace ltt::publishers
