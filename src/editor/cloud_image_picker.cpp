/*
 * Lays out a search field above a scrolling grid of picture tiles and passes a clicked tile's key
 * and address to the caller's callback. The widget holds no list of its own: typing and scrolling
 * go to the model, and a state change of the model's resource holder or its changed signal
 * rebuilds the whole grid from the current state.
 */
#include "editor/cloud_image_picker.h"

#include "core/state_holder.h"
#include "editor/cloud_image_picker_model.h"
#include "workspace/user_resource_bloc.h"

#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace ltt::editor {

CloudImagePicker::CloudImagePicker(CloudImageType type, std::shared_ptr<workspace::CloudStorageService> storage,
                                   OnConfirm onConfirm, QWidget* parent)
    : QWidget(parent), m_type(type), m_onConfirm(std::move(onConfirm)), m_model(new CloudImagePickerModel(std::move(storage), this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new CloudSearchField({}, [model = m_model](const QString& query) { model->search(query); }, this));
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // Created without a parent because setWidget below hands it to the scroll area, which then
    // owns it.
    m_grid = new QWidget;
    auto* gridLayout = new QGridLayout(m_grid);
    gridLayout->setHorizontalSpacing(10);
    gridLayout->setVerticalSpacing(16);
    scroll->setWidget(m_grid);
    column->addWidget(scroll, 1);
    // Near the end of the list the model asks for the next page (once per page, never while loading).
    connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, m_model, [model = m_model, scroll](int value) {
        model->scrolled(value, scroll->verticalScrollBar()->maximum());
    });
    // With m_grid as the context both connections end when the grid is destroyed, so rebuild does
    // not run on a deleted grid.
    connect(&m_model->resources(), &StateHolderBase::stateChanged, m_grid, [this] { rebuild(); });
    connect(m_model, &CloudImagePickerModel::changed, m_grid, [this] { rebuild(); });
}

void CloudImagePicker::rebuild()
{
    auto* gridLayout = static_cast<QGridLayout*>(m_grid->layout());
    while (QLayoutItem* item = gridLayout->takeAt(0)) {
        // takeAt only detaches the layout item; the widget would stay a visible child of m_grid if
        // it were not deleted too.
        delete item->widget();
        delete item;
    }
    const auto& resources = m_model->resources().state().resources;
    if (resources.empty()) {
        gridLayout->addWidget(new QLabel(QStringLiteral("没有找到图片"), m_grid), 0, 0, Qt::AlignCenter);
        return;
    }
    int index = 0;
    for (const auto& resource : resources) {
        // The address is fixed when the tile is built, so tiles made before the storage domain
        // arrives depend on the rebuild that changed() triggers.
        const QString address = m_model->addressOf(*resource);
        const QString key = resource->oss_key;
        auto* tile = new CloudFileTile(m_type, resource->file_name, resource->oss_key, m_model->cacheManager(),
                                       [this, key, address] {
                                           if (m_onConfirm)
                                               m_onConfirm({key}, {address});
                                       },
                                       QSize(120, 90), m_grid);
        tile->setObjectName(QStringLiteral("cloudTile"));
        // Three tiles to a row: index 4 lands in row 1, column 1.
        gridLayout->addWidget(tile, index / 3, index % 3);
        ++index;
    }
}

} // namespace ltt::editor

#include "moc_cloud_image_picker.cpp"
