#pragma once

// The template editor: the user writes a new own template or changes one, its icon, name,
// description and ordered sections with their key points, and for a new one may have the AI
// extract a template from a sample text (10 points). It fills the box its opener gives it, and
// closes only through its own buttons (or its opener after onSave): the opener opens it with the
// barrier and Escape switched off. Saving hands the template to the opener's onSave; only the AI
// extraction calls the back end, through the store's service.

#include "creation/templates/ai_article_template_bloc.h"
#include "creation/templates/template_editor_controller.h"
#include "kit/generation_progress_overlay.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace ltt {
class AppButton;
class AppText;
class ModalPanel;
class UserBloc;
} // namespace ltt

namespace ltt::templates {

class AiExtractionDialog;
class TemplateSectionList;
class TemplateTextInput;

class TemplateEditor : public QWidget {
    Q_OBJECT
public:
    using Inputs = TemplateEditorController::Inputs;

    TemplateEditor(Inputs inputs, std::shared_ptr<AIArticleTemplateBloc> store, std::shared_ptr<UserBloc> points,
                   QWidget* parent = nullptr);
    ~TemplateEditor() override;

    TemplateEditorController* controller() const { return m_controller; }
    QString titleText() const;
    AppButton* aiButton() const { return m_ai; } // none when editing
    AppButton* cancelButton() const { return m_cancel; }
    AppButton* saveButton() const { return m_save; }
    QWidget* iconBox() const { return m_iconBox; }
    TemplateTextInput* nameInput() const { return m_name; }
    TemplateTextInput* descriptionInput() const { return m_description; }
    TemplateSectionList* sectionList() const { return m_sections; }
    QWidget* emptySections() const { return m_empty; }
    AiExtractionDialog* aiDialog() const { return m_aiDialog; }
    TemplateTextField* sampleField() { return &m_sample; }
    bool isGenerating() const { return m_generating; }
    const GenerationOverlayEntry& generationOverlay() const { return m_overlay; }
    // What moves the overlay's countdown; tests move it by hand.
    void setCountdownTickerFactory(std::function<CountdownTicker*()> factory) { m_tickerFactory = std::move(factory); }

    void openIconPicker();
    // Opens the AI extraction dialog; when it has closed, however, reloads the points and the own
    // templates.
    QCoro::Task<> openAiExtraction();
    // The generate button of the AI dialog.
    QCoro::Task<> generate();
    // Opens the key point dialog for a new key point of the section (`pointId` none) or to edit one.
    QCoro::Task<> openKeyPoint(QString sectionId, std::optional<QString> pointId);
    // Closes the editor's panel (nothing is saved).
    void closeEditor();

Q_SIGNALS:
    // After each AI request has ended, however it ended.
    void generationEnded();

private:
    bool isShown() const;
    void refresh();
    void setGenerating(bool generating);
    void timedOut(quint64 generation);

    TemplateEditorController* m_controller;
    std::shared_ptr<AIArticleTemplateBloc> m_store;
    std::shared_ptr<UserBloc> m_points;
    TemplateTextField m_sample;
    bool m_generating = false;
    bool m_closing = false;
    // The generation that shows the overlay and owns the generating flag; 0 when none does (a
    // timed-out request still ends with its toast, but leaves a newer one's overlay alone).
    quint64 m_generation = 0;
    quint64 m_generations = 0;
    GenerationOverlayEntry m_overlay;
    std::function<CountdownTicker*()> m_tickerFactory;
    QPointer<AiExtractionDialog> m_aiDialog;
    AppText* m_title;
    AppButton* m_ai = nullptr;
    AppButton* m_cancel;
    AppButton* m_save;
    QWidget* m_iconBox;
    TemplateTextInput* m_name;
    TemplateTextInput* m_description;
    TemplateSectionList* m_sections;
    QWidget* m_empty;
    QWidget* m_addSection;
};

// Opens the editor as its opener's box: 70 % of the window each way, a 100 ms entry, and closed
// neither by a tap outside nor by Escape.
ModalPanel* openTemplateEditor(const QWidget* context, TemplateEditor::Inputs inputs,
                               std::shared_ptr<AIArticleTemplateBloc> store, std::shared_ptr<UserBloc> points);

} // namespace ltt::templates
