#pragma once

// The details of one article template, opened from a card of the template picker: its
// description and structure (sections with their key points), and the ways on from there:
// choose it, copy it under a new name, or delete it when it is the user's own. Copying and
// deleting are events for the picker's store; nothing here calls the back end.

#include "creation/templates/ai_article_template_bloc.h"
#include "creation/templates/ui/template_editor_dialogs.h"
#include "kit/modal_panel.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace ltt {
class AppButton;
class AppIconButton;
class AppText;
} // namespace ltt

namespace ltt::templates {

class TemplateTextInput;

struct TemplateDetailActions {
    std::function<void(const ArticleTemplatePtr&)> onSelect; // "选择此模版"
    // Reloads the own list a little later, while the picker that opened the details is shown;
    // run after a confirmed copy or deletion.
    std::function<void()> reloadLater;
};

class TemplateKeyPointCard : public QWidget {
    Q_OBJECT
public:
    explicit TemplateKeyPointCard(const TemplateKeyPoint& point, QWidget* parent = nullptr);
    QWidget* optionalTag() const { return m_optional; }  // none when required
    QWidget* exampleBox() const { return m_example; }    // none without an example
    TemplateChipFlow* keywords() const { return m_keywords; } // none without keywords

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QWidget* m_optional = nullptr;
    QWidget* m_example = nullptr;
    TemplateChipFlow* m_keywords = nullptr;
};

class TemplateSectionCard : public QWidget {
    Q_OBJECT
public:
    explicit TemplateSectionCard(const TemplateSection& section, QWidget* parent = nullptr);
    // The stored sort order, not the position in the list.
    QString badgeText() const { return m_badgeText; }
    QWidget* optionalChip() const { return m_optional; } // none when required
    QWidget* exampleBox() const { return m_example; }    // none without an example
    QList<TemplateKeyPointCard*> keyPointCards() const { return m_points; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_badgeText;
    QWidget* m_optional = nullptr;
    QWidget* m_example = nullptr;
    QList<TemplateKeyPointCard*> m_points;
};

class TemplateDetailDialog : public QWidget {
    Q_OBJECT
public:
    TemplateDetailDialog(ArticleTemplatePtr tpl, std::shared_ptr<AIArticleTemplateBloc> store,
                         TemplateDetailActions actions, QWidget* parent = nullptr);

    const ArticleTemplatePtr& tpl() const { return m_tpl; }
    const std::shared_ptr<AIArticleTemplateBloc>& store() const { return m_store; }
    const TemplateDetailActions& actions() const { return m_actions; }
    AppIconButton* closeButton() const { return m_close; }
    AppIconButton* deleteButton() const { return m_delete; } // none for a system template
    AppIconButton* copyButton() const { return m_copy; }
    AppButton* cancelButton() const { return m_cancel; }
    AppButton* selectButton() const { return m_select; }
    AppText* titleText() const { return m_title; }
    QList<TemplateSectionCard*> sectionCards() const { return m_sections; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ArticleTemplatePtr m_tpl;
    std::shared_ptr<AIArticleTemplateBloc> m_store;
    TemplateDetailActions m_actions;
    AppIconButton* m_close;
    AppIconButton* m_delete = nullptr;
    AppIconButton* m_copy;
    AppButton* m_cancel;
    AppButton* m_select;
    AppText* m_title;
    QList<TemplateSectionCard*> m_sections;
};

// "复制模板": the new name and description, checked only on "确定"; a field that is empty or
// holds only white space gets its message. A valid form sends copyTemplate with the texts as
// typed and closes as copied.
class CopyTemplateDialog : public TemplateDialogFrame {
    Q_OBJECT
public:
    CopyTemplateDialog(ArticleTemplatePtr tpl, std::shared_ptr<AIArticleTemplateBloc> store, QWidget* parent = nullptr);

    bool copied() const { return m_copied; }
    TemplateTextInput* nameInput() const { return m_nameInput; }
    TemplateTextInput* descriptionInput() const { return m_descriptionInput; }
    AppButton* confirmButton() const { return m_confirm; }
    AppButton* cancelButton() const { return m_cancel; }
    bool isCopying() const { return m_copying; }
    // Checks the texts and asks the store for the copy; the dialog closes once the copy is made
    // and stays open with the typed texts when it is refused.
    QCoro::Task<> confirm();

private:
    ArticleTemplatePtr m_tpl;
    std::shared_ptr<AIArticleTemplateBloc> m_store;
    TemplateTextField m_name;
    TemplateTextField m_description;
    bool m_copied = false;
    bool m_copying = false;
    TemplateTextInput* m_nameInput;
    TemplateTextInput* m_descriptionInput;
    AppButton* m_confirm;
    AppButton* m_cancel;
};

// "删除模板": only "删除" answers yes.
class DeleteTemplateDialog : public DangerConfirmPrompt {
    Q_OBJECT
public:
    explicit DeleteTemplateDialog(QWidget* parent = nullptr);
};

// Opens the details of `tpl` over the window of `context`.
ModalPanel* openTemplateDetailDialog(const QWidget* context, ArticleTemplatePtr tpl,
                                     std::shared_ptr<AIArticleTemplateBloc> store, TemplateDetailActions actions);

// The copy flow: the details close first, then the copy form shows; a copy reloads later.
QCoro::Task<> copyTemplateFromDetails(TemplateDetailDialog* details);
// The delete flow: the question shows over the details, which close only after a "删除".
QCoro::Task<> deleteTemplateFromDetails(TemplateDetailDialog* details);

} // namespace ltt::templates
