/*
 * Builds the mention and topic lookups a content field calls while the user types.
 * contentFieldLookupsFor() reads the cookie of the post's first account once and binds it into one
 * function per supported lookup. Each function starts its request through guardedLookup(), which
 * logs an exception and answers with nullopt. A lookup the platform does not have stays unset.
 */
#include "publish/settings/content_field_lookups.h"

#include "core/logging.h"
#include "platforms/cookie_cipher.h"
#include "platforms/site_client.h"
#include "publishers/douyin_lookups.h"
#include "publishers/kuaishou_lookups.h"
#include "publishers/shipinhao_lookups.h"
#include "publishers/xhs_lookups.h"

#include <exception>
#include <functional>

namespace ltt::publish {

namespace {

// Runs a lookup that may raise; its failure is logged under the field's name and becomes none.
using LookupRun = std::function<QCoro::Task<std::optional<Json>>()>;

// The name and the function are taken by value, so the cookie and query captured in run live in
// this coroutine's frame until the request has ended, even if the field that asked is gone.
QCoro::Task<std::optional<Json>> guardedLookup(QString what, LookupRun run)
{
    try {
        // run() is called inside the try, so an exception raised while starting the request is
        // handled like one raised while waiting for it.
        auto running = run();
        std::optional<Json> answer = co_await std::move(running);
        co_return answer;
    } catch (const std::exception& error) {
        logError(QStringLiteral("PublishContentIIState: ") + what + QStringLiteral(" lookup failed"),
                 redactSecrets(QString::fromUtf8(error.what())));
    }
    co_return std::nullopt;
}

// Fits the lookups that answer with plain Json to the optional result of LookupRun. An exception
// from the task passes through to guardedLookup().
QCoro::Task<std::optional<Json>> asOptional(QCoro::Task<Json> task)
{
    Json answer = co_await std::move(task);
    co_return std::optional<Json>(std::move(answer));
}

} // namespace

QString firstAccountCookie(const PendingPost& post)
{
    return std::visit(
        [](const auto& record) -> QString {
            const auto& links = record.accountLinks();
            // Only the first link counts: when it has no platform entity the result is empty, even
            // if a later account has one.
            if (!links || links->empty() || !links->front().platformEntity)
                return {};
            return platforms::buildCookieHeader(links->front().platformEntity->cookie);
        },
        post);
}

ContentFieldLookups contentFieldLookupsFor(ContentFieldPlatform platform, const PendingPost& post,
                                          const workspace::ViewEntity& view)
{
    // Copied into the functions below, which therefore do not refer to the post. If its first
    // account changes, the lookups have to be made again to use the new cookie.
    const QString cookie = firstAccountCookie(post);
    ContentFieldLookups lookups;
    switch (platform) {
    case ContentFieldPlatform::douyin:
        lookups.mentions = [cookie](QString query, QString) {
            return guardedLookup(QStringLiteral("douyin user"), [cookie, query] { return asOptional(publishers::searchDouyinUsers(cookie, query)); });
        };
        lookups.topics = [cookie](QString query, QString) {
            return guardedLookup(QStringLiteral("douyin topic"), [cookie, query] { return asOptional(publishers::searchDouyinTopics(cookie, query)); });
        };
        break;
    case ContentFieldPlatform::kuaishou:
        // The typed query is dropped, so the same list is requested whatever follows the trigger.
        lookups.mentions = [cookie](QString, QString) {
            return guardedLookup(QStringLiteral("kuaishou friend"), [cookie] { return asOptional(publishers::fetchKuaishouFriends(cookie)); });
        };
        lookups.topics = [cookie](QString query, QString) {
            return guardedLookup(QStringLiteral("kuaishou topic"), [cookie, query] { return asOptional(publishers::searchKuaishouTopics(cookie, query)); });
        };
        break;
    case ContentFieldPlatform::shipinhao:
        // No topics function is set here, in line with hasTopics being false for this platform in
        // the field variants.
        lookups.mentions = [cookie](QString query, QString) {
            return guardedLookup(QStringLiteral("shipinhao finder"), [cookie, query] { return asOptional(publishers::searchShipinhaoUsers(cookie, query)); });
        };
        break;
    case ContentFieldPlatform::xiaohongshu:
        // The client is made from the note's own record, so a post of another kind gets neither
        // lookup.
        if (const auto* note = std::get_if<ViewXhsEntity>(&post)) {
            const publishers::XhsSiteClient client = publishers::xhsApiClientFor(view, *note);
            lookups.mentions = [client, cookie](QString query, QString) {
                return guardedLookup(QStringLiteral("xiaohongshu user"), [client, cookie, query] { return publishers::searchXhsUsers(client, cookie, query); });
            };
            // Unlike the other lookups, this one also passes on its second argument, the text,
            // along with the query.
            lookups.topics = [client, cookie](QString query, QString text) {
                return guardedLookup(QStringLiteral("xiaohongshu topic"),
                                     [client, cookie, query, text] { return publishers::searchXhsTopics(client, cookie, query, text); });
            };
        }
        break;
    }
    return lookups;
}

} // namespace ltt::publish
