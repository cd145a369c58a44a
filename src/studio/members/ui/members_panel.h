#pragma once

// The members tab of the studio detail page: the member list with its search and "添加成员" on
// the left (280 px), the selected member's detail on the right. The members live in the page's
// member holder; the tab reads it, asks it to load and opens the dialogs that change it.

#include "studio/studios/studio.h"
#include "studio/studios/studio_states.h"

#include <qcorotask.h>

#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

class QScrollArea;
class QVBoxLayout;

namespace ltt {
class AppButton;
class SearchBox;
} // namespace ltt

namespace ltt::studio {

class AIStudioCubit;
class MemberDetailView;
class StudioMemberTile;

struct MembersPanelMetrics {
    static constexpr int kColumnWidth = 280;
    static constexpr int kSearchHeight = 36;
    static constexpr int kAddButtonHeight = 40;
    static constexpr int kRowGap = 4;
};

// The list area of the left column: loading, error, no match, no members, or the rows.
class MemberListView : public QWidget {
    Q_OBJECT
public:
    enum class Case { loading, error, noMatch, empty, list };

    MemberListView(AIStudioCubit& page, std::function<void(const StudioMember&)> onSelect,
                   std::function<void()> onClearFilters, QWidget* parent = nullptr);

    void show(const VirtualMemberState& state, const QString& searchText, const std::optional<QString>& selectedId,
              const QString& studioId);
    Case shownCase() const { return m_case; }
    std::vector<StudioMemberTile*> tiles() const { return m_tiles; }
    // The texts of the shown case (title, message) and its buttons by label.
    QStringList caseTexts() const;
    AppButton* caseButton(const QString& label) const;

private:
    QPointer<AIStudioCubit> m_page;
    std::function<void(const StudioMember&)> m_onSelect;
    std::function<void()> m_onClearFilters;
    QVBoxLayout* m_column;
    QWidget* m_content = nullptr;
    QScrollArea* m_scroll = nullptr;
    Case m_case = Case::loading;
    std::vector<StudioMemberTile*> m_tiles;
    QStringList m_texts;
    std::vector<AppButton*> m_buttons;
};

class MembersPanel : public QWidget {
    Q_OBJECT
public:
    MembersPanel(Studio studio, AIStudioCubit& page, QWidget* parent = nullptr);

    // Loads the studio's members unless the holder already holds them, loads or holds an
    // error for this studio; `force` loads in any case.
    void ensureMembersLoaded(bool force = false);
    // The ability centre's hook after a mount, an unmount or a deletion.
    void notifyMembersChanged();
    void selectMember(const StudioMember& member);
    void clearFilters();

    QString searchText() const { return m_search; }
    const std::optional<StudioMember>& selectedMember() const { return m_selected; }
    MemberListView* listView() const { return m_list; }
    MemberDetailView* detailView() const { return m_detail; }
    SearchBox* searchField() const { return m_searchField; }
    AppButton* addButton() const { return m_add; }

    // Opens the dialog that adds virtual humans, for this studio.
    void openAddDialog();

private:
    void render();
    [[nodiscard]] QCoro::Task<> loadPanelMembers();

    Studio m_studio;
    QPointer<AIStudioCubit> m_page;
    QString m_search;
    std::optional<StudioMember> m_selected;
    MemberListView* m_list;
    MemberDetailView* m_detail;
    SearchBox* m_searchField;
    AppButton* m_add;
};

} // namespace ltt::studio
