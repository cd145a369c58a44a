#pragma once

// Who a platform says the cookies belong to: the profile fetch of every connector.

#include "platforms/connector.h"
#include "platforms/site_client.h"

#include <QList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace ltt::platforms {

// The account the cookies belong to, or none when the platform did not accept them (with a
// debug line where the platform's answer explains why). Raises SiteTransportError when no
// readable answer came (Weibo too, so that a network failure never reads as a logged-out
// account), SiteHttpError for a status the platform's request does not accept, SiteRefusal for
// Miaopai's and Pinduoduo's refusals, SignerUnavailable for Xiaohongshu without a signing script,
// and AppException when the cookies lack the login cookie. Callers that may hold cookies without
// it check hasLoginCookie first.
[[nodiscard]] QCoro::Task<std::optional<AuthorizedPlatformUser>> fetchUser(Connector connector, QList<BrowserCookie> cookies);

// The fixed header set of a publishing platform's connector ("douyin", "toutiao", "xiaohongshu",
// "zhihu", "shipinhao", "kuaishou", "baijiahao"), built at its first use with the user agent the
// browser fingerprint holds then and kept; empty for any other key.
SiteHeaders connectorHeaderSet(const QString& platform);
// Forgets the built sets (tests).
void resetConnectorHeaderSets();

// "【Connector 拉取用户信息失败: " + text + ending, as a debug line.
void logConnectorFailure(const QString& text, const QString& ending = QStringLiteral("】"));

// The WeChat Official Accounts login page read into {"base_resp": {"err_msg", "ret"}, "data":
// {"token", "author_id", "nick_name", "head_img"}}; "ret" 200003 with "登录失效" when it shows no
// logged-in account. A token that is not a decimal number raises SiteTransportError.
Json readWeixinLoginPage(const QString& page);
// The Yidian media page read into {"code": 0, "message": "ok", "media": {…}}, or code 204 with
// "登录失效" when it holds no user block.
Json readYidianPage(const QString& page);

namespace detail {
// The seven publishing platforms' fetches, and the nine others'; none for a key of the other group.
QCoro::Task<std::optional<AuthorizedPlatformUser>> fetchPublishingPlatformUser(Connector connector, QList<BrowserCookie> cookies);
QCoro::Task<std::optional<AuthorizedPlatformUser>> fetchOtherPlatformUser(Connector connector, QList<BrowserCookie> cookies);
bool isPublishingPlatform(const QString& platform);
// The user with the connector's login cookie, which must be among the cookies.
AuthorizedPlatformUser authorizedUser(const Connector& connector, const QList<BrowserCookie>& cookies, QString name,
                                      QString avatar, QString uid, std::optional<Json> extra = std::nullopt);
// The body parsed as JSON; SiteTransportError when it is not.
Json parseAnswer(const QString& text, const QString& what);
} // namespace detail

} // namespace ltt::platforms
