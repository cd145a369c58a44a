/*
 * Stores and removes pending posts in the state's per-platform maps, choosing the map by record
 * type or by platform key.
 */
#include "publish/state/publish_state.h"

namespace ltt::publish {

const QStringList& publishingPlatformKeys()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const QStringList keys {
        QString::fromLatin1(ViewZhihuEntity::kPlatformKey),     QString::fromLatin1(ViewXhsEntity::kPlatformKey),
        QString::fromLatin1(ViewToutiaoEntity::kPlatformKey),   QString::fromLatin1(ViewShipinhaoEntity::kPlatformKey),
        QString::fromLatin1(ViewDouyinEntity::kPlatformKey),    QString::fromLatin1(ViewKuaishouEntity::kPlatformKey),
        QString::fromLatin1(ViewBjhEntity::kPlatformKey)};
    return keys;
}

void putPendingPost(PublishIIState& state, const PendingPost& post)
{
    std::visit(
        [&state](const auto& record) {
            using Record = std::decay_t<decltype(record)>;
            // The key is taken from the record itself, so map key and post id agree.
            viewsOfType<Record>(state).insertOrAssign(record.id, record);
        },
        post);
}

bool erasePendingPost(PublishIIState& state, const QString& platform, const QString& id)
{
    // Remains the answer when the key matches no record type and the lambda does not run.
    bool erased = false;
    visitRecordType(platform, [&](auto type) { erased = viewsOfType<typename decltype(type)::type>(state).erase(id); });
    return erased;
}

} // namespace ltt::publish
