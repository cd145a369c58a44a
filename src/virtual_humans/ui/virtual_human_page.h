#pragma once

// The page of "/ai_virtual_human": the card grid on the left, on the right what the selection
// asks for (the prompt, the create form, the AI generation, a persona's profile or its edit
// form). The page makes its list holder, provides it to everything inside and closes it when it
// goes.

#include "virtual_humans/ai_virtual_human_bloc.h"

#include <QWidget>

#include <memory>

class QStackedWidget;

namespace ltt {
class AppText;
}

namespace ltt::virtual_humans {

class VirtualHumanCardGrid;
class VirtualHumanDetailView;

class VirtualHumanPage : public QWidget {
    Q_OBJECT
public:
    // Makes its holder, which starts loading at once.
    explicit VirtualHumanPage(QWidget* parent = nullptr);
    VirtualHumanPage(std::shared_ptr<AIVirtualHumanBloc> bloc, QWidget* parent = nullptr);
    ~VirtualHumanPage() override;

    const std::shared_ptr<AIVirtualHumanBloc>& bloc() const { return m_bloc; }
    bool isEditing() const { return m_editing; }
    VirtualHumanCardGrid* grid() const { return m_grid; }
    // What the page shows in place of the panes, or of the right pane ("" while neither is a text).
    QString shownMessage() const;
    // The right pane's content now; a profile when a persona is selected outside edit mode.
    QWidget* rightContent() const { return m_right; }
    VirtualHumanDetailView* detailView() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void render();
    void renderRight();
    void select(int value);

    std::shared_ptr<AIVirtualHumanBloc> m_bloc;
    QStackedWidget* m_stack;
    QWidget* m_loadingPage;
    QWidget* m_errorPage;
    AppText* m_errorText;
    AppText* m_emptyText;
    QWidget* m_panes;
    VirtualHumanCardGrid* m_grid;
    QWidget* m_rightHolder;
    QWidget* m_right = nullptr;
    bool m_editing = false;
    // What the right pane was built for.
    int m_rightIndex = 0;
    VirtualHumanPtr m_rightHuman;
    bool m_rightEditing = false;
    bool m_rightBuilt = false;
};

} // namespace ltt::virtual_humans
