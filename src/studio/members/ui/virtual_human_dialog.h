#pragma once

// The dialog behind "添加成员": the user's virtual humans that may join the studio, page by page
// and searched on the server, each marked when it is already a member, with its add or remove
// button. Every change goes through the page's member holder, so the tab shows it too.

#include "studio/studios/studio.h"
#include "virtual_humans/virtual_human.h"

#include <qcorotask.h>

#include <QPointer>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace ltt {
class AppButton;
class AppText;
class SearchBox;
} // namespace ltt

namespace ltt::studio {

class AIStudioCubit;

struct VirtualHumanDialogMetrics {
    static constexpr int kWidth = 600;
    static constexpr int kHeight = 700;
    static constexpr double kRadius = 16;
    static constexpr int kSearchSettleMs = 500;
    static constexpr int kAvatar = 56;
};

class VirtualHumanCard : public QWidget {
    Q_OBJECT
public:
    VirtualHumanCard(virtual_humans::VirtualHumanPtr human, bool added, std::function<void()> onAction,
                     QWidget* parent = nullptr);
    bool isAdded() const { return m_added; }
    const virtual_humans::VirtualHuman& human() const { return *m_human; }
    AppButton* actionButton() const { return m_action; }
    QString titleLine() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    virtual_humans::VirtualHumanPtr m_human;
    bool m_added;
    AppButton* m_action;
    AppText* m_title;
};

class VirtualHumanDialog : public QWidget {
    Q_OBJECT
public:
    enum class Case { loading, error, noMatch, empty, list };

    VirtualHumanDialog(Studio studio, AIStudioCubit& page, QWidget* parent = nullptr);

    void loadVirtualHumans(bool loadMore = false);
    void onSearchChanged(const QString& text);
    void clearSearchOrReload();
    [[nodiscard]] QCoro::Task<> addVirtualHuman(virtual_humans::VirtualHumanPtr human);
    [[nodiscard]] QCoro::Task<> removeVirtualHuman(virtual_humans::VirtualHumanPtr human);

    QString searchText() const { return m_search; }
    QString headerLine() const;
    Case shownCase() const { return m_case; }
    std::vector<VirtualHumanCard*> cards() const { return m_cards; }
    VirtualHumanCard* card(const QString& humanId) const;
    // "加载更多", or none (a spinner or nothing in its place).
    AppButton* loadMoreButton() const { return m_loadMore; }
    AppButton* caseButton() const { return m_caseButton; }
    QStringList caseTexts() const { return m_texts; }
    SearchBox* searchField() const { return m_searchField; }
    AppButton* refreshButton() const { return m_refresh; }
    AppButton* closeButton() const { return m_close; }

    // The fixed size, also to the panel that centres the dialog by its hint.
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return false; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void render();

    Studio m_studio;
    QPointer<AIStudioCubit> m_page;
    QString m_search;
    Case m_case = Case::loading;
    AppText* m_header;
    SearchBox* m_searchField;
    AppButton* m_refresh;
    AppButton* m_close;
    QVBoxLayout* m_listColumn;
    QWidget* m_content = nullptr;
    QScrollArea* m_scroll = nullptr;
    std::vector<VirtualHumanCard*> m_cards;
    AppButton* m_loadMore = nullptr;
    AppButton* m_caseButton = nullptr;
    QStringList m_texts;
};

VirtualHumanDialog* openVirtualHumanDialog(const QWidget* context, const Studio& studio, AIStudioCubit& page);

} // namespace ltt::studio
