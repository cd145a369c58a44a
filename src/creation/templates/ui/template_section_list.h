#pragma once

// The section cards of the template editor in a list that reorders by dragging a card's handle.
// A card edits its section through the working copy: every text change that differs from the
// section goes into it at once, so the sections always hold what the user sees.

#include "creation/templates/template_editor_controller.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace ltt {
class AppIconButton;
class AppText;
} // namespace ltt

namespace ltt::templates {

class TemplateBadge;
class TemplateChipFlow;
class TemplateTextInput;

// Opens the key point dialog for a section: a new key point (none) or the one with the id.
using KeyPointOpener = std::function<void(const QString& sectionId, std::optional<QString> pointId)>;

class TemplateSectionEditorCard : public QWidget {
    Q_OBJECT
public:
    TemplateSectionEditorCard(TemplateEditorController* controller, KeyPointOpener openKeyPoint, QWidget* parent = nullptr);

    // Shows the section at `index`: another section rebinds the inputs to its fields.
    void setSection(int index, const TemplateSection& section);
    const TemplateSection& section() const { return m_section; }
    int index() const { return m_index; }
    AppText* heading() const { return m_heading; }
    QWidget* deleteButton() const;
    QWidget* dragHandle() const { return m_handle; }
    TemplateTextInput* titleInput() const { return m_title; }
    TemplateTextInput* descriptionInput() const { return m_description; }
    TemplateTextInput* exampleInput() const { return m_example; }
    TemplateChipFlow* keyPoints() const { return m_points; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void edited(const QString& suffix, const QString& text);
    void showKeyPoints();

    TemplateEditorController* m_controller;
    KeyPointOpener m_openKeyPoint;
    TemplateSection m_section;
    int m_index = -1;
    TemplateBadge* m_badge;
    AppText* m_heading;
    AppIconButton* m_delete;
    QWidget* m_handle;
    TemplateTextInput* m_title;
    TemplateTextInput* m_description;
    TemplateTextInput* m_example;
    TemplateChipFlow* m_points;
};

class TemplateSectionList : public QWidget {
    Q_OBJECT
public:
    TemplateSectionList(TemplateEditorController* controller, KeyPointOpener openKeyPoint, QWidget* parent = nullptr);

    // One card per section of the working copy, in order.
    void sync();
    QList<TemplateSectionEditorCard*> cards() const { return m_cards; }
    // While a card is dragged: its index and the image drawn raised under the pointer.
    std::optional<int> draggedIndex() const { return m_dragged; }
    QWidget* liftedCard() const { return m_lifted; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void startDrag(int index, QPoint at);
    void moveDrag(QPoint at);
    void endDrag(QPoint at);
    int dropIndex(int y) const;

    TemplateEditorController* m_controller;
    KeyPointOpener m_openKeyPoint;
    QVBoxLayout* m_column;
    QList<TemplateSectionEditorCard*> m_cards;
    std::optional<int> m_dragged;
    std::optional<QPoint> m_pressedAt;
    int m_pressedIndex = -1;
    QPoint m_grabOffset;
    QWidget* m_lifted = nullptr;
};

} // namespace ltt::templates
