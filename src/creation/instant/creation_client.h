#pragma once

// Every request of instant creation is made with signedInClient().

#include "core/api_client.h"

namespace ltt::creation {

// "获取用户Token失败，请重新登录": the failure of a run without a stored user or token.
extern const QString kNoStoredTokenText;

} // namespace ltt::creation
