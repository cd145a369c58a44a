#pragma once

// The page of "/files": the user's cloud space as a grid in three category tabs, the add-file
// control and the usage figures in its header, and the detail panel of the selection on the
// right. It owns one UserResourceBloc and renders every state the holder emits.

#include "workspace/storage_notice.h"
#include "workspace/user_resource.h"
#include "workspace/user_resource_state.h"

#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QStackedWidget;

namespace ltt {
class AppButton;
}

namespace ltt::workspace {

class CloudStorageService;
class FilesPageHeader;
class ImageCacheManager;
class ResourceDetailPanel;
class ResourceEmptyState;
class ResourceGrid;
class UserResourceBloc;

// What the page asks of the desktop; tests replace them.
struct FilesPageHooks {
    // The files picked in the open dialog (empty: cancelled).
    std::function<QCoro::Task<QStringList>(QWidget* context)> pickFiles;
    // The folder picked in the folder dialog (none: cancelled).
    std::function<QCoro::Task<std::optional<QString>>(QWidget* context)> chooseFolder;
    std::function<QCoro::Task<bool>(QWidget* context, QString fileName)> confirmOverwrite;
    // Opens a local file with the system's program for it; false when that failed.
    std::function<bool(const QString& path)> openFile;
    // Toasts of the page's window when none.
    NoticeSink notify;
};

class FilesPage : public QWidget {
    Q_OBJECT
public:
    // The registry's CloudStorageService when none is given.
    explicit FilesPage(std::shared_ptr<CloudStorageService> service = {}, FilesPageHooks hooks = {}, QWidget* parent = nullptr);
    ~FilesPage() override;

    UserResourceBloc* bloc() const { return m_bloc; }
    FilesPageHeader* header() const { return m_header; }
    ResourceGrid* grid() const { return m_grid; }
    ResourceEmptyState* emptyState() const { return m_empty; }
    ResourceDetailPanel* detailPanel() const { return m_detail; }
    AppButton* loadMoreButton() const { return m_loadMore; }
    bool showsGrid() const;
    int highestCount() const { return m_highestCount; }

    // The actions of the page, as its controls run them.
    QCoro::Task<> pickAndUploadFiles();
    QCoro::Task<> downloadResources(UserResourceList resources);
    void openPreview(const UserResourcePtr& resource);
    QCoro::Task<> openResourceFile(UserResourcePtr resource);

    // The extensions a cached file may have to be handed to the system's program.
    static bool mayOpenWithSystem(const QString& path);

Q_SIGNALS:
    // After an action of the page has ended (tests).
    void actionFinished();

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    void render(const UserResourceState& state);
    void stateChanged(const UserResourceState& state);
    NoticeSink notifier();

    std::shared_ptr<CloudStorageService> m_service;
    std::shared_ptr<ImageCacheManager> m_manager;
    FilesPageHooks m_hooks;
    UserResourceBloc* m_bloc;
    FilesPageHeader* m_header;
    QStackedWidget* m_area;
    ResourceEmptyState* m_empty;
    ResourceGrid* m_grid;
    AppButton* m_loadMore;
    ResourceDetailPanel* m_detail;
    QString m_renderedCategory;
    int m_highestCount = 0;
    bool m_firstState = true;
    bool m_focused = false;
};

// The toasts of the window of `context` as a notice sink.
NoticeSink toastNotices(const QWidget* context);

} // namespace ltt::workspace
