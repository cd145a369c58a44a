#pragma once

// One source's hot list, page by page (the page of "/my/paginated_list"): every row offers
// "收藏" and the hand-off of its title, and opens the item (or, for baidu and weibo, copies its
// title). Everything shown comes from the store's entry of the list.

#include "creation/hot_lists/hot_records.h"

#include <QWidget>

#include <memory>

class QStackedWidget;

namespace ltt {
class AppIconButton;
class AppText;
class LazyRows;
} // namespace ltt

namespace ltt::hotlists {

class IndexBloc;
struct HotPageEntry;

struct HotListPageMetrics {
    static constexpr int kRowHeight = 76;
    static constexpr int kCover = 60;
    static constexpr int kCoverRadius = 4;
    static constexpr int kBadge = 24;
    static constexpr int kTrailingWidth = 220;
    static constexpr int kTrailingGap = 8;
};

// The second line of a row: "阅读：" and the value for 36kr, nothing for netease, "🔥" and the
// value for the others.
QString hotValueLine(const QString& source, qint64 hotValue);
// baidu and weibo rows copy their title instead of opening the item.
bool rowCopiesTitle(const QString& source);

class HotListPage : public QWidget {
    Q_OBJECT
public:
    HotListPage(HotListPtr list, std::shared_ptr<IndexBloc> bloc, QWidget* parent = nullptr);

    // What the body shows now: "progress", "error" or "list".
    QString shownState() const;
    QString pagerText() const;
    AppIconButton* previousButton() const { return m_previous; }
    AppIconButton* nextButton() const { return m_next; }
    LazyRows* rows() const { return m_rows; }

private:
    void rebuild();
    void showEntry(const HotPageEntry* entry);
    QWidget* makeRow(const HotItemPtr& item, int position, QWidget* parent);
    void openItem(const HotItemPtr& item);
    void requestPage(qint64 page);

    HotListPtr m_list;
    std::shared_ptr<IndexBloc> m_bloc;
    std::shared_ptr<const HotPageEntry> m_shown;
    bool m_everShown = false;
    QStackedWidget* m_body;
    QWidget* m_progress;
    QWidget* m_error;
    QWidget* m_listPane;
    LazyRows* m_rows;
    AppIconButton* m_previous;
    AppIconButton* m_next;
    AppText* m_pager;
};

} // namespace ltt::hotlists
