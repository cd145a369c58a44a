/*
 * Gives the text shown for a missing login its single definition.
 */
#include "creation/instant/creation_client.h"

namespace ltt::creation {

const QString kNoStoredTokenText = QString::fromUtf8("获取用户Token失败，请重新登录");

} // namespace ltt::creation
