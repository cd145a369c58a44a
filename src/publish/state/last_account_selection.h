#pragma once

// The last confirmed account selection, kept per kind of view in the key-value store as compact
// JSON ({"zhihu":["a1","a2"],"toutiao":[]}, keys in the selection's order), so that the next
// view of the same kind can take it again.

#include "publish/state/publish_event.h"

#include <QString>

namespace ltt {
class KeyValueStorage;
}

namespace ltt::publish {

// "lastArticleSelectAccounts" for "article", "lastVideoSelectAccounts" for any other type.
[[nodiscard]] QString lastSelectionKey(const QString& viewType);

// The compact JSON text of the selection.
[[nodiscard]] QString selectionText(const AccountSelection& selection);

// False when the store could not write (logged).
bool saveLastSelection(KeyValueStorage& storage, const QString& viewType, const AccountSelection& selection);

struct LoadedSelection {
    enum class Kind { missing, unreadable, loaded };
    Kind kind = Kind::missing;
    AccountSelection selection;
};

// Missing when nothing was saved for the type; unreadable when the text is not an object of
// lists of texts (logged).
[[nodiscard]] LoadedSelection loadLastSelection(const KeyValueStorage& storage, const QString& viewType);

} // namespace ltt::publish
