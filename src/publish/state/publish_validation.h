#pragma once

// The rules each platform tests a pending post against before anything is published. Every rule
// of a platform runs, in its order, whatever failed before; a failing rule writes its message
// under its error key, a later message under the same key replacing the earlier. The login test
// turns every failure on its way into its own error; any other failure (a cover that cannot be
// fetched, a video whose facts cannot be read) raises out of the validation, and the publish run
// deals with it.

#include "models/enum_codec.h"
#include "models/json.h"
#include "platforms/platform_entity.h"
#include "publish/model/pending_post_records.h"
#include "workspace/view_entity.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace ltt::publish {

LTT_ENUM(TitleCheckResult, valid, tooShort, tooLong, invalidCharacter)

// Toutiao's title test: only letters, digits, CJK ideographs, the space and a few full-width
// marks; then a weighted length from 2 to 30.
[[nodiscard]] TitleCheckResult checkTitle(const QString& text);

// By code points: 0.5 for printable ASCII, 1 for a CJK ideograph, 2 for anything else.
[[nodiscard]] double weightedLength(const QString& text);

// Whether the platform still recognises the account's stored cookies. The accounts code installs
// its check from the composition root; until one is installed no account counts as logged in, so
// that nothing is published with cookies nobody has looked at.
using PlatformLoginCheck = std::function<QCoro::Task<bool>(platforms::PlatformEntity account)>;
void setPlatformLoginCheck(PlatformLoginCheck check);

// The Baijiahao article HTML of a view's document, as its publisher submits it.
[[nodiscard]] QCoro::Task<QString> baijiahaoContentHtml(std::optional<QString> content);

// The rules of each platform; `errors` (error key -> message) must outlive the wait.
[[nodiscard]] QCoro::Task<> validatePendingPost(ViewDouyinEntity draft, workspace::ViewEntity view, Json& errors);
[[nodiscard]] QCoro::Task<> validatePendingPost(ViewKuaishouEntity draft, workspace::ViewEntity view, Json& errors);
[[nodiscard]] QCoro::Task<> validatePendingPost(ViewShipinhaoEntity draft, workspace::ViewEntity view, Json& errors);
[[nodiscard]] QCoro::Task<> validatePendingPost(ViewBjhEntity draft, workspace::ViewEntity view, Json& errors);
[[nodiscard]] QCoro::Task<> validatePendingPost(ViewToutiaoEntity draft, workspace::ViewEntity view, Json& errors);
[[nodiscard]] QCoro::Task<> validatePendingPost(ViewXhsEntity draft, workspace::ViewEntity view, Json& errors);
[[nodiscard]] QCoro::Task<> validatePendingPost(ViewZhihuEntity draft, workspace::ViewEntity view, Json& errors);

} // namespace ltt::publish
