#pragma once

// The right pane of the one-click generation dialog: "推荐模板", ten preset cards a page and
// "换一批" to the next ten. A card shows its goal, audience and "一键填充" only while selected;
// what a tap means (select, or fill when already selected) is the dialog's decision.

#include "studio/studios/generation/studio_generation_presets.h"
#include "studio/studios/ui/generation/studio_form_theme.h"

#include <QWidget>

#include <vector>

class QGraphicsOpacityEffect;
class QVariantAnimation;
class QVBoxLayout;

namespace ltt {
class AppButton;
class AppText;
class SvgIcon;
} // namespace ltt

namespace ltt::studio {

class StudioGenerationPresetCard : public QWidget {
    Q_OBJECT
public:
    StudioGenerationPresetCard(StudioFormTheme theme, const StudioGenerationPreset& preset, int index,
                               QWidget* parent = nullptr);

    int index() const { return m_index; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    QWidget* details() const { return m_details; }
    AppText* goalLine() const { return m_goal; }
    AppText* audienceLine() const { return m_audience; }
    AppButton* fillButton() const { return m_fill; }

Q_SIGNALS:
    void tapped(int index);
    void fillTapped(int index);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    StudioFormTheme m_theme;
    int m_index;
    bool m_selected = false;
    bool m_hovered = false;
    double m_look = 0; // 0 at rest, 1 selected
    SvgIcon* m_icon;
    QWidget* m_details;
    AppText* m_goal;
    AppText* m_audience;
    AppButton* m_fill;
    QVariantAnimation* m_lookAnimation;
};

class StudioGenerationPresetPanel : public QWidget {
    Q_OBJECT
public:
    StudioGenerationPresetPanel(StudioFormTheme theme, std::vector<StudioGenerationPreset> presets,
                                QWidget* parent = nullptr);

    void showPresetCursor(StudioGenerationPresetCursor cursor);
    const std::vector<StudioGenerationPresetCard*>& cards() const { return m_cards; }
    // None with fewer than two pages.
    AppButton* nextPageButton() const { return m_next; }

Q_SIGNALS:
    void cardTapped(int index);
    void fillTapped(int index);
    void nextPageTapped();

private:
    void rebuildPage();

    StudioFormTheme m_theme;
    std::vector<StudioGenerationPreset> m_presets;
    StudioGenerationPresetCursor m_cursor;
    bool m_built = false;
    AppButton* m_next = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_listColumn = nullptr;
    QGraphicsOpacityEffect* m_fade = nullptr;
    QVariantAnimation* m_fadeAnimation = nullptr;
    std::vector<StudioGenerationPresetCard*> m_cards;
};

} // namespace ltt::studio
