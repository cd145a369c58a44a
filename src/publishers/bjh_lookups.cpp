/*
 * Asks the Baijiahao creator site for its article categories and turns the answer into nested
 * select options. The fetch sends the account's cookie, checks the HTTP status, the JSON shape and
 * the site's own error number in that order, then hands the answer's data to a recursive
 * converter.
 */
#include "publishers/bjh_lookups.h"

#include "platforms/answer_record.h"
#include "platforms/creator_sites.h"
#include "platforms/site_client.h"
#include "publishers/site_lookups.h"

namespace ltt::publishers {

publish::SelectOptions bjhCategoryOptions(const Json& nodes)
{
    publish::SelectOptions options;
    // Ends the recursion: a node whose children are absent or null arrives here as a non-array and
    // gives an empty list.
    if (!nodes.is_array())
        return options;
    for (const Json& node : nodes) {
        // The record check comes before the reads below, which take "label" and "value" without
        // testing for them.
        platforms::readAnswerRecord(node, "label:s value:a children:l?", "BjhCategory");
        publish::SelectOptions children = bjhCategoryOptions(jsonMember(node, "children"));
        // A leaf gets no child list instead of an empty one, so a node with "children": [] and a
        // node without the key come out alike.
        options.push_back({node["value"], toQString(node["label"].get<std::string>()),
                           children.empty() ? std::nullopt : std::optional(std::move(children))});
    }
    return options;
}

QCoro::Task<publish::SelectOptions> fetchBjhCategories(QString cookie)
{
    const QString origin = platforms::creatorSiteOrigin(platforms::CreatorSite::baijiahao);
    const platforms::SiteHeaders headers {{QStringLiteral("cookie"), cookie},
                                          {QStringLiteral("referer"), origin + QStringLiteral("/builder/rc/edit?type=news")},
                                          {QStringLiteral("host"), platforms::creatorSiteHost(platforms::CreatorSite::baijiahao)}};
    auto getting = platforms::siteClientFor(origin).platformGet(QStringLiteral("/pcui/article/cateusercms"), headers, lookupRequestOptions());
    const platforms::SiteResponse response = co_await std::move(getting);
    if (response.status != 200)
        throw platforms::SiteHttpError(QStringLiteral("Failed to load category list"), response.status, response.text());
    const std::optional<Json> answer = lookupAnswerJson(response);
    if (!answer || !answer->is_object())
        throw platforms::SiteTransportError(QStringLiteral("BjhCategoryResponse: the answer is no JSON object"));
    platforms::readAnswerRecord(*answer, "errno:r errmsg:s? data:a?", "BjhCategoryResponse");
    if (jsonInt(*answer, "errno") != 0)
        co_return publish::SelectOptions {};
    co_return bjhCategoryOptions(jsonMember(*answer, "data"));
}

} // namespace ltt::publishers
