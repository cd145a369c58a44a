/*
 * Feeds the picker from a resource list holder of its own, switched to pictures, and turns
 * searches and scrolling into events for it. The cache manager and the storage domain are looked
 * up on a later turn of the event loop, each lookup followed by changed() so that a view can redo
 * what it built without them.
 */
#include "editor/cloud_image_picker_model.h"

#include "workspace/cloud_storage_service.h"
#include "workspace/image_cache_manager.h"
#include "workspace/oss_signer.h"
#include "workspace/user_resource.h"
#include "workspace/user_resource_bloc.h"

#include <QTimer>

namespace ltt::editor {

CloudImagePickerModel::CloudImagePickerModel(std::shared_ptr<workspace::CloudStorageService> storage, QObject* parent)
    : QObject(parent), m_storage(std::move(storage)), m_bloc(std::make_unique<workspace::UserResourceBloc>())
{
    // Both lookups answer after the start, as the picker's first frame shows without them.
    QTimer::singleShot(0, this, [this] {
        if (m_storage)
            m_cacheManager = m_storage->getImageCacheManager();
        Q_EMIT changed();
    });
    m_bloc->add(workspace::user_resource_event::SwitchCategory {workspace::resource_category::kImage});
    QTimer::singleShot(0, this, [this] {
        // No storage service and no configured domain both end as an empty string; m_domainLoaded
        // tells that result from a lookup still to come.
        m_domain = m_storage ? m_storage->storageDomain().value_or(QString()) : QString();
        m_domainLoaded = true;
        Q_EMIT changed();
    });
}

CloudImagePickerModel::~CloudImagePickerModel()
{
    close();
}

QString CloudImagePickerModel::addressOf(const workspace::UserResource& resource) const
{
    // Without a storage domain there is no public address; an empty one makes the insert say so.
    return workspace::OssSigner::objectAddressOf(m_domain, resource.oss_key).value_or(QString());
}

void CloudImagePickerModel::scrolled(double position, double maximum)
{
    const workspace::UserResourceState& state = m_bloc->state();
    // With a maximum of 1000 the request starts at position 900. Scrolling reports many positions
    // in that zone, and isLoading keeps them from asking again while a page is on its way.
    if (position >= maximum - kLoadMoreDistance && !state.isLoading && state.hasMore())
        m_bloc->add(workspace::user_resource_event::LoadMore {});
}

void CloudImagePickerModel::search(const QString& query)
{
    m_bloc->add(workspace::user_resource_event::Search {query});
}

void CloudImagePickerModel::close()
{
    // The holder is closed but not released, so the reference from resources() stays valid until
    // the model is destroyed.
    if (m_bloc)
        m_bloc->close();
}

} // namespace ltt::editor

#include "moc_cloud_image_picker_model.cpp"
