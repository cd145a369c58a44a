/*
 * Keeps a list of images and derives the strip's tiles from it. Changes to the images or the cover
 * type call syncCoverImageSlots, a coroutine that resizes the tile list, fills the tiles in order
 * and waits for each remote picture before going on. Listeners hear of a rebuild at its end, while
 * the upload, progress and hover setters report at once. The signal goes out through notify, which
 * release silences.
 */
#include "publish/image_picker_controller.h"

#include <QPointer>

#include <algorithm>

namespace ltt::publish {

const QStringList ImagePickerController::kAcceptedExtensions {QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                                              QStringLiteral("png")};

ImagePickerController::ImagePickerController(Options options, QObject* parent)
    : QObject(parent),
      m_coverType(options.coverType),
      m_images(std::move(options.images)),
      m_maximum(options.maximumCount),
      m_readOnly(options.readOnly),
      m_sign(options.signAddresses),
      m_cacheImage(std::move(options.cacheImage))
{
    syncCoverImageSlots();
}

int ImagePickerController::filledSlotCount() const
{
    return int(std::count_if(m_slots.begin(), m_slots.end(), [](const ImageSlot& slot) { return !slot.file.isEmpty(); }));
}

bool ImagePickerController::canAddMoreImages() const
{
    // The maximum binds Custom only; with the other types the image list may grow longer than the
    // row of tiles.
    if (m_coverType == CoverType::Custom && int(m_images.size()) >= m_maximum)
        return false;
    return !m_readOnly;
}

void ImagePickerController::addImage(const QString& id, const QString& url)
{
    if (!canAddMoreImages())
        return;
    m_images.push_back(ImageEntry {id, url});
    syncCoverImageSlots();
}

void ImagePickerController::updateImageAt(int index, const QString& url)
{
    if (index < 0 || index >= int(m_images.size()))
        return;
    m_images[std::size_t(index)].url = url;
    syncCoverImageSlots();
}

void ImagePickerController::removeImage(const std::optional<ImageEntry>& entry)
{
    if (!entry)
        return;
    // Only the first equal entry goes, so of two duplicates one stays.
    const auto found = std::find(m_images.begin(), m_images.end(), *entry);
    if (found != m_images.end())
        m_images.erase(found);
    syncCoverImageSlots();
}

void ImagePickerController::setCoverType(CoverType type)
{
    m_coverType = type;
    syncCoverImageSlots();
}

int ImagePickerController::targetSlotCount() const
{
    switch (m_coverType) {
    case CoverType::Single: return 1;
    case CoverType::Triple: return 3;
    case CoverType::None: return 0;
    case CoverType::Custom: break;
    }
    // With a maximum of 5, two images give three tiles, the last one empty for adding, or two
    // tiles when read-only; five or more images give five.
    if (int(m_images.size()) >= m_maximum)
        return m_maximum;
    return int(m_images.size()) + (m_readOnly ? 0 : 1);
}

QCoro::Task<void> ImagePickerController::syncCoverImageSlots()
{
    if (m_coverType == CoverType::None) {
        m_slots.clear();
        co_return;
    }
    const std::size_t count = std::size_t(targetSlotCount());
    // Tiles that survive the resize keep their hover and upload marks; added ones start empty.
    m_slots.resize(count);
    QPointer<ImagePickerController> self(this);
    // Rebuilds are not serialised: one that starts while another still fetches runs on, and
    // for each tile the later write wins.
    for (std::size_t j = 0; j < count; ++j) {
        if (!self || j >= m_slots.size())
            co_return;
        if (j >= m_images.size()) {
            m_slots[j].file.clear();
            m_slots[j].entry.reset();
            m_slots[j].fetchFailed = false;
            continue;
        }
        const ImageEntry image = m_images[j];
        m_slots[j].entry = image;
        if (!image.url.contains(QLatin1String("http")) || !m_cacheImage)
            continue;
        auto fetch = m_cacheImage(image.url, m_sign);
        const std::optional<QString> file = co_await fetch;
        // Other code runs during the wait: the controller may be gone, or a later rebuild may have
        // left j or fewer tiles.
        if (!self || j >= m_slots.size())
            co_return;
        m_slots[j].file = file.value_or(QString());
        m_slots[j].fetchFailed = !file;
    }
    if (self)
        notify();
}

void ImagePickerController::release()
{
    m_released = true;
}

void ImagePickerController::notify()
{
    if (!m_released)
        Q_EMIT changed();
}

void ImagePickerController::setSlotUploading(int index, bool uploading, const QString& file)
{
    if (index < 0 || index >= int(m_slots.size()))
        return;
    ImageSlot& slot = m_slots[std::size_t(index)];
    slot.uploading = uploading;
    // An empty file leaves the tile's picture as it was, so the upload mark can change alone.
    if (!file.isEmpty()) {
        slot.file = file;
        slot.fetchFailed = false;
    }
    if (uploading)
        slot.progress = 0;
    notify();
}

void ImagePickerController::setSlotProgress(int index, double progress)
{
    if (index < 0 || index >= int(m_slots.size()))
        return;
    // Values outside the range are pulled to its ends, so 1.2 is stored as 1.0.
    m_slots[std::size_t(index)].progress = std::clamp(progress, 0.0, 1.0);
    notify();
}

void ImagePickerController::setSlotHovered(int index, bool hovered)
{
    if (index < 0 || index >= int(m_slots.size()))
        return;
    m_slots[std::size_t(index)].hovered = hovered;
    notify();
}

} // namespace ltt::publish

#include "moc_image_picker_controller.cpp"
