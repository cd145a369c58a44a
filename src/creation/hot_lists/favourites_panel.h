#pragma once

// The favourites beside the overview's carousel: one card per favourite, built as it scrolls
// into view, the next page asked for within 200 px of the end. Each card, under the pointer,
// offers the detail page, the hand-off of its title and deleting it.

#include "creation/hot_lists/hot_records.h"

#include <QWidget>

#include <functional>
#include <vector>

namespace ltt {
class AppIconButton;
class AppPopover;
class AppText;
class LazyRows;
} // namespace ltt

namespace ltt::hotlists {

struct FavouritesMetrics {
    static constexpr int kPadding = 16;
    static constexpr int kHeaderIcon = 20;
    static constexpr int kCardRadius = 12;
    static constexpr int kCardGap = 8;
    static constexpr int kCardPadding = 12;
    static constexpr int kLogo = 24;
    static constexpr int kActionGap = 12;
    static constexpr int kLoadMoreWithin = 200;
    static constexpr int kEmptyIcon = 80;
    static constexpr QRgb kDeepOrange = 0xFF5722;
    static constexpr QRgb kActionHover = 0xF44336;
};

// "yyyy-MM-dd HH:mm" in local time of an ISO-8601 date-time; empty text when it does not parse.
QString formatCollectionTime(const QString& text);

class FavouriteCard : public QWidget {
    Q_OBJECT
public:
    FavouriteCard(HotCollectionPtr favourite, std::function<void(const QString& id)> onDelete, QWidget* parent = nullptr);

    // The card's height at a width (what the list lays it out at).
    static int heightFor(const HotCollection& favourite, int width);

    const HotCollectionPtr& favourite() const { return m_favourite; }
    bool isHovered() const { return m_hovered; }
    AppIconButton* viewAction() const { return m_view; }
    AppIconButton* aiAction() const { return m_ai; }
    AppIconButton* deleteAction() const { return m_delete; }
    AppPopover* menu() const { return m_menu; }

protected:
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    void setHovered(bool hovered);
    void placeActions();
    QRectF cardRect() const;

    HotCollectionPtr m_favourite;
    std::function<void(const QString&)> m_onDelete;
    bool m_hovered = false;
    QWidget* m_overlay;
    AppIconButton* m_view;
    AppIconButton* m_ai;
    AppIconButton* m_delete;
    AppPopover* m_menu;
};

class FavouritesPanel : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> onLoadMore;
        std::function<void(const QString& id)> onDelete;
    };

    explicit FavouritesPanel(Actions actions, QWidget* parent = nullptr);

    void setFavourites(std::vector<HotCollectionPtr> favourites, bool loading, bool failed, bool more);

    // What the body shows now: "progress", "error", "list" or "empty".
    QString shownState() const;
    LazyRows* list() const { return m_list; }
    bool showsMoreProgress() const;

private:
    void scrolled();
    void showBody();

    Actions m_actions;
    std::vector<HotCollectionPtr> m_favourites;
    bool m_loading = false;
    bool m_failed = false;
    bool m_more = false;
    bool m_listBuilt = false;
    QWidget* m_progress;
    QWidget* m_error;
    QWidget* m_empty;
    LazyRows* m_list;
    QWidget* m_moreProgress;
};

} // namespace ltt::hotlists
