#include "creation/instant/creation_client.h"

#include "core/user_session.h"

namespace ltt::creation {

const QString kNoStoredTokenText = QString::fromUtf8("获取用户Token失败，请重新登录");

std::optional<TokenApiClient> storedUserClient()
{
    const std::optional<UserProfile> user = loadStoredUser();
    if (!user || user->token.isEmpty())
        return std::nullopt;
    return TokenApiClient(user->token);
}

} // namespace ltt::creation
