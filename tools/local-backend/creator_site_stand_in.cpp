#include "local-backend/creator_site_stand_in.h"
#include "local-backend/background_listener.h"
#include "local-backend/body_shape.h"
#include "local-backend/text_helpers.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <regex>
#include <sstream>

namespace ltt::backend {

namespace {

using Json = nlohmann::ordered_json;

// One header a profile request has to carry, checked by checkRequest() against the lower-cased
// names in Received.
struct ExpectedHeader {
    const char* name;  // lower case
    const char* value; // empty: any non-empty value
};

// The single profile request of a platform: host, method and path find it, the query and header
// lists check it, and the login cookie decides between the profile and the logged-out answer.
struct SiteRoute {
    const char* platform;
    // A non-empty value of this cookie counts as logged in, whatever the value is. The login page
    // sets the same cookie.
    const char* loginCookie;
    const char* host;
    const char* method;
    const char* path;
    const char* query; // a regular expression the raw query must match; empty: no query
    // Checked in this order, and the first header that fails gives the refusal text.
    std::vector<ExpectedHeader> expected;
    // These have to be absent altogether; a header sent with an empty value is refused too.
    std::vector<const char*> forbidden;
};

// Compared character for character, so a client that writes the same types with other spacing is
// refused.
const char* const kAccept = "application/json, text/plain, */*";
const char* const kLanguage = "zh-CN,zh;q=0.9";
const char* const kForm = "application/x-www-form-urlencoded";

// The order of the table matters beyond lookup: platforms() repeats it and demoProfile() counts
// along it, so "douyin" is 880001 and "yidianhao" 880016. A row put in the middle changes the user
// ids of all rows after it.
const std::vector<SiteRoute>& siteRoutes()
{
    // Built once and kept for the life of the program, which is why the lookups below can hand out
    // pointers into it.
    static const std::vector<SiteRoute> routes {
        {"douyin", "sessionid_ss", "creator.douyin.com", "GET", "/web/api/media/user/info", "",
         {{"accept", kAccept}, {"accept-language", kLanguage}, {"accept-encoding", "gzip"}, {"referer", "https://creator.douyin.com"},
          {"origin", "https://creator.douyin.com"}, {"user-agent", ""}, {"cookie", ""}},
         {}},
        {"toutiao", "toutiao_sso_user", "mp.toutiao.com", "GET", "/mp/agw/media/get_media_info", "",
         {{"accept", kAccept}, {"accept-language", kLanguage}, {"accept-encoding", "gzip"}, {"referer", "https://mp.toutiao.com"},
          {"origin", "https://mp.toutiao.com"}, {"user-agent", ""}, {"cookie", ""}},
         {}},
        {"xiaohongshu", "access-token-creator.xiaohongshu.com", "creator.xiaohongshu.com", "GET", "/api/galaxy/user/info", "",
         {{"accept", kAccept}, {"accept-language", kLanguage}, {"accept-encoding", "gzip"},
          {"referer", "https://creator.xiaohongshu.com/publish/publish"}, {"origin", "https://creator.xiaohongshu.com"},
          {"user-agent", ""}, {"x-b3-traceid", ""}, {"cookie", ""}},
         {}},
        {"zhihu", "z_c0", "www.zhihu.com", "GET", "/api/v4/me", "include=email,is_active,is_bind_phone",
         {{"accept", kAccept}, {"accept-language", kLanguage}, {"referer", "https://www.zhihu.com/"}, {"origin", "https://www.zhihu.com"},
          {"user-agent", ""}, {"cookie", ""}},
         {"accept-encoding"}},
        {"shipinhao", "sessionid", "channels.weixin.qq.com", "POST", "/cgi-bin/mmfinderassistant-bin/auth/auth_data", "",
         {{"accept", kAccept}, {"accept-language", kLanguage}, {"accept-encoding", "gzip"}, {"referer", "https://channels.weixin.qq.com/"},
          {"origin", "https://channels.weixin.qq.com"}, {"user-agent", ""}, {"cookie", ""}, {"content-type", kForm}},
         {}},
        {"kuaishou", "userId", "cp.kuaishou.com", "POST", "/rest/v2/creator/pc/authority/account/current", "",
         {{"accept", kAccept}, {"accept-language", kLanguage}, {"accept-encoding", "gzip"}, {"referer", "https://www.kuaishou.com/"},
          {"origin", "https://www.kuaishou.com"}, {"user-agent", ""}, {"cookie", ""}, {"content-type", kForm}},
         {}},
        {"baijiahao", "BDUSS", "baijiahao.baidu.com", "GET", "/builder/app/appinfo", "",
         {{"accept", kAccept}, {"accept-language", kLanguage}, {"accept-encoding", "gzip"}, {"referer", "https://baijiahao.baidu.com/"},
          {"host", "baijiahao.baidu.com"}, {"user-agent", ""}, {"cookie", ""}},
         {"origin"}},
        {"acfun", "acPasstoken", "member.acfun.cn", "POST", "/common/api/getPersonalInfo", "",
         {{"cookie", ""}, {"referer", "https://member.acfun.cn/video-history"}, {"origin", "https://member.acfun.cn"},
          {"authority", "member.acfun.cn"}, {"content-type", kForm}},
         {"user-agent", "accept-encoding", "accept-language"}},
        {"bilibili", "SESSDATA", "api.bilibili.com", "GET", "/x/web-interface/nav", "",
         {{"cookie", ""}, {"user-agent", ""}, {"referer", "https://member.bilibili.com/"}},
         {"accept-encoding", "accept-language"}},
        {"miaopai", "acPasstoken", "creator.miaopai.com", "GET", "/profile/getInfo", "",
         {{"cookie", ""}, {"referer", "https://creator.miaopai.com/statisinfo/video"}, {"authority", "creator.miaopai.com"},
          {"x-requested-with", "XMLHttpRequest"}},
         {"user-agent", "accept-encoding", "accept-language"}},
        {"pinduoduo", "L_PASS_ID", "live.pinduoduo.com", "GET", "/sprite/obs/anchor/info", "",
         {{"cookie", ""}, {"referer", "https://live.pinduoduo.com/n-creator/video/video-all-data"}, {"authority", "live.pinduoduo.com"},
          {"user-agent", ""}},
         {"accept-encoding", "accept-language"}},
        {"souhuhao", "ppinf", "mp.sohu.com", "GET", "/mpbp/bp/account/listV2", "_=[0-9]{13}",
         {{"cookie", ""}, {"referer", "https://mp.sohu.com/mpfe/v4/contentManagement/first/page"}, {"host", "mp.sohu.com"},
          {"user-agent", ""}},
         {"accept-encoding", "accept-language"}},
        {"wangyi", "NTES_YD_SESS", "mp.163.com", "GET", "/wemedia/navinfo.do", "_=[0-9]{16}",
         {{"cookie", ""}, {"user-agent", ""}, {"referer", "https://mp.163.com/subscribe_v3/index.html"}, {"origin", "https://mp.163.com"},
          {"host", "mp.163.com"}},
         {"accept-encoding", "accept-language"}},
        {"weibo", "XSRF-TOKEN", "weibo.com", "GET", "/", "",
         {{"referer", "https://weibo.com/"}, {"user-agent", ""}, {"cookie", ""}},
         {"accept-encoding", "accept-language"}},
        {"weixin", "slave_sid", "mp.weixin.qq.com", "GET", "/cgi-bin/loginpage", "url=%2Fcgi-bin%2Fhome",
         {{"user-agent", ""}, {"referer", "https://mp.weixin.qq.com"}, {"cookie", ""}},
         {"accept-encoding", "accept-language"}},
        {"yidianhao", "JSESSIONID", "mp.yidianzixun.com", "GET", "/", "",
         {{"cookie", ""}},
         {"user-agent", "accept-encoding", "accept-language", "referer", "accept"}},
    };
    return routes;
}

// All three parts have to match exactly. A known path asked with another method gives null.
const SiteRoute* routeFor(const std::string& host, const std::string& method, const std::string& path)
{
    for (const SiteRoute& route : siteRoutes()) {
        if (host == route.host && method == route.method && path == route.path)
            return &route;
    }
    return nullptr;
}

// Returns the first row of the platform, and the table has one row for each. An unknown key gives
// null.
const SiteRoute* routeOfPlatform(const std::string& platform)
{
    for (const SiteRoute& route : siteRoutes()) {
        if (platform == route.platform)
            return &route;
    }
    return nullptr;
}

// Why the request would not pass the site's own checks; empty when it passes.
std::string checkRequest(const SiteRoute& route, const CreatorSiteStandIn::Received& received)
{
    // An empty pattern demands an empty query; any other pattern has to match the whole query.
    // "_=[0-9]{13}" accepts "_=" with thirteen digits and refuses the same with one more parameter
    // behind it.
    if (std::string(route.query).empty() ? !received.rawQuery.empty() : !std::regex_match(received.rawQuery, std::regex(route.query)))
        return "unexpected query \"" + received.rawQuery + "\"";
    // Presence is tested before the value, so that a missing header and an empty one get different
    // refusal texts.
    for (const ExpectedHeader& header : route.expected) {
        if (!received.hasHeader(header.name))
            return std::string("missing header ") + header.name;
        const std::string value = received.header(header.name);
        // With a fixed value the header has to equal it; with an empty one, anything but an empty
        // header passes.
        if (*header.value ? value != header.value : value.empty())
            return std::string("header ") + header.name + " is \"" + value + "\"";
    }
    for (const char* name : route.forbidden) {
        if (received.hasHeader(name))
            return std::string("unexpected header ") + name;
    }
    const std::string platform = route.platform;
    if (platform == "xiaohongshu") {
        // Sixteen lower-case hexadecimal digits; upper-case letters are refused.
        if (!std::regex_match(received.header("x-b3-traceid"), std::regex("[abcdef0-9]{16}")))
            return "x-b3-traceid is not 16 characters of abcdef0123456789";
    }
    if (platform == "shipinhao") {
        // Matched against the whole body, so the order of the fields is fixed and the empty ones
        // have to be sent as well. Only the thirteen-digit timestamp may vary.
        static const std::regex form("timestamp=[0-9]{13}&_log_finder_uin=&_log_finder_id=&rawKeyBuff=&pluginSessionId=&scene=7&reqScene=7");
        if (!std::regex_match(received.body, form))
            return "unexpected form body \"" + received.body + "\"";
    }
    // The route asks for a form content type and yet an empty body: the request is a POST that
    // sends no fields.
    if (platform == "kuaishou" && !received.body.empty())
        return "unexpected body";
    return {};
}

// The reply before it goes into the HTTP response. It has no refusal of its own: handle() keeps
// the reason in Received.
struct Answer {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
};

// The status defaults to 200 because most of these sites report a failed login inside the JSON and
// not through the HTTP status.
Answer json(const Json& value, int status = 200)
{
    return {status, value.dump(), "application/json;charset=UTF-8"};
}

// For the sites whose profile is read out of a page's script and not from a JSON reply.
Answer page(const std::string& html)
{
    return {200, html, "text/html; charset=utf-8"};
}

// Every field of a record the site always sends, with neutral values: integers 0, texts "",
// booleans false.
Json neutralFields(const std::string& fields)
{
    // Takes words of the form "name:kind" separated by spaces, where i is 0, b is false and other
    // letters give "". For example "isLogin:b mid:i face:s" becomes {"isLogin": false, "mid": 0,
    // "face": ""}.
    Json out = Json::object();
    std::istringstream words(fields);
    std::string word;
    while (words >> word) {
        // Each word needs its colon and a kind letter after it; there is no check for a word
        // without them.
        const std::size_t colon = word.find(':');
        const char kind = word[colon + 1];
        const std::string name = word.substr(0, colon);
        // The ordered JSON type keeps the fields in the order they are listed.
        out[name] = kind == 'i' ? Json(0) : kind == 'b' ? Json(false) : Json("");
    }
    return out;
}

// Read by neutralFields(). The literals join without a separator, so each line but the last has to
// end in a space, or two field names would run together.
const char* const kNeteaseFields =
    "aiOnline:b aiImgOnline:b unreadCnt:i auditState:i accountType:i onlineState:i wemediaId:s ename:s tname:s cname:s "
    "icon:s tdesc:s nftIcon:s loginUser:s userId:s realUserId:s local:i thresh:i articleCount:i fetchFlag:b "
    "liveRoomFlag:b pushFlag:b repostFlag:b original:i originalVideo:i applyOriginalFlag:i applyOriginalVideoFlag:i "
    "refuseOriginalReason:s refuseOriginalVideoReason:s star:i authorityFlag:b newProminent:i transFlag:i tid:s "
    "ownerType:i accountQuality:i videoQuality:i shortInfoFlag:b essayActivityFlag:b verifyState:i paidContentType:i "
    "paidContentAuth:s paidContentSign:b paidVideoType:i paidCopyrightFlag:i paidShortPlayType:i canApplyIdentity:b "
    "creditLevel:i videoSync:i hotEventFlag:b poiFlag:b piyaoFlag:b customizeTabFlag:b mcnUnreadCnt:i videoContract:i "
    "todayPubCount:i maxDailyPublishCount:i videoTodayPubCount:i videoMaxDailyPublishCount:i keepSilent:b silentTTL:i "
    "playListAuthorityFlag:b openCourseOffLine:i certificationFlag:b idcardFlag:b faceDetectFlag:b "
    "availableFaceDetectCount:i achieveRewardFlag:b receivedAchieveIntegral:i unReceivedAchieveIntegral:i "
    "middleQualityType:i publishReaderFlag:b remake:i publishInspireFlag:b schoolInspireFlag:b videoAccountClassify:i "
    "dynamicUmcnMainFlag:b activityBillFlag:b incomeCategoryFlag:b selfRecommendFlag:b userInviteRegisterVideo:b "
    "selfRecommendCount:i videoTag:i pkVoteFlag:b videoVoteFlag:b articleAssistantFlag:b videoBackendFlag:b "
    "xianzhiFlag:b eleContractFlag:b newDailyTaskStartTime:s indexLastStateDate:s newsLicenseExpireDate:s verifyFlag:b "
    "quickDynamicFlag:b ts:i shareIncome:b admin:b shareIncomeOpen:b comment:b";

// Starts from neutral values and fills in face, name and user id only for a logged-in account. The
// nested records keep their zeros.
Json bilibiliData(bool loggedIn, const CreatorSiteStandIn::Profile& profile)
{
    Json data = neutralFields("isLogin:b email_verified:i face:s mid:i mobile_verified:i moral:i scores:i uname:s has_shop:b "
                              "shop_url:s allowance_count:i answer_status:i is_senior_member:i");
    data["isLogin"] = loggedIn;
    // Set by hand because neutralFields() can only make whole numbers, and this field is a
    // decimal.
    data["money"] = 0.0;
    data["level_info"] = neutralFields("current_level:i current_min:i current_exp:i next_exp:i");
    data["official"] = neutralFields("role:i title:s desc:s type:i");
    data["officialVerify"] = neutralFields("type:i desc:s");
    data["wallet"] = neutralFields("mid:i bcoin_balance:i coupon_balance:i coupon_due_time:i");
    if (loggedIn) {
        data["face"] = profile.avatar;
        data["uname"] = profile.name;
        // The site sends the id as a number, so the profile's uid has to be decimal digits;
        // std::stoll throws on anything else.
        data["mid"] = std::stoll(profile.uid);
    }
    return data;
}

// The user id goes out twice, as a number and as text. Of the picture fields only "avatar_hd"
// carries the avatar; the others stay empty.
Json weiboUser(const CreatorSiteStandIn::Profile& profile)
{
    Json user = neutralFields("id:i idstr:s pc_new:i screen_name:s profile_image_url:s profile_url:s verified:b verified_type:i "
                              "avatar_large:s avatar_hd:s follow_me:b following:b v_plus:i planet_video:b description:s "
                              "location:s followers_count:i followers_count_str:s friends_count:i statuses_count:i svip:i "
                              "vvip:i cover_image_phone:s");
    user["id"] = std::stoll(profile.uid);
    user["idstr"] = profile.uid;
    user["screen_name"] = profile.name;
    user["avatar_hd"] = profile.avatar;
    user["watermark"] = {{"markpos", 1}, {"nick", nullptr}};
    return user;
}

// Wraps the same three facts, name, avatar and user id, in each site's own record. Some sites send
// the id as text and some as a number, so p.uid has to be decimal. A platform that matches no test
// gets the Yidian page at the end.
Answer profileAnswer(const std::string& platform, const CreatorSiteStandIn::Profile& p)
{
    // The inner braces around the avatar make a JSON array with one address.
    if (platform == "douyin")
        return json({{"status_code", 0}, {"user", {{"nickname", p.name}, {"avatar_thumb", {{"url_list", {p.avatar}}}}, {"uid", p.uid}}}});
    if (platform == "toutiao")
        return json({{"code", 0},
                     {"data", {{"user", {{"screen_name", p.name}, {"https_avatar_url", p.avatar}, {"id_str", p.uid}}},
                               {"media", {{"id_str", "1700000000000001"}}}}}});
    if (platform == "xiaohongshu")
        return json({{"success", true}, {"data", {{"userName", p.name}, {"userAvatar", p.avatar}, {"redId", p.uid}}}});
    if (platform == "zhihu")
        return json({{"id", "c0ffee"}, {"name", p.name}, {"avatar_url", p.avatar}, {"uid", p.uid}});
    if (platform == "shipinhao")
        return json({{"errCode", 0}, {"errMsg", "request successful"},
                     {"data", {{"finderUser", {{"nickname", p.name}, {"headImgUrl", p.avatar}, {"uniqId", p.uid}}}}}});
    if (platform == "kuaishou")
        return json({{"result", 1}, {"data", {{"userName", p.name}, {"userAvatar", p.avatar}, {"userId", std::stoll(p.uid)}}}});
    if (platform == "baijiahao")
        return json({{"errno", 0}, {"errmsg", "success"},
                     {"data", {{"user", {{"username", p.name}, {"avatar", p.avatar.substr(p.avatar.find("//"))}, {"userid", std::stoll(p.uid)}}}}}});
    // This record mixes types: "contentCount" is text while "followedNum" beside it is a number.
    if (platform == "acfun") {
        Json info {{"userId", std::stoll(p.uid)}, {"gender", 0}, {"banana", 5}, {"followedNum", 1}, {"contentCount", "3"},
                   {"headUrl", p.avatar}, {"userName", p.name}, {"shareUrl", ""}};
        return json({{"result", 0}, {"info", info}});
    }
    if (platform == "bilibili")
        return json({{"code", 0}, {"message", "0"}, {"data", bilibiliData(true, p)}});
    // The avatar is sent in "cover", and the name in both "nick" and "loginName". "icon" stays
    // empty, so a client that reads it finds no picture.
    if (platform == "miaopai") {
        Json data = neutralFields("id:i birthday:s email:s phone:s nick:s area:s gender:i createTime:i createTimeNice:s iconSafe:s icon:s "
                                  "lastModifyTime:s desc:s loginName:s otherLoginMode:i coverSafe:s cover:s profileUrl:s");
        data["id"] = std::stoll(p.uid);
        data["nick"] = p.name;
        data["loginName"] = p.name;
        data["cover"] = p.avatar;
        return json({{"code", 200}, {"msg", "成功"}, {"data", data}});
    }
    // Success shows in the "success" flag; "errorCode" is not 0 even in this good reply.
    if (platform == "pinduoduo") {
        Json result = neutralFields("roomId:s name:s image:s fansNumTip:s fansNumDataTip:s fansNumSuffixTip:s showNum:i "
                                    "userCertificationStatus:i platformJudgeResult:i goodsLimit:i hideGoodsMaxCount:i "
                                    "showGoodsMaxCount:i anchorUid:i hideSellInfo:b cashRemain:i sourceType:i supportRelay:b pidType:i");
        result["name"] = p.name;
        result["image"] = p.avatar;
        result["anchorUid"] = std::stoll(p.uid);
        result["webObsOfflineInfo"] = {{"in_whitelist", false}, {"is_living", false}};
        result["grayControlMap"] = {{"canUseThirdObs", false}};
        return json({{"success", true}, {"errorCode", 1000000}, {"error_msg", ""}, {"result", result}});
    }
    if (platform == "souhuhao") {
        // The avatar loses its scheme here as it does for Baijiahao. The account then goes into
        // the "accountInfos" of one organisation, so a client has to walk two lists to reach it.
        Json account {{"id", std::stoll(p.uid)}, {"nickName", p.name}, {"avatar", p.avatar.substr(p.avatar.find("//"))}};
        return json({{"code", 2000000}, {"msg", "success"}, {"success", true},
                     {"data", {{"total", 1}, {"innerUser", false}, {"data", {{{"orgId", 1}, {"orgName", p.name}, {"accountInfos", {account}}}}}}}});
    }
    // Only three of the many neutral fields are filled, and the user id stays text here.
    if (platform == "wangyi") {
        Json data = neutralFields(kNeteaseFields);
        data["tname"] = p.name;
        data["icon"] = p.avatar;
        data["userId"] = p.uid;
        return json({{"code", 1}, {"msg", "成功"}, {"data", data}});
    }
    // The record is assigned to a script variable in an HTML page. dump() without an indent keeps
    // it on one line, closed by a semicolon and a line break, where a client can find its end.
    if (platform == "weibo") {
        const Json config {{"code", 0}, {"msg", ""}, {"user", weiboUser(p)}};
        return page("<html><head><script>\nwindow.$CONFIG = " + config.dump() + ";\n</script></head><body></body></html>");
    }
    // A JavaScript object and not JSON: the keys have no quotes, the picture stands in single
    // quotes and the others in double ones. The values are put in as they are, so a profile's name
    // must hold no double quote. The token stands in an address before the object and has to be
    // found separately.
    if (platform == "weixin")
        return page("<html><script>\nvar url = \"/cgi-bin/home?t=home/index&lang=zh_CN&token=1790286117\";\nwx.data = {\n"
                    "  nick_name: \""
                    + p.name + "\",\n  uin: \"" + p.uid + "\",\n  head_img: '" + p.avatar + "',\n};\n</script></html>");
    // Yidian.
    const Json media {{"copyright", 0}, {"media_name", p.name}, {"id", std::stoll(p.uid)}, {"media_pic", p.avatar}, {"uid", "yd" + p.uid},
                      {"media_summary", ""}};
    // "id" carries the profile's uid as a number, while "uid" is a different text with "yd" in
    // front, so a mix-up of the two shows.
    return page("<html><script>\nwindow.mpuser = " + media.dump() + ";\n</script></html>");
}

// Given for a missing login cookie and for the refused mode alike. Zhihu and AcFun answer 401; the
// other sites answer 200 and tell it in the body, so a client cannot go by the status alone.
Answer refusalAnswer(const std::string& platform)
{
    if (platform == "douyin")
        return json({{"status_code", 8}, {"status_msg", "用户未登录"}});
    if (platform == "toutiao")
        return json({{"code", 4001}, {"message", "用户未登录"}});
    if (platform == "xiaohongshu")
        return json({{"success", false}, {"code", -100}, {"msg", "登录已过期"}});
    if (platform == "zhihu")
        return json({{"error", {{"code", 100}, {"message", "请求参数异常，请升级客户端后重试"}}}}, 401);
    if (platform == "shipinhao")
        return json({{"errCode", 300334}, {"errMsg", "请登录"}});
    if (platform == "kuaishou")
        return json({{"result", 109}, {"data", Json::object()}});
    if (platform == "baijiahao")
        return json({{"errno", 110}, {"errmsg", "未登录"}});
    // The body is empty, so only the status says that the login is missing.
    if (platform == "acfun")
        return {401, "", "text/plain"};
    // As the sites answer a logged-out visitor: Bilibili keeps only a few keys of its data, NetEase
    // sends none.
    if (platform == "bilibili")
        return json({{"code", -101}, {"message", "账号未登录"}, {"ttl", 1}, {"data", {{"isLogin", false}, {"wbi_img", {{"img_url", ""}, {"sub_url", ""}}}}}});
    if (platform == "miaopai")
        return json({{"code", 0}, {"msg", "未登录"}, {"data", nullptr}});
    if (platform == "pinduoduo")
        return json({{"success", false}, {"errorCode", 40001}, {"error_msg", "会话已过期"}, {"result", nullptr}});
    if (platform == "souhuhao")
        return json({{"code", 10001}, {"msg", "未登录"}, {"success", false}});
    if (platform == "wangyi")
        return json({{"code", 0}, {"msg", "未登录"}, {"data", nullptr}});
    // The variable is still there but without "user", so finding $CONFIG in the page does not
    // prove a login.
    if (platform == "weibo")
        return page("<html><script>\nwindow.$CONFIG = {\"code\": 0, \"msg\": \"\"};\n</script></html>");
    if (platform == "weixin")
        return page("<html><body>请使用微信扫描二维码登录</body></html>");
    return page("<html><body>请登录</body></html>");
}

// Broken replies that get past a first look. Weibo's and Yidian's pages have the right variable
// with content that does not parse, and WeChat's token is not made of digits only. The other
// platforms get an HTML page under status 200 where JSON is expected, so the failure shows in
// parsing and not in the status.
Answer malformedAnswer(const std::string& platform)
{
    if (platform == "weibo")
        return page("<html><script>\nwindow.$CONFIG = {\"user\": oops};\n</script></html>");
    if (platform == "weixin")
        return page("<html><script>\nvar url = \"/cgi-bin/home?lang=zh_CN&token=12ab34\";\n</script></html>");
    if (platform == "yidianhao")
        return page("<html><script>\nwindow.mpuser = {broken};\n</script></html>");
    return {200, "<html><body>502 Bad Gateway</body></html>", "text/html"};
}

// A small round picture, so that `make run` shows an avatar for each demo account.
std::string avatarSvg(const std::string& platform)
{
    // The cast matters because std::toupper is undefined for a negative char. platform must not be
    // empty; handle() passes "x" in that case.
    const std::string letter(1, char(std::toupper(static_cast<unsigned char>(platform[0]))));
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\"><circle cx=\"32\" cy=\"32\" r=\"32\" fill=\"#3b82f6\"/>"
           "<text x=\"32\" y=\"42\" font-size=\"28\" text-anchor=\"middle\" fill=\"#ffffff\">"
        + letter + "</text></svg>";
}

// Where each platform's login page is, as the login browser opens it (the fragment stays in
// the browser).
struct LoginPage {
    // The same key as in the profile table. It selects the login cookie that the page sets.
    const char* platform;
    const char* host;
    const char* path;
};

// The host may differ from the one that serves the profile: Bilibili logs in on
// passport.bilibili.com and answers its profile on api.bilibili.com.
const std::vector<LoginPage>& loginPages()
{
    static const std::vector<LoginPage> pages {
        {"douyin", "creator.douyin.com", "/"},
        {"toutiao", "mp.toutiao.com", "/profile_v4/index"},
        {"xiaohongshu", "creator.xiaohongshu.com", "/creator/home"},
        {"zhihu", "www.zhihu.com", "/creator/manage/creation/article"},
        {"shipinhao", "channels.weixin.qq.com", "/"},
        {"kuaishou", "cp.kuaishou.com", "/"},
        {"baijiahao", "baijiahao.baidu.com", "/builder/theme/bjh/login"},
        {"weixin", "mp.weixin.qq.com", "/"},
        {"bilibili", "passport.bilibili.com", "/login"},
        {"acfun", "www.acfun.cn", "/login"},
        {"miaopai", "creator.miaopai.com", "/login"},
        {"yidianhao", "mp.yidianzixun.com", "/"},
        {"weibo", "weibo.com", "/"},
        {"wangyi", "mp.163.com", "/login.html"},
        {"pinduoduo", "live.pinduoduo.com", "/login/anchor"},
        {"souhuhao", "mp.sohu.com", "/mpfe/v4/login"},
    };
    return pages;
}

// Host and path have to match exactly; the method and the query play no part here.
const LoginPage* loginPageFor(const std::string& host, const std::string& path)
{
    for (const LoginPage& page : loginPages()) {
        if (host == page.host && path == page.path)
            return &page;
    }
    return nullptr;
}

// An HTTP date (RFC 7231) `seconds` from now.
std::string httpDateFromNow(long long seconds)
{
    // std::time_t counts seconds here, so the offset is simply added; a negative one would give a
    // date in the past.
    const std::time_t time = std::time(nullptr) + seconds;
    std::tm utc {};
    // The variant with a caller's buffer, because std::gmtime shares one buffer between threads.
    gmtime_r(&time, &utc);
    char text[64];
    // The day and month names come from the C locale in force, and an HTTP date needs the English
    // ones.
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &utc);
    return text;
}

// An empty signedInAs draws the login form, any other value the signed-in note. The form names no
// action, so the browser posts to the page's own address, which answerLoginPage() takes as the
// login. Both names are escaped before they enter the HTML.
std::string loginPageHtml(const std::string& siteName, const std::string& signedInAs)
{
    const std::string state = signedInAs.empty()
        ? "<p>这是本地演示站点的登录页，点击按钮即以演示账号登录。</p><form method=\"post\"><button id=\"login\" type=\"submit\" "
          "style=\"font-size:16px;padding:8px 32px\">登录</button></form>"
        : "<p id=\"signed-in\">已登录：" + htmlEscape(signedInAs) + "</p>";
    return "<!doctype html><html><head><meta charset=\"utf-8\"><title>" + htmlEscape(siteName) + " · 本地登录</title></head>"
           "<body style=\"font-family:'Noto Sans CJK SC',sans-serif;margin:48px;color:#222\"><h2>岚拓拓本地站点 · "
        + htmlEscape(siteName) + "</h2>" + state + "</body></html>";
}

} // namespace

// Gives the first value of that name, or "" when there is none. An absent header and an empty one
// look the same here, and hasHeader() tells them apart. The name has to be in lower case, as
// handle() stores it.
std::string CreatorSiteStandIn::Received::header(const std::string& name) const
{
    for (const auto& [key, value] : headers) {
        if (key == name)
            return value;
    }
    return {};
}

// True also for a header whose value is empty. The name is compared in lower case here too.
bool CreatorSiteStandIn::Received::hasHeader(const std::string& name) const
{
    return std::any_of(headers.begin(), headers.end(), [&](const auto& header) { return header.first == name; });
}

namespace {

// The header names the publishing and statistics requests carry, exactly these in this order and
// this letter case, as the sites' own pages write them. Nothing else passes but what the HTTP
// stack adds by itself (see stackAdds). The Kuaishou and WeChat Channels statistics ask some
// publishing paths from other pages, with headers of their own: these orders hold for the requests
// the publishing stand-ins and the Baijiahao, Douyin, Toutiao, Xiaohongshu and Zhihu statistics
// stand-in serve.
struct HeaderOrder {
    // Entries are tried from the top and the first that fits method, host, path and predicate
    // decides, so two entries for the same path need predicates that exclude each other.
    const char* method; // empty: any
    const char* host; // a pattern of the whole host
    const char* path; // a pattern of the whole path
    // Spelling, letter case and order all count: "cookie" and "Cookie" are different headers in
    // these lists.
    std::vector<std::string> names;
    std::function<bool(const CreatorSiteStandIn::Received&)> applies = nullptr; // none: always
    // Headers a later step may add after the named ones, each once and in any order: a
    // signature's own, or those another request left in a header map the caller shares.
    std::vector<std::string> added = {};
};

// Whether the request carries a header written exactly so.
bool writtenAs(const CreatorSiteStandIn::Received& received, const char* name)
{
    // Looks at the names as they arrived, since Received::headers holds them in lower case. When
    // the tap kept no copy of the request the list is empty and the answer is false.
    return std::find(received.headerNames.begin(), received.headerNames.end(), name) != received.headerNames.end();
}

bool queryHas(const CreatorSiteStandIn::Received& received, const char* text)
{
    // A plain substring search in the undecoded query.
    return received.rawQuery.find(text) != std::string::npos;
}

// The three tos-upload entries show how one path is split: by "phase=transfer", by "phase=finish"
// and by an empty query. A request that fits none of the entries for its path has no fixed order
// and passes.
const std::vector<HeaderOrder>& headerOrders()
{
    static const std::vector<std::string> kuaishouManage {"cookie", "Origin", "Host", "Referer", "returnSetRootDomainLoginUrl",
                                                          "Content-Type", "User-Agent"};
    // The header map the Toutiao and Xiaohongshu pages share, which each run copies.
    static const std::vector<std::string> pageHeaders {"Accept", "Accept-Encoding", "Accept-Language", "Content-Type", "Pragma", "Referer",
                                                       "Origin", "sec-ch-ua-mobile", "Sec-Fetch-Site", "Sec-Fetch-Mode", "Sec-Fetch-Dest",
                                                       "User-Agent"};
    // Takes the list by value and returns the longer copy, so pageHeaders itself stays as it is
    // for the entries that use it without a cookie.
    const auto with = [](std::vector<std::string> names, std::initializer_list<const char*> more) {
        names.insert(names.end(), more.begin(), more.end());
        return names;
    };
    static const std::vector<std::string> toutiao = with(pageHeaders, {"Cookie"});
    // Built on pageHeaders, which is declared above it because these static lists are filled in
    // the order they are written.
    static const std::vector<std::string> xiaohongshu = with(pageHeaders, {"Cookie", "Authorization"});
    // Zhihu's map, with the cookie of the account; the picture store's signature is added to the
    // same map, so the requests after an upload carry it too (not checked there).
    static const std::vector<std::string> zhihu {"Accept",  "Accept-Encoding", "Accept-Language",  "Cache-Control", "Content-Type",
                                                 "Pragma",  "Referer",         "Origin",           "X-Requested-With", "User-Agent",
                                                 "Cookie"};
    // Used in two ways: as headers that may follow on most Zhihu requests, and as a fixed part of
    // the list for the picture upload.
    static const std::vector<std::string> zhihuStore {"X-Oss-Date", "X-Oss-User-Agent", "X-Oss-Security-Token", "Authorization"};
    // Allowed after the named headers in any order. Two of the signed POST lists already name
    // "X-Amz-Content-Sha256", and then it may not come a second time.
    static const std::vector<std::string> signature {"X-Amz-Date", "X-Amz-Content-Sha256", "X-Amz-Security-Token", "Authorization"};
    // Every Baijiahao request but the app info goes with the plain HTTP client's own user agent,
    // which follows the caller's headers.
    static const std::vector<std::string> bjhForm {"cookie", "referer", "Content-Type", "User-Agent"};
    // Host and path are regular expressions matched in full, so "a|b" covers two paths with one
    // list and "/images.*" covers what follows as well. A dot in a host name matches any
    // character.
    static const std::vector<HeaderOrder> orders {
        {"", "cp.kuaishou.com", "/rest/cp/works/v2/video/pc/upload/pre", {"Cookie", "Referer", "Content-Type", "User-Agent"}},
        {"", "cp.kuaishou.com", "/rest/cp/works/v2/video/pc/upload/finish", {"cookie", "Referer", "Content-Type", "User-Agent"}},
        {"", "cp.kuaishou.com", "/rest/cp/works/v2/video/pc/submit", {"cookie", "Referer", "Content-Type", "User-Agent"}},
        {"", "cp.kuaishou.com", "/rest/cp/works/v2/video/pc/upload/cover/upload", {"Referer", "Cookie", "Content-Type", "User-Agent"}},
        {"POST", "upload.kuaishouzt.com", "/api/upload/fragment", {"Referer", "Content-Range", "Content-Type", "User-Agent"}},
        {"POST", "upload.kuaishouzt.com", "/api/upload/complete", {"Referer", "User-Agent"}},
        {"POST", "kuaishou-sign.test:[0-9]+", "/Sign/GetSign", {"Content-Type"}},
        {"", "cp.kuaishou.com", "/rest/cp/works/v2/video/pc/photo/list", kuaishouManage},
        {"", "cp.kuaishou.com", "/rest/cp/works/v2/video/pc/publish/refresh", kuaishouManage},

        {"", "mp.toutiao.com", "/mp/agw/article/publish|/spice/image", toutiao},
        {"", "mp.toutiao.com", "/toutiao/normandy/mp/city_district/", pageHeaders},

        {"", "creator.xiaohongshu.com", "/api/media/v1/upload/web/permit", xiaohongshu},
        {"", "edith.xiaohongshu.com", "/web_api/sns/v2/note", with(xiaohongshu, {"X-S", "X-T"})},
        {"PUT", "ros-upload.xiaohongshu.com", "/.*", {"x-cos-security-token", "referer", "Origin", "Authorization", "Content-Type", "User-Agent"}},

        {"", "zhuanlan.zhihu.com", "/api/articles/.*", zhihu, nullptr, zhihuStore},
        {"", "api.zhihu.com", "/images.*", zhihu, nullptr, zhihuStore},
        {"POST", "www.zhihu.com", "/api/v4/creators/article_publish/check/question|/api/v4/questions/.*", zhihu, nullptr, zhihuStore},
        // The publisher's topic lookup goes without cookies or other headers; the settings panel's
        // search, which sends the account's cookie, has headers of its own.
        {"GET", "www.zhihu.com", "/api/v4/topics/autocomplete", {}, [](const CreatorSiteStandIn::Received& r) { return !r.hasHeader("cookie"); }},
        {"PUT", "zhihu-pics-upload.zhimg.com", "/.*", with(zhihu, {"X-Oss-Date", "X-Oss-User-Agent", "X-Oss-Security-Token", "Authorization"})},

        {"HEAD", "creator.douyin.com", "/web/api/media/anchor/search",
         {"cookie", "User-Agent", "Accept", "referer", "x-secsdk-csrf-request", "x-secsdk-csrf-version"}},
        {"GET", "creator.douyin.com", "/web/api/media/user/info", {"cookie", "user-agent"}},
        {"GET", "creator.douyin.com", "/web/api/media/upload/auth/v5/", {"User-Agent", "cookie", "Accept", "referer"}},
        {"POST", "creator.douyin.com", "/web/api/media/aweme/create/",
         {"cookie", "User-Agent", "Content-Type", "x-secsdk-csrf-request", "x-secsdk-csrf-token", "bd-ticket-guard-web-version",
          "bd-ticket-guard-version", "bd-ticket-guard-iteration-version", "Referer", "Origin"}},
        // The signed requests: the signature's own headers are added to these.
        {"GET", "vod.bytedanceapi.com", ".*", {"Referer", "User-Agent"}, nullptr, signature},
        {"POST", "vod.bytedanceapi.com", ".*", {"Referer", "Origin", "User-Agent", "X-Amz-Content-Sha256"}, nullptr, signature},
        {"GET", "imagex.bytedanceapi.com", ".*", {"Referer", "Origin", "User-Agent"}, nullptr, signature},
        {"POST", "imagex.bytedanceapi.com", ".*", {"Referer", "Origin", "User-Agent", "Accept", "X-Amz-Content-Sha256"}, nullptr, signature},
        {"POST", "tos-upload.douyin.test", "/upload/v1/.*",
         {"Content-CRC32", "Authorization", "Content-Type", "X-Storage-U", "User-Agent", "Referer", "Origin"},
         [](const CreatorSiteStandIn::Received& r) { return queryHas(r, "phase=transfer"); }},
        {"POST", "tos-upload.douyin.test", "/upload/v1/.*", {"Authorization", "Content-Type", "Referer", "Origin", "X-Storage-U", "User-Agent"},
         [](const CreatorSiteStandIn::Received& r) { return queryHas(r, "phase=finish"); }},
        {"POST", "tos-upload.douyin.test", "/upload/v1/.*", {"Content-CRC32", "Authorization", "Content-Type", "X-Storage-U", "User-Agent", "referer"},
         [](const CreatorSiteStandIn::Received& r) { return r.rawQuery.empty(); }},

        // The settings panel and the publisher ask these with the default headers first; the
        // statistics collection, which names its cookie in lower case, with its own order.
        {"POST", "channels.weixin.qq.com", "/cgi-bin/mmfinderassistant-bin/auth/auth_data", {"Content-Type", "User-Agent", "Cookie", "Referer"},
         [](const CreatorSiteStandIn::Received& r) { return !writtenAs(r, "cookie"); }},
        {"POST", "channels.weixin.qq.com", "/cgi-bin/mmfinderassistant-bin/helper/helper_upload_params",
         {"Content-Type", "User-Agent", "Cookie", "Referer"}, [](const CreatorSiteStandIn::Received& r) { return !writtenAs(r, "cookie"); }},
        {"POST", "channels.weixin.qq.com", "/cgi-bin/mmfinderassistant-bin/auth/auth_data", {"Content-Type", "cookie", "referer", "User-Agent"},
         [](const CreatorSiteStandIn::Received& r) { return writtenAs(r, "cookie"); }},
        {"POST", "channels.weixin.qq.com", "/cgi-bin/mmfinderassistant-bin/helper/helper_upload_params",
         {"Content-Type", "cookie", "referer", "Accept", "User-Agent"}, [](const CreatorSiteStandIn::Received& r) { return writtenAs(r, "cookie"); }},
        {"POST", "channels.weixin.qq.com", "/cgi-bin/mmfinderassistant-bin/post/post_clip_video", {"Cookie", "Referer", "Content-Type", "User-Agent"}},
        {"POST", "channels.weixin.qq.com", "/cgi-bin/mmfinderassistant-bin/post/post_create", {"Referer", "Cookie", "Content-type", "User-Agent"}},
        {"POST", "channels.weixin.qq.com", "/cgi-bin/mmfinderassistant-bin/post/post_list", {"cookie", "referer", "Content-Type", "User-Agent"}},
        {"POST", "finderassistancea.video.qq.com", "/applyuploaddfs", {"X-Arguments", "Authorization", "Accept", "User-Agent"},
         [](const CreatorSiteStandIn::Received& r) { return r.rawQuery.empty(); }},
        {"POST", "finderassistancea.video.qq.com", "/applyuploaddfs",
         {"Content-Type", "User-Agent", "Content-MD5", "Cookie", "Authorization", "X-Arguments", "Origin", "Referer"},
         [](const CreatorSiteStandIn::Received& r) { return !r.rawQuery.empty(); }},
        {"PUT", "finderassistancea.video.qq.com", "/uploadpartdfs",
         {"Content-Type", "Cookie", "Authorization", "X-Arguments", "Referer", "Origin", "Accept", "User-Agent"},
         [](const CreatorSiteStandIn::Received& r) { return !r.hasHeader("content-md5"); }},
        {"PUT", "finderassistancea.video.qq.com", "/uploadpartdfs",
         {"Content-Type", "Content-MD5", "Cookie", "Authorization", "X-Arguments", "Referer", "Origin", "User-Agent"},
         [](const CreatorSiteStandIn::Received& r) { return r.hasHeader("content-md5"); }},
        {"POST", "finderassistancea.video.qq.com", "/completepartuploaddfs",
         {"Content-MD5", "Content-Type", "Cookie", "Authorization", "X-Arguments", "Origin", "Referer", "User-Agent"}},

        // The Baijiahao publisher's requests.
        {"GET", "baijiahao.baidu.com", "/builder/app/appinfo", {"cookie", "referer", "host", "User-Agent"}},
        {"GET", "baijiahao.baidu.com", "/", {"cookie", "host", "User-Agent"}},
        {"GET", "baijiahao.baidu.com", "/pcui/article/edit", {"cookie", "referer", "host", "token", "User-Agent"}},
        {"GET", "baijiahao.baidu.com", "/pcui/article/cateusercms", {"cookie", "referer", "host"}},
        {"POST", "baijiahao.baidu.com", "/pcui/Brain/KeywordRcmd|/pcui/Brain/TitleRcmd|/pcui/picture/syncChooseImg|/pcui/Picture/ChooseImg"
                                        "|/pcui/Brain/CoordRcmd|/pcui/Picture/CuttingPicproxy", bjhForm},
        {"POST", "baijiahao.baidu.com", "/pcui/picture/dumpproxy", {"cookie", "referer", "X-Requested-With", "Content-Type", "User-Agent"}},
        {"POST", "baijiahao.baidu.com", "/pcui/picture/uploadproxy", {"cookie", "referer", "X-Requested-With", "Content-Type", "User-Agent"}},
        {"POST", "baijiahao.baidu.com", "/pcui/article/publish", {"cookie", "referer", "Content-Type", "token", "User-Agent"}},

        // The statistics collection's requests.
        {"GET", "baijiahao.baidu.com", "/pcui/home/index|/author/eco/income2/newtotalincome", {"cookie", "referer", "host", "User-Agent"}},
        {"GET", "baijiahao.baidu.com", "/pcui/article/lists", {"cookie", "referer"}},
        {"GET", "creator.douyin.com", "/web/api/media/aweme/post/", {"cookie", "referer", "authority", "user-agent"}},
        {"GET", "mp.toutiao.com", "/mp/fe_api/home/merge_v2", {"cookie", "referer", "authority"}},
        {"GET", "mp.toutiao.com", "/mp/agw/creator_center/list", {"cookie", "referer", "authority", "Content-Type"}},
        {"GET", "creator.xiaohongshu.com", "/api/galaxy/creator/home/personal_info", {"cookie", "referer", "Authorization", "User-Agent"}},
        {"GET", "creator.xiaohongshu.com", "/api/galaxy/creator/note/user/posted", {"cookie", "referer", "authority", "user-agent"}},
        {"GET", "www.zhihu.com", "/api/v4/creators/creations/v2/.*", {"cookie", "referer", "authority", "user-agent"}},
        {"GET", "www.zhihu.com", "/api/v4/me|/api/v4/creators/analysis/realtime/member/aggr|/api/v4/creators/money/card|/api/v4/creators/new_task/homepage_card",
         {"cookie", "referer", "authority", "User-Agent"}},
    };
    return orders;
}

// Whether the HTTP stack, not the caller, wrote this header: the transport's own, and the
// Accept-Encoding and Accept-Language Qt's network manager adds where the request names none.
// A POST's Content-Type that Qt fills in by default is the request's own.
bool stackAdds(const std::string& lowerName, const std::vector<std::string>& namedLower)
{
    // Headers that the HTTP layers write by themselves and that would otherwise show up as
    // unexpected.
    static const std::set<std::string> own {"host", "content-length", "connection", "transfer-encoding", "accept-encoding", "accept-language"};
    // A header the route's own list names is kept even if the stack could have written it. "host"
    // is dropped for most routes but compared for Baijiahao's app info, whose list contains it.
    return own.count(lowerName) && std::find(namedLower.begin(), namedLower.end(), lowerName) == namedLower.end();
}

// The first difference of the request's header names from the list its route fixes, empty when
// there is none or the route fixes no list.
std::string headerOrderProblem(const CreatorSiteStandIn::Received& received)
{
    // Compares in two steps: the named headers by position, then whatever follows them against the
    // headers that may be added.
    for (const HeaderOrder& order : headerOrders()) {
        // An empty method fits all methods. The predicate is asked last, once the address already
        // fits.
        if ((*order.method && received.method != order.method) || !std::regex_match(received.host, std::regex(order.host))
            || !std::regex_match(received.path, std::regex(order.path)) || (order.applies && !order.applies(received)))
            continue;
        // Holds the named and the added headers in lower case, because stackAdds() compares
        // without regard to letter case.
        std::vector<std::string> namedLower;
        for (const std::string& name : order.names)
            namedLower.push_back(lower(name));
        for (const std::string& name : order.added)
            namedLower.push_back(lower(name));
        // The request's headers in their original spelling and order, without those of the HTTP
        // stack.
        std::vector<std::string> got;
        for (const std::string& name : received.headerNames) {
            if (!stackAdds(lower(name), namedLower))
                got.push_back(name);
        }
        // Cuts the request's names to the length of the list, so that extra headers are left to
        // the loop below. A request that is too short is compared with the full list, which still
        // contains the missing names.
        const std::size_t fixed = std::min(got.size(), order.names.size());
        if (std::string difference = nameOrderDifference({got.begin(), got.begin() + std::ptrdiff_t(fixed)}, order.names, "header");
            !difference.empty())
            return difference;
        // Remembers the added headers already met, since each may come once.
        std::set<std::string> seen;
        for (std::size_t i = fixed; i < got.size(); ++i) {
            // A header beyond the fixed ones has to be among the added and not among the named, so
            // a repeat of a named header is refused even where the added list has it too.
            const bool later = std::find(order.added.begin(), order.added.end(), got[i]) != order.added.end()
                && std::find(order.names.begin(), order.names.end(), got[i]) == order.names.end();
            // Positions are told from 1. With the list cookie, referer and a request cookie,
            // referer, X-A, the text names 'X-A' at position 3.
            if (!later || !seen.insert(got[i]).second)
                return "unexpected header '" + got[i] + "' at position " + std::to_string(i + 1);
        }
        // The first entry that fits settles the matter; later ones for the same address are not
        // tried.
        return {};
    }
    return {};
}

// The parts of the publishers' multipart uploads, in the order the sites' pages write them.
struct PartOrder {
    // Host and path are plain text here, compared whole, unlike the patterns of HeaderOrder. The
    // method is not looked at.
    const char* host;
    const char* path;
    // The order of the list is the order in which the parts have to arrive.
    std::vector<FormPart> parts;
};

// An upload address that is not in this table is accepted with its parts in any order.
const std::vector<PartOrder>& partOrders()
{
    static const std::vector<PartOrder> orders {
        {"mp.toutiao.com", "/spice/image", {FormPart::fileOf("image", "application/octet-stream")}},
        {"baijiahao.baidu.com",
         "/pcui/picture/uploadproxy",
         {FormPart::text("app_id"), FormPart::text("type", "image"), FormPart::text("is_waterlog", "0"), FormPart::text("save_material", "1"),
          FormPart::text("no_compress", "0"), FormPart::text("is_events", ""), FormPart::text("article_type", "news"),
          FormPart::fileOf("media", "image/jpeg")}},
        {"cp.kuaishou.com",
         "/rest/cp/works/v2/video/pc/upload/cover/upload",
         {FormPart::text("kuaishou.web.cp.api_ph"), FormPart::fileOf("file", "image/jpeg")}},
    };
    return orders;
}

// The first difference of a multipart upload's parts, as they arrived, from those its route
// fixes; empty when the route fixes none.
std::string partOrderProblem(const CreatorSiteStandIn::Received& received)
{
    for (const PartOrder& order : partOrders()) {
        if (received.host != order.host || received.path != order.path)
            continue;
        // Needs the raw body from the tap: the server sorts the parts by field name when it splits
        // them, so their order is lost in Received::body. The boundary comes from the request's
        // own content type.
        const auto parts = multipartParts(received.rawBody, received.header("content-type"));
        // On these addresses a body that cannot be split into parts is a refusal, not a reason to
        // skip the check.
        if (!parts)
            return "the body is no multipart form";
        return partsDifference(*parts, order.parts);
    }
    return {};
}

} // namespace

// Opens the header order check to callers outside this file, for a request they hold themselves.
std::string CreatorSiteStandIn::headerListProblem(const Received& received)
{
    return headerOrderProblem(received);
}

// One handler takes every path, since the site is part of the address and handle() does the
// routing. A method other than those registered here does not reach it, except HEAD, which httplib
// passes to the GET handlers.
CreatorSiteStandIn::CreatorSiteStandIn() : m_server(std::make_unique<httplib::Server>())
{
    // One request for each connection. handle() looks up the tap's copy by the connection's port
    // alone, which could not tell two requests on the same connection apart.
    m_server->set_keep_alive_max_count(1);
    // A connection's first request must begin within this time or the connection is closed
    // unanswered. On a loaded machine a client can connect and then spend over a second before
    // it writes (reading a video part from disk, say), so the bound is generous.
    m_server->set_keep_alive_timeout(5);
    // The handler keeps a pointer to this object, so the server must have stopped before the
    // object goes. The destructor sees to that.
    const auto handler = [this](const httplib::Request& request, httplib::Response& response) { handle(request, response); };
    m_server->Get(".*", handler);
    m_server->Post(".*", handler);
    m_server->Put(".*", handler);
    m_server->Patch(".*", handler);
}

// Calling stop() again after an explicit one does no harm: the thread is joined only while it is
// joinable.
CreatorSiteStandIn::~CreatorSiteStandIn()
{
    stop();
}

int CreatorSiteStandIn::start(int port)
{
    // The server listens on a port of its own behind the tap, which keeps each request as it arrived.
    const int inner = m_server->bind_to_any_port("127.0.0.1");
    // Nothing has been started at this point, so a failed bind leaves no thread behind.
    if (inner <= 0)
        return -1;
    // The server listens before the tap opens, so the tap has somewhere to pass its first
    // connection.
    m_thread = listenInBackground(*m_server);
    // Clients talk to the tap's port, which is the one returned; the inner port stays unknown to
    // them.
    const int bound = m_tap.start(port, inner);
    m_port = bound;
    return bound;
}

// The order matters. Held requests are released first, because their handler threads would
// otherwise keep waiting and the join below would not return; then the server ends, and the tap in
// front of it last.
void CreatorSiteStandIn::stop()
{
    {
        // The flag is set under the lock, so that a handler between testing its condition and
        // going to sleep cannot miss the wake-up.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_stallLifted.notify_all();
    m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
    m_tap.stop();
}

// The keys in the order of the profile table, collected on the first call and shared afterwards.
const std::vector<std::string>& CreatorSiteStandIn::platforms()
{
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> out;
        for (const SiteRoute& route : siteRoutes())
            out.emplace_back(route.platform);
        return out;
    }();
    return keys;
}

// Gives "" for a platform without a profile route.
std::string CreatorSiteStandIn::loginCookieName(const std::string& platform)
{
    const SiteRoute* route = routeOfPlatform(platform);
    return route ? route->loginCookie : std::string();
}

// The user id is the platform's place in platforms(), counted from 1 and added to 880000:
// "xiaohongshu" is third and gets 880003. The avatar points back to this server's "avatars" host,
// so the address depends on origin().
CreatorSiteStandIn::Profile CreatorSiteStandIn::demoProfile(const std::string& platform) const
{
    const auto& keys = platforms();
    // A platform that is not listed gives the index one past the end, and so the id 880017.
    const auto index = std::size_t(std::find(keys.begin(), keys.end(), platform) - keys.begin());
    return {"岚拓拓演示·" + siteName(platform), origin() + "/avatars/" + platform + ".svg", std::to_string(880000 + index + 1)};
}

// The name shown on the login page and in the demo profile. A key without an entry is returned
// unchanged.
std::string CreatorSiteStandIn::siteName(const std::string& platform)
{
    static const std::map<std::string, std::string> names {
        {"douyin", "抖音"},     {"toutiao", "今日头条"}, {"xiaohongshu", "小红书"}, {"zhihu", "知乎"},     {"shipinhao", "视频号"},
        {"kuaishou", "快手"},   {"baijiahao", "百家号"}, {"acfun", "AcFun"},        {"bilibili", "哔哩哔哩"}, {"miaopai", "秒拍"},
        {"pinduoduo", "多多视频"}, {"souhuhao", "搜狐号"}, {"wangyi", "网易号"},     {"weibo", "微博"},     {"weixin", "公众号"},
        {"yidianhao", "一点号"},
    };
    const auto name = names.find(platform);
    return name == names.end() ? platform : name->second;
}

void CreatorSiteStandIn::setMode(const std::string& platform, Mode mode)
{
    std::lock_guard lock(m_mutex);
    m_modes[platform] = mode;
}

// Goes by the path alone, so the same path is held on all hosts. Turning it off releases the
// requests that already wait.
void CreatorSiteStandIn::setStalled(const std::string& path, bool on)
{
    {
        std::lock_guard lock(m_mutex);
        if (on)
            m_stalled.insert(path);
        else
            m_stalled.erase(path);
    }
    // Wakes all waiting requests, and each looks again whether its own path is still stalled.
    // Those of other paths go back to sleep.
    m_stallLifted.notify_all();
}

// Turning recording off also drops what was collected, so requests have to be read before that.
void CreatorSiteStandIn::setRecording(bool on)
{
    std::lock_guard lock(m_mutex);
    m_recording = on;
    if (!on)
        m_requests.clear();
}

// Returns a copy, because server threads may add to the list as soon as the lock is released.
std::vector<CreatorSiteStandIn::Received> CreatorSiteStandIn::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

// Matches the platform that handle() assigned. Avatar requests and unknown addresses have an empty
// one and are found only in the full list.
std::vector<CreatorSiteStandIn::Received> CreatorSiteStandIn::requests(const std::string& platform) const
{
    std::lock_guard lock(m_mutex);
    std::vector<Received> out;
    std::copy_if(m_requests.begin(), m_requests.end(), std::back_inserter(out), [&](const Received& r) { return r.platform == platform; });
    return out;
}

// Leaves recording switched on or off as it was.
void CreatorSiteStandIn::clearRequests()
{
    std::lock_guard lock(m_mutex);
    m_requests.clear();
}

// record() copies the observer before it calls it, so a request under way can still reach the old
// one shortly after this returns. What the old one refers to has to live that long.
void CreatorSiteStandIn::setObserver(std::function<void(const Received&)> observer)
{
    std::lock_guard lock(m_mutex);
    m_observer = std::move(observer);
}

void CreatorSiteStandIn::handle(const httplib::Request& request, httplib::Response& response)
{
    Received received;
    received.method = request.method;
    // The target is the address as it was sent. "/weibo.com/ajax?x=1" splits into host
    // "weibo.com", path "/ajax" and query "x=1", with percent-encoding left in place for the
    // checks that compare the raw text.
    const std::string& target = request.target;
    const std::size_t queryAt = target.find('?');
    const std::string fullPath = target.substr(0, queryAt);
    received.rawQuery = queryAt == std::string::npos ? std::string() : target.substr(queryAt + 1);
    // The search starts at 1 to step over the leading slash. "/weibo.com" has no second slash and
    // so gets the path "/".
    const std::size_t hostEnd = fullPath.find('/', 1);
    received.host = fullPath.substr(1, hostEnd == std::string::npos ? std::string::npos : hostEnd - 1);
    received.path = hostEnd == std::string::npos ? "/" : fullPath.substr(hostEnd);
    // httplib adds these four address entries to the headers itself; a client did not send them.
    // Its map does not keep the order of arrival either, which is why the names are also taken
    // from the tap below.
    for (const auto& [name, value] : request.headers) {
        if (name != "REMOTE_ADDR" && name != "REMOTE_PORT" && name != "LOCAL_ADDR" && name != "LOCAL_PORT")
            received.headers.emplace_back(lower(name), value);
    }
    received.body = request.body;
    // Found by the port of the connection that reached this server. Without a copy the raw fields
    // stay empty, and the checks that need the original order have nothing to compare.
    if (const auto raw = m_tap.request(request.remote_port)) {
        received.rawHeaderLines = raw->headerLines;
        received.headerNames = raw->headerNames();
        received.rawBody = raw->body;
    }
    if (request.is_multipart_form_data() && received.body.empty()) {
        // The server has already split the parts; they are written back in one canonical form.
        for (const auto& [name, part] : request.files) {
            received.body += "--ltt-part\r\nContent-Disposition: form-data; name=\"" + name + "\"";
            if (!part.filename.empty())
                received.body += "; filename=\"" + part.filename + "\"";
            received.body += "\r\n";
            if (!part.content_type.empty())
                received.body += "Content-Type: " + part.content_type + "\r\n";
            received.body += "\r\n" + part.content + "\r\n";
        }
    }

    {
        // Waiting happens before any answer is made or recorded, so a held request does not show
        // up in requests() yet.
        std::unique_lock lock(m_mutex);
        if (m_stalled.count(received.path)) {
            // Counts the requests waiting at this moment; it goes down again once the wait ends
            // for whatever reason.
            ++m_held;
            // The wait gives up the lock, so other requests and setStalled() can go on. It ends
            // when the path is released or when stop() sets m_stopping.
            m_stallLifted.wait(lock, [&] { return m_stopping || !m_stalled.count(received.path); });
            --m_held;
        }
    }

    Answer answer;
    bool ordered = false; // served by a stand-in of publishing or statistics, whose header orders are fixed
    if (received.host == "avatars" && request.method == "GET") {
        // "/douyin.svg" has its last dot at 7, so six characters from 1 give "douyin". The
        // platform stays empty for pictures, which therefore skip the shared checks.
        const std::string name = received.path.substr(1, received.path.rfind('.') - 1);
        answer = {200, avatarSvg(name.empty() ? "x" : name), "image/svg+xml"};
    } else if (m_statistics.serves(received.host, received.path, received.rawQuery)) {
        received.platform = CreatorDataStandIn::platformOf(received.host);
        ordered = true;
        const CreatorDataStandIn::Answer statistics =
            m_statistics.handle(received.method, received.host, received.path, received.rawQuery, received.headers);
        received.refusal = statistics.refusal;
        answer = {statistics.status, statistics.body, statistics.contentType};
    } else if (DouyinSiteStandIn::serves(received.host, received.path, received.headers)) {
        received.platform = "douyin";
        ordered = true;
        const DouyinSiteStandIn::Answer douyin =
            m_douyin.handle(received.method, received.host, received.path, received.rawQuery, received.headers, received.body);
        received.refusal = douyin.refusal;
        for (const auto& [name, value] : douyin.headers)
            response.set_header(name, value);
        answer = {douyin.status, douyin.body, douyin.contentType};
    } else if (BjhSiteStandIn::serves(received.host, received.path, received.headers)) {
        received.platform = "baijiahao";
        ordered = true;
        const BjhSiteStandIn::Answer bjh = m_baijiahao.handle(received.method, received.path, received.rawQuery, received.headers, received.body);
        received.refusal = bjh.refusal;
        for (const auto& [name, value] : bjh.headers)
            response.set_header(name, value);
        answer = {bjh.status, bjh.body, bjh.contentType};
    } else if (ZhihuSiteStandIn::serves(received.host, received.path)) {
        received.platform = "zhihu";
        ordered = true;
        const ZhihuSiteStandIn::Answer zhihu =
            m_zhihu.handle(received.method, received.host, received.path, received.rawQuery, received.headers, received.body);
        received.refusal = zhihu.refusal;
        answer = {zhihu.status, zhihu.body, zhihu.contentType};
    } else if (ToutiaoSiteStandIn::serves(received.host, received.path)) {
        received.platform = "toutiao";
        ordered = true;
        std::vector<ToutiaoSiteStandIn::Upload> uploads;
        for (const auto& [field, file] : request.files)
            uploads.push_back({field, file.filename, file.content});
        const ToutiaoSiteStandIn::Answer toutiao =
            m_toutiao.handle(received.method, received.path, received.rawQuery, received.headers, received.body, uploads);
        received.refusal = toutiao.refusal;
        answer = {toutiao.status, toutiao.body, toutiao.contentType};
    } else if (XiaohongshuSiteStandIn::serves(received.host, received.path)) {
        received.platform = "xiaohongshu";
        ordered = true;
        const XiaohongshuSiteStandIn::Answer xiaohongshu =
            m_xiaohongshu.handle(received.method, received.host, received.path, received.rawQuery, received.headers, received.body);
        received.refusal = xiaohongshu.refusal;
        answer = {xiaohongshu.status, xiaohongshu.body, xiaohongshu.contentType};
        for (const auto& [name, value] : xiaohongshu.headers)
            response.set_header(name, value);
    } else if (m_kuaishouData.serves(received.host, received.path, received.headers, received.body)) {
        received.platform = "kuaishou";
        const KuaishouDataStandIn::Answer kuaishouData =
            m_kuaishouData.handle(received.method, received.path, received.rawQuery, received.headers, received.body);
        received.refusal = kuaishouData.refusal;
        answer = {kuaishouData.status, kuaishouData.body, kuaishouData.contentType};
    } else if (KuaishouSiteStandIn::serves(received.host, received.path)) {
        received.platform = "kuaishou";
        ordered = true;
        const KuaishouSiteStandIn::Answer kuaishou =
            m_kuaishou.handle(received.method, received.host, received.path, received.rawQuery, received.headers, received.body);
        received.refusal = kuaishou.refusal;
        answer = {kuaishou.status, kuaishou.body, kuaishou.contentType};
    } else if (ShipinhaoDataStandIn::serves(received.host, received.path, received.headers)) {
        // Told apart from the publisher by the headers, as with Kuaishou, and again not checked
        // for header order.
        received.platform = "shipinhao";
        const ShipinhaoDataStandIn::Answer shipinhaoData = m_shipinhaoData.handle(received.method, received.headers, received.body);
        received.refusal = shipinhaoData.refusal;
        answer = {shipinhaoData.status, shipinhaoData.body, shipinhaoData.contentType};
    } else if (ShipinhaoSiteStandIn::serves(received.host, received.path, received.body)) {
        received.platform = "shipinhao";
        ordered = true;
        const ShipinhaoSiteStandIn::Answer shipinhao =
            m_shipinhao.handle(received.method, received.host, received.path, received.rawQuery, received.headers, received.body);
        received.refusal = shipinhao.refusal;
        answer = {shipinhao.status, shipinhao.body, shipinhao.contentType};
    } else if (const LoginPage* page = loginPageFor(received.host, received.path);
               page && (request.method == "GET" || request.method == "POST") && !profileRequestPasses(received)) {
        // The login page shares its address with Weibo's and Yidian's profile requests; a browser
        // never sends what those check, so its visit reads as the page.
        received.platform = page->platform;
        // Marks the visit in the record. This branch records and returns on its own, so the shared
        // checks below do not apply, and answerLoginPage() has to fill in the status itself.
        received.loginPage = true;
        answerLoginPage(page->platform, request, received, response);
        record(received);
        return;
    } else if (const SiteRoute* route = routeFor(received.host, received.method, received.path)) {
        received.platform = route->platform;
        // Checked before login and mode are considered, so a wrongly built request is refused in
        // every mode.
        received.refusal = checkRequest(*route, received);
        Mode mode = Mode::loggedIn;
        {
            // Held only for the lookup; the answer is made without the lock.
            std::lock_guard lock(m_mutex);
            if (const auto found = m_modes.find(route->platform); found != m_modes.end())
                mode = found->second;
        }
        // Missing signature headers on Xiaohongshu lead to the logged-out answer and not to a
        // refusal. Only their presence is tested.
        const bool signatureMissing = received.platform == "xiaohongshu" && (received.header("x-s").empty() || received.header("x-t").empty());
        const bool loggedIn = !cookieValue(received.header("cookie"), route->loginCookie).empty() && !signatureMissing;
        // A refusal goes before the mode, and the malformed mode before the login, so a malformed
        // reply comes even without a cookie. The profile is given only when the mode is logged in
        // and the cookie is there.
        if (!received.refusal.empty())
            answer = {400, Json {{"stand_in_refusal", received.refusal}}.dump(), "application/json"};
        else if (mode == Mode::malformed)
            answer = malformedAnswer(route->platform);
        else if (mode == Mode::refused || !loggedIn)
            answer = refusalAnswer(route->platform);
        else
            answer = profileAnswer(route->platform, demoProfile(route->platform));
    } else {
        // An address nobody claims is answered 404 and still recorded, with the refusal set and no
        // platform, so a request to a wrong address can be found afterwards.
        received.refusal = "no such site request";
        answer = {404, "{\"message\":\"not found\"}", "application/json"};
    }
    if (ordered && received.refusal.empty()) {
        if (const std::string problem = headerOrderProblem(received); !problem.empty()) {
            received.refusal = problem;
            answer = {400, Json {{"stand_in_refusal", problem}}.dump(), "application/json"};
        }
    }
    // An empty platform means a picture or an unknown address, and those are left out here and in
    // the check of the parts.
    if (received.refusal.empty() && !received.platform.empty()) {
        // A site's JSON reader would keep one of the two values; which one is not the client's to choose.
        if (const std::string problem = repeatedJsonKey(received.body); !problem.empty()) {
            received.refusal = problem;
            answer = {400, Json {{"stand_in_refusal", problem}}.dump(), "application/json"};
        }
    }
    // Last of the shared checks; it concerns only the upload addresses listed in partOrders().
    if (received.refusal.empty() && !received.platform.empty()) {
        if (const std::string problem = partOrderProblem(received); !problem.empty()) {
            received.refusal = problem;
            answer = {400, Json {{"stand_in_refusal", problem}}.dump(), "application/json"};
        }
    }
    received.status = answer.status;
    response.status = answer.status;
    response.set_content(answer.body, answer.contentType);
    // Called before this function returns and httplib sends the reply, so a client that has its
    // answer finds the request already recorded.
    record(received);
}

// Tells a client's profile request from a browser's visit where both use the same address. Having
// no route for the address counts as not passing, so an ordinary login page is shown.
bool CreatorSiteStandIn::profileRequestPasses(const Received& received) const
{
    const SiteRoute* route = routeFor(received.host, received.method, received.path);
    return route && checkRequest(*route, received).empty();
}

// A POST logs the demo account in and a GET shows the page. The status is written to both the
// response and the record, because the caller returns without doing so.
void CreatorSiteStandIn::answerLoginPage(const std::string& platform, const httplib::Request& request, Received& received,
                                         httplib::Response& response)
{
    const std::string loginCookie = loginCookieName(platform);
    const std::string cookies = received.header("cookie");
    if (request.method == "POST") {
        // The demo account logs in: the login cookie, then back to the page.
        const unsigned serial = ++m_loginSerial;
        response.set_header("Set-Cookie", loginCookie + "=stand-in-" + platform + "-" + std::to_string(serial)
                                              + "; Path=/; Expires=" + httpDateFromNow(30LL * 24 * 3600) + "; HttpOnly");
        // request.path still begins with the site's host segment, unlike received.path, so the
        // redirect leads back to the same page on this server. A 303 makes the browser fetch it
        // with GET, which keeps a reload from posting again.
        response.set_header("Location", request.path);
        response.status = 303;
        received.status = 303;
        return;
    }
    // Given once to a browser that does not have it yet. It takes its number from the same counter
    // as the logins, so a visit followed by a login uses 1 and then 2.
    if (cookieValue(cookies, "ltt_site_visit").empty())
        response.set_header("Set-Cookie", "ltt_site_visit=" + std::to_string(++m_loginSerial) + "; Path=/");
    // Any non-empty value counts, so a login cookie from an earlier run still shows the account as
    // signed in.
    const bool signedIn = !cookieValue(cookies, loginCookie).empty();
    response.status = 200;
    received.status = 200;
    // An empty name makes loginPageHtml() draw the login form.
    response.set_content(loginPageHtml(siteName(platform), signedIn ? demoProfile(platform).name : std::string()),
                         "text/html; charset=utf-8");
}

// Keeps the request if recording is on and tells the observer in either case. It runs on the
// server's thread that handles the request, so a slow observer delays that reply.
void CreatorSiteStandIn::record(const Received& received)
{
    std::function<void(const Received&)> observer;
    {
        std::lock_guard lock(m_mutex);
        if (m_recording)
            m_requests.push_back(received);
        // Copied under the lock and called after it is released, so the observer can call
        // requests() or setMode() without locking m_mutex twice.
        observer = m_observer;
    }
    // An empty std::function throws when called, and by default there may be no observer.
    if (observer)
        observer(received);
}

} // namespace ltt::backend
