/*
 * Shows a strip of picture tiles backed by an ImagePickerController and lets the user add,
 * replace, zoom and remove pictures. The controller's slots are the shared state: tiles read them,
 * user actions write to them, and its changed signal makes the strip match its tiles to them
 * again. A tap on an empty tile asks for a source; a local file is uploaded first, while a cloud
 * picture already has an address. The result goes through the owner's callbacks before it reaches
 * the controller. File dialogs, storage access and zooming are replaceable services with defaults
 * built here. Adding and replacing are coroutines, so after a wait they check through a QPointer
 * that the strip still exists before touching its members.
 */
#include "publish/publish_image_picker.h"

#include "core/logging.h"
#include "core/service_registry.h"
#include "core/translator.h"
#include "editor/cloud_image_picker.h"
#include "kit/buttons.h"
#include "kit/modal_panel.h"
#include "kit/pressable_widget.h"
#include "kit/scroll_frame.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ltt::publish {

namespace {

struct ImageStripMetrics {
    static constexpr double kCardRadius = 4;
    static constexpr int kAddIcon = 50;
    static constexpr int kSourceWidth = 600;
    static constexpr int kSourceHeight = 300;
    static constexpr int kSourcePadding = 40;
    static constexpr int kSourceGap = 30;
    static constexpr int kSourceIcon = 68;
    static constexpr int kZoomBox = 800;
    // Share of the window's width and height that the cloud dialog takes: a 1280 by 800 window
    // gives 791 by 494 after truncation.
    static constexpr double kCloudShare = 0.618;
    static constexpr int kDialogMs = 100;
};

const QString kAddPhotoIcon = QStringLiteral("assets/icons/image_picker/add_photo.svg");
const QString kRemoveIcon = QStringLiteral("assets/icons/image_picker/remove.svg");
const QString kFetchFailedIcon = QStringLiteral("assets/icons/cloud/image-off.svg");
const QString kStripTag = QStringLiteral("[PublishImagePicker] ");

// A cancelled dialog comes back as an empty list in both modes, so callers need one isEmpty()
// test. The single-file call reports a cancel as an empty string, which must not become a list
// with one empty path.
QStringList pickImageFilesWithDialog(QWidget* parent, bool several)
{
    const QString filter = QStringLiteral("images (*.jpg *.jpeg *.png)");
    if (several)
        return QFileDialog::getOpenFileNames(parent, QString(), QString(), filter);
    const QString file = QFileDialog::getOpenFileName(parent, QString(), QString(), filter);
    return file.isEmpty() ? QStringList() : QStringList {file};
}

// Returns null, after logging, when the service is missing. The upload and fetch defaults turn
// that null into an empty result.
std::shared_ptr<workspace::CloudStorageService> registeredCloudStorage()
{
    auto& registry = ServiceRegistry::instance();
    if (!registry.isRegistered<workspace::CloudStorageService>()) {
        logError(kStripTag + QStringLiteral("no CloudStorageService is registered"));
        return nullptr;
    }
    return registry.get<workspace::CloudStorageService>();
}

// Waits on the modal panel and returns what the picker's callback stored. If the panel goes away
// without a pick, the choice is still in its initial state with empty lists, which the add and
// replace steps accept.
QCoro::Task<CloudImageChoice> pickCloudImagesInDialog(QWidget* context)
{
    // Shared between this coroutine and the picker's callback, so the result does not depend on
    // which of the two is released first.
    auto choice = std::make_shared<CloudImageChoice>();
    auto* content = new QWidget;
    content->setAutoFillBackground(true);
    QPalette palette = content->palette();
    palette.setColor(QPalette::Window, appColors().surface);
    content->setPalette(palette);
    const QWidget* window = context ? context->window() : nullptr;
    // Without a context widget there is no window to measure, so a 1280 by 800 area stands in.
    const QSize area = window ? window->size() : QSize(1280, 800);
    content->setFixedSize(int(area.width() * ImageStripMetrics::kCloudShare), int(area.height() * ImageStripMetrics::kCloudShare));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(8, 8, 8, 8);
    column->addWidget(new editor::CloudImagePicker(editor::CloudImageType::halfScreen, registeredCloudStorage(),
                                                   [choice, content](const QStringList& keys, const QStringList& addresses) {
                                                       *choice = {keys, addresses};
                                                       closeModalPanel(content);
                                                   },
                                                   content));
    auto shown = showModalPanel(content, context);
    co_await shown;
    co_return *choice;
}

void showZoomDialog(QWidget* context, QString file)
{
    const QSize box(ImageStripMetrics::kZoomBox, ImageStripMetrics::kZoomBox);
    auto* view = new LocalImageZoomView(file, box);
    ModalPanelSettings settings;
    settings.transitionMs = ImageStripMetrics::kDialogMs;
    openModalPanel(view, context, settings);
}

// One of the two big buttons of the source dialog.
class ImageSourceButton : public PressableWidget {
public:
    ImageSourceButton(QString icon, QString text, std::function<void()> onTap, QWidget* parent)
        : PressableWidget(parent), m_icon(std::move(icon)), m_text(std::move(text)), m_onTap(std::move(onTap))
    {
        setObjectName(QStringLiteral("imageSourceButton"));
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(m_text);
    }
    QString text() const { return m_text; }

protected:
    void onTap() override
    {
        // An empty function is allowed and makes the tap do nothing; calling it unchecked would
        // throw std::bad_function_call.
        if (m_onTap)
            m_onTap();
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppColors& colors = appColors();
        QPainterPath shape;
        // The half-pixel inset puts the centre of the one-pixel border on pixel centres, so the
        // line stays sharp and inside the widget.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        p.fillPath(shape, colors.card);
        if (isHovered() || isPressed())
            p.fillPath(shape, colors.hover);
        p.setPen(QPen(colors.border, 1));
        p.drawPath(shape);
        QFont font = p.font();
        font.setPixelSize(20);
        font.setBold(true);
        const int textHeight = QFontMetrics(font).height();
        // Icon, a gap of 10 and the text line are centred as one block, so the top depends on the
        // font's real height.
        const int block = ImageStripMetrics::kSourceIcon + 10 + textHeight;
        const int top = (height() - block) / 2;
        const QRect iconRect((width() - ImageStripMetrics::kSourceIcon) / 2, top, ImageStripMetrics::kSourceIcon,
                             ImageStripMetrics::kSourceIcon);
        p.drawPixmap(iconRect, renderSvgIcon(m_icon, iconRect.size(), colors.primary, IconBlendMode::srcIn, devicePixelRatioF()));
        p.setFont(font);
        p.setPen(colors.text);
        // QRect::bottom() is the last row inside the rectangle, hence 11 for a gap of 10: an icon
        // of 68 at top 50 has bottom 117, and the text starts at 128, which is 50 + 68 + 10.
        p.drawText(QRect(0, iconRect.bottom() + 11, width(), textHeight), Qt::AlignCenter, m_text);
    }

private:
    QString m_icon;
    QString m_text;
    std::function<void()> m_onTap;
};

} // namespace

// Fills in the services the caller left empty and keeps those it set, so a caller can replace a
// single one. Afterwards all five can be called without a null test, which the strip's methods
// rely on.
ImagePickerServices completeImagePickerServices(ImagePickerServices services)
{
    if (!services.pickFiles)
        services.pickFiles = pickImageFilesWithDialog;
    if (!services.uploadLocalFile) {
        services.uploadLocalFile = [](QString path, workspace::UploadProgress progress)
            -> QCoro::Task<std::optional<workspace::UploadedFile>> {
            // Looked up on each call and not when the services are built, so a storage service
            // registered later is still found.
            auto storage = registeredCloudStorage();
            if (!storage)
                co_return std::nullopt;
            auto upload = storage->uploadLocalFile(std::move(path), std::move(progress));
            auto uploaded = co_await std::move(upload);
            co_return uploaded;
        };
    }
    if (!services.cacheImage) {
        services.cacheImage = [](QString address, bool sign) -> QCoro::Task<std::optional<QString>> {
            auto storage = registeredCloudStorage();
            if (!storage)
                co_return std::nullopt;
            auto fetch = storage->cacheRemoteImage(address, sign);
            const Result<QString> file = co_await fetch;
            // The reason for a failure ends in the log here; the caller just sees an empty
            // optional.
            if (!file.ok()) {
                logWarn(kStripTag + QStringLiteral("a picture could not be fetched: ") + file.error().message);
                co_return std::nullopt;
            }
            co_return file.value();
        };
    }
    if (!services.pickCloudImages)
        services.pickCloudImages = pickCloudImagesInDialog;
    if (!services.zoom)
        services.zoom = showZoomDialog;
    return services;
}

PublishImagePicker::PublishImagePicker(ImagePickerController* controller, Settings settings, ImagePickerActions actions,
                                       ImagePickerServices services, QWidget* parent)
    : QWidget(parent),
      m_controller(controller),
      m_settings(settings),
      m_actions(std::move(actions)),
      m_services(completeImagePickerServices(std::move(services)))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The policy hides Qt's own bar, but the bar object keeps its range and value. The slim bar
    // below and scrollImagesToEnd() both work through it.
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    // The row keeps the size rebuildTiles() gives it. A resizable widget would be fitted to the
    // viewport instead of following the tile count.
    m_scroll->setWidgetResizable(false);
    m_row = new QWidget;
    m_scroll->setWidget(m_row);
    // QScrollArea paints the widget it is given; the tiles sit on the field's own ground.
    m_row->setAutoFillBackground(false);
    column->addWidget(m_scroll);
    // The strip's own thin bar stays in view: it never hides after scrolling.
    auto* bar = new SlimScrollbar(m_scroll->horizontalScrollBar(), kScrollbarHeight, Qt::Horizontal, std::nullopt, this);
    bar->setHideDelay(std::numeric_limits<int>::max());
    column->addWidget(bar);
    setFixedHeight(m_settings.tileHeight + kStripExtra);
    // With this as the context object, the connection ends when the strip is destroyed, so the
    // lambda cannot run on a dead strip.
    if (m_controller)
        connect(m_controller, &ImagePickerController::changed, this, [this] { rebuildTiles(); });
    // The signal reports later changes, so slots that the controller already holds need this first
    // build.
    rebuildTiles();
}

ImageTileView* PublishImagePicker::tile(int index) const
{
    return index >= 0 && index < int(m_tiles.size()) ? m_tiles[std::size_t(index)] : nullptr;
}

// Adds or drops tiles at the end until there is one per slot, then refreshes them. Existing tiles
// are reused and keep their index, because a tile stands for a position and not for a particular
// picture; when a picture moves to another slot, refresh() loads it there. Without a controller
// the count is 0 and the strip is empty.
void PublishImagePicker::rebuildTiles()
{
    const int count = m_controller ? int(m_controller->slotList().size()) : 0;
    while (int(m_tiles.size()) > count) {
        delete m_tiles.back();
        m_tiles.pop_back();
    }
    while (int(m_tiles.size()) < count) {
        auto* view = new ImageTileView(this, m_controller, int(m_tiles.size()), m_settings, m_row);
        // Tiles sit side by side; each one's remove button reaches over its neighbour's corner.
        view->move(int(m_tiles.size()) * m_settings.tileWidth, 0);
        // A child created after its parent is already visible stays hidden until it is shown
        // explicitly.
        view->show();
        m_tiles.push_back(view);
    }
    // The extra overhang leaves room for the last tile's remove button. With three tiles 100 wide
    // they start at 0, 100 and 200, and the row is 300 plus the overhang wide.
    m_row->resize(count * m_settings.tileWidth + kRemoveOverhang, m_settings.tileHeight + kRemoveOverhang);
    for (int i = 0; i < count; ++i)
        m_tiles[std::size_t(i)]->refresh();
}

// Asks for the source of a picture and passes slot, index and replace on to chooseLocal() or
// chooseCloud(). While one source dialog is open, further requests are ignored, so m_sourceDialog
// has to be reset on every way out: in both button handlers and when the panel closes.
void PublishImagePicker::openImageDialog(int slot, std::optional<int> index, bool replace)
{
    if (m_sourceDialog)
        return;
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("imageSourceDialog"));
    content->setFixedSize(ImageStripMetrics::kSourceWidth, ImageStripMetrics::kSourceHeight);
    content->setAutoFillBackground(true);
    QPalette palette = content->palette();
    palette.setColor(QPalette::Window, appColors().surface);
    content->setPalette(palette);
    auto* row = new QHBoxLayout(content);
    const int pad = ImageStripMetrics::kSourcePadding;
    row->setContentsMargins(pad, pad, pad, pad);
    row->setSpacing(ImageStripMetrics::kSourceGap);
    // The dialog's handlers hold a guarded pointer, because the strip may be destroyed while the
    // dialog is up.
    QPointer<PublishImagePicker> self(this);
    auto local = [self, content, slot, index, replace] {
        closeModalPanel(content);
        if (!self)
            return;
        // Reset before the next step starts, so that the strip can open a source dialog again
        // without waiting for the panel's closed signal.
        self->m_sourceDialog = nullptr;
        self->chooseLocal(slot, index, replace);
    };
    auto cloud = [self, content, slot, index, replace] {
        closeModalPanel(content);
        if (!self)
            return;
        self->m_sourceDialog = nullptr;
        self->chooseCloud(slot, index, replace);
    };
    row->addWidget(new ImageSourceButton(QStringLiteral("assets/icons/image_picker/local_upload.svg"),
                                         QStringLiteral("从本地上传"), local, content));
    row->addWidget(new ImageSourceButton(QStringLiteral("assets/icons/image_picker/cloud_library.svg"),
                                         QStringLiteral("我的云图库"), cloud, content));
    ModalPanelSettings settings;
    settings.transitionMs = ImageStripMetrics::kDialogMs;
    ModalPanel* panel = openModalPanel(content, this, settings);
    m_sourceDialog = content;
    // Covers closing the dialog without a choice. The comparison keeps a late signal from an old
    // panel from clearing the pointer to a newer dialog.
    connect(panel, &ModalPanel::closed, this, [self, content] {
        if (self && self->m_sourceDialog == content)
            self->m_sourceDialog = nullptr;
    });
}

// Replacing takes precedence over the custom setting; otherwise custom allows several files and
// the plain mode one. The returned tasks are dropped on purpose: a QCoro task starts at once and
// runs on after its Task object is gone.
void PublishImagePicker::chooseLocal(int slot, std::optional<int> index, bool replace)
{
    if (replace)
        (void)replaceImageFromLocalFile(slot, index.value_or(slot));
    else if (m_settings.custom)
        (void)addImagesFromLocalFiles(slot);
    else
        (void)addImageFromLocalFile(slot);
}

// Waits for the cloud dialog, then adds or replaces. The slot, index and flag are parameters held
// in the coroutine frame, so they outlast the wait, whereas the strip itself may not and is
// checked before it is used again.
QCoro::Task<void> PublishImagePicker::chooseCloud(int slot, std::optional<int> index, bool replace)
{
    QPointer<PublishImagePicker> self(this);
    auto pick = m_services.pickCloudImages(this);
    CloudImageChoice choice = co_await pick;
    if (!self)
        co_return;
    if (replace) {
        auto task = replaceImageFromCloud(slot, index.value_or(slot), std::move(choice));
        co_await task;
    } else {
        auto task = addImagesFromCloud(slot, std::move(choice));
        co_await task;
    }
}

// Uploads one file while the slot shows it as uploading. After the wait it touches the controller
// and no member of the strip, so the uploading mark is taken off even if the strip has been
// destroyed meanwhile. Success and failure both pass through that reset; a failed upload returns
// an empty optional.
QCoro::Task<std::optional<workspace::UploadedFile>> PublishImagePicker::uploadPickedImage(int slot, QString path)
{
    QPointer<ImagePickerController> controller(m_controller);
    if (!controller)
        co_return std::nullopt;
    controller->setSlotUploading(slot, true, path);
    // The progress callback may still be called after the controller is gone, so it captures the
    // guarded pointer and not the strip.
    auto upload = m_services.uploadLocalFile(path, [controller, slot](const QString&, double fraction) {
        if (controller)
            controller->setSlotProgress(slot, fraction);
    });
    std::optional<workspace::UploadedFile> uploaded = co_await upload;
    if (controller)
        controller->setSlotUploading(slot, false);
    co_return uploaded;
}

QCoro::Task<void> PublishImagePicker::addImageFromLocalFile(int slot)
{
    auto add = addLocalFiles(slot, m_services.pickFiles(this, false));
    co_await add;
}

QCoro::Task<void> PublishImagePicker::addImagesFromLocalFiles(int slot)
{
    QStringList files = m_services.pickFiles(this, true);
    if (m_settings.custom && m_controller) {
        // Cuts the selection to the free places before anything is uploaded: with a maximum of 9,
        // 7 filled and 5 files picked, the first 2 go on. The lower bound of 0 matters because
        // mid() takes a negative length as "to the end" and would return the whole list.
        const int room = std::max(0, m_controller->maximumCount() - m_controller->filledSlotCount());
        files = files.mid(0, room);
    }
    auto add = addLocalFiles(slot, std::move(files));
    co_await add;
}

// Shared end of both local add paths. An empty selection returns without a signal; otherwise
// actionFinished is emitted once after the last file, even if some of the files were skipped.
QCoro::Task<void> PublishImagePicker::addLocalFiles(int slot, QStringList files)
{
    QPointer<PublishImagePicker> self(this);
    if (files.isEmpty() || !m_controller)
        co_return;
    // Each file in turn goes through the tapped tile; a failed upload is skipped.
    for (const QString& file : files) {
        auto upload = uploadPickedImage(slot, file);
        // Waiting here keeps the uploads one after another, so the single tapped tile shows the
        // progress of one file at a time and pictures are added in the order picked.
        const std::optional<workspace::UploadedFile> uploaded = co_await upload;
        if (!self)
            co_return;
        if (!uploaded || !m_actions.onAdd)
            continue;
        auto add = m_actions.onAdd(slot, PickedImage {uploaded->objectKey, uploaded->url});
        const std::optional<QString> id = co_await add;
        if (!self)
            co_return;
        // A local file needs the owner's record: without an id it is not added.
        if (id && m_controller)
            m_controller->addImage(*id, uploaded->url);
    }
    scrollAfterAdd();
    Q_EMIT actionFinished();
}

QCoro::Task<void> PublishImagePicker::replaceImageFromLocalFile(int slot, int index)
{
    QPointer<PublishImagePicker> self(this);
    const QStringList files = m_services.pickFiles(this, false);
    if (files.isEmpty() || !m_controller)
        co_return;
    // Read before the upload starts, since the slot may hold something else by the time the wait
    // ends. The owner is told which entry the new picture takes the place of.
    const std::optional<ImageEntry> old = slotEntry(slot);
    auto upload = uploadPickedImage(slot, files.front());
    const std::optional<workspace::UploadedFile> uploaded = co_await upload;
    if (!self || !uploaded)
        co_return;
    // The owner's callback is optional here, unlike when adding a local file: without it the
    // picture is still swapped in the controller. When it is set, the swap waits until it has
    // finished.
    if (m_actions.onReplace) {
        auto replace = m_actions.onReplace(index, PickedImage {uploaded->objectKey, uploaded->url}, old);
        co_await replace;
        if (!self)
            co_return;
    }
    if (m_controller)
        m_controller->updateImageAt(index, uploaded->url);
    Q_EMIT actionFinished();
}

// Cloud pictures are already stored, so nothing is uploaded and the slot is never marked as
// uploading. In contrast to local files, a picture without an id from the owner is still added,
// with an empty id.
QCoro::Task<void> PublishImagePicker::addImagesFromCloud(int slot, CloudImageChoice choice)
{
    QPointer<PublishImagePicker> self(this);
    // These names refer into the by-value parameter, which lives in the coroutine frame, so they
    // stay valid across the waits below.
    const auto& [keys, addresses] = choice;
    for (int i = 0; i < addresses.size(); ++i) {
        // The two lists are matched by position and the addresses decide the count: with 2 keys
        // and 3 addresses the third picture gets an empty key.
        const PickedImage picked {i < keys.size() ? keys[i] : QString(), addresses[i]};
        std::optional<QString> id;
        if (m_actions.onAdd) {
            auto add = m_actions.onAdd(slot, picked);
            id = co_await add;
            if (!self)
                co_return;
        }
        if (m_controller && m_controller->canAddMoreImages())
            m_controller->addImage(id.value_or(QString()), picked.url);
    }
    if (!addresses.isEmpty())
        scrollAfterAdd();
    Q_EMIT actionFinished();
}

QCoro::Task<void> PublishImagePicker::replaceImageFromCloud(int slot, int index, CloudImageChoice choice)
{
    QPointer<PublishImagePicker> self(this);
    const auto& [keys, addresses] = choice;
    if (addresses.isEmpty() || !m_controller)
        co_return;
    const std::optional<ImageEntry> old = slotEntry(slot);
    // One tile takes one picture, so the first of the choice is used and any others are ignored.
    // value(0) yields an empty string when there are no keys, where indexing would be out of
    // bounds.
    const PickedImage picked {keys.value(0), addresses.front()};
    if (m_actions.onReplace) {
        auto replace = m_actions.onReplace(index, picked, old);
        co_await replace;
        if (!self)
            co_return;
    }
    if (m_controller)
        m_controller->updateImageAt(index, picked.url);
    Q_EMIT actionFinished();
}

// Returns a copy, so callers can keep the entry across waits and after the slot has changed. An
// index outside the list and a slot without an entry look the same to them.
std::optional<ImageEntry> PublishImagePicker::slotEntry(int slot) const
{
    if (!m_controller || slot < 0 || slot >= int(m_controller->slotList().size()))
        return std::nullopt;
    return m_controller->slotList()[std::size_t(slot)].entry;
}

void PublishImagePicker::removeSlotImage(int slot)
{
    if (!m_controller || slot < 0 || slot >= int(m_controller->slotList().size()))
        return;
    const std::optional<ImageEntry> entry = slotEntry(slot);
    // The owner's callback runs synchronously up to its first suspension and could destroy the
    // strip there, so the members are checked again after it.
    QPointer<PublishImagePicker> self(this);
    if (m_actions.onRemove)
        (void)m_actions.onRemove(entry); // the owner's request runs on; the tile goes at once
    if (!self || !m_controller)
        return;
    m_controller->removeImage(entry);
    Q_EMIT actionFinished();
}

void PublishImagePicker::zoomImage(const QString& file)
{
    if (!file.isEmpty())
        m_services.zoom(this, file);
}

// Scrolls in custom mode only. The timer is bound to this, so the delayed call is dropped if the
// strip goes away first.
void PublishImagePicker::scrollAfterAdd()
{
    if (!m_settings.custom)
        return;
    QTimer::singleShot(kScrollDelayMs, this, [this] { scrollImagesToEnd(); });
}

void PublishImagePicker::scrollImagesToEnd()
{
    QScrollBar* bar = m_scroll ? m_scroll->horizontalScrollBar() : nullptr;
    if (!bar) {
        logDebug(QStringLiteral("ScrollController is not attached to any scroll views."));
        return;
    }
    animateScrollToEnd(bar, kScrollDurationMs);
}

// The widget is larger than its card by the overhang, at the top and on the right; that margin
// lets the remove button stick out over the card's corner. The strip is used unchecked by the
// button handlers, so it has to outlive the tile.
ImageTileView::ImageTileView(PublishImagePicker* strip, ImagePickerController* controller, int index,
                             PublishImagePickerSettings settings, QWidget* parent)
    : QWidget(parent), m_strip(strip), m_controller(controller), m_index(index), m_settings(settings)
{
    setObjectName(QStringLiteral("imageTile"));
    const int overhang = PublishImagePicker::kRemoveOverhang;
    setFixedSize(m_settings.tileWidth + overhang, m_settings.tileHeight + overhang);
    // A sixth of the tile's width: a tile 90 wide gets an icon of 15 and a button of 19.
    const double iconSize = m_settings.tileWidth / 9.0 * 1.5;
    AppIconButton::Options look;
    look.iconSize = iconSize;
    look.iconColor = Qt::white;
    look.hoverIconColor = QColor(0xF4, 0x43, 0x36);
    // The handler reads m_index when tapped, so it follows a later setIndex().
    m_remove = new AppIconButton(iconSize + 4, kRemoveIcon, [this] { m_strip->removeSlotImage(m_index); }, look, this);
    m_remove->setObjectName(QStringLiteral("imageTileRemove"));
    m_remove->move(width() - int(iconSize + 4), 0);
    m_centre = new QWidget(this);
    auto* row = new QHBoxLayout(m_centre);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto textButton = [this](const QString& text, std::function<void()> onTap) {
        AppButtonOptions options;
        options.text = text;
        options.textColor = Qt::white;
        options.foregroundColor = Qt::white;
        options.backgroundColor = Qt::transparent;
        options.borderColor = Qt::transparent;
        auto* button = new AppButton(ButtonSize::small, ButtonType::none, options, m_centre);
        button->setOnTap(std::move(onTap));
        return button;
    };
    m_zoom = textButton(translate(QStringLiteral("imagePicker.zoom")), [this] {
        if (const ImageSlot* s = slot())
            m_strip->zoomImage(s->file);
    });
    m_replace = textButton(translate(QStringLiteral("imagePicker.replace")),
                           [this] { m_strip->openImageDialog(m_index, m_index, true); });
    row->addWidget(m_zoom);
    row->addWidget(m_replace);
    // An explicitly hidden child stays hidden when its parent is shown, so refresh() can toggle
    // m_centre without bringing this button back.
    m_replace->setVisible(!m_settings.hideReplace);
    m_centre->adjustSize();
    refresh();
}

// Changes the number alone; the tile keeps its old look until refresh() reads the new slot.
void ImageTileView::setIndex(int index)
{
    m_index = index;
}

// Null when there is no controller or the index has no slot. The pointer leads into the
// controller's list and may dangle once that list changes, so callers fetch it anew and do not
// store it.
const ImageSlot* ImageTileView::slot() const
{
    if (!m_controller || m_index < 0 || m_index >= int(m_controller->slotList().size()))
        return nullptr;
    return &m_controller->slotList()[std::size_t(m_index)];
}

QRect ImageTileView::cardRect() const
{
    return QRect(0, PublishImagePicker::kRemoveOverhang, m_settings.tileWidth, m_settings.tileHeight);
}

void ImageTileView::refresh()
{
    const ImageSlot* s = slot();
    const QString file = s ? s->file : QString();
    // Refreshing happens on every change in the controller, so the image is decoded again only
    // when the path differs. An unreadable file leaves the image null, and paintEvent() then draws
    // the placeholder.
    if (file != m_shownFile) {
        m_shownFile = file;
        m_picture = QImage();
        if (!file.isEmpty() && !m_picture.load(file))
            logWarn(kStripTag + QStringLiteral("the picture %1 cannot be read").arg(file));
    }
    const bool filled = s && !s->file.isEmpty();
    const bool veiled = filled && s->hovered;
    m_remove->setVisible(veiled);
    m_centre->setVisible(veiled);
    // The size has to be settled before the move below, which uses it to centre the buttons on the
    // card and not on the larger widget.
    m_centre->adjustSize();
    const QRect card = cardRect();
    m_centre->move(card.center().x() - m_centre->width() / 2, card.center().y() - m_centre->height() / 2);
    m_remove->raise();
    setCursor(filled ? Qt::ArrowCursor : Qt::PointingHandCursor);
    update();
}

// Paints from back to front: lift, picture or placeholder, upload veil with its ring, hover veil.
// All but the lift are clipped to the rounded card.
void ImageTileView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const AppColors& colors = appColors();
    const QRectF card = QRectF(cardRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(card, ImageStripMetrics::kCardRadius, ImageStripMetrics::kCardRadius);
    // The card's raised look: a soft edge below it.
    QPainterPath lift;
    lift.addRoundedRect(card.translated(0, 1.5), ImageStripMetrics::kCardRadius, ImageStripMetrics::kCardRadius);
    p.fillPath(lift, QColor(0, 0, 0, 28));
    const ImageSlot* s = slot();
    p.save();
    p.setClipPath(shape);
    if (s && !s->file.isEmpty() && !m_picture.isNull()) {
        // Scales the picture to cover the card, leaving the clip to cut the excess: 400 by 200 in
        // a 100 by 100 area becomes 200 by 100, and 50 is lost on each side.
        const QSizeF scaled = QSizeF(m_picture.size()).scaled(card.size(), Qt::KeepAspectRatioByExpanding);
        p.drawImage(QRectF(card.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled), m_picture);
    } else {
        p.fillRect(card, colors.hover);
        const IconAsset icon = s && s->fetchFailed ? kFetchFailedIcon : kAddPhotoIcon;
        // The icon shrinks on small cards to keep a margin: a shorter side of 48 gives 40, and
        // from 58 upwards it stays at 50.
        const int size = std::min(ImageStripMetrics::kAddIcon, int(std::min(card.width(), card.height())) - 8);
        const QRect iconRect(int(card.center().x()) - size / 2, int(card.center().y()) - size / 2, size, size);
        p.drawPixmap(iconRect, renderSvgIcon(icon, iconRect.size(), colors.hint, IconBlendMode::srcIn, devicePixelRatioF()));
    }
    if (s && s->uploading) {
        p.fillRect(card, QColor(0, 0, 0, 128));
        const double d = std::min(36.0, std::min(card.width(), card.height()) / 2);
        const QRectF ring(card.center().x() - d / 2, card.center().y() - d / 2, d, d);
        p.setPen(QPen(QColor(0xBD, 0xBD, 0xBD), 3));
        p.drawEllipse(ring);
        p.setPen(QPen(colors.primary, 3, Qt::SolidLine, Qt::RoundCap));
        // Qt counts angles in sixteenths of a degree, counter-clockwise from three o'clock. The
        // arc therefore starts at the top, and the negative span runs clockwise: a progress of
        // 0.25 gives -1440, a quarter turn.
        p.drawArc(ring, 90 * 16, -int(360 * 16 * s->progress));
    }
    if (s && !s->file.isEmpty() && s->hovered)
        p.fillRect(card, QColor(0, 0, 0, 128));
    p.restore();
}

void ImageTileView::enterEvent(QEnterEvent*)
{
    // Neighbouring tiles overlap by the overhang, so the hovered one must be on top for its remove
    // button to be visible and clickable.
    raise();
    if (m_controller)
        m_controller->setSlotHovered(m_index, true);
}

void ImageTileView::leaveEvent(QEvent*)
{
    if (m_controller)
        m_controller->setSlotHovered(m_index, false);
}

// A left click on the card of an empty slot opens the source dialog. Clicks in the overhang are
// ignored, and a filled tile is handled through its own buttons.
void ImageTileView::mouseReleaseEvent(QMouseEvent* event)
{
    const ImageSlot* s = slot();
    if (event->button() != Qt::LeftButton || !cardRect().contains(event->position().toPoint()) || !s)
        return;
    if (s->file.isEmpty())
        m_strip->openImageDialog(m_index);
}

// Starts with the whole picture visible and centred, and allows zooming up to twice the scale that
// covers the box. A 1600 by 800 picture in an 800 by 800 box has fit 0.5 and cover 1, so the scale
// ranges from 0.5 to 2 and the offset starts at (0, 200). If the file cannot be read, the image
// stays null: the view is black and zoomBy() returns early, which avoids dividing by a scale that
// was not set up here.
LocalImageZoomView::LocalImageZoomView(const QString& file, QSize box, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("imageZoomView"));
    setFixedSize(box);
    setCursor(Qt::OpenHandCursor);
    if (!m_image.load(file)) {
        logWarn(kStripTag + QStringLiteral("the picture %1 cannot be read for zooming").arg(file));
        return;
    }
    const double fit = std::min(double(box.width()) / m_image.width(), double(box.height()) / m_image.height());
    const double cover = std::max(double(box.width()) / m_image.width(), double(box.height()) / m_image.height());
    m_minimum = fit;
    m_maximum = 2 * cover;
    m_scale = fit;
    m_offset = QPointF((box.width() - m_image.width() * fit) / 2, (box.height() - m_image.height() * fit) / 2);
}

// Zooms while the picture's point under the cursor stays in place. From scale 0.5 and offset (0,
// 200), doubling around (400, 400) finds image point (800, 400) and sets the offset to (-400, 0),
// which maps that point back to (400, 400).
void LocalImageZoomView::zoomBy(double factor, QPointF around)
{
    if (m_image.isNull())
        return;
    const double next = std::clamp(m_scale * factor, m_minimum, m_maximum);
    // Must be worked out with the old scale, before m_scale is overwritten.
    const QPointF inImage = (around - m_offset) / m_scale;
    m_scale = next;
    m_offset = around - inImage * m_scale;
    update();
}

void LocalImageZoomView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!m_image.isNull())
        p.drawImage(QRectF(m_offset, QSizeF(m_image.size()) * m_scale), m_image);
}

void LocalImageZoomView::wheelEvent(QWheelEvent* event)
{
    // The exponent makes equal turns up and down cancel out as long as no limit is hit. A usual
    // wheel notch of 120 zooms by about 1.2, and finer touchpad steps give proportionally smaller
    // factors.
    zoomBy(std::pow(1.0015, event->angleDelta().y()), event->position());
}

void LocalImageZoomView::mousePressEvent(QMouseEvent* event)
{
    m_dragFrom = event->position();
}

void LocalImageZoomView::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    m_offset += event->position() - m_dragFrom;
    // Moved along with the cursor, so each event adds just the distance since the previous one;
    // keeping the press position would add the whole path again every time.
    m_dragFrom = event->position();
    update();
}

} // namespace ltt::publish

#include "moc_publish_image_picker.cpp"
