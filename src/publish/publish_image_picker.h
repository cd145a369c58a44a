#pragma once

// The strip of image tiles of an image picker field: add a picture from a local file or from
// the cloud space, replace, remove and enlarge one, with each local file uploaded into its
// tile with visible progress. Every change goes to the field's owner (onAdd, onReplace,
// onRemove); the tiles follow the field's ImagePickerController.

#include "publish/image_picker_controller.h"
#include "workspace/cloud_storage_service.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QScrollArea;

namespace ltt {
class AppIconButton;
class AppButton;
}

namespace ltt::publish {

// What the owner hears of the strip.
struct ImagePickerActions {
    // The medium's id; none when the owner could not store it.
    std::function<QCoro::Task<std::optional<QString>>(int index, PickedImage image)> onAdd;
    std::function<QCoro::Task<void>(int index, PickedImage image, std::optional<ImageEntry> old)> onReplace;
    std::function<QCoro::Task<void>(std::optional<ImageEntry> entry)> onRemove;
};

// The cloud picker's answer: the chosen object keys and their addresses, empty when closed.
using CloudImageChoice = std::pair<QStringList, QStringList>;

// The outside things the strip uses; each missing one is the application's own (the platform's
// file dialog, the registry's cloud storage, the editor's cloud picker in a dialog).
struct ImagePickerServices {
    std::function<QStringList(QWidget* parent, bool several)> pickFiles;
    std::function<QCoro::Task<std::optional<workspace::UploadedFile>>(QString path, workspace::UploadProgress progress)>
        uploadLocalFile;
    std::function<QCoro::Task<CloudImageChoice>(QWidget* context)> pickCloudImages;
    CacheRemoteImage cacheImage;
    // Shows a local picture enlarged; the 800 × 800 zoom dialog when none.
    std::function<void(QWidget* context, QString file)> zoom;
};
// The missing services filled from the registry's cloud storage and the platform.
ImagePickerServices completeImagePickerServices(ImagePickerServices services);

struct PublishImagePickerSettings {
    int tileWidth = 120;
    int tileHeight = 160;
    bool hideReplace = false;
    bool custom = false; // the field's cover type is Custom: several files at once, scroll to the end
};

class ImageTileView;

class PublishImagePicker : public QWidget {
    Q_OBJECT
public:
    using Settings = PublishImagePickerSettings;
    static constexpr int kScrollDelayMs = 200;
    static constexpr int kScrollDurationMs = 300;
    static constexpr int kRemoveOverhang = 10;
    static constexpr int kScrollbarHeight = 4;
    // How much taller than one tile the strip is.
    static constexpr int kStripExtra = kRemoveOverhang + kScrollbarHeight + 4;

    PublishImagePicker(ImagePickerController* controller, Settings settings, ImagePickerActions actions,
                       ImagePickerServices services, QWidget* parent = nullptr);

    void setCustom(bool custom) { m_settings.custom = custom; }
    ImageTileView* tile(int index) const;
    int tileCount() const { return int(m_tiles.size()); }
    QScrollArea* scrollArea() const { return m_scroll; }
    // The source dialog while it is open.
    QWidget* sourceDialog() const { return m_sourceDialog; }

    void openImageDialog(int slot, std::optional<int> index = std::nullopt, bool replace = false);
    [[nodiscard]] QCoro::Task<std::optional<workspace::UploadedFile>> uploadPickedImage(int slot, QString path);
    [[nodiscard]] QCoro::Task<void> addImageFromLocalFile(int slot);
    [[nodiscard]] QCoro::Task<void> addImagesFromLocalFiles(int slot);
    [[nodiscard]] QCoro::Task<void> replaceImageFromLocalFile(int slot, int index);
    [[nodiscard]] QCoro::Task<void> addImagesFromCloud(int slot, CloudImageChoice choice);
    [[nodiscard]] QCoro::Task<void> replaceImageFromCloud(int slot, int index, CloudImageChoice choice);
    void removeSlotImage(int slot);
    void zoomImage(const QString& file);
    void scrollImagesToEnd();

Q_SIGNALS:
    // An add, replace or removal has run to its end (tests, and owners that wait on it).
    void actionFinished();

private:
    void rebuildTiles();
    std::optional<ImageEntry> slotEntry(int slot) const;
    QCoro::Task<void> addLocalFiles(int slot, QStringList files);
    void chooseLocal(int slot, std::optional<int> index, bool replace);
    QCoro::Task<void> chooseCloud(int slot, std::optional<int> index, bool replace);
    void scrollAfterAdd();

    QPointer<ImagePickerController> m_controller;
    Settings m_settings;
    ImagePickerActions m_actions;
    ImagePickerServices m_services;
    QScrollArea* m_scroll;
    QWidget* m_row;
    std::vector<ImageTileView*> m_tiles;
    QPointer<QWidget> m_sourceDialog;
};

// One tile: the picture (or the add look), the progress veil while it uploads and the hover
// veil with remove, zoom and replace.
class ImageTileView : public QWidget {
    Q_OBJECT
public:
    ImageTileView(PublishImagePicker* strip, ImagePickerController* controller, int index, PublishImagePickerSettings settings,
                  QWidget* parent = nullptr);

    void setIndex(int index);
    void refresh();
    const ImageSlot* slot() const;
    AppIconButton* removeButton() const { return m_remove; }
    AppButton* zoomButton() const { return m_zoom; }
    AppButton* replaceButton() const { return m_replace; }
    QRect cardRect() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    PublishImagePicker* m_strip;
    QPointer<ImagePickerController> m_controller;
    int m_index;
    PublishImagePickerSettings m_settings;
    QString m_shownFile;
    QImage m_picture;
    AppIconButton* m_remove;
    AppButton* m_zoom;
    AppButton* m_replace;
    QWidget* m_centre;
};

// A local picture in a box that the wheel zooms (from fitting inside to twice covering) and a
// drag pans.
class LocalImageZoomView : public QWidget {
public:
    LocalImageZoomView(const QString& file, QSize box, QWidget* parent = nullptr);
    double scale() const { return m_scale; }
    double minimumScale() const { return m_minimum; }
    double maximumScale() const { return m_maximum; }
    void zoomBy(double factor, QPointF around);

protected:
    void paintEvent(QPaintEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;

private:
    QImage m_image;
    double m_scale = 1;
    double m_minimum = 1;
    double m_maximum = 1;
    QPointF m_offset;
    QPointF m_dragFrom;
};

} // namespace ltt::publish
