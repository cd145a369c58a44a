#pragma once

// The user's cloud-space pictures as a searchable grid that asks for the next page near its
// end. A click on a picture confirms it at once with its object key and its address (the
// storage domain, "/" and the key); the image block and the publish image pickers use it.

#include "editor/block_controls.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

namespace ltt::workspace {
class CloudStorageService;
}

namespace ltt::editor {

class CloudImagePickerModel;

class CloudImagePicker : public QWidget {
    Q_OBJECT
public:
    using OnConfirm = std::function<void(const QStringList& keys, const QStringList& addresses)>;

    CloudImagePicker(CloudImageType type, std::shared_ptr<workspace::CloudStorageService> storage, OnConfirm onConfirm,
                     QWidget* parent = nullptr);

    [[nodiscard]] CloudImagePickerModel* model() const { return m_model; }

private:
    void rebuild();

    CloudImageType m_type;
    OnConfirm m_onConfirm;
    CloudImagePickerModel* m_model;
    QWidget* m_grid;
};

} // namespace ltt::editor
