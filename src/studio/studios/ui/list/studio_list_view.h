#pragma once

// The studios segment of the AI studio home over the home's studio list holder: a spinner while
// the first page loads, the failure with a retry while nothing is shown, else one scroll area
// with the grid (the one-click generation card first, then a card per studio) or the empty
// state, and the paging footer. A card opens its studio's detail page.

#include "virtual_humans/ui/card_entry_animation.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QScrollArea;
class QStackedLayout;

namespace ltt::studio {

class AIStudioCubit;
class AutoGenerateStudioEntryCard;
struct Studio;
struct StudioListState;

namespace list {
class StudioCard;
class StudioEmptyState;
class StudioGrid;
class StudioListErrorView;
class StudioListLoadingView;
class StudioPagingFooter;
} // namespace list

class StudioListView : public QWidget {
    Q_OBJECT
public:
    enum class Case { loading, error, empty, grid };

    // `onCreateStudio` opens the manual creation dialog (the home's own, which refreshes the list
    // afterwards).
    StudioListView(AIStudioCubit& cubit, std::function<void()> onCreateStudio, QWidget* parent = nullptr);

    // The clock of the entrances of cards built from now on; a test drives its own.
    void setEntranceClock(virtual_humans::CardEntryAnimation::Clock clock) { m_entranceClock = std::move(clock); }

    Case shownCase() const { return m_case; }
    int columns() const { return m_columns; }
    // The cards of the grid while it is shown.
    std::vector<list::StudioCard*> cards() const { return m_case == Case::grid ? m_cards : std::vector<list::StudioCard*> {}; }
    AutoGenerateStudioEntryCard* generateCard() const { return m_generate; }
    list::StudioListErrorView* errorView() const { return m_error; }
    list::StudioEmptyState* emptyState() const { return m_empty; }
    list::StudioPagingFooter* footer() const { return m_footer; }
    QScrollArea* scrollArea() const { return m_scroll; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent*) override;

private:
    void showState(const StudioListState& state);
    void rebuildCards(const std::vector<Studio>& studios);
    void updateColumns();
    void openStudio(const QString& studioId);
    void generate();

    AIStudioCubit& m_cubit;
    std::function<void()> m_onCreateStudio;
    virtual_humans::CardEntryAnimation::Clock m_entranceClock;
    Case m_case = Case::loading;
    int m_columns = 1;
    QStackedLayout* m_stack;
    list::StudioListLoadingView* m_loading;
    list::StudioListErrorView* m_error;
    QScrollArea* m_scroll;
    list::StudioEmptyState* m_empty;
    list::StudioGrid* m_grid;
    list::StudioPagingFooter* m_footer;
    AutoGenerateStudioEntryCard* m_generate;
    std::vector<list::StudioCard*> m_cards;
    // Studios whose card has entered once: a card built again for them stands at rest.
    QSet<QString> m_entered;
    QPointer<QWidget> m_watchedWindow;
};

} // namespace ltt::studio
