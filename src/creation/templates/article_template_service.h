#pragma once

// The back-end calls of the article templates. Every call reads the stored user and makes a
// client with its token; a missing user or token fails the call like a refusal. A failure comes
// back as the message of the failure the store shows, its text form being "Exception: " and that
// message: the list, delete and copy calls nest the caught failure under their prefix
// ("获取模版列表失败: Exception: …"), a save always answers "保存模版失败".

#include "creation/templates/article_template.h"

#include <qcoro/qcorotask.h>

namespace ltt::templates {

class ArticleTemplateService {
public:
    static constexpr const char* kSystemPath = "/api/v1/system-article-templates";
    static constexpr const char* kUserPath = "/api/v1/user-article-templates";
    static constexpr const char* kCreatePath = "/api/v1/create-article-templates";
    static constexpr const char* kUpdatePath = "/api/v1/update-article-templates";
    static constexpr const char* kDeletePath = "/api/v1/delete-article-templates";
    static constexpr const char* kCopyPath = "/api/v1/article-templates/copy";
    static constexpr const char* kGeneratePath = "/api/v1/article-templates/generate";

    [[nodiscard]] QCoro::Task<Result<TemplatePage>> fetchSystemTemplates(TemplateQuery query) const;
    [[nodiscard]] QCoro::Task<Result<TemplatePage>> fetchUserTemplates(TemplateQuery query) const;
    // A new template (id "" or "new") is created and answered as the back end stored it; any other
    // is updated and answered as given.
    [[nodiscard]] QCoro::Task<Result<ArticleTemplatePtr>> saveArticleTemplate(ArticleTemplatePtr tpl) const;
    [[nodiscard]] QCoro::Task<Status> deleteArticleTemplate(QString id) const;
    [[nodiscard]] QCoro::Task<Result<ArticleTemplatePtr>> copyArticleTemplate(QString templateId, QString name,
                                                                             QString description) const;
    // The AI extraction: the back end stores the template it extracts from `content` (sent exactly
    // as typed) and charges for it. A refusal answers the back end's message, an unreadable
    // template the reading failure.
    [[nodiscard]] QCoro::Task<Result<ArticleTemplatePtr>> generateArticleTemplate(QString content,
                                                                                 std::optional<QString> domainId) const;

private:
    [[nodiscard]] QCoro::Task<Result<TemplatePage>> fetchPage(const char* path, TemplateQuery query) const;
};

// The text form of a failure raised with `message`: "Exception: " + message.
[[nodiscard]] QString failureText(const QString& message);

} // namespace ltt::templates
