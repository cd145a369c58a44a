#pragma once

// The one store of the hot lists per window: all sources' lists, the paged view of each list and
// the user's favourites. Pages send it IndexEvent values and rebuild from its IndexState.

#include "core/state_holder.h"
#include "creation/hot_lists/hot_records.h"
#include "models/value_record.h"

#include <qcorotask.h>

#include <map>
#include <variant>

namespace ltt::hotlists {

struct HotPageEntry {
    HotListPtr data; // the last page received, or none
    bool isLoading = false;
    bool hasError = false;
    QString toString() const { return QStringLiteral("HotPageEntry"); }
};
using HotPageEntryPtr = std::shared_ptr<const HotPageEntry>;

struct IndexState {
    HotDataPtr hotData;
    bool isLoading = false;
    bool hasError = false;
    // By list name; every change makes a new entry, so entries compare by identity.
    std::map<QString, HotPageEntryPtr> paginationData;
    std::vector<HotCollectionPtr> collections;
    bool isLoadingCollections = false;
    bool hasErrorCollections = false;
    bool hasMoreCollections = true;
    qint64 collectionsPage = 0;
    // Favourites deleted since the last page arrived: each moved every later one a place up on
    // the server, so the next page starts that many places earlier.
    qint64 collectionsRemoved = 0;

    // The entry of a list, or none before its first page request.
    const HotPageEntry* pageEntry(const QString& name) const;

    LTT_FIELDS(IndexState, hotData, isLoading, hasError, paginationData, collections, isLoadingCollections,
               hasErrorCollections, hasMoreCollections, collectionsPage, collectionsRemoved)
    friend bool operator==(const IndexState&, const IndexState&) = default;
};

namespace index_event {
struct Init {
    LTT_FIELDS_NAMED("IndexEvent.init")
    friend bool operator==(const Init&, const Init&) = default;
};
struct FetchPage {
    QString platformName;
    qint64 page = 0;
    LTT_FIELDS_NAMED("IndexEvent.fetchPage", platformName, page)
    friend bool operator==(const FetchPage&, const FetchPage&) = default;
};
struct LoadCollections {
    bool loadMore = false;
    LTT_FIELDS_NAMED("IndexEvent.loadCollections", loadMore)
    friend bool operator==(const LoadCollections&, const LoadCollections&) = default;
};
struct AddCollection {
    QString platform;
    QString hotItemID;
    QString title;
    QString cover;
    QString url;
    qint64 hotValue = 0;
    LTT_FIELDS_NAMED("IndexEvent.addCollection", platform, hotItemID, title, cover, url, hotValue)
    friend bool operator==(const AddCollection&, const AddCollection&) = default;
};
struct DeleteCollection {
    QString id;
    LTT_FIELDS_NAMED("IndexEvent.deleteCollection", id)
    friend bool operator==(const DeleteCollection&, const DeleteCollection&) = default;
};
} // namespace index_event

using IndexEvent = std::variant<index_event::Init, index_event::FetchPage, index_event::LoadCollections,
                                index_event::AddCollection, index_event::DeleteCollection>;

class IndexBloc : public Bloc<IndexEvent, IndexState> {
    Q_OBJECT
public:
    static constexpr const char* kHotDataPath = "/api/v1/hot/data";
    static constexpr const char* kCollectionsPath = "/api/v1/get-hot-collection";
    static constexpr const char* kCreateCollectionPath = "/api/v1/create-hot-collection";
    static constexpr const char* kDeleteCollectionPath = "/api/v1/delete-hot-collection";
    static constexpr const char* kPageSize = "50";
    static constexpr const char* kCollectionsPageSize = "10";

    explicit IndexBloc(QObject* parent = nullptr);

    // The init event for a caller that waits: true once all sources are reloaded, false when the
    // reload failed (the favourites' first page is asked for in both cases, as with the event).
    [[nodiscard]] QCoro::Task<bool> initAndWait();

Q_SIGNALS:
    // The outcome of adding or deleting a favourite, for the user ("收藏成功", "删除失败", …).
    void notice(bool success, const QString& message);

protected:
    void onEvent(const IndexEvent& event) override;

private:
    QCoro::Task<bool> init();
    QCoro::Task<> fetchPage(index_event::FetchPage event);
    QCoro::Task<> loadCollections(bool loadMore);
    QCoro::Task<> addCollection(index_event::AddCollection event);
    QCoro::Task<> deleteCollection(QString id);
    void setPageEntry(const QString& name, HotListPtr data, bool loading, bool failed);
    void tell(bool success, const QString& message);
};

} // namespace ltt::hotlists
