#pragma once

// What a refused validation tells the user: for every pending post that failed, its platform,
// its account and each field with the reason, so that the toast, the account's badge and the
// open post's own error text say which setting to fix.

#include "publish/state/publish_state.h"

#include <QString>
#include <QStringList>

namespace ltt::publish {

// The field an error key of `platform`'s rules stands for ("bind_topics" -> "话题"); the key
// itself for a key no rule writes.
[[nodiscard]] QString validationFieldName(const QString& platform, const QString& errorKey);

// One line per error of the post's last validation: "<field>：<message>", in the order of the
// error map; none when the post passed or is unknown.
[[nodiscard]] QStringList postValidationLines(const PublishIIState& state, const QString& postId);

// One line per refused post, in the state's platform and post order:
// "<platform> > "<account>" <field>：<message>；<field>：<message>".
[[nodiscard]] QStringList validationFailureLines(const PublishIIState& state);

} // namespace ltt::publish
