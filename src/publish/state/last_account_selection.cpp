/*
 * Turns the confirmed choice of accounts into JSON text and back, with one stored entry per kind
 * of view. Saving and loading build the store key with the same function, so they meet at the same
 * entry. Loading checks the text down to each id and tells apart nothing stored, unusable text and
 * a usable choice, which may be empty.
 */
#include "publish/state/last_account_selection.h"

#include "core/key_value_storage.h"
#include "core/logging.h"
#include "models/json.h"

namespace ltt::publish {

QString lastSelectionKey(const QString& viewType)
{
    return viewType == QLatin1String("article") ? QStringLiteral("lastArticleSelectAccounts")
                                                : QStringLiteral("lastVideoSelectAccounts");
}

QString selectionText(const AccountSelection& selection)
{
    // Starts as an object so that an empty selection becomes "{}" and loads as an empty choice; a
    // default Json would be written as "null" and come back as unreadable.
    Json object = Json::object();
    for (const auto& [platform, ids] : selection) {
        Json list = Json::array();
        for (const QString& id : ids)
            list.push_back(toStd(id));
        object[toStd(platform)] = std::move(list);
    }
    return QString::fromStdString(object.dump());
}

bool saveLastSelection(KeyValueStorage& storage, const QString& viewType, const AccountSelection& selection)
{
    const Status stored = storage.set(lastSelectionKey(viewType), selectionText(selection));
    if (!stored.ok()) {
        logError(QStringLiteral("The last account selection could not be saved"), stored.error().message);
        return false;
    }
    return true;
}

LoadedSelection loadLastSelection(const KeyValueStorage& storage, const QString& viewType)
{
    const QString key = lastSelectionKey(viewType);
    const Result<QString> text = storage.get(key);
    // Any failed read counts as missing, without a log line.
    if (!text.ok())
        return {};
    LoadedSelection unreadable {LoadedSelection::Kind::unreadable, {}};
    // The last argument turns parse exceptions off: broken text gives a discarded value, which is
    // no object and takes the same branch as "[1]".
    const Json json = Json::parse(text.value().toStdString(), nullptr, false);
    if (!json.is_object()) {
        logWarn(QStringLiteral("The saved account selection under %1 is not a JSON object").arg(key));
        return unreadable;
    }
    // Filled apart from the unreadable result, so one bad id drops the platforms already read
    // rather than returning half a selection.
    LoadedSelection loaded {LoadedSelection::Kind::loaded, {}};
    for (const auto& [platform, ids] : json.items()) {
        if (!ids.is_array()) {
            logWarn(QStringLiteral("The saved account selection under %1 holds a value that is no list").arg(key));
            return unreadable;
        }
        QStringList list;
        for (const Json& id : ids) {
            if (!id.is_string()) {
                logWarn(QStringLiteral("The saved account selection under %1 holds an id that is no text").arg(key));
                return unreadable;
            }
            list.append(QString::fromStdString(id.get<std::string>()));
        }
        loaded.selection.insertOrAssign(QString::fromStdString(platform), list);
    }
    return loaded;
}

} // namespace ltt::publish
