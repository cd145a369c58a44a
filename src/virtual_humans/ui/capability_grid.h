#pragma once

// The body of the ability management page: the holder's abilities narrowed by the page's search
// text, status and category as a grid of cards whose column count follows the window's width,
// with a paging footer; or, with nothing to show, the loading, no-match or welcome view. The
// grid keeps no state of its own: filters and selection are the page's, the list the holder's.

#include "virtual_humans/soft_capability_cubit.h"

#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QGridLayout;
class QStackedWidget;

namespace ltt {
class AppButton;
class AppText;
class ScrollFrame;
} // namespace ltt

namespace ltt::virtual_humans {

class CapabilityCard;

// 7 columns from 2560 px of window width, then 6, 5, 4, 3, 2 from 1600, 1440, 1200, 900, 600; else 1.
int capabilityGridColumns(int windowWidth);

struct CapabilityFilters {
    QString searchText;
    std::optional<CapabilityStatus> status;
    std::optional<QString> category;
};

// The holder's filtered list narrowed by search (lower case, not trimmed: name, description,
// prompt, category, tags, variables), then status, then exact category.
std::vector<SoftCapability> shownCapabilities(const std::vector<SoftCapability>& filtered, const CapabilityFilters& filters);

struct CapabilityGridInputs {
    CapabilityFilters filters;
    bool batchMode = false;
    QStringList selectedIds;
    std::function<void(const QString&)> toggleSelection;
    std::function<void(const SoftCapability&)> edit;
    std::function<void(const QString&)> remove;
    std::function<void()> create;
    std::function<void()> onMembersChanged;
    std::function<void()> onAbilitiesChanged;
};

class CapabilityGrid : public QWidget {
    Q_OBJECT
public:
    enum class View { loading, noMatch, welcome, grid };

    CapabilityGrid(std::shared_ptr<SoftCapabilityCubit> holder, QWidget* parent = nullptr);

    void setInputs(CapabilityGridInputs inputs);
    View view() const { return m_view; }
    int columns() const { return m_columns; }
    std::vector<CapabilityCard*> cards() const { return m_cards; }
    CapabilityCard* card(const QString& abilityId) const;
    bool showsFooter() const;
    // The footer's three texts, or empty while it is not shown.
    QStringList footerTexts() const;
    AppButton* loadMoreButton() const { return m_loadMore; }
    AppButton* createButton() const { return m_welcomeCreate; }
    // The clock of the cards' entrances (milliseconds, monotonic); a test drives its own.
    void setEntryClock(std::function<qint64()> clock) { m_entryClock = std::move(clock); }

protected:
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent*) override;

private:
    void rebuild();
    void layoutCards();
    void changeStatus(const SoftCapability& ability, CapabilityStatus status);
    QWidget* buildWelcome();

    std::shared_ptr<SoftCapabilityCubit> m_holder;
    CapabilityGridInputs m_inputs;
    View m_view = View::loading;
    int m_columns = 1;
    QStackedWidget* m_stack;
    ScrollFrame* m_scroll;
    QWidget* m_cardsBox;
    QGridLayout* m_cardsLayout;
    QWidget* m_footer;
    AppText* m_footerLine[3] {};
    AppButton* m_loadMore;
    QWidget* m_loadingMore;
    AppButton* m_welcomeCreate = nullptr;
    std::vector<CapabilityCard*> m_cards;
    QSet<QString> m_enteredIds;
    std::function<qint64()> m_entryClock;
    QPointer<QWidget> m_watchedWindow;
};

} // namespace ltt::virtual_humans
