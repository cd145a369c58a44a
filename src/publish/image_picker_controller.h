#pragma once

// The images of one image picker field and the tiles its strip shows for them. The number of
// tiles follows the cover type; remote pictures are fetched into the image cache one after
// another so the tiles can show them. Changes go to the strip through changed().

#include "publish/model/pending_post_records.h"
#include "publish/state/pending_post_media.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

namespace ltt::publish {

// One tile of the strip.
struct ImageSlot {
    QString file; // the local picture shown, empty for none
    bool hovered = false;
    bool uploading = false;
    std::optional<ImageEntry> entry;
    double progress = 0; // 0 to 1
    bool fetchFailed = false; // the image cache could not fetch the entry's picture
    friend bool operator==(const ImageSlot&, const ImageSlot&) = default;
};

// The local file of a remote picture (signed first when asked); none when it cannot be fetched.
using CacheRemoteImage = std::function<QCoro::Task<std::optional<QString>>(QString address, bool sign)>;

struct ImagePickerControllerOptions {
    CoverType coverType = CoverType::Single;
    std::vector<ImageEntry> images;
    int maximumCount = 5;
    bool readOnly = false;
    bool signAddresses = true;
    CacheRemoteImage cacheImage;
};

// Also the CoverImagePickerNotifier; release() is its end step.
class ImagePickerController : public QObject {
    Q_OBJECT
public:
    using Options = ImagePickerControllerOptions;
    static const QStringList kAcceptedExtensions;

    explicit ImagePickerController(Options options, QObject* parent = nullptr);

    CoverType coverType() const { return m_coverType; }
    const std::vector<ImageEntry>& images() const { return m_images; }
    const std::vector<ImageSlot>& slotList() const { return m_slots; }
    int maximumCount() const { return m_maximum; }
    bool isReadOnly() const { return m_readOnly; }
    bool isReleased() const { return m_released; }
    int filledSlotCount() const;

    bool canAddMoreImages() const;
    void addImage(const QString& id, const QString& url);
    void updateImageAt(int index, const QString& url);
    void removeImage(const std::optional<ImageEntry>& entry);
    void setCoverType(CoverType type);
    // Rebuilds the tiles; None empties them without telling anyone.
    QCoro::Task<void> syncCoverImageSlots();
    // After it no rebuild reports any more (the field is gone).
    void release();

    // The strip's own marks on one tile (upload, hover); out-of-range indexes are ignored.
    void setSlotUploading(int index, bool uploading, const QString& file = {});
    void setSlotProgress(int index, double progress);
    void setSlotHovered(int index, bool hovered);

Q_SIGNALS:
    void changed();

private:
    void notify();
    int targetSlotCount() const;

    CoverType m_coverType;
    std::vector<ImageEntry> m_images;
    std::vector<ImageSlot> m_slots;
    int m_maximum;
    bool m_readOnly;
    bool m_sign;
    bool m_released = false;
    CacheRemoteImage m_cacheImage;
};

} // namespace ltt::publish
