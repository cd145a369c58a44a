#pragma once

// The search and category bar of the market's home view: a frosted bar across the middle half
// of its row with the search field and the category selector, and the category menu it lays
// over the window. It only sends events to the market's holder; the holder searches and
// filters, and the home view redraws from the new state.

#include "market/ai_market_state.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QGraphicsOpacityEffect;
class QLineEdit;
class QPropertyAnimation;

namespace ltt {
class AppIconButton;
class AppText;
class SvgIcon;
} // namespace ltt

namespace ltt::market {

using MarketEventSink = std::function<void(const AIMarketEvent&)>;

// The list of "全部" and every category over a see-through layer that covers the window; a tap
// on the layer closes it. `listRect` is where the list stands in the window.
class CategoryMenu : public QWidget {
    Q_OBJECT
public:
    CategoryMenu(const std::vector<AICategory>& categories, QRect listRect,
                 std::function<void(std::optional<AICategory>)> onChoose, std::function<void()> onDismiss,
                 QWidget* parent = nullptr);

    QWidget* list() const { return m_list; }
    // The rows in order, "全部" first.
    std::vector<QWidget*> rows() const { return m_rows; }

protected:
    void mousePressEvent(QMouseEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QRect m_listRect;
    QWidget* m_list;
    std::vector<QWidget*> m_rows;
    std::function<void()> m_onDismiss;
};

class MarketSearchBar : public QWidget {
    Q_OBJECT
public:
    static const QString kAllCategories;

    MarketSearchBar(std::vector<AICategory> categories, MarketEventSink send, QWidget* parent = nullptr);
    ~MarketSearchBar() override;

    void setCategories(std::vector<AICategory> categories);

    QLineEdit* field() const { return m_field; }
    QWidget* bar() const { return m_bar; }
    AppIconButton* clearButton() const { return m_clear; }
    QWidget* categorySelector() const { return m_selector; }
    QString selectedCategoryName() const { return m_selectedName; }
    bool isMenuOpen() const { return m_menu != nullptr; }
    CategoryMenu* menu() const { return m_menu; }
    double opacity() const;
    QPropertyAnimation* fade() const { return m_fade; }

    void toggleMenu();
    void chooseCategory(const std::optional<AICategory>& category);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applySearchRule();
    void openMenu();
    void closeMenu();

    std::vector<AICategory> m_categories;
    MarketEventSink m_send;
    QWidget* m_bar = nullptr;
    QLineEdit* m_field = nullptr;
    AppIconButton* m_clear = nullptr;
    QWidget* m_selector = nullptr;
    AppText* m_selectorText = nullptr;
    SvgIcon* m_indicator = nullptr;
    QString m_selectedName;
    QPointer<CategoryMenu> m_menu;
    QGraphicsOpacityEffect* m_opacity = nullptr;
    QPropertyAnimation* m_fade = nullptr;
};

} // namespace ltt::market
