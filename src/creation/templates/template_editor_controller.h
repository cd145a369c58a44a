#pragma once

// The template editor's working copy: the texts of the name, description and icon, the ordered
// sections and one text field per section text, keyed by the section's id. It notifies on every
// change; nothing reaches the back end from here: `save` hands the finished template to the
// opener's callback.

#include "creation/templates/article_template.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <optional>

namespace ltt::templates {

// The text of one field of the editor; the view's input mirrors it both ways.
class TemplateTextField : public QObject {
    Q_OBJECT
public:
    explicit TemplateTextField(QString text = {}, QObject* parent = nullptr) : QObject(parent), m_text(std::move(text)) {}

    const QString& text() const { return m_text; }
    void setText(const QString& text);

Q_SIGNALS:
    void textChanged(const QString& text);

private:
    QString m_text;
};

// The messages of the fields that failed the last validation (empty when none did).
struct TemplateFormErrors {
    std::optional<QString> name;
    std::optional<QString> description;
    std::map<QString, QString> sectionTitles; // by section id

    bool isEmpty() const { return !name && !description && sectionTitles.empty(); }
};

// What the key point dialog hands back: the texts as typed and the keywords.
struct KeyPointDraft {
    QString title;
    QString description;
    QString example;
    QStringList keywords;
};

// A required text counts as empty when it holds nothing but white space.
[[nodiscard]] bool isBlankText(const QString& text);

class TemplateEditorController : public QObject {
    Q_OBJECT
public:
    struct Inputs {
        ArticleTemplatePtr tpl; // none: a new template
        std::optional<QString> domainId;
        std::optional<QString> subDomainId;
        std::optional<QString> trackId;
        std::function<void(ArticleTemplatePtr)> onSave;
    };

    explicit TemplateEditorController(Inputs inputs, QObject* parent = nullptr);
    ~TemplateEditorController() override;

    TemplateTextField* nameField() const { return m_name; }
    TemplateTextField* descriptionField() const { return m_description; }
    TemplateTextField* iconField() const { return m_icon; }
    const std::vector<TemplateSection>& sections() const { return m_sections; }
    const std::map<QString, QPointer<TemplateTextField>>& sectionFields() const { return m_sectionFields; }
    // The field of `sectionId` + suffix ("_title", "_description", "_example"); made with the
    // section's text and registered when missing.
    TemplateTextField* sectionField(const TemplateSection& section, const QString& suffix);
    const Inputs& inputs() const { return m_inputs; }
    const TemplateFormErrors& errors() const { return m_errors; }

    void addTemplateSection();
    void removeTemplateSection(int index);
    // `newIndex` counts positions before the moved section is taken out.
    void reorderTemplateSections(int oldIndex, int newIndex);
    void updateTemplateSection(int index, const TemplateSection& section);

    // Key points of the section at `index`.
    void addKeyPoint(int index, const KeyPointDraft& draft);
    void editKeyPoint(int index, const QString& pointId, const KeyPointDraft& draft);
    void removeKeyPoint(int index, const QString& pointId);

    // Checks the required texts; true when all are filled.
    bool validate();
    // Validates, builds the template and hands it to onSave; false when the form is invalid.
    bool save();
    // Releases every field of the sections and registers the three of each section afresh, in
    // the sections' order, with the sections' texts.
    void rebuildSectionFields();
    // Releases the name, description and icon fields, then every field of the sections; the
    // controller is not used afterwards.
    void release();

Q_SIGNALS:
    void changed();

private:
    void registerFields(const TemplateSection& section);
    void dropFields(const QString& sectionId);
    void renumber();
    QString fieldText(const QString& sectionId, const QString& suffix, const QString& fallback) const;
    ArticleTemplatePtr build() const;

    Inputs m_inputs;
    TemplateTextField* m_name;
    TemplateTextField* m_description;
    TemplateTextField* m_icon;
    std::vector<TemplateSection> m_sections;
    std::map<QString, QPointer<TemplateTextField>> m_sectionFields;
    TemplateFormErrors m_errors;
};

// The editor's end step: releases the fields (as `release`), then the controller itself.
void disposeTemplateEditorForm(TemplateEditorController* controller);

} // namespace ltt::templates
