#pragma once

// The back-end client of the stored user, which every request of instant creation is made with.

#include "core/api_client.h"

#include <optional>

namespace ltt::creation {

// None when no user is stored or its token is empty.
[[nodiscard]] std::optional<TokenApiClient> storedUserClient();

// "获取用户Token失败，请重新登录": the failure of a run without a stored user or token.
extern const QString kNoStoredTokenText;

} // namespace ltt::creation
