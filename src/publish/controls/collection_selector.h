#pragma once

// The collection (series) choice of the video panels: collections come page by page from the
// owner's loaders, are filtered locally by the typed text, and further pages load when the list
// is scrolled to within 50 px of its end. Typing never calls a loader.

#include "publish/model/dropdown_item_model.h"

#include <qcoro/qcorotask.h>

#include <QPointer>
#include <QWidget>

#include <functional>

class QLineEdit;

namespace ltt {
class DropdownField;
}

namespace ltt::publish {

class FloatingOptionList;

using DropdownLoader = std::function<QCoro::Task<DropdownLookup>()>;

struct CollectionSelectorSettings {
    DropdownItems initialSelection;
    std::function<void()> onClear;
    std::function<void(const Json& data, const DropdownItems& selection)> onChanged;
    DropdownLoader loadFirstPage;
    DropdownLoader refresh;
    DropdownLoader loadNextPage;
};

struct CollectionSelectorState {
    bool initialized = false;
    bool loading = false;
    bool loadingMore = false;
    bool hasMore = true;
    QString searchText;
    DropdownItems allItems;
    DropdownItems filteredItems;
};

// Also the GeneralCollectionInput of the Douyin, Kuaishou and WeChat Channels panels.
class CollectionSelector : public QWidget {
    Q_OBJECT
public:
    explicit CollectionSelector(CollectionSelectorSettings settings, QWidget* parent = nullptr);
    ~CollectionSelector() override;

    const CollectionSelectorState& state() const { return m_state; }
    const DropdownItems& selection() const { return m_selection; }
    DropdownField* box() const { return m_box; }
    QLineEdit* edit() const;
    QWidget* progress() const { return m_progress; }
    FloatingOptionList* floatingList() const { return m_list; }
    // "加载更多" and "刷新" show only while more is expected and 10 or more rows pass the filter.
    bool offersMore() const;

    void pickCollection(const DropdownItemModel& item);
    void clearSelection();
    QCoro::Task<> refreshCollections();
    QCoro::Task<> loadNextCollectionPage();

Q_SIGNALS:
    // After each load (first, next or refresh) has ended, whatever its outcome.
    void loadFinished();

private:
    QCoro::Task<> loadFirstCollectionPage();
    void openList();
    void refreshList();
    void removeList();
    void redraw();

    CollectionSelectorSettings m_settings;
    CollectionSelectorState m_state;
    DropdownItems m_selection;
    DropdownField* m_box;
    QWidget* m_progress;
    QPointer<FloatingOptionList> m_list;
    int m_scrollPosition = 0;
};

} // namespace ltt::publish
