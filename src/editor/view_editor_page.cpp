/*
 * Keeps one editor open for the view selected in the view list and stores its document as it
 * changes. attach() subscribes to the list, onViews() turns a change of selection into a close and
 * an open, and open() builds the state, the editor and its toolbar once the document has loaded.
 * Edits set m_dirty, which saveLoop() works off; what is left at a close goes to storeText().
 * closeEditor() and open() raise m_generation, so an open() or saveLoop() that resumes with an
 * older number stops before it touches the page.
 */
#include "editor/view_editor_page.h"

#include "core/logging.h"
#include "editor/core/editor_state.h"
#include "editor/document_editor.h"
#include "editor/editor_toolbar.h"
#include "editor/video_content_editor.h"
#include "kit/app_text.h"
#include "kit/theme.h"
#include "kit/toasts.h"
#include "shell/provided_holders.h"
#include "workspace/document_service.h"
#include "workspace/editor_document_json.h"
#include "workspace/view_list_bloc.h"
#include "workspace/views_event.h"

#include <QPainter>

#include <algorithm>
#include <QVBoxLayout>

namespace ltt::editor {

namespace {

const QString kTag = QStringLiteral("[ViewEditorPage] ");
const QString kNoViewHint = QStringLiteral("在左侧选择一篇作品，或新建一篇开始写作");
const QString kOpeningHint = QStringLiteral("正在打开…");
const QString kOpenFailed = QStringLiteral("无法打开这篇作品，请稍后再试。");
const QString kSaveFailed = QStringLiteral("作品保存失败，请稍后再试。");

} // namespace

ViewEditorPage::ViewEditorPage(ViewEditorPageOptions options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options))
{
    setObjectName(QStringLiteral("viewEditorPage"));
    if (!m_options.documents)
        m_options.documents = std::make_shared<workspace::DocumentService>();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    AppText::Options hint;
    hint.textAlign = Qt::AlignCenter;
    hint.maxLines = 3;
    m_hint = new AppText(kNoViewHint, hint, this);
    m_hint->setObjectName(QStringLiteral("viewEditorHint"));
    layout->addWidget(m_hint);
}

ViewEditorPage::~ViewEditorPage()
{
    // Runs while the members still exist: storeText() takes what it needs from them before it
    // first suspends.
    closeEditor(true);
}

QString ViewEditorPage::hintText() const
{
    // isVisibleTo() ignores whether the page itself is on screen, so a page not shown yet still
    // reports its hint.
    return m_hint->isVisibleTo(this) ? m_hint->text() : QString();
}

void ViewEditorPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    attach();
}

void ViewEditorPage::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), appColors().surface);
}

void ViewEditorPage::attach()
{
    // Each show comes through here; only the first that finds a view list subscribes.
    if (m_attached)
        return;
    if (!m_options.views)
        m_options.views = findHolder<workspace::ViewListBloc>(this);
    // m_attached stays false, so the next show looks for the list again.
    if (!m_options.views) {
        logWarn(kTag + QStringLiteral("no view list above the page; nothing to edit"));
        return;
    }
    m_attached = true;
    m_options.views->subscribe(this, [this](const workspace::ViewsState& state) { onViews(state); });
    // The selection made before the subscription is applied here. Should the same state arrive
    // twice, onViews() returns early on the equal id.
    onViews(m_options.views->state());
}

void ViewEditorPage::onViews(const workspace::ViewsState& state)
{
    const workspace::ViewEntity* selected = state.selectedView();
    // Updates of the list that keep the selection, such as the UpdateView added after a save, must
    // not rebuild the editor under the user's caret. A failed open keeps m_view too, so it is not
    // tried again until the selection changes.
    if (m_view && selected && m_view->id == selected->id)
        return;
    if (m_view) {
        // A view that left the list was deleted: its last edits must not bring its row back.
        const bool listed = std::any_of(state.views.begin(), state.views.end(),
                                        [&](const workspace::ViewEntity& view) { return view.id == m_view->id; });
        closeEditor(listed);
    }
    if (selected)
        open(*selected);
    else
        showHint(kNoViewHint);
}

QCoro::Task<void> ViewEditorPage::open(workspace::ViewEntity view)
{
    closeEditor(true);
    m_view = view;
    showHint(kOpeningHint);
    const quint64 generation = ++m_generation;
    QPointer<ViewEditorPage> self(this);
    // A copy of its own keeps the service alive through the wait, even if the page is destroyed
    // meanwhile.
    std::shared_ptr<workspace::DocumentService> documents = m_options.documents;
    auto document = co_await documents->mustOpenDocument(view);
    // `self` comes first: m_generation may only be read while the page exists.
    if (!self || generation != m_generation)
        co_return;
    if (!document) {
        logError(kTag + QStringLiteral("cannot open the document of %1").arg(view.logLabel()));
        showHint(kOpenFailed);
        showErrorToast(this, kOpenFailed);
        co_return;
    }
    m_state = std::make_unique<EditorState>(std::move(*document));
    connect(m_state.get(), &EditorState::transactionApplied, this,
            [this](const TransactionEvent& event) { onTransaction(event); });
    EditorPage* page = nullptr;
    if (view.viewType == QLatin1String("video"))
        page = new VideoContentEditor(*m_state, m_options.editor, this);
    else
        page = new DocumentEditor(*m_state, m_options.editor, this);
    m_editorPage = page;
    m_hint->hide();
    if (view.viewType != QLatin1String("video")) {
        auto* toolbar = new EditorToolbar(*m_state, view.name, this);
        toolbar->setEditor(page->editor());
        m_toolbar = toolbar;
        // Added before the editor, so the vertical layout puts the toolbar on top.
        layout()->addWidget(toolbar);
    }
    layout()->addWidget(page);
    page->show();
    logInfo(kTag + QStringLiteral("editing %1").arg(view.logLabel()));
    Q_EMIT viewOpened(view.id);
}

void ViewEditorPage::closeEditor(bool keepEdits)
{
    // Raised before anything is torn down, which turns away an open() or saveLoop() that is still
    // waiting.
    ++m_generation;
    // m_saving counts as well: saveLoop() clears m_dirty before it waits, and the new generation
    // can stop it before the text is stored.
    if (keepEdits && m_view && m_state && (m_dirty || m_saving)) {
        // The last edits of the view leave with it: stored from the text as it is now.
        storeText(workspace::EditorDocumentJson::encode(m_state->document()), *m_view);
    }
    m_dirty = false;
    m_saving = false;
    m_failureShown = false;
    // The toolbar and the editor were built on *m_state, so both go before it does.
    delete m_toolbar.data();
    delete m_editorPage.data();
    m_state.reset();
    m_view.reset();
}

void ViewEditorPage::showHint(const QString& text)
{
    m_hint->setText(text);
    m_hint->show();
}

void ViewEditorPage::onTransaction(const TransactionEvent& event)
{
    if (!event.documentChanged)
        return;
    m_dirty = true;
    // A running loop sees m_dirty in its condition and makes another round, so no second loop is
    // started.
    if (!m_saving)
        saveLoop();
}

QCoro::Task<void> ViewEditorPage::saveLoop()
{
    // One save at a time: edits made while one is stored are taken by the next round, so the
    // versions follow each other and the last text always wins.
    m_saving = true;
    QPointer<ViewEditorPage> self(this);
    const quint64 generation = m_generation;
    std::shared_ptr<workspace::DocumentService> documents = m_options.documents;
    while (self && generation == m_generation && m_dirty && m_state && m_view) {
        // Cleared before the waits, not after: an edit made during the save sets it again and gets
        // its own round.
        m_dirty = false;
        workspace::ViewEntity view = *m_view;
        auto local = co_await documents->findLocalDocument(view.id);
        if (!self || generation != m_generation || !m_state)
            co_return;
        if (local.ok())
            view.version = local.value().version;
        // The document is read only now, so edits made during the lookup are already in this save.
        auto stored = co_await documents->saveDocumentLocally(m_state->document(), view, workspace::SavedName::kept);
        if (!self || generation != m_generation)
            co_return;
        if (stored.ok()) {
            workspace::views_event::UpdateView update;
            update.viewEntity = view;
            update.data[QStringLiteral("document")] = stored.value();
            if (m_options.views)
                m_options.views->add(update);
        } else {
            logError(kTag + QStringLiteral("cannot save %1").arg(view.logLabel()), stored.error().message);
            // One toast per opened view, however often saving fails; closeEditor() resets the
            // flag.
            if (!std::exchange(m_failureShown, true))
                showErrorToast(this, kSaveFailed);
        }
        // A slot may close or delete the page, which is why the loop condition tests `self` and
        // the generation again.
        Q_EMIT saved(view.id, stored.ok());
    }
    // After a switch, m_saving belongs to the loop of the next view and must not be cleared by
    // this one.
    if (self && generation == m_generation)
        m_saving = false;
}

QCoro::Task<void> ViewEditorPage::storeText(QString text, workspace::ViewEntity view)
{
    // Copied before the first wait; after it no member is read, since the page may be gone by
    // then.
    std::shared_ptr<workspace::DocumentService> documents = m_options.documents;
    std::shared_ptr<workspace::ViewListBloc> views = m_options.views;
    auto local = co_await documents->findLocalDocument(view.id);
    if (local.ok())
        view.version = local.value().version;
    auto saved = co_await documents->saveDocumentText(std::move(text), view, workspace::SavedName::kept);
    if (!saved.ok()) {
        logError(kTag + QStringLiteral("cannot save %1 on leaving it").arg(view.logLabel()), saved.error().message);
        co_return;
    }
    workspace::views_event::UpdateView update;
    update.viewEntity = view;
    update.data[QStringLiteral("document")] = saved.value();
    // The list may have been closed while the text was being stored.
    if (views && !views->isClosed())
        views->add(update);
}

} // namespace ltt::editor

#include "moc_view_editor_page.cpp"
