#pragma once

// The workspace tests that talk to the back end: the local back end on 127.0.0.1 with the
// workspace routes, the configuration pointed at it, and a signed-in user.

#include "core/app_config.h"
#include "core/user_session.h"
#include "local-backend/local_backend.h"
#include "local-backend/workspace_routes.h"
#include "workspace/document_dao.h"
#include "workspace/editor_document_json.h"
#include "workspace/view_entity.h"
#include "workspace_fixture.h"

#include <QSignalSpy>

namespace ltt::workspace::test {

class BackendTest : public WorkspaceTest {
protected:
    void SetUp() override
    {
        ASSERT_GT(m_backend.start(), 0);
        AppConfig::instance().loadText(QStringLiteral("BASE_URL=") + QString::fromStdString(m_backend.baseUrl()));
        UserProfile user;
        user.uuid = QString::fromLatin1(kTestUuid);
        user.token = QString::fromLatin1(backend::LocalBackend::kDemoToken);
        ASSERT_TRUE(storeUser(user).ok());
        m_registry = makeRegistry();
    }
    // The stored user is published process-wide; later tests start without one.
    void TearDown() override { (void)clearStoredUser(); }

    // The recorded requests to one path (recorded when they arrive, before they are answered).
    std::vector<backend::RecordedRequest> requestsTo(const std::string& path) const { return m_backend.requests(path); }
    static Json bodyOf(const backend::RecordedRequest& request) { return request.json(); }

    DocumentDao& dao()
    {
        auto opened = await(m_registry->openUserDatabase());
        if (!opened.ok())
            throw std::runtime_error(opened.error().message.toStdString());
        m_database = opened.value();
        return m_database->documentDao();
    }
    std::optional<DocumentEntity> localRow(const QString& id) { return await(dao().selectDocumentById(id)).value(); }
    void putRow(const DocumentEntity& row) { ASSERT_TRUE(await(dao().upsertDocument(row)).ok()); }

    // A view as the back end holds it, with an editor document that carries `marker`.
    backend::Json seedView(const QString& id, const QString& version, const QString& marker = {})
    {
        backend::Json view {{"id", toStd(id)}, {"version", toStd(version)}, {"name", "view " + toStd(id)}};
        if (!marker.isEmpty())
            view["content"] = toStd(documentText(marker));
        return backend::WorkspaceRoutes::addView(m_backend, view);
    }
    static ViewEntity viewOf(const backend::Json& json)
    {
        auto view = ViewEntity::fromJson(json);
        if (!view.ok())
            throw std::runtime_error(view.error().message.toStdString());
        return std::move(view).value();
    }
    // An editor document whose only paragraph says `marker`.
    static Json document(const QString& marker)
    {
        Json paragraph {{"type", "paragraph"}, {"data", {{"delta", Json::array({Json {{"insert", toStd(marker)}}})}}}};
        return Json {{"document", {{"type", "page"}, {"children", Json::array({paragraph})}}}};
    }
    static QString documentText(const QString& marker) { return QString::fromStdString(document(marker).dump()); }
    // The same document as the editor's model holds it, and its stored text.
    static editor::Document editorDocument(const QString& marker) { return *editor::Document::fromJson(document(marker)); }
    static QString storedText(const QString& marker) { return EditorDocumentJson::encode(editorDocument(marker)); }

    backend::LocalBackend m_backend;
    std::shared_ptr<UserDatabaseRegistry> m_registry;
    std::shared_ptr<AppDatabase> m_database;
};

using backend::WorkspaceRoutes;

} // namespace ltt::workspace::test
