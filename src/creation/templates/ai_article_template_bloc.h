#pragma once

// The store of the article templates a page works with: the system templates of a domain path
// (the first 20 only), the user's own templates page after page (100 a page), the template chosen
// for a creation, and the saving, copying and deleting of own templates. Each page that needs
// templates makes its own; dialogs opened from the page use the page's. Handlers start as their
// events arrive and interleave at their waits; every emission copies the state current at that
// moment. The only guards are the two loading flags: while a system load runs further system
// loads are dropped, while a user load or a save runs further user loads are dropped, refreshes
// included. The store shows no toasts: pages read the error flags.

#include "core/state_holder.h"
#include "creation/templates/article_template_service.h"
#include "models/value_record.h"

#include <qcoro/qcorotask.h>

#include <optional>
#include <variant>

namespace ltt::templates {

namespace template_event {
struct LoadUserTemplates {
    std::optional<QString> domainId;
    std::optional<QString> subDomainID;
    std::optional<QString> trackID;
    // Carried and printed only: no sender sets it and the query does not send it.
    std::optional<QString> keyword;
    bool refresh = false;
    LTT_FIELDS_NAMED("AIArticleTemplateEvent.loadUserTemplates", domainId, subDomainID, trackID, keyword, refresh)
    friend bool operator==(const LoadUserTemplates& a, const LoadUserTemplates& b)
    {
        return a.domainId == b.domainId && a.subDomainID == b.subDomainID && a.trackID == b.trackID
               && a.refresh == b.refresh;
    }
};
struct LoadSystemTemplates {
    std::optional<QString> domainId;
    std::optional<QString> subDomainID;
    std::optional<QString> trackID;
    LTT_FIELDS_NAMED("AIArticleTemplateEvent.loadSystemTemplates", domainId, subDomainID, trackID)
    friend bool operator==(const LoadSystemTemplates&, const LoadSystemTemplates&) = default;
};
struct ClearSystemTemplates {
    LTT_FIELDS_NAMED("AIArticleTemplateEvent.clearSystemTemplates")
    friend bool operator==(const ClearSystemTemplates&, const ClearSystemTemplates&) = default;
};
// The member cannot carry the name "template" in C++; the text form still prints it so.
struct SelectTemplate {
    ArticleTemplatePtr chosen;
    QString toString() const;
    friend bool operator==(const SelectTemplate&, const SelectTemplate&) = default;
};
struct CopyTemplate {
    QString templateId;
    QString name;
    QString description;
    LTT_FIELDS_NAMED("AIArticleTemplateEvent.copyTemplate", templateId, name, description)
    friend bool operator==(const CopyTemplate&, const CopyTemplate&) = default;
};
struct DeleteTemplate {
    QString templateId;
    LTT_FIELDS_NAMED("AIArticleTemplateEvent.deleteTemplate", templateId)
    friend bool operator==(const DeleteTemplate&, const DeleteTemplate&) = default;
};
struct SaveTemplate {
    ArticleTemplatePtr saved;
    QString toString() const;
    friend bool operator==(const SaveTemplate&, const SaveTemplate&) = default;
};
} // namespace template_event

using AIArticleTemplateEvent =
    std::variant<template_event::LoadUserTemplates, template_event::LoadSystemTemplates,
                 template_event::ClearSystemTemplates, template_event::SelectTemplate, template_event::CopyTemplate,
                 template_event::DeleteTemplate, template_event::SaveTemplate>;

struct AIArticleTemplateState {
    ArticleTemplateList systemTemplates; // compared element by element, each by identity
    ArticleTemplateList userTemplates;
    bool isLoadingSystem = false;
    bool hasErrorSystem = false;
    bool isLoadingUser = false; // also while a save runs
    std::optional<QString> errorMessageSystem;
    bool hasErrorUser = false;
    std::optional<QString> errorMessageUser;
    bool hasMore = true;
    int currentPage = 1; // the page the next user load asks for
    qint64 totalCount = 0;
    ArticleTemplatePtr selectedTemplate; // by identity
    std::optional<QString> selectedDomainId;

    LTT_FIELDS(AIArticleTemplateState, systemTemplates, userTemplates, isLoadingSystem, hasErrorSystem, isLoadingUser,
               errorMessageSystem, hasErrorUser, errorMessageUser, hasMore, currentPage, totalCount, selectedTemplate,
               selectedDomainId)
    friend bool operator==(const AIArticleTemplateState&, const AIArticleTemplateState&) = default;
};

class AIArticleTemplateBloc : public Bloc<AIArticleTemplateEvent, AIArticleTemplateState> {
    Q_OBJECT
public:
    static constexpr int kSystemPageSize = 20;
    static constexpr int kUserPageSize = 100;

    explicit AIArticleTemplateBloc(ArticleTemplateService service = {}, QObject* parent = nullptr);

    const ArticleTemplateService& service() const { return m_service; }

    // What saveTemplate and copyTemplate do, answered, for the dialogs that stay open until the
    // request is known to have succeeded: the saved or copied template, or the failure that the
    // state shows too. A store closed meanwhile answers a failure.
    [[nodiscard]] QCoro::Task<Result<ArticleTemplatePtr>> saveTemplate(ArticleTemplatePtr tpl);
    [[nodiscard]] QCoro::Task<Result<ArticleTemplatePtr>> copyTemplate(template_event::CopyTemplate event);

Q_SIGNALS:
    // After the request of an event has ended, however it ended (not for dropped events).
    void requestFinished();

protected:
    void onEvent(const AIArticleTemplateEvent& event) override;

private:
    QCoro::Task<> loadSystem(template_event::LoadSystemTemplates event);
    QCoro::Task<> loadUser(template_event::LoadUserTemplates event);
    QCoro::Task<> remove(QString templateId);

    ArticleTemplateService m_service;
};

} // namespace ltt::templates
