#pragma once

// The emoji picker panel: a search field, a tab per category and a page of emoji per tab, the
// user's most used emoji first. EmojiPickerPopup leaves on Escape through its exit callback;
// EmojiPicker loads the categories and records each choice; EmojiCategoryView lays them out.

#include "editor/emoji_catalogue.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QKeyEvent;
class QLineEdit;
class QStackedWidget;

namespace ltt {
class KeyValueStorage;
}

namespace ltt::editor {

enum class ButtonMode { MATERIAL, CUPERTINO };

// The picker's settings; the application's values come from buildEmojiPickerConfig.
struct EmojiPickerConfig {
    int emojiNumberPerRow = 7;
    double emojiSizeMax = 32;
    double verticalSpacing = 0;
    double horizontalSpacing = 0;
    EmojiCategory initCategory = EmojiCategory::RECENT;
    QColor bgColor;
    QColor categoryIconColor;
    QColor selectedCategoryIconColor;
    QColor selectedCategoryIconBackgroundColor;
    QColor progressIndicatorColor;
    QColor backspaceColor;
    bool showRecentsTab = true;
    int recentsLimit = kRecentEmojiLimit;
    QString searchHintText;
    QColor serachHintTextColor;
    QColor serachBarEnableBorderColor;
    QColor serachBarFocusedBorderColor;
    QString noRecentsText;
    QString noEmojiFoundText;
    QColor scrollBarHandleColor;
    int tabIndicatorAnimDuration = 300;
    ButtonMode buttonMode = ButtonMode::MATERIAL;

    friend bool operator==(const EmojiPickerConfig&, const EmojiPickerConfig&) = default;
    // "EmojiPickerConfig(emojiNumberPerRow: 7, …)", every field in order.
    [[nodiscard]] QString toString() const;
};

// The configuration for the current theme and language.
[[nodiscard]] EmojiPickerConfig buildEmojiPickerConfig();
// The emoji size for a width: the smaller of width / 7 and 32.
[[nodiscard]] double emojiSizeFor(double width, const EmojiPickerConfig& config);

class EmojiGrid;
class EmojiTabBar;

// Search field, tabs and pages over the loaded categories.
class EmojiCategoryView : public QWidget {
    Q_OBJECT
public:
    using Select = std::function<void(EmojiCategory category, const Emoji& emoji)>;
    EmojiCategoryView(EmojiPickerConfig config, std::vector<CategoryEmoji> categories, Select onSelect,
                      QWidget* parent = nullptr);

    [[nodiscard]] QLineEdit* searchField() const { return m_search; }
    [[nodiscard]] int currentTab() const { return m_tab; }
    void selectTab(int index);
    [[nodiscard]] bool isSearching() const;
    [[nodiscard]] const std::vector<Emoji>& searchResults() const { return m_results; }
    // The emoji the shown page lists; empty while a page shows its "none" text.
    [[nodiscard]] std::vector<Emoji> shownEmojis() const;
    [[nodiscard]] QString shownMessage() const;
    [[nodiscard]] double emojiSize() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void searchChanged(const QString& text);
    void rebuildPage();

    EmojiPickerConfig m_config;
    std::vector<CategoryEmoji> m_categories;
    Select m_onSelect;
    std::vector<Emoji> m_results;
    int m_tab = 0;
    QLineEdit* m_search;
    EmojiTabBar* m_tabs;
    QStackedWidget* m_pages;
    EmojiGrid* m_grid;
    QWidget* m_message;
};

// Loads the categories (a progress text until then), shows the view and records the choices.
class EmojiPicker : public QWidget {
    Q_OBJECT
public:
    EmojiPicker(EmojiPickerConfig config, std::shared_ptr<KeyValueStorage> storage, EmojiCategoryView::Select onSelect,
                QWidget* parent = nullptr);
    [[nodiscard]] EmojiCategoryView* view() const { return m_view; }
    [[nodiscard]] const std::vector<RecentEmoji>& recent() const { return m_recent; }
    [[nodiscard]] const EmojiPickerConfig& config() const { return m_config; }
    // The view shows only once the categories are in.
    [[nodiscard]] bool isLoaded() const { return m_loaded; }
    // A configuration that differs from the current one in any field puts the picker back to
    // loading at once and loads the categories again; an equal one changes nothing.
    void setConfig(EmojiPickerConfig config);

private:
    void scheduleLoad();
    void load();
    void showView();
    void select(EmojiCategory category, const Emoji& emoji);

    EmojiPickerConfig m_config;
    std::shared_ptr<KeyValueStorage> m_storage;
    EmojiCategoryView::Select m_onSelect;
    std::vector<RecentEmoji> m_recent;
    std::vector<CategoryEmoji> m_categories;
    QPointer<EmojiCategoryView> m_view;
    QWidget* m_loading;
    bool m_loaded = false;
    bool m_loadPending = false;
};

// The panel the editor opens: Escape calls the exit callback, every other key goes on.
class EmojiPickerPopup : public QWidget {
    Q_OBJECT
public:
    EmojiPickerPopup(std::function<void(const Emoji&)> onSelected, std::function<void()> onExit,
                     std::shared_ptr<KeyValueStorage> storage = {}, QWidget* parent = nullptr);
    [[nodiscard]] EmojiPicker* picker() const { return m_picker; }
    // True when it handled the key (Escape).
    bool handleEmojiPickerKey(QKeyEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void()> m_onExit;
    EmojiPicker* m_picker;
};

// Puts the picker in the editor's emoji slot.
void installEmojiPicker();

} // namespace ltt::editor
