#pragma once

// The commit of a view's new title from the document title field: nothing while the field has
// the focus; when it loses it, a changed text that is not blank becomes the view's name (local
// row, back end and list), anything else puts the last committed name back into the field.

#include "workspace/view_entity.h"

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <memory>

namespace ltt::workspace {

class DocumentService;
class ViewListBloc;

class ViewTitleCommitter : public QObject {
    Q_OBJECT
public:
    ViewTitleCommitter(ViewEntity view, ViewListBloc* views, std::shared_ptr<DocumentService> documents,
                       QObject* parent = nullptr);

    const QString& committedName() const { return m_committedName; }
    // A different view in the field starts again from its name.
    void setView(ViewEntity view);

    // The field lost the focus with `text`; answers the text the field shows afterwards.
    QString focusLost(const QString& text);

Q_SIGNALS:
    // The rename has been handed to the local row and the view list (or there was no row).
    void commitFinished(bool renamed);

private:
    QCoro::Task<> commit(ViewEntity view, QString name);

    ViewEntity m_view;
    QString m_committedName;
    QPointer<ViewListBloc> m_views;
    std::shared_ptr<DocumentService> m_documents;
};

} // namespace ltt::workspace
