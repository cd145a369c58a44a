#pragma once

// "选择模板": the collapsible panel in which the user picks the article template of a creation.
// It sits inside a creation screen once a domain is chosen and lists the user's own templates
// and the system's recommended ones for the domain, sub-domain and track, each as a row of
// cards. It never changes the host's choice itself: every select and deselect goes to the
// host's onTemplateSelected, and the host hands the new choice back with setParams. Whether it
// is expanded is shared by every picker of the run (CreationSectionExpansion). The store is the
// host page's; the panel only sends it events and shows what it holds.

#include "creation/templates/ai_article_template_bloc.h"
#include "virtual_humans/virtual_human.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace ltt {
class AppIconButton;
class AppText;
class ModalPanel;
class UserBloc;
} // namespace ltt

namespace ltt::templates {

class NewTemplateCard;
class TemplateCard;
class TemplateCardRow;
class TemplateSummary;

struct TemplatePickerParams {
    QString domainId;
    std::optional<virtual_humans::CreationSubDomain> subDomain; // only its id is read
    std::optional<virtual_humans::CreationTrack> track;         // only its id is read
    ArticleTemplatePtr selectedTemplate;                        // compared by id
    std::function<void(const ArticleTemplatePtr&)> onTemplateSelected;
    std::optional<QColor> backgroundColor; // the theme's surface colour when none
};

// Despite its name, a panel embedded in its creation screen, not a dialog.
class TemplatePickerDialog : public QWidget {
    Q_OBJECT
public:
    // Runs `action` after `delayMs` unless `context` has gone; tests run the delays by hand.
    using DelayRunner = std::function<void(int delayMs, QObject* context, std::function<void()> action)>;

    TemplatePickerDialog(TemplatePickerParams params, std::shared_ptr<AIArticleTemplateBloc> store,
                         std::shared_ptr<UserBloc> points, QWidget* parent = nullptr);

    // New parameters from the host: another domain reloads both lists, another sub-domain or
    // track id only the system list, anything else no list.
    void setParams(TemplatePickerParams params);
    const TemplatePickerParams& params() const { return m_params; }
    void setDelayRunner(DelayRunner runner) { m_delay = std::move(runner); }

    void reloadUserTemplates();
    // Clears the system list when neither a sub-domain nor a track is chosen: a domain alone
    // has no recommendations.
    void reloadSystemTemplates();
    // The editor for `tpl`, or for a new template when none; its save reaches the store, and
    // only once the store has it does the editor close and the own list reload 100 ms later.
    ModalPanel* openTemplateEditorDialog(ArticleTemplatePtr tpl);
    ModalPanel* openTemplateDetailDialog(ArticleTemplatePtr tpl);

    bool isExpanded() const;
    QWidget* box() const { return m_box; }
    AppIconButton* toggleButton() const { return m_toggle; }
    TemplateSummary* summary() const { return m_summary; }
    TemplateCardRow* userRow() const { return m_userRow; }
    TemplateCardRow* systemRow() const { return m_systemRow; }
    QList<TemplateCard*> userCards() const;
    QList<TemplateCard*> systemCards() const;
    NewTemplateCard* newTemplateCard() const;
    QWidget* progressView() const { return m_progress; }
    AppText* errorText() const { return m_error; }
    // Shown only while the system row has templates.
    QWidget* systemLabel() const { return m_systemLabel; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void rebuild();
    void fillRows();
    void setExpanded(bool expanded);
    void reloadUserTemplatesLater();
    QColor background() const;

    TemplatePickerParams m_params;
    std::shared_ptr<AIArticleTemplateBloc> m_store;
    std::shared_ptr<UserBloc> m_points;
    DelayRunner m_delay;
    // What the rows show now, so that a state changing other members keeps the cards.
    ArticleTemplateList m_shownUser;
    ArticleTemplateList m_shownSystem;
    std::optional<QString> m_shownSelection;
    bool m_rowsFilled = false;

    QWidget* m_box;
    AppIconButton* m_toggle;
    QWidget* m_summaryArea;
    TemplateSummary* m_summary;
    QWidget* m_expandedArea;
    TemplateCardRow* m_userRow;
    QWidget* m_systemLabel;
    TemplateCardRow* m_systemRow;
    QWidget* m_progress;
    AppText* m_error;
};

} // namespace ltt::templates
