#pragma once

// The hot lists as the back end sends them: one item record for every source, a source's list
// (or one page of it), the reply of all sources and the user's favourites. The records are
// shared read-only between the store and the pages (route extras carry the same objects), and
// compare by identity.

#include "models/api_result.h"
#include "models/json.h"

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

namespace ltt::hotlists {

// The keys of the nine sources, in the order every list of several sources follows.
const QStringList& hotSourceOrder();
// A favourite made from something that is no hot item of a known source.
inline const QString kUnknownSource = QStringLiteral("unknown");

struct HotItem {
    QString id;
    QString title;
    QString url;
    qint64 hotValue = 0;
    QString cover;
    QString source; // the key its list stood under

    QString toString() const { return QStringLiteral("HotItem"); }
};
using HotItemPtr = std::shared_ptr<const HotItem>;

struct HotList {
    QString name;   // what a page request sends as `platform`
    QString title;
    QString type;
    qint64 batchValue = 0; // update time, seconds since the epoch; 0 when the source gives none
    std::vector<HotItemPtr> items;
    qint64 page = 0;
    qint64 maxPage = 0;
    QString source;

    QString toString() const { return QStringLiteral("HotList"); }
};
using HotListPtr = std::shared_ptr<const HotList>;

struct HotData {
    // At most one list per source, keyed by source.
    std::vector<std::pair<QString, HotListPtr>> bySource;

    // The present lists in the order of hotSourceOrder().
    std::vector<HotListPtr> lists() const;
    QString toString() const { return QStringLiteral("HotData"); }
};
using HotDataPtr = std::shared_ptr<const HotData>;

struct HotCollection {
    QString id;
    QString platform;
    QString title;
    qint64 hotValue = 0;
    QString url;
    QString remark;
    QString createdAt;

    QString toString() const { return QStringLiteral("HotCollection"); }
};
using HotCollectionPtr = std::shared_ptr<const HotCollection>;

struct HotCollectionPage {
    std::vector<HotCollectionPtr> items;
    qint64 maxPage = 0;
};

// Readers. A member present with the wrong JSON type fails the whole reading; an absent or null
// member takes its default.
[[nodiscard]] Result<HotItemPtr> readHotItem(const Json& json, const QString& source);
[[nodiscard]] Result<HotListPtr> readHotList(const Json& json, const QString& source);
[[nodiscard]] Result<HotDataPtr> readHotData(const Json& json);
[[nodiscard]] Result<HotCollectionPtr> readHotCollection(const Json& json);
// The favourites page: `items` and `max_page` both required.
[[nodiscard]] Result<HotCollectionPage> readHotCollectionPage(const Json& json);

// What a detail page or a hand-off knows of a topic, be it a hot item or a favourite.
struct HotTopic {
    QString title;
    QString url;
    HotItemPtr item; // set for a hot item, none for a favourite
};
// The topic of a route extra holding a HotItemPtr or a HotCollectionPtr; none for anything else.
std::optional<HotTopic> hotTopicFrom(const QVariant& value);

} // namespace ltt::hotlists

Q_DECLARE_METATYPE(ltt::hotlists::HotItemPtr)
Q_DECLARE_METATYPE(ltt::hotlists::HotListPtr)
Q_DECLARE_METATYPE(ltt::hotlists::HotCollectionPtr)
