#include "workspace/view_title_committer.h"

#include "core/logging.h"
#include "workspace/document_service.h"
#include "workspace/view_list_bloc.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace ltt::workspace {

ViewTitleCommitter::ViewTitleCommitter(ViewEntity view, ViewListBloc* views, std::shared_ptr<DocumentService> documents,
                                       QObject* parent, BlankTitle blank)
    : QObject(parent), m_view(std::move(view)), m_blank(blank), m_committedName(m_view.name), m_views(views), m_documents(std::move(documents))
{
    if (!m_documents)
        m_documents = std::make_shared<DocumentService>();
}

namespace {

// Renames handed over and not yet stored, across every field of the process.
int& commitsUnderWay()
{
    static int count = 0;
    return count;
}

struct CommitUnderWay {
    CommitUnderWay() { ++commitsUnderWay(); }
    ~CommitUnderWay() { --commitsUnderWay(); }
    CommitUnderWay(const CommitUnderWay&) = delete;
    CommitUnderWay& operator=(const CommitUnderWay&) = delete;
};

} // namespace

void ViewTitleCommitter::finishCommits(std::chrono::milliseconds bound)
{
    QElapsedTimer waited;
    waited.start();
    // processEvents() given a time limit drops WaitForMoreEvents and would keep a core busy until
    // the renames are stored; the loop sleeps until an event comes instead, the ticking timer being
    // one, so that the bound is still looked at.
    QTimer tick;
    tick.start(20);
    while (commitsUnderWay() > 0 && waited.elapsed() < bound.count())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    if (commitsUnderWay() > 0)
        logWarn(QStringLiteral("%1 title(s) not stored before the end").arg(commitsUnderWay()));
}

void ViewTitleCommitter::setView(ViewEntity view)
{
    m_view = std::move(view);
    m_committedName = m_view.name;
}

QString ViewTitleCommitter::focusLost(const QString& text)
{
    if (text == m_committedName || (m_blank == BlankTitle::refused && text.trimmed().isEmpty()))
        return m_committedName;
    m_committedName = text;
    commit(m_view, text);
    return text;
}

QCoro::Task<> ViewTitleCommitter::commit(ViewEntity view, QString name)
{
    const CommitUnderWay underWay;
    QPointer<ViewTitleCommitter> self(this);
    // The rename outlives its field: a field that goes while its text is still unsaved (its page
    // closed) hands the text over as it goes.
    const std::shared_ptr<DocumentService> documents = m_documents;
    const QPointer<ViewListBloc> views = m_views;
    auto row = co_await documents->findLocalDocument(view.id);
    if (!row.ok()) {
        if (self)
            Q_EMIT commitFinished(false);
        co_return;
    }
    ViewEntity renamed = view;
    renamed.version = row.value().version;
    renamed.name = name;
    renamed.content = row.value().doc;
    const Status local = co_await documents->renameLocalDocument(renamed);
    if (!local.ok())
        logError(QStringLiteral("Title of ID:%1 not stored locally").arg(view.id), local.error().message);
    if (views)
        views->add(views_event::UpdateView {renamed, {{QStringLiteral("name"), name}}});
    if (self)
        Q_EMIT commitFinished(true);
}

} // namespace ltt::workspace

#include "moc_view_title_committer.cpp"
