/*
 * Ties the cloud space page together: taps, keys and buttons become events for the bloc, and the
 * states it publishes come back through render, which updates the tabs, usage view, grid, load
 * button and detail panel. Upload, download and opening a file run as coroutines beside that loop.
 * They hold the page through a QPointer and test it after suspending, because the page can be
 * closed meanwhile. Hooks, where set, replace the pickers, the overwrite question, the notices and
 * the system opener.
 */
#include "workspace/ui/files_page.h"

#include "core/logging.h"
#include "core/service_registry.h"
#include "desktop/signal_waiter.h"
#include "kit/buttons.h"
#include "kit/kit_widget.h"
#include "kit/modal_panel.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "kit/toasts.h"
#include "workspace/cloud_space_uploader.h"
#include "workspace/cloud_storage_service.h"
#include "workspace/download_target.h"
#include "workspace/image_cache_manager.h"
#include "workspace/user_resource_bloc.h"
#include "workspace/ui/cloud_dialogs.h"
#include "workspace/ui/files_page_header.h"
#include "workspace/ui/files_page_metrics.h"
#include "workspace/ui/files_tab_bar.h"
#include "workspace/ui/cloud_usage_view.h"
#include "workspace/ui/resource_detail_panel.h"
#include "workspace/ui/resource_empty_state.h"
#include "workspace/ui/resource_grid.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>


namespace ltt::workspace {

using M = FilesPageMetrics;
namespace ev = user_resource_event;

namespace {

// The dialog is deleted here once its answer has been read, not by its own close: QCoro's wait
// for a signal resumes through a queued call bound to the sender, and a dialog that deletes
// itself on close is gone before that call runs, so the wait would never end and the picked
// files would never be uploaded.
QCoro::Task<std::optional<QStringList>> runFileDialog(QFileDialog* opened)
{
    // The dialog's parent window may delete it during the wait, so it is tested again before its
    // answer is read.
    QPointer<QFileDialog> dialog(opened);
    dialog->open();
    auto answering = waitForSignal(dialog.data(), &QDialog::finished);
    const bool answered = co_await std::move(answering);
    std::optional<QStringList> chosen;
    // An empty optional means cancelled, closed or destroyed, which callers can tell from an
    // accepted dialog's list.
    if (answered && dialog && dialog->result() == QDialog::Accepted)
        chosen = dialog->selectedFiles();
    if (dialog)
        dialog->deleteLater();
    co_return chosen;
}

QCoro::Task<QStringList> pickFilesWithDialog(QWidget* context)
{
    QStringList patterns;
    // Builds one filter from the upload list: extensions "png" and "pdf" would give "(*.png
    // *.pdf)".
    for (const QString& extension : CloudSpaceUploader::acceptedExtensions())
        patterns << QStringLiteral("*.") + extension;
    auto* dialog = new QFileDialog(context ? context->window() : nullptr);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setNameFilter(QStringLiteral("(%1)").arg(patterns.join(QLatin1Char(' '))));
    auto running = runFileDialog(dialog);
    const std::optional<QStringList> chosen = co_await std::move(running);
    co_return chosen.value_or(QStringList());
}

QCoro::Task<std::optional<QString>> chooseFolderWithDialog(QWidget* context)
{
    auto* dialog = new QFileDialog(context ? context->window() : nullptr);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    auto running = runFileDialog(dialog);
    const std::optional<QStringList> chosen = co_await std::move(running);
    // An accepted dialog with no entry counts as a cancel, which also makes front() valid below.
    if (!chosen || chosen->isEmpty())
        co_return std::nullopt;
    QString folder = chosen->front();
    co_return folder;
}

std::shared_ptr<CloudStorageService> registeredService()
{
    auto& registry = ServiceRegistry::instance();
    // Creating the service may still throw although it is registered, so both cases end in the
    // fallback below and the page always gets a service.
    if (registry.isRegistered<CloudStorageService>()) {
        try {
            return registry.get<CloudStorageService>();
        } catch (const ServiceNotRegistered&) {
        }
    }
    logWarn(QStringLiteral("the files page found no registered CloudStorageService; using one of its own"));
    return std::make_shared<CloudStorageService>();
}

} // namespace

NoticeSink toastNotices(const QWidget* context)
{
    // The sink can outlive the widget it was made for. The guard then yields null instead of a
    // dangling pointer, and the toast is still requested without a context.
    QPointer<const QWidget> guard(context);
    return [guard](NoticeKind kind, const QString& message) {
        const QWidget* where = guard.data();
        switch (kind) {
        case NoticeKind::success: showSuccessToast(where, message); break;
        case NoticeKind::error: showErrorToast(where, message); break;
        case NoticeKind::info: showInfoToast(where, message); break;
        }
    };
}

FilesPage::FilesPage(std::shared_ptr<CloudStorageService> service, FilesPageHooks hooks, QWidget* parent)
    : QWidget(parent), m_service(service ? std::move(service) : registeredService()), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("FilesPage"));
    setFocusPolicy(Qt::StrongFocus);
    // Fetched before the widgets are built, since the grid and the detail panel take it in their
    // constructors.
    m_manager = m_service->getImageCacheManager();
    m_bloc = new UserResourceBloc(this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new FilesPageHeader([this] { pickAndUploadFiles(); }, this);
    column->addWidget(m_header);

    auto* body = new QHBoxLayout();
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    auto* resourceArea = new QWidget(this);
    auto* areaColumn = new QVBoxLayout(resourceArea);
    areaColumn->setContentsMargins(0, 0, 0, 0);
    areaColumn->setSpacing(0);
    m_area = new QStackedWidget(resourceArea);
    m_empty = new ResourceEmptyState(m_area);
    m_area->addWidget(m_empty);
    m_grid = new ResourceGrid(m_manager, m_area);
    m_area->addWidget(m_grid);
    areaColumn->addWidget(m_area, 1);

    AppButton::Options more;
    more.text = QStringLiteral("加载更多");
    more.icon = new SvgIcon(QStringLiteral("assets/icons/24x/ai_find_more.svg"), M::kLoadMoreIcon, std::nullopt, IconBlendMode::srcIn);
    more.height = M::kLoadMoreHeight;
    more.gap = 4;
    m_loadMore = new AppButton(ButtonSize::small, ButtonType::outline, more, resourceArea);
    m_loadMore->setMinimumWidth(M::kLoadMoreWidth);
    m_loadMore->setOnTap([this] { m_bloc->add(ev::LoadMore {}); });
    areaColumn->addWidget(m_loadMore, 0, Qt::AlignHCenter);
    areaColumn->addSpacing(M::kLoadMoreMargin);
    m_loadMore->hide();
    body->addWidget(resourceArea, 3);

    auto* divider = new QWidget(this);
    divider->setFixedWidth(1);
    divider->setObjectName(QStringLiteral("FilesPageDivider"));
    body->addWidget(divider);
    ResourceDetailPanel::Actions actions;
    // Deletes what the bloc holds as selected when the action runs; the list handed over by the
    // panel is ignored. The download action below uses the panel's list instead.
    actions.remove = [this](const UserResourceList&) { m_bloc->add(ev::Delete {m_bloc->state().selectedResources}); };
    actions.download = [this](const UserResourceList& resources) { downloadResources(resources); };
    m_detail = new ResourceDetailPanel(m_manager, std::move(actions), this);
    body->addWidget(m_detail, 1);
    column->addLayout(body, 1);

    connect(m_header->tabBar(), &FilesTabBar::indexChanging, this,
            [this](int index) { m_bloc->add(ev::SwitchCategory {FilesTabBar::categoryOf(index)}); });
    connect(m_grid, &ResourceGrid::tileTapped, this, [this](const UserResourcePtr& resource, bool multiple) {
        m_bloc->add(ev::SelectResource {resource, multiple});
    });
    connect(m_grid, &ResourceGrid::tileDoubleTapped, this, [this](const UserResourcePtr& resource) { openPreview(resource); });
    connect(m_bloc, &UserResourceBloc::deleteFailed, this, [this](const QString& message) {
        notifier()(NoticeKind::error, message.trimmed().isEmpty() ? QStringLiteral("删除失败") : message);
    });
    m_bloc->subscribe(this, [this](const UserResourceState& state) {
        stateChanged(state);
        render(state);
    });
    onThemeChanged(this, [this] { update(); });

    // Draws the starting state directly, before the first event goes out. This call bypasses
    // stateChanged, so it does not use up the first-state case there.
    render(m_bloc->state());
    m_bloc->add(ev::Initial {});
}

FilesPage::~FilesPage()
{
    // The bloc is a child object and is deleted after this body, in the base class destructor.
    // Closing it here happens while the page's own members still exist.
    m_bloc->close();
}

NoticeSink FilesPage::notifier()
{
    // Made anew at each call; the default sink guards the page itself.
    return m_hooks.notify ? m_hooks.notify : toastNotices(this);
}

bool FilesPage::showsGrid() const
{
    return m_area->currentWidget() == m_grid;
}

void FilesPage::showEvent(QShowEvent*)
{
    // Focus is taken on the first show alone, so returning to the page does not pull it away from
    // another widget. Without focus the page would not receive the select-all key.
    if (m_focused)
        return;
    m_focused = true;
    // Deferred to the event loop, when the show has been processed; the timer is bound to the page
    // and dies with it.
    QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
}

void FilesPage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), appColors().surface);
    // The divider is a plain widget, and its colour is painted here by the page. Its geometry fits
    // this painter because it is a direct child of the page.
    if (const auto* divider = findChild<QWidget*>(QStringLiteral("FilesPageDivider")))
        painter.fillRect(divider->geometry(), appColors().divider);
}

void FilesPage::keyPressEvent(QKeyEvent* event)
{
    // Either modifier is enough, and further ones such as Shift don't prevent the match. Other
    // keys go to the base class, which lets them travel on to the parent.
    if (event->key() == Qt::Key_A && (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
        m_bloc->add(ev::SelectAllResource {});
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FilesPage::stateChanged(const UserResourceState& state)
{
    const int count = int(state.resources.size());
    // Scrolls to the end when the list outgrows its highest count so far. If the first state has
    // 20 entries, the mark becomes 20 without a scroll; 40 entries scroll and raise it. After
    // deletions down to 35, growth to 38 leaves the view where it is, because the mark never goes
    // down.
    if (m_firstState) {
        m_firstState = false;
        m_highestCount = count;
        return;
    }
    if (count > m_highestCount) {
        m_highestCount = count;
        m_grid->scrollToEnd();
    }
}

void FilesPage::render(const UserResourceState& state)
{
    // The tabs follow the holder's category when it changes; a tap whose list is still loading
    // is not pulled back to the old tab meanwhile.
    if (state.currentCategory != m_renderedCategory) {
        m_renderedCategory = state.currentCategory;
        const int index = FilesTabBar::indexOf(state.currentCategory);
        if (m_header->tabBar()->currentIndex() != index)
            m_header->tabBar()->setCurrentIndex(index, true);
    }
    m_header->usageView()->setUser(state.userInfo);
    if (state.resources.empty()) {
        m_empty->setCategory(state.currentCategory);
        m_area->setCurrentWidget(m_empty);
    } else {
        m_area->setCurrentWidget(m_grid);
    }
    // Runs for an empty list too, so the hidden grid does not keep old tiles.
    m_grid->setResources(state.resources, state.selectedResources);
    // An empty list hides the button even if the state reports more to load.
    m_loadMore->setVisible(!state.resources.empty() && state.hasMore());
    m_loadMore->setLoading(state.isLoading);
    m_detail->setSelection(state.selectedResources);
}

QCoro::Task<> FilesPage::pickAndUploadFiles()
{
    // The page may be deleted during either wait below, so members are touched only after this
    // pointer has been tested.
    QPointer<FilesPage> self(this);
    // Named tasks rather than a conditional inside co_await: GCC 12 mishandles the temporary.
    QCoro::Task<QStringList> picking = m_hooks.pickFiles ? m_hooks.pickFiles(this) : pickFilesWithDialog(this);
    const QStringList paths = co_await std::move(picking);
    if (!self)
        co_return;
    if (!paths.isEmpty())
        (void)co_await CloudSpaceUploader::uploadPickedFiles(paths, m_bloc, m_service, notifier());
    // Also emitted when the picker was cancelled: an attempt ends with this signal unless the page
    // has gone.
    if (self)
        Q_EMIT actionFinished();
}

QCoro::Task<> FilesPage::downloadResources(UserResourceList resources)
{
    QPointer<FilesPage> self(this);
    QCoro::Task<std::optional<QString>> choosing = m_hooks.chooseFolder ? m_hooks.chooseFolder(this) : chooseFolderWithDialog(this);
    const std::optional<QString> folder = co_await std::move(choosing);
    if (!self)
        co_return;
    if (folder) {
        ResourceDownloadHooks hooks;
        // Held weakly so that the hook does not keep the cache alive by itself. The hook locks it
        // on being called, and the local pointer then holds the cache until that fetch ends.
        std::weak_ptr<ImageCacheManager> manager = m_manager;
        hooks.fetch = [manager](QString key) -> QCoro::Task<Result<QString>> {
            const auto cache = manager.lock();
            if (!cache)
                co_return ApiError(ErrorCode::Internal, QStringLiteral("no image cache"));
            co_return co_await cache->getSingleFile(key);
        };
        // Copied out of the page's hooks because the lambda may be called after the page has gone,
        // when m_hooks can't be read.
        auto confirm = m_hooks.confirmOverwrite;
        hooks.confirmOverwrite = [self, confirm](QString name) -> QCoro::Task<bool> {
            // With no page left to ask over, the answer is no.
            if (!self)
                co_return false;
            QCoro::Task<bool> asking = confirm ? confirm(self.data(), name) : confirmOverwrite(self.data(), name);
            const bool overwrite = co_await std::move(asking);
            co_return overwrite;
        };
        hooks.notify = notifier();
        co_await downloadResourcesInto(*folder, std::move(resources), std::move(hooks));
    }
    if (self)
        Q_EMIT actionFinished();
}

void FilesPage::openPreview(const UserResourcePtr& resource)
{
    if (resource->isImage()) {
        const QSize window = this->window()->size();
        // The picture is bounded by a share of the window, but by no less than 200 in either
        // direction: a bound of 150 by 600 becomes 200 by 600.
        const QSize bound(int(window.width() * M::kImagePreviewShare), int(window.height() * M::kImagePreviewShare));
        openModalPanel(new ImagePreviewDialog(m_manager, resource, bound.expandedTo(QSize(200, 200))), this);
        return;
    }
    // The button's callback belongs to the dialog and may outlast the page, hence the guard; the
    // resource is captured by its shared pointer.
    QPointer<FilesPage> self(this);
    openModalPanel(new CloudDialogCard(new FilePreviewDialog(resource, [self, resource] {
                                           if (self)
                                               self->openResourceFile(resource);
                                       }),
                                       M::kFilePreviewPadding),
                   this);
}

bool FilesPage::mayOpenWithSystem(const QString& path)
{
    // Documents and pictures only: a cached file of another kind (a script, a desktop entry)
    // could run code when handed to the system's opener.
    static const QStringList kOpenable = [] {
        QStringList list = CloudSpaceUploader::acceptedExtensions();
        list << QStringLiteral("gif") << QStringLiteral("webp") << QStringLiteral("bmp") << QStringLiteral("xls");
        return list;
    }();
    // Only the last suffix counts, in lower case: "Notes.PDF" is looked up as "pdf", and
    // "notes.pdf.sh" as "sh".
    return kOpenable.contains(QFileInfo(path).suffix().toLower());
}

// Takes the shared pointer by value, so the coroutine keeps its own copy across the wait; a
// reference could dangle once the caller returns.
QCoro::Task<> FilesPage::openResourceFile(UserResourcePtr resource)
{
    QPointer<FilesPage> self(this);
    const Result<QString> file = co_await m_manager->getSingleFile(resource->oss_key);
    if (!self)
        co_return;
    // Stays false when the fetch fails, the type is not on the list or the opener reports failure.
    // The user sees the same notice for these three, and the log tells the first two apart.
    bool opened = false;
    if (!file.ok()) {
        logWarn(QStringLiteral("文件无法打开: ") + file.error().message);
    } else if (!mayOpenWithSystem(file.value())) {
        logWarn(QStringLiteral("refused to hand a cached file of this type to the system: ") + QFileInfo(file.value()).suffix());
    } else {
        opened = m_hooks.openFile ? m_hooks.openFile(file.value()) : QDesktopServices::openUrl(QUrl::fromLocalFile(file.value()));
    }
    if (!opened)
        deliverNotice(notifier(), NoticeKind::error, QStringLiteral("文件无法打开, 链接无法访问"));
    // Reached on failure as well as success, so a listener learns that the attempt is over.
    Q_EMIT actionFinished();
}

} // namespace ltt::workspace

#include "moc_files_page.cpp"
