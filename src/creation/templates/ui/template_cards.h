#pragma once

// The pieces of the template picker: the card of one template with its select, edit and detail
// buttons, the card that starts a new template, the summary of the chosen template in the
// collapsed picker, and a horizontally scrolling row of cards with an arrow over each edge
// while the row can scroll that way.

#include "creation/templates/article_template.h"
#include "kit/pressable_widget.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QPropertyAnimation;
class QScrollArea;
class QScrollBar;

namespace ltt {
class AppButton;
class AppIconButton;
class AppText;
class KitButtonBase;
} // namespace ltt

namespace ltt::templates {

class TemplateBadge;

using TemplateAction = std::function<void(const ArticleTemplatePtr&)>;

struct TemplateCardActions {
    TemplateAction onSelect;  // the card itself, "选择" and "取消选择"
    TemplateAction onEdit;    // "编辑模版", own templates only
    TemplateAction onDetails; // "模版详情"
};

// The number of sections followed by " 个章节".
QString sectionCountText(const ArticleTemplate& tpl);

class TemplateCard : public PressableWidget {
    Q_OBJECT
public:
    TemplateCard(ArticleTemplatePtr tpl, bool selected, TemplateCardActions actions, QWidget* parent = nullptr);

    const ArticleTemplatePtr& tpl() const { return m_tpl; }
    bool isSelected() const { return m_selected; }
    AppText* nameText() const { return m_name; }
    AppText* sectionText() const { return m_sections; }
    AppIconButton* editButton() const { return m_edit; } // none for a system template
    AppIconButton* detailButton() const { return m_details; }
    AppButton* selectButton() const { return m_select; }
    QString selectText() const;
    AppText* countLabel() const { return m_count; } // none unless own and generated from

protected:
    void onTap() override;
    void paintEvent(QPaintEvent*) override;

private:
    ArticleTemplatePtr m_tpl;
    bool m_selected;
    TemplateCardActions m_actions;
    AppText* m_name;
    AppText* m_sections;
    AppIconButton* m_edit = nullptr;
    AppIconButton* m_details;
    AppButton* m_select;
    AppText* m_count = nullptr;
};

// "新建模版": a tap anywhere on it opens the editor for a new template.
class NewTemplateCard : public PressableWidget {
    Q_OBJECT
public:
    explicit NewTemplateCard(std::function<void()> onCreate, QWidget* parent = nullptr);

protected:
    void onTap() override;
    void paintEvent(QPaintEvent*) override;

private:
    std::function<void()> m_onCreate;
};

// The chosen template in the collapsed picker; a tap on it or on "更改" expands the picker.
class TemplateSummary : public PressableWidget {
    Q_OBJECT
public:
    TemplateSummary(std::function<void()> onExpand, QWidget* parent = nullptr);

    void showTemplate(const ArticleTemplate& tpl);
    AppText* nameText() const { return m_name; }
    AppText* sectionText() const { return m_sections; }
    KitButtonBase* changeButton() const { return m_change; }

protected:
    void onTap() override;
    void paintEvent(QPaintEvent*) override;

private:
    std::function<void()> m_onExpand;
    TemplateBadge* m_icon;
    AppText* m_name;
    AppText* m_sections;
    KitButtonBase* m_change;
};

// A row of 280 px items, each followed by 16 px. Whether it can scroll back and forward is
// worked out again on every scroll and every change of its scroll range: cards that arrive after
// the row was first drawn widen it, and its arrows must show without the user scrolling first.
class TemplateCardRow : public QWidget {
    Q_OBJECT
public:
    explicit TemplateCardRow(QWidget* parent = nullptr);

    // Replaces the items (the row takes them); the offset stays where the new width allows.
    void setItems(const QList<QWidget*>& items);
    // One item in the middle and nothing to scroll.
    void setLoneItem(QWidget* item);
    QList<QWidget*> items() const { return m_items; }
    // The colour the arrows fade from.
    void setFadeColor(std::function<QColor()> color) { m_fade = std::move(color); }

    QScrollBar* scrollBar() const;
    bool canScrollBack() const { return m_canBack; }
    bool canScrollForward() const { return m_canForward; }
    AppIconButton* backArrow() const { return m_backButton; }
    AppIconButton* forwardArrow() const { return m_forwardButton; }
    // One item back or forward, within the range, over 300 ms.
    void scrollTemplateRow(bool forward);
    void updateScrollState();

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void refill(const QList<QWidget*>& items, bool lone);
    void placeArrows();

    QScrollArea* m_area;
    QWidget* m_content = nullptr;
    QList<QWidget*> m_items;
    std::function<QColor()> m_fade;
    QWidget* m_back;
    QWidget* m_forward;
    AppIconButton* m_backButton;
    AppIconButton* m_forwardButton;
    QPointer<QPropertyAnimation> m_animation;
    bool m_canBack = false;
    bool m_canForward = false;
};

} // namespace ltt::templates
