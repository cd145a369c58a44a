#pragma once

// What a refused validation tells the user: for every pending post that failed, its platform,
// its account and each field with the reason, so that the toast, the account's badge and the
// open post's own error text say which setting to fix.

#include "publish/state/publish_state.h"

#include <QString>
#include <QStringList>

#include <map>

namespace ltt::publish {

// The field an error key of `platform`'s rules stands for ("bind_topics" -> "话题"); the key
// itself for a key no rule writes.
[[nodiscard]] QString validationFieldName(const QString& platform, const QString& errorKey);

// The setting of a pending post that an error key of `platform`'s rules refuses, named by the
// update key its panel control sends ("name", "bindTopics", "publishContent", "videoDesc",
// "visibilityType", "allowSave"; "media" for the cover, pictures and video); empty for what no
// setting holds (the account's login, the document's text).
[[nodiscard]] QString validationErrorField(const QString& platform, const QString& errorKey);

// The errors of `refused` (the post as it stood) that still stand once `stored` replaced it:
// an error goes when the setting it refused has changed; the others stay.
[[nodiscard]] Json errorsStillStanding(const Json& errors, const PendingPost& refused, const PendingPost& stored);

// The messages of the post's last validation under the setting each refuses (see
// validationErrorField), several joined by line breaks; errors of no setting are left out.
[[nodiscard]] std::map<QString, QString> refusedSettings(const PublishIIState& state, const QString& postId);

// One line per error of the post's last validation: "<field>：<message>", in the order of the
// error map; none when the post passed or is unknown.
[[nodiscard]] QStringList postValidationLines(const PublishIIState& state, const QString& postId);

// One line per refused post, in the state's platform and post order:
// "<platform> > "<account>" <field>：<message>；<field>：<message>".
[[nodiscard]] QStringList validationFailureLines(const PublishIIState& state);

} // namespace ltt::publish
