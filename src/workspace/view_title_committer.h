#pragma once

// The commit of a view's new title from a title field: nothing while the field has the focus;
// when it loses it, a changed text becomes the view's name (local row, back end and list) and
// anything else puts the last committed name back into the field. The content area refuses a
// blank title; the publish page's work title field lets the user clear it.

#include "workspace/view_entity.h"

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>

namespace ltt::workspace {

class DocumentService;
class ViewListBloc;

class ViewTitleCommitter : public QObject {
    Q_OBJECT
public:
    enum class BlankTitle { refused, accepted };

    ViewTitleCommitter(ViewEntity view, ViewListBloc* views, std::shared_ptr<DocumentService> documents,
                       QObject* parent = nullptr, BlankTitle blank = BlankTitle::refused);

    const QString& committedName() const { return m_committedName; }
    // A different view in the field starts again from its name.
    void setView(ViewEntity view);

    // The field lost the focus with `text`, or goes with it; answers the text the field shows
    // afterwards.
    QString focusLost(const QString& text);

    // Runs the event loop until every rename handed over has been stored, or `bound` has passed;
    // the application's end calls it once the event loop has stopped, so a title whose field lost
    // the focus as the window went is not cut off.
    static void finishCommits(std::chrono::milliseconds bound);

Q_SIGNALS:
    // The rename has been handed to the local row and the view list (or there was no row).
    void commitFinished(bool renamed);

private:
    QCoro::Task<> commit(ViewEntity view, QString name);

    ViewEntity m_view;
    BlankTitle m_blank;
    QString m_committedName;
    QPointer<ViewListBloc> m_views;
    std::shared_ptr<DocumentService> m_documents;
};

} // namespace ltt::workspace
