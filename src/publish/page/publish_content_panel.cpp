/*
 * Shows one view of the workspace list, lets it be edited and stores the edits. List states reach
 * onViews(), which settles the shown view and starts open() for one not yet opened; with the
 * document loaded, build() makes the body anew from the view and the editor state. Edits set
 * m_dirty and run saveLoop(), which stores the text locally and tells the list. Media changes are
 * posted to the server, then the list is asked to refresh the view. m_generation ties opening and
 * saving to one document: after a wait they compare it and give up when it has moved on.
 */
#include "publish/page/publish_content_panel.h"

#include "core/api_client.h"
#include "core/logging.h"
#include "editor/core/block_types.h"
#include "editor/core/editor_state.h"
#include "editor/core/transaction.h"
#include "editor/document_editor.h"
#include "editor/document_focus.h"
#include "editor/editor_style_builder.h"
#include "editor/editor_toolbar.h"
#include "editor/view/editor_widget.h"
#include "kit/theme.h"
#include "kit/toasts.h"
#include "publish/page/account_picker.h"
#include "publish/page/publish_bar.h"
#include "publish/page/publish_page_metrics.h"
#include "publish/page/publish_preview.h"
#include "publish/page/work_title_field.h"
#include "publish/state/auto_publish.h"
#include "publish/state/publish_bloc.h"
#include "publish/state/video_file_check.h"
#include "shell/appearance_settings.h"
#include "shell/provided_holders.h"
#include "workspace/document_service.h"
#include "workspace/editor_document_json.h"
#include "workspace/view_list_bloc.h"
#include "workspace/views_event.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ltt::publish {

namespace {

const QString kPanelTag = QStringLiteral("[PublishContentPanel] ");

// A missing media list equals an empty one, so a view going from one to the other causes no
// rebuild.
bool sameMedia(const std::optional<std::vector<workspace::ViewMedia>>& a,
               const std::optional<std::vector<workspace::ViewMedia>>& b)
{
    static const std::vector<workspace::ViewMedia> none;
    return a.value_or(none) == b.value_or(none);
}

// The area is rebuilt only for another shown view or a change of its media. The list may drop the
// shown view's selection mark and set it again while the view is saved; the editor being typed
// in stays through that.
bool needsRebuild(const std::optional<workspace::ViewEntity>& a, const std::optional<workspace::ViewEntity>& b)
{
    if (a.has_value() != b.has_value())
        return true;
    if (!a)
        return false;
    // Name, document and selection are left out on purpose of this comparison: each save sends the
    // list a new document, and a rebuild for it would throw away the editor in use.
    return a->id != b->id || !sameMedia(a->viewMedia, b->viewMedia);
}

// The editor and the side panel stand for the view and, through the player and the covers the
// video panels take, for the view's video; its other media (cover pictures) only the cover and
// media section shows.
QString sideKeyOf(const workspace::ViewEntity& view)
{
    // The parts are joined by line breaks, as in "v1", "video", "/tmp/a.mp4". A view without a
    // video ends in an empty part, so adding its first video changes the key, while adding a cover
    // picture does not.
    const auto video = videoMediaOf(view);
    return view.id + QLatin1Char('\n') + view.viewType + QLatin1Char('\n') + (video ? video->mediaURL : QString());
}

QString pickVideoWithDialog(QWidget* parent)
{
    return QFileDialog::getOpenFileName(parent, QString(), QString(), videoFileDialogFilter());
}

} // namespace

// One set of slots for the whole process, created on first use. An empty sidePanel slot falls back
// to PublishSidePanel; an empty coverMediaSection slot means no section.
PublishContentSlots& publishContentSlots()
{
    static PublishContentSlots slots;
    return slots;
}

// The first entry of type "video" counts, in list order; further videos are ignored. No media list
// and no video in it give the same empty result.
std::optional<workspace::ViewMedia> videoMediaOf(const workspace::ViewEntity& view)
{
    if (!view.viewMedia)
        return std::nullopt;
    for (const workspace::ViewMedia& media : *view.viewMedia) {
        if (media.mediaType == QLatin1String("video"))
            return media;
    }
    return std::nullopt;
}

// The view is announced to the holder before the picker is built on it and before a run starts.
// Account ids in the arguments are what turns the panel into an automatic run.
PublishSidePanel::PublishSidePanel(const PublishSidePanelArgs& args) : QWidget(args.parent)
{
    setObjectName(QStringLiteral("publishSidePanel"));
    setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    // The left margin of 1 leaves free the column in which paintEvent() draws the divider.
    column->setContentsMargins(1, 0, 0, 0);
    if (args.bloc && !args.bloc->isClosed())
        args.bloc->add(publish_event::SelectView {args.view});
    m_picker = new AccountPicker(args.view, args.bloc, {}, this);
    column->addWidget(m_picker);
    if (args.accountIds && args.bloc) {
        AutoPublishRun::Options run;
        run.bloc = args.bloc;
        run.view = args.view;
        run.accountIds = *args.accountIds;
        run.onFinished = args.onFinished;
        // Reached for each new panel with account ids, so a rebuild of the body calls start()
        // again with the same view and accounts.
        m_run = AutoPublishRuns::instance().start(std::move(run));
    }
}

void PublishSidePanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), appColors().sidebarBackground);
    p.fillRect(QRect(0, 0, 1, height()), appColors().divider);
}

// build() runs here with no view and no document yet, which puts the placeholder into the frame
// until attach() finds the list.
PublishContentPanel::PublishContentPanel(PublishContentPanelOptions options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options))
{
    setObjectName(QStringLiteral("publishContentPanel"));
    if (!m_options.documents)
        m_options.documents = std::make_shared<workspace::DocumentService>();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Narrower than its content (the cover box and the side panel have fixed widths), the panel
    // scrolls sideways rather than cutting the side panel at the window's edge.
    m_frame = new QScrollArea(this);
    m_frame->setObjectName(QStringLiteral("publishContentFrame"));
    m_frame->setFrameShape(QFrame::NoFrame);
    m_frame->setWidgetResizable(true);
    m_frame->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frame->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_frame->viewport()->setAutoFillBackground(false);
    layout->addWidget(m_frame);
    build();
}

// Measured on the body, not the panel: the panel's own frame can shrink and scroll, so its minimum
// would not tell how much room the content needs. The publishing page uses this to decide whether
// the list fits beside it.
int PublishContentPanel::contentMinimumWidth() const
{
    return m_body ? m_body->minimumSizeHint().width() : 0;
}

PublishContentPanel::~PublishContentPanel()
{
    // The raised number makes an opening or save stop should it resume while the panel is being
    // taken down.
    ++m_generation;
    // m_saving counts as well as m_dirty: a save still waiting for the local row has cleared
    // m_dirty without storing anything, and it gives up once the panel is gone.
    if (m_subscribed && m_state && (m_dirty || m_saving)) {
        // The last edits leave with the panel: stored from the text as it is now.
        auto store = [](std::shared_ptr<workspace::DocumentService> documents, std::shared_ptr<workspace::ViewListBloc> views,
                        QString text, workspace::ViewEntity view) -> QCoro::Task<> {
            auto local = co_await documents->findLocalDocument(view.id);
            if (!local.ok())
                co_return;
            // The stored version may have moved on since the view was opened, so it is read again
            // instead of using the copy in m_subscribed.
            view.version = local.value().version;
            auto saved = co_await documents->saveDocumentText(std::move(text), view, workspace::SavedName::kept);
            if (saved.ok() && views && !views->isClosed())
                views->add(workspace::views_event::UpdateView {view, {{QStringLiteral("document"), saved.value()}}});
        };
        // The text is encoded now, while m_state exists. The coroutine gets everything by value
        // and touches no member, so it can finish after the panel is destroyed.
        store(m_options.documents, m_options.views, workspace::EditorDocumentJson::encode(m_state->document()), *m_subscribed);
    }
    // The editor widgets refer to the state, so they go first. Left to QWidget, they would be
    // deleted after the members.
    delete m_body;
    m_body = nullptr;
    m_state.reset();
}

void PublishContentPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    attach();
}

void PublishContentPanel::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), appColors().surface);
}

// Fills what the options left open from the holders above. The view list is the one requirement:
// without it m_attached stays false and the next show tries again, while missing settings or a
// missing publish holder do not stop the panel.
void PublishContentPanel::attach()
{
    if (m_attached)
        return;
    if (!m_options.views)
        m_options.views = findHolder<workspace::ViewListBloc>(this);
    if (!m_options.appearance)
        m_options.appearance = findHolder<AppearanceSettingsCubit>(this);
    if (!m_options.publish)
        m_options.publish = findHolder<PublishIIBloc>(this);
    if (!m_options.editor.appearance)
        m_options.editor.appearance = m_options.appearance;
    if (!m_options.views) {
        logWarn(kPanelTag + QStringLiteral("no view list above the panel; nothing to show"));
        return;
    }
    m_attached = true;
    if (m_options.appearance) {
        // Taken over before subscribing, so onAppearance() has the current flags to compare with.
        m_bottomShown = m_options.appearance->state().isBottomPanelExpanded;
        m_rightShown = m_options.appearance->state().isRightPanelExpanded;
        m_options.appearance->subscribe(this, [this](const AppearanceSettingsState& state) { onAppearance(state); });
    }
    m_options.views->subscribe(this, [this](const workspace::ViewsState& state) { onViews(state); });
    m_lastSelected.reset();
    onViews(m_options.views->state());
    // onViews() builds only when the shown view has changed; this call makes the flags read above
    // take effect in any case.
    build();
}

void PublishContentPanel::onAppearance(const AppearanceSettingsState& state)
{
    // Other settings, such as grid or list, leave the body alone; rebuilding for them would
    // needlessly replace the editor.
    if (state.isBottomPanelExpanded == m_bottomShown && state.isRightPanelExpanded == m_rightShown)
        return;
    m_bottomShown = state.isBottomPanelExpanded;
    m_rightShown = state.isRightPanelExpanded;
    build();
}

// Settles the shown view in one of three ways. A fixed viewId wins, and if the list no longer has
// that view, the last known copy stays. Otherwise the view marked as selected is taken, and
// failing that the first in the list. An empty list without a fixed id leaves nothing shown, which
// leads to the placeholder.
void PublishContentPanel::onViews(const workspace::ViewsState& state)
{
    std::optional<workspace::ViewEntity> selected;
    if (m_options.viewId) {
        const auto own = std::find_if(state.views.begin(), state.views.end(),
                                      [&](const workspace::ViewEntity& view) { return view.id == *m_options.viewId; });
        if (own != state.views.end())
            selected = *own;
        else if (m_shown && m_shown->id == *m_options.viewId)
            selected = m_shown;
    } else if (const workspace::ViewEntity* marked = state.selectedView()) {
        selected = *marked;
    } else if (!state.views.empty()) {
        selected = state.views.front();
        // Asks the list to mark this first view, so that its selection agrees with what the panel
        // shows.
        m_options.views->add(workspace::views_event::UpdateView {*selected, {{QStringLiteral("isSelected"), true}}});
    }
    // Both comparisons need the previous view, so they come before m_lastSelected is overwritten.
    // With the same id and one more picture, rebuild and sameView are both true and the media
    // section alone is tried; a move from view "a" to "b" gives sameView false and a full build.
    const bool rebuild = needsRebuild(m_lastSelected, selected);
    const bool sameView = m_lastSelected && selected && m_lastSelected->id == selected->id;
    m_lastSelected = selected;
    m_shown = selected;
    // The two ids keep list states from reopening a document that is open or still loading; saving
    // alone sends such updates regularly. After a failed opening both differ from the view again,
    // so a later state makes a new attempt.
    if (selected && selected->id != m_openedId && selected->id != m_openingId)
        open(*selected);
    if (rebuild && !(sameView && replaceMediaSectionOnly()))
        build();
}

// The view comes by value because the coroutine outlives the caller's argument. If view A starts
// as generation 1 and view B as 2 before A has loaded, A's document arrives, finds 1 against 2 and
// is dropped.
QCoro::Task<> PublishContentPanel::open(workspace::ViewEntity view)
{
    const quint64 generation = ++m_generation;
    m_openingId = view.id;
    QPointer<PublishContentPanel> self(this);
    std::shared_ptr<workspace::DocumentService> documents = m_options.documents;
    auto document = co_await documents->mustOpenDocument(view);
    if (!self || generation != m_generation)
        co_return;
    m_openingId.clear();
    if (!document) {
        logError(kPanelTag + QStringLiteral("cannot open the document of %1").arg(view.logLabel()));
        co_return;
    }
    // The previous state's widgets go before the state itself.
    delete m_body;
    m_body = nullptr;
    m_state = std::make_unique<editor::EditorState>(std::move(*document));
    // Connected anew for each state: the connection ends with its sender, so a replaced document
    // can no longer mark the new one as changed.
    connect(m_state.get(), &editor::EditorState::transactionApplied, this,
            [this](const editor::TransactionEvent& event) { onTransaction(event); });
    // Names the document that m_state holds. m_shown can already be another view whose document is
    // still loading, which is why saving goes by m_subscribed.
    m_subscribed = view;
    m_openedId = view.id;
    m_dirty = false;
    m_saving = false;
    // Comes before viewOpened, so whoever listens finds the new editor in place.
    build();
    logInfo(kPanelTag + QStringLiteral("editing %1").arg(view.logLabel()));
    Q_EMIT viewOpened(view.id);
}

// Replaces the whole body, so the focus and scroll position inside it are lost; callers avoid it
// where an update of the media section will do. The members cleared at the start pointed into the
// deleted body.
void PublishContentPanel::build()
{
    ++m_builds;
    delete m_body;
    m_title = nullptr;
    m_side = m_section = nullptr;
    m_sectionColumn = nullptr;
    // Stays empty when the placeholder is built, which tells replaceMediaSectionOnly() that there
    // is no content to keep.
    m_sideKey.clear();
    m_body = new QWidget;
    m_body->setObjectName(QStringLiteral("publishContentBody"));
    m_body->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(m_body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Without a loaded document both are false, as for any other view type, and the placeholder is
    // shown.
    const bool article = m_shown && m_state && m_shown->viewType == QLatin1String("article");
    const bool video = m_shown && m_state && m_shown->viewType == QLatin1String("video");
    if (!article && !video) {
        layout->addWidget(new NoViewPlaceholder(m_body));
    } else {
        auto* row = new QWidget(m_body);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(0);
        line->addWidget(article ? buildArticleColumn(row) : buildVideoColumn(row), 1);
        m_sideKey = sideKeyOf(*m_shown);
        // An automatic run is started by the side panel, so an article with account ids gets that
        // panel even when the right panel is folded. With m_rightShown false and two ids, an
        // article has the panel and a video does not.
        const bool withAccounts = article && m_options.accountIds && !m_options.accountIds->isEmpty();
        if (m_rightShown || withAccounts) {
            m_side = sidePanel(article, row);
            line->addWidget(m_side);
        }
        layout->addWidget(row);
    }
    // The body has no parent until here; the scroll area takes ownership. It does not show a
    // widget added while it is already visible, hence the explicit show().
    m_frame->setWidget(m_body);
    m_body->show();
    // The minimum width may have changed with the side panel, so the page checks again whether its
    // list fits.
    Q_EMIT contentBuilt();
}

// Tries to take in a media change without touching the editor. False asks the caller for a full
// build: there is no content, or the side key differs. A new cover picture keeps the key and stays
// here; a video going from a.mp4 to b.mp4 changes it, since the player has to be replaced.
bool PublishContentPanel::replaceMediaSectionOnly()
{
    if (!m_body || !m_shown || !m_state || m_sideKey.isEmpty() || sideKeyOf(*m_shown) != m_sideKey)
        return false;
    // First choice: the existing section takes the new media in place. Only when the slot is empty
    // or declines is the section replaced.
    if (m_section && publishContentSlots().showStoredMedia && publishContentSlots().showStoredMedia(m_section, *m_shown))
        return true;
    ++m_builds;
    if (m_section) {
        m_sectionColumn->removeWidget(m_section);
        // The section's own request led here; it goes once that call is over.
        m_section->hide();
        m_section->deleteLater();
        m_section = nullptr;
    }
    // The section is the last item of either column, so appending the new one puts it back in the
    // same position.
    if (m_sectionColumn)
        addMediaSection(m_sectionColumn, m_sectionColumn->parentWidget());
    return true;
}

void PublishContentPanel::addMediaSection(QVBoxLayout* column, QWidget* parent)
{
    // Remembered even when no section is added below, so that a later media change still knows
    // which column to fill.
    m_sectionColumn = column;
    if (!m_bottomShown || !publishContentSlots().coverMediaSection)
        return;
    m_section = publishContentSlots().coverMediaSection({*m_state, *m_shown, m_options.views, m_options.documents, parent});
    if (m_section) {
        column->addWidget(m_section);
        // Needed when the section is added to a column already on screen, where new children stay
        // hidden until shown.
        m_section->show();
    }
}

// The editor is made before the toolbar, which needs it, though the toolbar stands above it in the
// column. From top to bottom come toolbar, title, text and media section.
QWidget* PublishContentPanel::buildArticleColumn(QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* editor = new editor::DocumentEditor(*m_state, m_options.editor, box);
    auto* toolbar = new editor::EditorToolbar(*m_state, m_shown->name, box);
    toolbar->setEditor(editor->editor());
    column->addWidget(toolbar);
    WorkTitleField::Options title;
    title.maxLength = PublishPageMetrics::kTitleLimit;
    auto* field = new WorkTitleField(*m_shown, m_options.views, m_options.documents, title, box);
    // The title's first letter stands over the text's (the line edit keeps 2 px before its text).
    field->setContentsMargins(int(editor::EditorPageMetrics::kArticleLeftInset) - 2, 16, 24, 8);
    QPointer<editor::DocumentEditor> body(editor);
    // Submitting the title moves on to the text: the caret goes to the start of the document, then
    // the focus follows. The checks cover a body or state that has gone in the meantime.
    connect(field, &WorkTitleField::submitted, editor, [this, body] {
        if (!body || !m_state)
            return;
        editor::focusDocumentStart(*m_state);
        body->editor()->setFocus(Qt::OtherFocusReason);
    });
    m_title = field;
    column->addWidget(field);
    column->addWidget(editor, 1);
    addMediaSection(column, box);
    return box;
}

QWidget* PublishContentPanel::buildVideoColumn(QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(QStringLiteral("publishVideoColumn"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 16, 0, 16);
    PublishPreviewBox* preview = nullptr;
    if (const auto media = videoMediaOf(*m_shown)) {
        // The player may report after the panel has gone, so its callback holds a guarded pointer
        // instead of `this`.
        QPointer<PublishContentPanel> self(this);
        auto* player = new VideoPlayerFrame(
            media->mediaURL,
            [self](const QVariantMap& info) {
                if (self)
                    self->onVideoChanged(info);
            },
            m_options.videoField);
        preview = new PublishPreviewBox(player, content);
    } else {
        auto* upload = new VideoUploadBox([this] { pickAndAddVideo(); });
        preview = new PublishPreviewBox(upload, content);
    }
    // In a low window the column scrolls instead of squeezing the preview below this height.
    preview->setMinimumHeight(560);
    column->addWidget(preview, 1);
    addMediaSection(column, content);
    // Set once the layout is filled: a scroll area needs the widget's layout to exist before the
    // widget is handed over.
    scroll->setWidget(content);
    return scroll;
}

QWidget* PublishContentPanel::sidePanel(bool forArticle, QWidget* parent)
{
    PublishSidePanelArgs args;
    args.view = *m_shown;
    // Account ids and the finishing callback go along for articles alone, so a video's side panel
    // starts no automatic run.
    if (forArticle) {
        args.accountIds = m_options.accountIds;
        args.onFinished = m_options.onFinished;
    }
    args.bloc = m_options.publish;
    args.parent = parent;
    if (publishContentSlots().sidePanel) {
        // The slot may decline by returning null; the default panel then takes its place.
        if (QWidget* panel = publishContentSlots().sidePanel(args))
            return panel;
    }
    return new PublishSidePanel(args);
}

// Changes of selection alone are not saved. m_dirty is set even while a save is running, because
// the running loop looks at it before it ends.
void PublishContentPanel::onTransaction(const editor::TransactionEvent& event)
{
    if (!event.documentChanged)
        return;
    m_dirty = true;
    if (!m_saving)
        saveLoop();
}

QCoro::Task<> PublishContentPanel::saveLoop()
{
    // One save at a time: edits made while one is stored are taken by the next round, so the
    // local versions follow each other and the list never goes back to an older text.
    m_saving = true;
    QPointer<PublishContentPanel> self(this);
    const quint64 generation = m_generation;
    std::shared_ptr<workspace::DocumentService> documents = m_options.documents;
    // An edit clears to m_dirty false and waits; a second edit during the wait sets it again but
    // starts no second loop, as m_saving is true. When the first save is done, the condition sees
    // m_dirty and goes round once more with the newer text.
    while (self && generation == m_generation && m_dirty && m_state && m_subscribed) {
        // Cleared before the waits, not after: an edit arriving in between would otherwise be
        // wiped out unsaved.
        m_dirty = false;
        workspace::ViewEntity view = *m_subscribed;
        auto local = co_await documents->findLocalDocument(view.id);
        if (!self || generation != m_generation || !m_state)
            co_return;
        if (!local.ok()) {
            logDebug(QStringLiteral("【无法读取本地 DB 数据】") + view.logLabel());
            Q_EMIT saved(view.id, false);
            // No retry for the same text: m_dirty was cleared above, so another round follows only
            // if a newer edit has come in.
            continue;
        }
        // m_subscribed still has the version and name from the opening, so both are taken from the
        // stored row and a rename since then is kept.
        view.version = local.value().version;
        view.name = local.value().name;
        // Encoded after the wait for the row, so edits made during it are included.
        view.content = workspace::EditorDocumentJson::encode(m_state->document());
        auto stored = co_await documents->saveDocumentLocally(m_state->document(), view, workspace::SavedName::kept);
        if (!self || generation != m_generation || !m_state)
            co_return;
        if (!stored.ok()) {
            logError(kPanelTag + QStringLiteral("cannot save %1").arg(view.logLabel()), stored.error().message);
            Q_EMIT saved(view.id, false);
            continue;
        }
        // A paragraph added here passes through onTransaction() like an edit, so when it counts as
        // a document change the next round stores it. m_saving is still true, which prevents a
        // nested loop.
        keepParagraphAtEnd();
        workspace::DocumentEntity row = stored.value();
        // Encoded once more, as the text may have gained the closing paragraph since it was
        // stored.
        row.doc = workspace::EditorDocumentJson::encode(m_state->document());
        if (m_options.views && !m_options.views->isClosed())
            m_options.views->add(workspace::views_event::UpdateView {view, {{QStringLiteral("document"), row}}});
        Q_EMIT saved(view.id, true);
    }
    // After another document was opened, the flag belongs to that document's saving and is left
    // alone.
    if (self && generation == m_generation)
        m_saving = false;
}

// Keeps a place to type below the last block. An empty document gets a paragraph with the caret in
// it; one ending in a block without text gets a paragraph after it, with no selection set. With
// three top-level blocks, indexes 0 to 2, the new one goes to path 3.
void PublishContentPanel::keepParagraphAtEnd()
{
    const auto& blocks = m_state->document().topLevelBlocks();
    if (blocks.empty()) {
        editor::Transaction transaction = m_state->transaction();
        transaction.insertNode(editor::Path {0}, editor::paragraphNode());
        transaction.setSelectionAfter(editor::Selection::collapsed(editor::Path {0}, 0));
        m_state->apply(std::move(transaction));
        return;
    }
    if (!blocks.back()->hasText()) {
        editor::Transaction transaction = m_state->transaction();
        transaction.insertNode(editor::Path {int(blocks.size())}, editor::paragraphNode());
        m_state->apply(std::move(transaction));
    }
}

void PublishContentPanel::refreshShownView()
{
    if (m_shown && m_options.views && !m_options.views->isClosed())
        m_options.views->add(workspace::views_event::RefreshView {*m_shown});
}

// Nothing is added to the shown view here: the server gets the media, and the refreshed view then
// comes through the list. Its new video changes the side key, so the body is rebuilt with a player
// in place of the upload box.
QCoro::Task<> PublishContentPanel::pickAndAddVideo()
{
    if (!m_shown)
        co_return;
    const QString path = m_options.pickVideoFile ? m_options.pickVideoFile() : pickVideoWithDialog(this);
    if (path.isEmpty())
        co_return;
    // Copied before the check, so the video goes to this view even if another is shown by the time
    // the check is over.
    const workspace::ViewEntity view = *m_shown;
    QPointer<PublishContentPanel> self(this);
    auto checking = videoFileProblem(path);
    const std::optional<QString> problem = co_await std::move(checking);
    if (!self)
        co_return;
    if (problem) {
        // The file never becomes the work's media: the upload box stays for another choice.
        logWarn(kPanelTag + QStringLiteral("the chosen video %1 is refused for %2: %3").arg(path, view.logLabel(), *problem));
        // A given callback takes the place of the toast, so the reason is reported once.
        if (m_options.videoField.refused)
            m_options.videoField.refused(*problem);
        else
            showErrorToast(this, *problem);
        Q_EMIT videoRefused(path, *problem);
        co_return;
    }
    Json body {{"view_id", toStd(view.id)},
               {"user_workspace_id", toStd(view.userWorkspaceID)},
               {"media_url", Json::array({toStd(path)})},
               {"media_type", "video"}};
    auto posting = postMedia(QStringLiteral("/api/v1/user-workspace-view-add-media"), std::move(body), view);
    co_await std::move(posting);
}

// The map comes by value because it has to last beyond the player's callback. The media entry is
// looked up again at the time of the report, and without a video nothing is sent. Keys missing
// from the map turn into an empty path or zeros.
QCoro::Task<> PublishContentPanel::onVideoChanged(QVariantMap info)
{
    if (!m_shown)
        co_return;
    const auto media = videoMediaOf(*m_shown);
    if (!media)
        co_return;
    const workspace::ViewEntity view = *m_shown;
    // The report keeps its own order in "extra": path, width, height, duration.
    const Json extra {{"path", toStd(info.value(QStringLiteral("path")).toString())},
                      {"width", info.value(QStringLiteral("width")).toLongLong()},
                      {"height", info.value(QStringLiteral("height")).toLongLong()},
                      {"duration", info.value(QStringLiteral("duration")).toDouble()}};
    // "extra" travels as a string holding JSON, not as a nested object, hence the dump().
    Json body {{"id", toStd(media->id)}, {"media_url", extra["path"]}, {"extra", extra.dump()}};
    auto posting = postMedia(QStringLiteral("/api/v1/user-workspace-view-update-media"), std::move(body), view);
    co_await std::move(posting);
}

// Sends one media request and, on success, asks for a refresh before announcing the result. `view`
// serves the log message alone; the panel may be gone when the answer arrives, so it is checked
// before any member is used.
QCoro::Task<> PublishContentPanel::postMedia(QString path, Json body, workspace::ViewEntity view)
{
    QPointer<PublishContentPanel> self(this);
    auto posting = apiClient().post(path, std::move(body));
    const auto answer = co_await std::move(posting);
    if (!self)
        co_return;
    if (!answer.ok()) {
        // The view keeps its old media; nothing is shown.
        logError(kPanelTag + QStringLiteral("%1 refused for %2").arg(path, view.logLabel()), answer.error().message);
        Q_EMIT mediaRequestFinished(false);
        co_return;
    }
    refreshShownView();
    Q_EMIT mediaRequestFinished(true);
}

} // namespace ltt::publish

#include "moc_publish_content_panel.cpp"
