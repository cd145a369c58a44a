/*
 * Serves the HTTP routes for pending posts, the per-platform drafts made from a workspace view for
 * a chosen account, and offers helpers that seed, copy and read them directly. Route handlers
 * check the request body, then enter the backend's withState, where postsState gives the shared
 * section holding the posts by platform word and id along with the id counters. New posts pass
 * through makePost, which joins platform defaults, values from the view, one account link and the
 * first media rows. Later requests find a post or media row by id within one platform's posts and
 * change it in place or through a copy. The install method must run before any of these paths is
 * answered by this code.
 */
#include "local-backend/pending_post_routes.h"

#include "local-backend/text_helpers.h"
#include "local-backend/platform_account_routes.h"
#include "local-backend/workspace_routes.h"

#include <algorithm>
#include <ctime>
#include <map>

namespace ltt::backend {

namespace {

// Platform word of the paths and keys -> platform key of the accounts.
const std::vector<std::pair<std::string, std::string>>& platformWords()
{
    // The two vocabularies differ for some platforms: paths and state keys say "xhs" and "bjh"
    // where accounts say "xiaohongshu" and "baijiahao". The list drives the route registration,
    // the view_data answer and the copying of posts. A word added here also needs an entry in
    // keyOrder, whose lookup throws for an unknown word, and its own branch in platformDefaults
    // unless the last set there suits it.
    static const std::vector<std::pair<std::string, std::string>> words {
        {"zhihu", "zhihu"},         {"xhs", "xiaohongshu"}, {"toutiao", "toutiao"}, {"shipinhao", "shipinhao"},
        {"douyin", "douyin"},       {"kuaishou", "kuaishou"}, {"bjh", "baijiahao"}};
    return words;
}

// Gives an empty text for a word that is not in the list.
std::string platformOfWord(const std::string& word)
{
    for (const auto& [w, key] : platformWords()) {
        if (w == word)
            return key;
    }
    return {};
}

// Brings the section into the shape the callers index without further checks: "posts" maps
// platform word to an object of posts by id, and "next_id" is a number to hand out. A section or
// "posts" of another kind is replaced by an empty object. The per-platform objects are not made
// here, so readers test contains(word) first, and "next_media_id" is set by the code that hands
// out media ids.
Json& postsState(Json& state)
{
    Json& posts = state["pending_posts"];
    if (!posts.is_object())
        posts = Json::object();
    if (!posts.contains("posts") || !posts["posts"].is_object())
        posts["posts"] = Json::object();
    // Set only when absent, so the counter goes on from where it stood and ids of deleted posts
    // are not handed out again.
    if (!posts.contains("next_id"))
        posts["next_id"] = 5000;
    return posts;
}

Json& accountsOf(Json& state, const std::string& userId)
{
    return PlatformAccountRoutes::accountsOf(state, userId);
}

// The pointer leads into the state, so it holds only until the account list changes; createPosts
// copies the account at once. Null means the user has no account with that id.
const Json* findAccount(Json& state, const std::string& userId, const std::string& id)
{
    for (const Json& account : accountsOf(state, userId)) {
        if (wireText(account.value("id", Json())) == id)
            return &account;
    }
    return nullptr;
}

// Posts and account links draw from this one counter. On a fresh state the first post gets "5000",
// its link "5001", and the next post "5002".
std::string nextId(Json& posts)
{
    const long long id = posts["next_id"].get<long long>();
    posts["next_id"] = id + 1;
    return std::to_string(id);
}

// The keys each platform's pending post has after the common head, with the values of a new one.
Json platformDefaults(const std::string& word, const Json& text)
{
    // A null default does more than mark a key as empty: valueFits lets a value of any kind
    // replace a stored null, while a "" default ties the key to text. So "delay_at" of a new
    // douyin post accepts a number or a text, but that of a new xhs post accepts only a text or
    // null.
    const Json none = nullptr;
    if (word == "bjh")
        return Json {{"publish_content", ""}, {"location", ""}, {"public", true}, {"immediately_publish", true},
                     {"delay_at", none}, {"topics", ""}, {"ats", ""}, {"categorys", ""}};
    if (word == "toutiao")
        return Json {{"pcg_id", 0}, {"content", ""}, {"extra", none}, {"location", none}, {"sync_wei_toutiao", 0},
                     {"activity_tag", none}, {"creation_declare", none}, {"timer_status", 0}, {"article_ad_type", none},
                     {"claim_origin", none}, {"claim_exclusive", none}, {"timer_time", none}};
    if (word == "xhs")
        return Json {{"publish_content", text}, {"location", ""}, {"public", true}, {"immediately_publish", true},
                     {"delay_at", ""}, {"topics", ""}, {"ats", ""}};
    if (word == "zhihu")
        return Json {{"cover", ""}, {"publish_content", ""}, {"bind_topics", ""}, {"creation_declare", ""}, {"event", ""}};
    // "public" is a number here but a boolean for xhs and bjh, and an update must keep to the kind
    // chosen here, so true is refused for douyin.
    if (word == "douyin")
        return Json {{"pcg_id", 0}, {"video_desc", text}, {"public", 0}, {"allow_save", 1}, {"sync_toutiao", 0},
                     {"location", ""}, {"topics", ""}, {"ats", ""}, {"event", ""}, {"collection", ""},
                     {"ext_reading", ""}, {"immediately_publish", true}, {"delay_at", none}};
    // The "{}" values are texts that hold JSON, not JSON objects; an update has to send such a key
    // as text too.
    if (word == "kuaishou")
        return Json {{"pcg_id", 0}, {"video_desc", text}, {"visibility_type", 1}, {"location", "{}"}, {"topics", "{}"},
                     {"ats", "{}"}, {"music", "{}"}, {"domain", "{}"}, {"goods", "{}"}, {"individualize", "{}"},
                     {"collection", "{}"}, {"immediately_publish", true}, {"delay_at", none}};
    // Reached for shipinhao, the one listed word without a branch above, and for any word that is
    // not listed.
    return Json {{"pcg_id", 0}, {"video_desc", text}, {"location", ""}, {"topics", ""}, {"ats", ""}, {"event", ""},
                 {"collection", ""}, {"ext_reading", ""}, {"immediately_publish", true}, {"delay_at", none}};
}

// Lists the keys makePost copies into a post. A key with no value in platformDefaults or in the
// common head makes makePost throw, and a default whose key is not listed here never reaches the
// post. An unknown word throws std::out_of_range.
const std::vector<std::string>& keyOrder(const std::string& word)
{
    static const std::map<std::string, std::vector<std::string>> orders {
        {"bjh", {"id", "name", "view_type", "publish_content", "location", "public", "immediately_publish", "delay_at",
                 "from_view_id", "publish_status", "published_at", "topics", "ats", "categorys", "cover_type"}},
        {"toutiao", {"id", "pcg_id", "name", "content", "view_type", "from_view_id", "publish_status", "published_at",
                     "extra", "location", "sync_wei_toutiao", "activity_tag", "creation_declare", "timer_status",
                     "article_ad_type", "claim_origin", "claim_exclusive", "timer_time", "cover_type"}},
        {"xhs", {"id", "name", "view_type", "publish_content", "location", "public", "immediately_publish", "delay_at",
                 "from_view_id", "publish_status", "published_at", "topics", "cover_type", "ats"}},
        {"zhihu", {"id", "name", "view_type", "cover", "publish_content", "from_view_id", "bind_topics",
                   "creation_declare", "publish_status", "published_at", "cover_type", "event"}},
        {"douyin", {"id", "pcg_id", "name", "video_desc", "view_type", "from_view_id", "publish_status", "published_at",
                    "public", "allow_save", "sync_toutiao", "location", "topics", "ats", "event", "collection",
                    "ext_reading", "immediately_publish", "delay_at", "cover_type"}},
        {"kuaishou", {"id", "pcg_id", "name", "video_desc", "view_type", "from_view_id", "publish_status",
                      "published_at", "visibility_type", "location", "topics", "ats", "music", "domain", "goods",
                      "individualize", "collection", "immediately_publish", "delay_at", "cover_type"}},
        {"shipinhao", {"id", "pcg_id", "name", "video_desc", "view_type", "from_view_id", "publish_status",
                       "published_at", "location", "topics", "ats", "event", "collection", "ext_reading",
                       "immediately_publish", "delay_at", "cover_type"}}};
    return orders.at(word);
}

// Ties an account to a post. "from_cookie" holds a full copy of the account as it is now, so later
// changes to the stored account do not reach the link. The fields beside it repeat some of its
// values, with an empty text, or null for "expire_at", where the account lacks them.
Json makeLink(Json& posts, const std::string& word, const std::string& postId, const Json& account)
{
    return Json {{"id", nextId(posts)},
                 {"from_cookie_id", wireText(account.value("id", Json()))},
                 {word + "_view_id", postId},
                 {"platform_uuid", account.value("platform_uuid", Json(""))},
                 {"platform", account.value("platform", Json(""))},
                 {"platform_username", account.value("platform_username", Json(""))},
                 {"platform_avatar", account.value("platform_avatar", Json(""))},
                 {"ip_address", account.value("ip_address", Json(""))},
                 {"created_at", localTimeText()},
                 {"expire_at", account.value("expire_at", Json())},
                 {"from_cookie", account}};
}

// Decides whether a new post takes its media from the view and whether added image rows carry
// "extra". createPosts names the same three words on its own when it picks the text key, so a new
// video platform has to be added in both places.
bool isVideoWord(const std::string& word)
{
    return word == "douyin" || word == "kuaishou" || word == "shipinhao";
}

// A video post starts with the work's own media, as the service gives it: the video it
// publishes and the work's common cover, each a row of the post with an id of its own.
Json mediaOfNewPost(Json& posts, const std::string& word, const std::string& postId, const Json& view)
{
    Json rows = Json::array();
    const Json& media = view.value("view_media", Json::array());
    // Platforms without video get an empty list, and so does a view whose media is not an array.
    if (!isVideoWord(word) || !media.is_array())
        return rows;
    if (!posts.contains("next_media_id"))
        posts["next_media_id"] = 70000;
    // The outer loop runs over the types, so the video comes first whatever the order in the view.
    // With media [image A, video B, image C] the rows are B with sort_order 0 and A with
    // sort_order 1; without a video, A gets 0.
    for (const std::string type : {"video", "image"}) {
        for (const Json& row : media) {
            if (!row.is_object() || row.value("media_type", Json()) != type)
                continue;
            const long long id = posts["next_media_id"].get<long long>();
            posts["next_media_id"] = id + 1;
            // The row keeps "extra" as text: a text is taken as it is, anything else is
            // serialized, and a missing one becomes "{}".
            const Json extra = row.value("extra", Json("{}"));
            rows.push_back(Json {{"id", std::to_string(id)},
                                 {"uuid", "media-" + std::to_string(id)},
                                 {word + "_view_id", postId},
                                 {"media_type", type},
                                 {"media_url", row.value("media_url", Json(""))},
                                 {"description", ""},
                                 {"sort_order", static_cast<long long>(rows.size())},
                                 {"extra", extra.is_string() ? extra : Json(extra.dump())}});
            // Ends the search for this type only, so a post starts with at most one video and one
            // image.
            break;
        }
    }
    return rows;
}

// The picture addresses of an editor document (the view's "content" JSON text), in document
// order: every "image" node with a non-empty "url".
void collectBodyImages(const Json& node, std::vector<std::string>& urls)
{
    // Walks depth first and takes a node's own picture before those of its children, which gives
    // document order. Anything that is not an object is passed over, including the null handed in
    // when the content has no "document".
    if (!node.is_object())
        return;
    if (node.value("type", Json()) == "image" && node.contains("data") && node["data"].is_object()) {
        const Json url = node["data"].value("url", Json());
        if (url.is_string() && !url.get_ref<const std::string&>().empty())
            urls.push_back(url.get<std::string>());
    }
    // Children are visited whatever the node's type, so an image node without a usable url does
    // not hide pictures below it.
    if (node.contains("children") && node["children"].is_array()) {
        for (const Json& child : node["children"])
            collectBodyImages(child, urls);
    }
}

// A Xiaohongshu post's pictures are read from the work's body, as its settings panel tells the
// user ("自动从正文中读取，不超过18张").
Json bodyImagesOfNewPost(Json& posts, const std::string& word, const std::string& postId, const Json& view)
{
    constexpr std::size_t kMostPictures = 18;
    Json rows = Json::array();
    const Json content = view.value("content", Json());
    if (!content.is_string())
        return rows;
    // With exceptions switched off, malformed text gives a discarded value instead of throwing, so
    // a view with unreadable content still gets its post, only without pictures.
    const Json document = Json::parse(content.get<std::string>(), nullptr, false);
    // The object check has to come before value() below, which throws on any other kind of JSON.
    if (document.is_discarded() || !document.is_object())
        return rows;
    std::vector<std::string> urls;
    collectBodyImages(document.value("document", Json()), urls);
    if (!posts.contains("next_media_id"))
        posts["next_media_id"] = 70000;
    // With 20 pictures in the body, the first 18 become rows with sort_order 0 to 17 and the last
    // two are left out. No media id is spent on those.
    for (std::size_t i = 0; i < urls.size() && i < kMostPictures; ++i) {
        const long long id = posts["next_media_id"].get<long long>();
        posts["next_media_id"] = id + 1;
        rows.push_back(Json {{"id", std::to_string(id)},
                             {"uuid", "media-" + std::to_string(id)},
                             {word + "_view_id", postId},
                             {"media_type", "image"},
                             {"media_url", urls[i]},
                             {"description", ""},
                             {"sort_order", static_cast<long long>(i)}});
    }
    return rows;
}

// Builds one post for one account and stores it. The word must be one that keyOrder knows. There
// is no check for an existing post of the same view and account; createPosts does that before
// calling.
Json makePost(Json& posts, const std::string& word, const Json& view, const Json& account, const Json& text)
{
    // Drawn first because the link and the media rows below carry it as their reference back to
    // the post.
    const std::string id = nextId(posts);
    Json head {{"id", id},
               {"name", view.value("name", Json(""))},
               {"view_type", view.value("view_type", Json("article"))},
               {"from_view_id", wireText(view.value("id", Json()))},
               {"publish_status", "unpublished"},
               {"published_at", nullptr},
               {"cover_type", view.value("cover_type", Json(1))}};
    // The head is laid over the defaults, so it wins should a key be in both.
    Json values = platformDefaults(word, text);
    for (const auto& item : head.items())
        values[item.key()] = item.value();
    // The keys in the order the service lists them, which differs per platform.
    Json post = Json::object();
    for (const std::string& key : keyOrder(word))
        post[key] = values.at(key);
    // The two lists are added after the ordered keys and stand last in the post. Their names
    // depend on the word, as in "xhs_view_cookies" and "xhs_view_media".
    post[word + "_view_cookies"] = Json::array({makeLink(posts, word, id, account)});
    post[word + "_view_media"] = word == "xhs" ? bodyImagesOfNewPost(posts, word, id, view) : mediaOfNewPost(posts, word, id, view);
    // Indexing creates the platform's object on its first post. A copy is stored, and the same
    // content goes back to the caller.
    posts["posts"][word][id] = post;
    return post;
}

} // namespace

// Works on a state the caller already holds instead of entering withState. The copies keep their
// texts, settings and linked accounts, but start again as unpublished.
void PendingPostRoutes::copyPostsOfView(Json& state, const std::string& fromViewId, const std::string& toViewId)
{
    Json& posts = postsState(state);
    // Before any post is looked at: a key added to the ordered state moves what follows it.
    if (!posts.contains("next_media_id"))
        posts["next_media_id"] = 70000;
    for (const auto& [word, key] : platformWords()) {
        if (!posts["posts"].contains(word))
            continue;
        // The matches are copied out before anything is added, because storing a copy inserts into
        // the very object this loop walks.
        std::vector<Json> originals;
        for (const auto& [id, post] : posts["posts"][word].items()) {
            if (wireText(post.value("from_view_id", Json())) == fromViewId)
                originals.push_back(post);
        }
        for (Json copy : originals) {
            // Post, links and media rows all get fresh ids, and the rows' references are turned to
            // the new post. With next_id at 5002, a post that has one link becomes "5002" with
            // link "5003". Keeping the old media ids would let findMediaRow reach the original's
            // row when the copy's was meant.
            const std::string id = nextId(posts);
            copy["id"] = id;
            copy["from_view_id"] = toViewId;
            copy["publish_status"] = "unpublished";
            copy["published_at"] = nullptr;
            if (Json& links = copy[word + "_view_cookies"]; links.is_array()) {
                for (Json& link : links) {
                    link["id"] = nextId(posts);
                    link[word + "_view_id"] = id;
                }
            }
            if (Json& media = copy[word + "_view_media"]; media.is_array()) {
                for (Json& row : media) {
                    const long long mediaId = posts["next_media_id"].get<long long>();
                    posts["next_media_id"] = mediaId + 1;
                    row["id"] = std::to_string(mediaId);
                    row["uuid"] = "media-" + std::to_string(mediaId);
                    row[word + "_view_id"] = id;
                }
            }
            posts["posts"][word][id] = std::move(copy);
        }
    }
}

namespace {

// A post without a link list counts as linked to no account.
bool linksAccount(const Json& post, const std::string& word, const std::string& accountId)
{
    const Json& links = post.value(word + "_view_cookies", Json::array());
    return std::any_of(links.begin(), links.end(),
                       [&](const Json& link) { return wireText(link.value("from_cookie_id", Json())) == accountId; });
}

Reply allPlatforms(const Call& call)
{
    return call.backend.withState([&](Json& state) { return Reply::ok(accountsOf(state, call.userId)); });
}

// Answers one list per platform word, such as "xhs_views", and a platform without matching posts
// still gets an empty list.
Reply viewData(const Call& call)
{
    const std::string viewId = wireText(call.body.value("view_id", Json()));
    if (viewId.empty())
        return Reply::fail(PendingPostRoutes::kRefusedCode, "view_id is required");
    return call.backend.withState([&](Json& state) {
        Json& posts = postsState(state)["posts"];
        Json data = Json::object();
        for (const auto& [word, key] : platformWords()) {
            Json list = Json::array();
            if (posts.contains(word)) {
                for (const auto& [id, post] : posts[word].items()) {
                    if (wireText(post.value("from_view_id", Json())) == viewId)
                        list.push_back(post);
                }
            }
            data[word + "_views"] = std::move(list);
        }
        return Reply::ok(std::move(data));
    });
}

// Makes one post per chosen account and answers only the posts made now, so the list is empty when
// all of them existed already.
Reply createPosts(const Call& call, const std::string& word)
{
    const std::string viewId = wireText(call.body.value("view_id", Json()));
    const Json& ids = call.body.value("cookie_ids", Json());
    if (viewId.empty() || !ids.is_array())
        return Reply::fail(PendingPostRoutes::kRefusedCode, "view_id and cookie_ids are required");
    // The platforms with a null key here are those whose defaults ignore the given text: their
    // posts start empty and the request need not send one. For the others a missing text reads as
    // null and is refused.
    const char* textKey = word == "xhs" ? "publish_content"
        : (word == "douyin" || word == "kuaishou" || word == "shipinhao") ? "video_desc"
                                                                          : nullptr;
    Json text = "";
    if (textKey) {
        text = call.body.value(textKey, Json());
        if (!text.is_string())
            return Reply::fail(PendingPostRoutes::kRefusedCode, std::string(textKey) + " must be a text");
    }
    // Fetched before withState is entered and held by value, so the callback below needs no lookup
    // of its own for the view.
    const std::optional<Json> view = WorkspaceRoutes::view(call.backend, viewId);
    if (!view)
        return Reply::fail(PendingPostRoutes::kRefusedCode, "view not found");
    return call.backend.withState([&](Json& state) {
        Json& posts = postsState(state);
        // All accounts are checked before the first post is made, so one unknown id, or one
        // account of another platform, refuses the whole request without leaving some of the posts
        // behind.
        std::vector<Json> accounts;
        for (const Json& id : ids) {
            const Json* account = findAccount(state, call.userId, wireText(id));
            if (!account || wireText(account->value("platform", Json())) != platformOfWord(word))
                return Reply::fail(PendingPostRoutes::kRefusedCode, "account not found: " + wireText(id));
            accounts.push_back(*account);
        }
        Json created = Json::array();
        for (const Json& account : accounts) {
            const std::string accountId = wireText(account.value("id", Json()));
            // The stored posts are searched again for each account, including those made earlier
            // in this loop, so an account id given twice in cookie_ids still gets a single post.
            bool known = false;
            if (posts["posts"].contains(word)) {
                for (const auto& [id, post] : posts["posts"][word].items())
                    known = known || (wireText(post.value("from_view_id", Json())) == viewId && linksAccount(post, word, accountId));
            }
            if (!known)
                created.push_back(makePost(posts, word, *view, account, text));
        }
        return Reply::ok(std::move(created));
    });
}

// Links and media rows live inside the post and go with it.
Reply deletePost(const Call& call, const std::string& word)
{
    const std::string id = wireText(call.body.value("view_id", Json()));
    return call.backend.withState([&](Json& state) {
        Json& posts = postsState(state)["posts"];
        // The contains test comes before the indexing, which would otherwise add an empty entry
        // for the platform.
        if (id.empty() || !posts.contains(word) || posts[word].erase(id) == 0)
            return Reply::fail(PendingPostRoutes::kRefusedCode, "pending post not found");
        return Reply::ok();
    });
}

// Keys a pending post cannot be without: the client refuses a post that holds null under one.
bool isRequiredKey(const std::string& word, const std::string& key)
{
    // One list serves all platforms, since a key a platform lacks is refused by updatePost before
    // this is asked. "creation_declare" is kept out because it differs: it starts as a text for
    // zhihu but as null for toutiao.
    static const std::vector<std::string> common {"id", "name", "view_type", "from_view_id", "publish_status",
                                                  "cover_type", "publish_content", "public", "immediately_publish",
                                                  "pcg_id", "content", "video_desc", "allow_save", "sync_toutiao",
                                                  "cover", "bind_topics"};
    if (key == "creation_declare")
        return word == "zhihu";
    return std::find(common.begin(), common.end(), key) != common.end();
}

// A value fits a key when it is of the kind the key holds, or null on a key that may be empty.
bool valueFits(const std::string& word, const std::string& key, const Json& stored, const Json& value)
{
    if (value.is_null())
        return !isRequiredKey(word, key);
    if (stored.is_null())
        return true;
    // Numbers are compared as a group because the JSON library keeps signed, unsigned and floating
    // values as separate types. A stored 0 from the defaults is signed while a parsed 1 is
    // unsigned, so the type comparison below would refuse it.
    if (stored.is_number() && value.is_number())
        return true;
    return stored.type() == value.type();
}

// Changes only the keys the body names and answers the whole post.
Reply updatePost(const Call& call, const std::string& word)
{
    const std::string id = wireText(call.body.value("id", Json()));
    return call.backend.withState([&](Json& state) {
        Json& posts = postsState(state)["posts"];
        if (id.empty() || !posts.contains(word) || !posts[word].contains(id))
            return Reply::fail(PendingPostRoutes::kRefusedCode, "pending post not found");
        // The changes go into a copy that is written back after the last key has passed, so a
        // refused key leaves the stored post as it was, even when earlier keys were fine.
        Json post = posts[word][id];
        for (const auto& [key, value] : call.body.items()) {
            // The account choice of the panels travels here too, but the post keeps its links.
            if (key == "id" || key == "cookie_op" || key == "cookie_id")
                continue;
            // Must run before post[key] is read below, since indexing a missing key would add it.
            // The link and media lists are refused here as well; media rows have routes of their
            // own.
            if (!post.contains(key) || key == word + "_view_cookies" || key == word + "_view_media")
                return Reply::fail(PendingPostRoutes::kRefusedCode, "unknown key: " + key);
            if (!valueFits(word, key, post[key], value))
                return Reply::fail(PendingPostRoutes::kRefusedCode, "bad value for " + key);
            post[key] = value;
        }
        posts[word][id] = post;
        return Reply::ok(post);
    });
}

// The post and media row that hold a media id, searched over one platform's posts.
std::pair<Json*, Json*> findMediaRow(Json& posts, const std::string& word, const std::string& mediaId)
{
    // The pointers lead into the state and hold only while nothing is added to or removed from the
    // lists around them, so callers use them inside the same withState callback. Both are null
    // when nothing matches. An id that belongs to another platform's post is not found, as only
    // this word's posts are searched.
    if (mediaId.empty() || !posts.contains(word))
        return {nullptr, nullptr};
    for (auto& [id, post] : posts[word].items()) {
        Json& rows = post[word + "_view_media"];
        if (!rows.is_array())
            continue;
        for (Json& row : rows) {
            if (wireText(row.value("id", Json())) == mediaId)
                return {&post, &row};
        }
    }
    return {nullptr, nullptr};
}

// The panels' images of a pending post: {word_view_id, "media_url": [key]} appends image rows
// (WeChat Channels names "media_type" "image"); media ids are unique across all posts.
Reply addPostMedia(const Call& call, const std::string& word)
{
    const std::string postId = wireText(call.body.value(word + "_view_id", Json()));
    const Json urls = call.body.value("media_url", Json());
    if (postId.empty() || !urls.is_array() || urls.empty())
        return Reply::fail(PendingPostRoutes::kRefusedCode, word + "_view_id and a media_url list are required");
    // A request that leaves "media_type" out is taken as an image.
    const std::string type = call.body.contains("media_type") ? wireText(call.body["media_type"]) : "image";
    if (type != "image")
        return Reply::fail(PendingPostRoutes::kRefusedCode, "only images are added here");
    return call.backend.withState([&](Json& state) {
        Json& posts = postsState(state);
        // Done before the references to the posts and rows are taken, because adding a key to the
        // section can move its other values.
        if (!posts.contains("next_media_id"))
            posts["next_media_id"] = 70000;
        Json& all = posts["posts"];
        if (!all.contains(word) || !all[word].contains(postId))
            return Reply::fail(PendingPostRoutes::kRefusedCode, "pending post not found");
        Json& rows = all[word][postId][word + "_view_media"];
        if (!rows.is_array())
            rows = Json::array();
        Json added = Json::array();
        for (const Json& url : urls) {
            if (!url.is_string() || url.get_ref<const std::string&>().empty())
                return Reply::fail(PendingPostRoutes::kRefusedCode, "media_url holds an empty or non-text entry");
            const long long id = posts["next_media_id"].get<long long>();
            posts["next_media_id"] = id + 1;
            // The row's sort_order is the list's length before it is added: two pictures added to
            // a post with two rows get 2 and 3.
            Json row {{"id", std::to_string(id)},
                      {"uuid", "media-" + std::to_string(id)},
                      {word + "_view_id", postId},
                      {"media_type", "image"},
                      {"media_url", url},
                      {"description", ""},
                      {"sort_order", static_cast<long long>(rows.size())}};
            // Keeps added rows alike to the first ones: mediaOfNewPost gives rows of video
            // platforms an "extra" text, while those from bodyImagesOfNewPost have none.
            if (isVideoWord(word))
                row["extra"] = "{}";
            rows.push_back(row);
            // The answer holds only the rows added by this request, not the post's full list.
            added.push_back(std::move(row));
        }
        return Reply::ok(std::move(added));
    });
}

// {"id", "media_url": key}: an unknown, empty or null id is refused, as the service refuses it.
Reply updatePostMedia(const Call& call, const std::string& word)
{
    const Json url = call.body.value("media_url", Json());
    if (!call.body.contains("id") || !url.is_string() || url.get_ref<const std::string&>().empty())
        return Reply::fail(PendingPostRoutes::kRefusedCode, "id and a media_url text are required");
    // A null id becomes an empty text, for which findMediaRow gives no row, so it ends in the same
    // refusal as an unknown id.
    const std::string mediaId = call.body["id"].is_null() ? std::string() : wireText(call.body["id"]);
    return call.backend.withState([&](Json& state) {
        auto [post, row] = findMediaRow(postsState(state)["posts"], word, mediaId);
        if (!row)
            return Reply::fail(PendingPostRoutes::kRefusedCode, "media not found");
        (*row)["media_url"] = url;
        // Only the address changes; the row keeps its id and its place in the order.
        return Reply::ok(*row);
    });
}

Reply deletePostMedia(const Call& call, const std::string& word)
{
    const std::string mediaId = wireText(call.body.value("id", Json()));
    return call.backend.withState([&](Json& state) {
        auto [post, row] = findMediaRow(postsState(state)["posts"], word, mediaId);
        if (!row)
            return Reply::fail(PendingPostRoutes::kRefusedCode, "media not found");
        Json& rows = (*post)[word + "_view_media"];
        Json kept = Json::array();
        // The row is told apart by its address, which works because the list is not resized while
        // it is walked. The others are moved out, and the emptied list is replaced below.
        for (Json& candidate : rows) {
            if (&candidate != row)
                kept.push_back(std::move(candidate));
        }
        // Closes the gap in the numbering. addPostMedia uses the list's length as the next number,
        // so if rows 1 and 2 kept their numbers after row 0 was deleted, the next added picture
        // would be a second 2.
        long long order = 0;
        for (Json& candidate : kept)
            candidate["sort_order"] = order++;
        rows = std::move(kept);
        return Reply::ok();
    });
}

} // namespace

// Registers two shared routes and six for each platform word, for example
// "/api/v1/create-xhs-view" and "/api/v1/xhs-view-add-media".
void PendingPostRoutes::install(LocalBackend& backend)
{
    backend.route("POST", "/api/v1/user-all-platforms", allPlatforms);
    backend.route("POST", "/api/v1/view_data", viewData);
    for (const auto& [word, key] : platformWords()) {
        // A plain variable is needed because a structured binding cannot be captured by a lambda
        // before C++20. Each handler captures it by value and so keeps its own word after the loop
        // ends.
        const std::string w = word;
        backend.route("POST", "/api/v1/create-" + w + "-view", [w](const Call& call) { return createPosts(call, w); });
        backend.route("POST", "/api/v1/delete-" + w + "-view", [w](const Call& call) { return deletePost(call, w); });
        backend.route("POST", "/api/v1/update-" + w + "-view", [w](const Call& call) { return updatePost(call, w); });
        backend.route("POST", "/api/v1/" + w + "-view-add-media", [w](const Call& call) { return addPostMedia(call, w); });
        backend.route("POST", "/api/v1/" + w + "-view-update-media", [w](const Call& call) { return updatePostMedia(call, w); });
        backend.route("POST", "/api/v1/" + w + "-view-del-media", [w](const Call& call) { return deletePostMedia(call, w); });
    }
}

// Stores an account for the user and answers it as stored. Fields missing from the argument get
// defaults, and fields not listed here are dropped.
Json PendingPostRoutes::addAccount(LocalBackend& backend, const std::string& userId, Json account)
{
    return backend.withState([&](Json& state) {
        Json& accounts = accountsOf(state, userId);
        // The default id and platform_uuid come from the list's length before the account is
        // added: the first gets "9000" and "uid-0", the second "9001" and "uid-1".
        Json full {{"id", wireText(account.value("id", Json(std::to_string(9000 + accounts.size()))))},
                   {"uuid", account.value("uuid", Json(userId))},
                   {"platform_uuid", account.value("platform_uuid", Json("uid-" + std::to_string(accounts.size())))},
                   {"platform", account.value("platform", Json("douyin"))},
                   {"platform_username", account.value("platform_username", Json("账号"))},
                   {"platform_avatar", account.value("platform_avatar", Json(""))},
                   {"cookie", account.value("cookie", Json(""))},
                   {"ip_address", account.value("ip_address", Json("127.0.0.1"))},
                   {"created_at", account.value("created_at", Json(localTimeText()))},
                   {"expire_at", account.value("expire_at", Json())},
                   {"is_invalid", account.value("is_invalid", Json(false))},
                   {"user_agent", account.value("user_agent", Json(""))},
                   {"extra", account.value("extra", Json("{}"))}};
        accounts.push_back(full);
        return full;
    });
}

// Adds a post without the checks of createPosts: the account's platform is not compared with the
// word, and a second call with the same arguments makes a second post.
Json PendingPostRoutes::addPendingPost(LocalBackend& backend, const std::string& word, const std::string& viewId,
                                       const std::string& accountId)
{
    // An unknown view is replaced by one that holds only its id, so the post gets an empty name,
    // the type "article" and no media.
    const Json view = WorkspaceRoutes::view(backend, viewId).value_or(Json {{"id", viewId}});
    return backend.withState([&](Json& state) {
        // Searched over the accounts of all users, and the last match counts. It is kept as a copy
        // because postsState below may add its section to the state and move what is stored there.
        Json account = nullptr;
        for (const auto& [user, accounts] : state["platform_accounts"].items()) {
            for (const Json& candidate : accounts) {
                if (wireText(candidate.value("id", Json())) == accountId)
                    account = candidate;
            }
        }
        // An unknown account still gives a link, with just the id filled in and the other account
        // fields at their defaults.
        if (account.is_null())
            account = Json {{"id", accountId}};
        Json& posts = postsState(state);
        return makePost(posts, word, view, account, Json(""));
    });
}

// Answers a copy, so changing it does not touch the stored post; an unknown word or id gives
// nullopt.
std::optional<Json> PendingPostRoutes::pendingPost(LocalBackend& backend, const std::string& word, const std::string& id)
{
    return backend.withState([&](Json& state) -> std::optional<Json> {
        Json& posts = postsState(state)["posts"];
        if (!posts.contains(word) || !posts[word].contains(id))
            return std::nullopt;
        return posts[word][id];
    });
}

// Makes the same match as the view_data route, but for one platform; the result is empty when the
// word or the view has no posts.
std::vector<Json> PendingPostRoutes::pendingPostsOfView(LocalBackend& backend, const std::string& word,
                                                        const std::string& viewId)
{
    return backend.withState([&](Json& state) {
        std::vector<Json> out;
        Json& posts = postsState(state)["posts"];
        if (posts.contains(word)) {
            for (const auto& [id, post] : posts[word].items()) {
                if (wireText(post.value("from_view_id", Json())) == viewId)
                    out.push_back(post);
            }
        }
        return out;
    });
}

} // namespace ltt::backend
