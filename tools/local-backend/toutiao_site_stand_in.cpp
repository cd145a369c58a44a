/*
 * Answers the publish page's requests: the city list, picture uploads and article saves. handle
 * takes the mutex, checks method and headers, then passes the request to picture or article, which
 * work on the shared members under that lock. A picture upload records its uri, and an article is
 * accepted only when its covers name recorded uris, so uploads come first. An article must
 * likewise be saved as a draft, which hands out its id, before it can be published with that id.
 * The setters prepare replies other than the usual ones, and the getters return copies of what was
 * stored.
 */
#include "local-backend/toutiao_site_stand_in.h"

#include "local-backend/body_shape.h"
#include "local-backend/oss_signing.h"
#include "local-backend/stand_in_signatures.h"
#include "local-backend/text_helpers.h"

#include <httplib.h>

#include <algorithm>
#include <regex>

namespace ltt::backend {

namespace {

using ToutiaoJson = ToutiaoSiteStandIn::Json;
using ToutiaoAnswer = ToutiaoSiteStandIn::Answer;

constexpr const char* kToutiaoOrigin = "https://mp.toutiao.com";
constexpr const char* kCoverQuery = "upload_source=20020003&aid=1231&device_platform=web";
constexpr const char* kContentImageQuery = "upload_source=20020002&aid=1231&device_platform=web&need_enhance=true";

// The reason goes into the body's message and into Answer::refusal. toutiaoReply leaves refusal
// empty, which sets the two apart even where both carry status 200.
ToutiaoAnswer toutiaoRefuse(int status, const std::string& why)
{
    return {status, ToutiaoJson {{"err_no", 1}, {"message", why}, {"data", nullptr}}.dump(), "application/json; charset=utf-8", why};
}

ToutiaoAnswer toutiaoReply(const ToutiaoJson& body)
{
    return {200, body.dump(), "application/json; charset=utf-8", {}};
}

// Why the headers are not those of the site's own publish page, empty when they are.
std::string toutiaoHeaderProblem(const ToutiaoSiteStandIn::Headers& headers, bool multipart, bool signedIn = true)
{
    const std::vector<std::pair<const char*, std::string>> expected {
        {"accept", "application/json, text/plain, */*"},
        {"accept-encoding", "gzip"},
        {"accept-language", "zh-CN,zh;q=0.9"},
        {"pragma", "no-cache"},
        {"referer", std::string(kToutiaoOrigin) + "/profile_v4/graphic/publish"},
        {"origin", kToutiaoOrigin},
        {"sec-ch-ua-mobile", "?0"},
        {"sec-fetch-site", "same-site"},
        {"sec-fetch-mode", "cors"},
        {"sec-fetch-dest", "empty"}};
    for (const auto& [name, value] : expected) {
        if (requestHeader(headers, name) != value)
            return std::string("header ") + name + " is \"" + requestHeader(headers, name) + "\"";
    }
    // A multipart type is compared by prefix, since the boundary after it varies. Otherwise the
    // form type must match whole, and this holds for the city list's GET as well.
    const std::string type = requestHeader(headers, "content-type");
    if (multipart ? type.rfind("multipart/form-data; boundary=", 0) != 0 : type != "application/x-www-form-urlencoded")
        return "content-type is \"" + type + "\"";
    if (requestHeader(headers, "user-agent").empty())
        return "missing header user-agent";
    if (!signedIn)
        return requestHeader(headers, "cookie").empty() ? std::string() : "the city list is asked with cookies";
    if (cookieValue(requestHeader(headers, "cookie"), "toutiao_sso_user").empty())
        return "not signed in";
    return {};
}

// The site's city list: the city the caller's address is placed in, then the groups by initial.
ToutiaoJson toutiaoCityList()
{
    return ToutiaoJson {{"gps_location", {{"city_name", "北京"}, {"city_code", "110000"}}},
                        {"city_list",
                         {{{"initial", "B"}, {"cities", {{{"name", "北京"}, {"code", "110000"}}, {{"name", "保定"}, {"code", "130600"}}}}},
                          {{"initial", "S"}, {"cities", {{{"name", "上海"}, {"code", "310000"}}, {{"name", "深圳"}, {"code", "440300"}}}}}}}};
}

// The form's entries in order, values decoded; none when the body is no form.
std::optional<std::vector<std::pair<std::string, std::string>>> toutiaoFormEntries(const std::string& body)
{
    std::vector<std::pair<std::string, std::string>> entries;
    std::size_t at = 0;
    // The bound includes body.size() so that an empty last piece is seen: an empty body or a
    // trailing & yields a piece without =, and the whole body is refused. For a=1&b=2 the pieces
    // start at 0 and 4, and at = 8 ends the loop.
    while (at <= body.size()) {
        const std::size_t end = std::min(body.find('&', at), body.size());
        const std::string pair = body.substr(at, end - at);
        const std::size_t eq = pair.find('=');
        // Spaces and plus signs must arrive percent-encoded; decode_url is told below not to turn
        // a plus into a space.
        if (eq == std::string::npos || pair.find_first_of(" +") != std::string::npos)
            return std::nullopt;
        // Split at the first =, so a value may hold further ones. Only the value is decoded; the
        // key is kept as sent.
        entries.emplace_back(pair.substr(0, eq), httplib::detail::decode_url(pair.substr(eq + 1), false));
        at = end + 1;
    }
    return entries;
}

using Kind = BodyField::Kind;

// The article form as the site's publish page sends it: the fixed keys, then the claims of one of
// the two declarations, then the article id and the city when there are any.
const BodyShape& toutiaoArticleShape(bool quoted)
{
    // Builds a full field list around the given claims, so both variants share one definition of
    // the other fields.
    const auto shape = [](std::vector<BodyField> claims) {
        std::vector<BodyField> fields {
            BodyField::fixedAt("source", "0"),
            BodyField::of("title", Kind::text),
            BodyField::of("content", Kind::text),
            BodyField::of("title_id", Kind::text),
            BodyField::object("search_creation_info", {BodyField::fixedAt("searchTopOne", 0), BodyField::fixedAt("abstract", ""),
                                                       BodyField::fixedAt("clue_id", "")})
                .inText(),
            BodyField::fixedAt("disable_praise", "0"),
            BodyField::fixedAt("star_order_id", ""),
            BodyField::fixedAt("star_order_name", ""),
            BodyField::fixedAt("educluecard", ""),
            BodyField::fixedAt("customer_nick_name", ""),
            BodyField::fixedAt("is_fans_article", "0"),
            BodyField::fixedAt("is_refute_rumor", "0"),
            BodyField::object("mp_editor_stat", {}).inText(),
            // A setting the post never made is written as the word null.
            BodyField::of("activity_tag", Kind::decimalText).orText("null"),
            BodyField::fixedAt("tree_plan_article", "0"),
            BodyField::fixedAt("trends_writing_tag", "0"),
            BodyField::fixedAt("praise", "0"),
            BodyField::of("save", Kind::decimalText),
            BodyField::object("draft_form_data", {BodyField::of("coverType", Kind::integer)}).inText(),
            BodyField::listOf("pgc_feed_covers", {BodyField::fixedAt("id", ""), BodyField::of("url", Kind::text), BodyField::of("uri", Kind::text),
                                                  BodyField::fixedAt("ic_uri", ""), BodyField::of("width", Kind::integer),
                                                  BodyField::of("height", Kind::integer),
                                                  BodyField::object("extra", {BodyField::fixedAt("from_content_uri", ""),
                                                                              BodyField::fixedAt("from_content", "0")})})
                .inText(),
            BodyField::of("article_ad_type", Kind::decimalText),
            BodyField::object("extra", {BodyField::fixedAt("content_word_cnt", 0), BodyField::fixedAt("is_multi_title", 0),
                                        BodyField::fixedAt("sub_titles", ToutiaoJson::array()),
                                        BodyField::of("tuwen_wtt_transfer_switch", Kind::text),
                                        BodyField::object("gd_ext", {BodyField::fixedAt("entrance", ""), BodyField::fixedAt("from_page", "publisher_mp"),
                                                                     BodyField::fixedAt("enter_from", "PC"), BodyField::fixedAt("device_platform", "mp"),
                                                                     BodyField::fixedAt("is_message", 0)})})
                .inText(),
            BodyField::of("timer_status", Kind::decimalText),
            BodyField::of("timer_time", Kind::text),
            BodyField::fixedAt("govern_forward", "0"),
            BodyField::fixedAt("origin_debut_check_pgc_normal", "1"),
        };
        fields.insert(fields.end(), claims.begin(), claims.end());
        fields.push_back(BodyField::of("pgc_id", Kind::decimalText).leftOutOr());
        fields.push_back(BodyField::of("manual_selected_city", Kind::text).leftOutOr());
        return BodyShape {std::move(fields)};
    };
    // Built once and kept for the program's life, which keeps the returned reference valid after
    // the call.
    static const BodyShape own = shape({BodyField::of("claim_origin", Kind::decimalText).orText("null"),
                                        BodyField::of("claim_exclusive", Kind::decimalText).orText("null"),
                                        BodyField::fixedAt("exclusive", "1").leftOutOr()});
    static const BodyShape quotedOrigin = shape({BodyField::fixedAt("claim_origin", "1"), BodyField::fixedAt("pgc_debut", "1"),
                                                 BodyField::fixedAt("exclusive", "1"), BodyField::fixedAt("claimExclusive", "0")});
    return quoted ? quotedOrigin : own;
}

// Width and height of a PNG from its header; 0 for anything else.
std::pair<long long, long long> pngSize(const std::string& bytes)
{
    // A PNG starts with 8 signature bytes, then the 4-byte length and 4-byte type of its header
    // chunk, so the width begins at byte 16 and the height at byte 20; 24 bytes hold both.
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0)
        return {0, 0};
    // Big-endian: bytes 00 00 04 38 give 4 * 256 + 56 = 1080. The cast keeps bytes above 0x7F from
    // being sign-extended into the result.
    const auto word = [&](std::size_t at) {
        long long value = 0;
        for (std::size_t i = 0; i < 4; ++i)
            value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
        return value;
    };
    return {word(16), word(20)};
}

} // namespace

// handle does not reject unknown paths: what is neither the city list nor the picture path is
// treated as an article, so this has to be asked first.
bool ToutiaoSiteStandIn::serves(const std::string& host, const std::string& path)
{
    return host == kHost && (path == "/mp/agw/article/publish" || path == "/spice/image" || path == kCityPath);
}

ToutiaoSiteStandIn::Answer ToutiaoSiteStandIn::handle(const std::string& method, const std::string& path, const std::string& rawQuery,
                                                      const Headers& headers, const std::string& body, const std::vector<Upload>& uploads)
{
    // Held until the answer is built, so article() and picture() run under it. The mutex is not
    // recursive: neither may call the public setters or getters, which lock it again.
    std::lock_guard lock(m_mutex);
    if (path == kCityPath) {
        if (method != "GET" || !rawQuery.empty() || !body.empty())
            return toutiaoRefuse(405, "the city list is a plain GET");
        if (const std::string problem = toutiaoHeaderProblem(headers, false, false); !problem.empty())
            return toutiaoRefuse(400, problem);
        return toutiaoReply({{"code", 0}, {"message", "success"}, {"data", toutiaoCityList()}});
    }
    if (method != "POST")
        return toutiaoRefuse(405, "method not allowed");
    const bool images = path == "/spice/image";
    // Pictures need a multipart type, articles a urlencoded one. Article refusals carry status 200
    // and are told by err_no in the body, picture refusals carry 400.
    if (const std::string problem = toutiaoHeaderProblem(headers, images); !problem.empty())
        return toutiaoRefuse(images ? 400 : 200, problem);
    return images ? picture(rawQuery, uploads) : article(rawQuery, headers, body);
}

ToutiaoSiteStandIn::Answer ToutiaoSiteStandIn::article(const std::string& rawQuery, const Headers& headers, const std::string& body)
{
    // Group 1 is the query the signature covers, group 2 the msToken inside it and group 3 the
    // signature. a_bogus has to come last, as it is left out of what is signed.
    static const std::regex query("(source=mp&type=article&aid=1231&msToken=([^&]*))&a_bogus=([^&]*)");
    std::smatch match;
    if (!std::regex_match(rawQuery, match, query))
        return toutiaoRefuse(200, "unexpected query \"" + rawQuery + "\"");
    const std::string msToken = httplib::detail::decode_url(match[2].str(), false);
    static const std::regex tokenShape("[A-Za-z0-9_=-]{128}");
    if (!std::regex_match(msToken, tokenShape))
        return toutiaoRefuse(200, "msToken is no 128-character token");
    // Rebuilt with the query text as sent, still encoded. The body is likewise signed before any
    // decoding, so re-encoding either one would change the signature.
    const std::string address = std::string(kToutiaoOrigin) + "/mp/agw/article/publish?" + match[1].str();
    const std::string signature = httplib::detail::decode_url(match[3].str(), false);
    if (signature != standInToutiaoSignature(address, body, requestHeader(headers, "user-agent")))
        return toutiaoRefuse(200, "请求签名校验失败");

    const auto entries = toutiaoFormEntries(body);
    if (!entries)
        return toutiaoRefuse(200, "the body is no form");
    // pgc_debut is a key of the quoted variant only, so its presence picks the shape the whole
    // form is compared with.
    const bool quoted = std::any_of(entries->begin(), entries->end(), [](const auto& entry) { return entry.first == "pgc_debut"; });
    if (const std::string difference = formDifference(*entries, toutiaoArticleShape(quoted)); !difference.empty())
        return toutiaoRefuse(200, difference);
    ToutiaoJson form = ToutiaoJson::object();
    for (const auto& [key, value] : *entries)
        form[key] = value;
    // Recorded before the checks on content, so forms() also shows well-formed requests that are
    // refused further down, but not ones with a bad signature or shape.
    m_forms.push_back(form);
    if (form["title"].get<std::string>().empty() || form["content"].get<std::string>().empty())
        return toutiaoRefuse(200, "标题和正文不能为空");
    const ToutiaoJson covers = ToutiaoJson::parse(form["pgc_feed_covers"].get<std::string>(), nullptr, false);
    if (!covers.is_array())
        return toutiaoRefuse(200, "pgc_feed_covers is no list");
    // A uri counts once picture() has recorded it, be it from a cover or an article image. An
    // empty list has nothing to fail on.
    for (const ToutiaoJson& cover : covers) {
        if (!cover.is_object() || !cover["uri"].is_string() || !m_pictures.count(cover["uri"].get<std::string>()))
            return toutiaoRefuse(200, "封面图片不存在");
    }

    // Form values are text, so save is compared with "1"; any other value is handled as a draft.
    const bool save = form["save"] == "1";
    // The prepared answer is not cleared by use: it stays for later drafts until setDraftAnswer
    // gets an empty value. It is given before anything is stored, so the articles and the serial
    // stay as they were.
    if (!save && m_draftAnswer)
        return toutiaoReply(*m_draftAnswer);
    if (save && m_publishAnswer)
        return toutiaoReply(*m_publishAnswer);
    // A draft without an id creates the article; the first one gets 7300000000000000001.
    // Publishing needs an id, and an id that no draft was given is refused for both.
    std::string pgcId = form.contains("pgc_id") ? form["pgc_id"].get<std::string>() : std::string();
    if (pgcId.empty()) {
        if (save)
            return toutiaoRefuse(200, "文章不存在");
        pgcId = std::to_string(++m_serial);
    } else if (!m_articles.count(pgcId)) {
        return toutiaoRefuse(200, "文章不存在");
    }
    // The whole entry is replaced, so the last request decides: a draft saved over a published
    // article sets published back to false.
    ToutiaoJson& stored = m_articles[pgcId];
    stored = ToutiaoJson {{"pgc_id", pgcId}, {"title", form["title"]}, {"content", form["content"]}, {"form", form},
                          {"covers", covers}, {"published", save}};
    return toutiaoReply(ToutiaoJson {{"err_no", 0}, {"message", "success"}, {"data", {{"pgc_id", pgcId}}}});
}

ToutiaoSiteStandIn::Answer ToutiaoSiteStandIn::picture(const std::string& rawQuery, const std::vector<Upload>& uploads)
{
    const bool cover = rawQuery == kCoverQuery;
    if (!cover && rawQuery != kContentImageQuery)
        return toutiaoRefuse(400, "unexpected query \"" + rawQuery + "\"");
    const auto image = std::find_if(uploads.begin(), uploads.end(), [](const Upload& upload) { return upload.field == "image"; });
    // Exactly one part, named image, with content and a file name. Uploads refused here do not
    // count as cover uploads, since the counter is raised below.
    if (uploads.size() != 1 || image == uploads.end() || image->content.empty() || image->fileName.empty())
        return toutiaoRefuse(400, "the form holds no image part");
    // The && keeps article images from raising the counter. With 2 in m_refusedCovers the second
    // cover fails and the third passes. A cover refused here returns before its uri is recorded.
    if (cover && m_refusedCovers.count(++m_coverUploads))
        return toutiaoReply(ToutiaoJson {{"code", 2}, {"message", "图片格式不支持"}});
    // The uri comes from the content, so uploading the same bytes twice gives the same uri and one
    // entry.
    const std::string uri = "tos-cn-i-ltt/" + md5Hex(image->content);
    m_pictures.insert(uri);
    const auto [width, height] = pngSize(image->content);
    return toutiaoReply(ToutiaoJson {{"code", 0},
                                     {"message", "success"},
                                     {"data",
                                      {{"image_url", "https://p3-sign.toutiaoimg.com/" + uri + "~tplv-obj.image"},
                                       {"image_uri", uri},
                                       {"image_width", width},
                                       {"image_height", height}}}});
}

void ToutiaoSiteStandIn::setDraftAnswer(std::optional<ToutiaoJson> answer)
{
    std::lock_guard lock(m_mutex);
    m_draftAnswer = std::move(answer);
}

void ToutiaoSiteStandIn::setPublishAnswer(std::optional<ToutiaoJson> answer)
{
    std::lock_guard lock(m_mutex);
    m_publishAnswer = std::move(answer);
}

// The number counts from the first cover this object received, not from this call, so
// coverUploads() + 1 names the next one. The counter only rises, so an entry takes effect once.
void ToutiaoSiteStandIn::refuseCoverUpload(int nth)
{
    std::lock_guard lock(m_mutex);
    m_refusedCovers.insert(nth);
}

std::vector<ToutiaoJson> ToutiaoSiteStandIn::articles() const
{
    std::lock_guard lock(m_mutex);
    std::vector<ToutiaoJson> out;
    // Map order is by id text. The ids come from the serial and have 19 digits, so this is also
    // the order of creation.
    for (const auto& [id, stored] : m_articles)
        out.push_back(stored);
    return out;
}

std::vector<ToutiaoJson> ToutiaoSiteStandIn::forms() const
{
    std::lock_guard lock(m_mutex);
    return m_forms;
}

int ToutiaoSiteStandIn::coverUploads() const
{
    std::lock_guard lock(m_mutex);
    return m_coverUploads;
}

} // namespace ltt::backend
