#pragma once

// Where the editor gets a view's document from, and how edits are kept: the local row unless
// the back end holds a newer version, each save a new version marked unsent, and a fetched copy
// never overwriting a row that still holds unsent edits. No operation throws.

#include "editor/core/document.h"
#include "models/api_result.h"
#include "workspace/document_entity.h"
#include "workspace/view_entity.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace ltt::workspace {

class UserDatabaseRegistry;

class DocumentService {
public:
    // The registry of the service registry when none is given.
    explicit DocumentService(std::shared_ptr<UserDatabaseRegistry> registry = {});

    // The editor document of `view`, or none when neither copy can be had.
    [[nodiscard]] QCoro::Task<std::optional<editor::Document>> mustOpenDocument(ViewEntity view);
    // The back end's copy as a row: its version and name, the document re-encoded, sent.
    [[nodiscard]] QCoro::Task<Result<DocumentEntity>> fetchRemoteDocument(QString viewId);
    // Stores `document` as the next version of the view's row, marked unsent; answers the row.
    // The document is encoded before this returns, so the editor may change it right after.
    // The editors save their edits with `kept`: the title is the title field's to change.
    [[nodiscard]] QCoro::Task<Result<DocumentEntity>> saveDocumentLocally(const editor::Document& document, ViewEntity view,
                                                                          SavedName naming = SavedName::given);
    // The same for a document already encoded as JSON text.
    [[nodiscard]] QCoro::Task<Result<DocumentEntity>> saveDocumentText(QString doc, ViewEntity view,
                                                                       SavedName naming = SavedName::given);
    // The local row, or ApiError "Document not found".
    [[nodiscard]] QCoro::Task<Result<DocumentEntity>> findLocalDocument(QString viewId);
    // Gives the local row the view's name (version, doc and unsent mark kept); "not found item"
    // when there is no row.
    [[nodiscard]] QCoro::Task<Status> renameLocalDocument(ViewEntity view);

    static int compareDocumentVersions(const QString& a, const QString& b);
    static std::optional<QString> incrementVersionText(const QString& version);

private:
    std::shared_ptr<UserDatabaseRegistry> registry() const;

    std::shared_ptr<UserDatabaseRegistry> m_registry;
};

} // namespace ltt::workspace
