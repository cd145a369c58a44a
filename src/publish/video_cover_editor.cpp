/*
 * Shows the cover of a video in an image tile, with a button that opens a dialog to crop a frame
 * as the new cover. The automatic first cover and a confirmed crop take the same path: the bytes
 * are uploaded, the owner's callback is told of the result, and only then does setCover change
 * m_cover, rebuild the tile and emit coverChanged. Uploads and callbacks are awaited, so the
 * editor or its dialog may be gone when they return; the coroutines hold QPointers and test them
 * again after the wait.
 */
#include "publish/video_cover_editor.h"

#include "core/logging.h"
#include "kit/buttons.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "kit/toasts.h"
#include "publish/cover_from_video_dialog.h"
#include "workspace/cloud_storage_service.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace ltt::publish {

namespace {
constexpr int kDialogButtonWidth = 96;
const QString kCoverTag = QStringLiteral("[VideoCoverEditor] ");
const QString kAddRefused = QStringLiteral("封面添加失败，请重试");
const QString kReplaceRefused = QStringLiteral("封面替换失败，请重试");
}

UploadNamedBytes uploadNamedBytes(std::shared_ptr<workspace::CloudStorageService> service)
{
    // The captured service lives in the returned callable, not in the running task, so whoever
    // calls it must keep the callable until the task has finished. The coroutines below do so by
    // copying their options.
    return [service](QString fileName, QByteArray bytes) -> QCoro::Task<std::optional<workspace::UploadedFile>> {
        auto task = service->uploadToCloudSpace(std::move(fileName), std::move(bytes));
        auto uploaded = co_await std::move(task);
        co_return uploaded;
    };
}

VideoCoverEditor::VideoCoverEditor(Options options, QWidget* parent) : QWidget(parent), m_options(std::move(options))
{
    setObjectName(QStringLiteral("videoCoverEditor"));
    setFixedWidth(kWidth);
    m_options.services = completeImagePickerServices(std::move(m_options.services));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(8);
    AppButtonOptions look;
    look.text = QStringLiteral("截取封面");
    look.icon = new SvgIcon(QStringLiteral("assets/icons/image_picker/capture.svg"), 12, QColor(Qt::white),
                            IconBlendMode::srcIn);
    auto* button = new AppButton(ButtonSize::small, ButtonType::primary, look, this);
    button->setObjectName(QStringLiteral("captureCoverButton"));
    button->setOnTap([this] { openCoverDialog(); });
    auto* buttonBox = new QWidget(this);
    buttonBox->setFixedWidth(kTileWidth);
    auto* buttonRow = new QHBoxLayout(buttonBox);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->addWidget(button, 0, Qt::AlignCenter);
    m_column->addWidget(buttonBox);
    m_column->addStretch();

    if (m_options.cover)
        setCover(m_options.cover);
    else {
        // The empty tile is built first, so there is something to show while the frame is grabbed
        // and uploaded. The capture runs on by itself; nobody waits for its task.
        rebuildTile();
        captureFirstFrameCover();
    }
}

VideoCoverEditor::~VideoCoverEditor()
{
    // The dialog's parent is the window, not this editor, so it would outlive the editor with a
    // confirm button that still calls into it.
    if (m_dialog)
        delete m_dialog.data();
}

CoverFromVideoDialog* VideoCoverEditor::coverDialog() const
{
    return m_dialogContent;
}

AppIconButton* VideoCoverEditor::removeButton() const
{
    ImageTileView* tile = m_tile ? m_tile->strip()->tile(0) : nullptr;
    return tile ? tile->removeButton() : nullptr;
}

QString VideoCoverEditor::coverFileName() const
{
    // The clock can be supplied through the options; a time of 1700000000 gives
    // cover_1700000000.jpg.
    const qint64 now = m_options.unixSeconds ? m_options.unixSeconds() : QDateTime::currentSecsSinceEpoch();
    return QStringLiteral("cover_%1.jpg").arg(now);
}

void VideoCoverEditor::setCover(std::optional<CoverSlot> cover)
{
    m_cover = std::move(cover);
    rebuildTile();
    Q_EMIT coverChanged();
}

void VideoCoverEditor::showStoredCover(std::optional<CoverSlot> cover)
{
    // setCover emits coverChanged even for an equal cover. Comparing first lets an owner hand back
    // the cover it was just told of without setting off another signal.
    if (cover != m_cover)
        setCover(std::move(cover));
}

void VideoCoverEditor::rebuildTile()
{
    // The tile is keyed by the cover's address: a new cover starts it afresh.
    const QString key = m_cover ? m_cover->url : QString();
    // m_tile is tested as well because the key of no cover is the empty string, which alone could
    // not tell an empty tile from one not built yet.
    if (m_tile && key == m_tileKey)
        return;
    m_tileKey = key;
    // The old tile may be the caller (its own remove button): it goes once the call is over.
    if (m_tile) {
        m_tile->hide();
        m_tile->deleteLater();
    }
    ImagePickerField::Settings tile;
    tile.coverType = CoverType::Single;
    tile.title = m_options.title;
    tile.width = kWidth;
    tile.labelWidth = 40;
    tile.tileWidth = kTileWidth;
    tile.tileHeight = kTileHeight;
    tile.maximumCount = 5;
    if (m_cover)
        tile.images = {*m_cover};
    tile.baseHeight = m_options.baseHeight;
    tile.services = m_options.services;
    const Options& options = m_options;
    // Add and replace only pass the picked image on to the owner. m_cover keeps its value until
    // setCover is called, for example through showStoredCover.
    tile.actions.onAdd = [onAdd = options.onAdd](int, PickedImage image) -> QCoro::Task<std::optional<QString>> {
        if (!onAdd)
            co_return std::nullopt;
        auto add = onAdd(image.key, image.url);
        co_return co_await add;
    };
    tile.actions.onReplace = [onReplace = options.onReplace](int, PickedImage image,
                                                             std::optional<ImageEntry> old) -> QCoro::Task<void> {
        if (!onReplace)
            co_return;
        auto replace = onReplace(image.key, image.url, old.value_or(ImageEntry {}));
        co_await std::move(replace);
    };
    QPointer<VideoCoverEditor> self(this);
    tile.actions.onRemove = [self](std::optional<ImageEntry>) -> QCoro::Task<void> {
        if (self) {
            auto remove = self->removeCover();
            co_await remove;
        }
    };
    m_tile = new ImagePickerField(std::move(tile), this);
    // Index 0 puts the tile above the capture button, which the constructor has already added to
    // the column.
    m_column->insertWidget(0, m_tile);
}

QCoro::Task<void> VideoCoverEditor::captureFirstFrameCover()
{
    if (m_options.videoPath.isEmpty() || !m_options.upload)
        co_return;
    QPointer<VideoCoverEditor> self(this);
    // The callbacks are copied into the coroutine, since m_options goes away with the editor while
    // a capture or upload may still be running.
    const Options options = m_options;
    auto capture = captureFrameNearEnd(options.capture, options.videoPath, 0, 0);
    const std::optional<QByteArray> frame = co_await capture;
    // The editor is tested before coverFileName, which reads its members.
    if (!self || !frame)
        co_return;
    auto upload = options.upload(coverFileName(), *frame);
    const std::optional<workspace::UploadedFile> uploaded = co_await upload;
    // A cover chosen or stored while the frame was on its way is not overwritten by it.
    if (!self || !uploaded || self->m_cover)
        co_return;
    std::optional<QString> id;
    if (options.onAdd) {
        auto add = options.onAdd(uploaded->objectKey, uploaded->url);
        id = co_await add;
    }
    logDebug(QStringLiteral("视频第一帧封面上传完成，id: %1, url: %2").arg(id.value_or(QString()), uploaded->url));
    // Without an id from onAdd the uploaded picture has no entry on the owner's side, so the tile
    // stays empty.
    if (self && id)
        self->setCover(CoverSlot {*id, uploaded->url});
}

void VideoCoverEditor::openCoverDialog()
{
    if (m_dialog) {
        m_dialog->raise();
        return;
    }
    auto* dialog = new QDialog(window());
    // Closing deletes the dialog, so the next press of the capture button builds a new one with
    // fresh content instead of raising the old.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("封面编辑"));
    QPalette palette = dialog->palette();
    palette.setColor(QPalette::Window, appColors().surface);
    dialog->setPalette(palette);
    dialog->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(16);
    auto* title = new QLabel(QStringLiteral("封面编辑"), dialog);
    QFont font = title->font();
    font.setPixelSize(18);
    font.setWeight(QFont::Medium);
    title->setFont(font);
    column->addWidget(title);
    CoverFromVideoDialog::Options content;
    content.capture = m_options.capture;
    content.player = m_options.player;
    m_dialogContent = new CoverFromVideoDialog(m_options.videoPath, content, dialog);
    connect(dialog, &QDialog::finished, m_dialogContent, &CoverFromVideoDialog::stop);
    column->addWidget(m_dialogContent, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new AppButton(ButtonSize::medium, ButtonType::outline, QStringLiteral("取消"), [dialog] { dialog->close(); },
                                 dialog);
    auto* confirm = new AppButton(ButtonSize::medium, ButtonType::primary, QStringLiteral("确定"),
                                  [this] { (void)confirmCoverEdit(); }, dialog);
    m_confirmButton = confirm;
    // Until a frame was grabbed and cropped there is nothing to confirm; a video no frame can be
    // grabbed from keeps it so.
    const auto followCrop = [confirm, content = QPointer<CoverFromVideoDialog>(m_dialogContent)] {
        confirm->setEnabled(content && !content->croppedCover().isEmpty());
    };
    // Called once by hand, because the signal reports only later changes and the button would
    // otherwise start enabled.
    followCrop();
    connect(m_dialogContent, &CoverFromVideoDialog::croppedCoverChanged, confirm, followCrop);
    for (AppButton* button : {cancel, confirm}) {
        button->setFixedWidth(kDialogButtonWidth);
        buttons->addWidget(button);
    }
    column->addLayout(buttons);
    m_dialog = dialog;
    dialog->show();
}

void VideoCoverEditor::setConfirming(QDialog* dialog)
{
    m_confirming = dialog;
    if (m_confirmButton)
        m_confirmButton->setLoading(dialog != nullptr);
}

QCoro::Task<void> VideoCoverEditor::confirmCoverEdit()
{
    // A second press is ignored while the same dialog's upload runs. A dialog opened after an
    // earlier one was closed can be confirmed even if that upload is still under way.
    if (!m_dialogContent || !m_options.upload || (m_confirming && m_confirming == m_dialog))
        co_return;
    const QByteArray cover = m_dialogContent->croppedCover();
    // Before the crop box has drawn its first picture there is nothing to upload.
    if (cover.isEmpty())
        co_return;
    QPointer<VideoCoverEditor> self(this);
    const QPointer<QDialog> dialog = m_dialog;
    // The dialog stops its content when it finishes, however it closes: that is the cancel.
    const QPointer<CoverFromVideoDialog> content = m_dialogContent;
    // Content already destroyed counts as cancelled too, which covers a dialog deleted after
    // closing.
    const auto cancelled = [content] { return !content || content->isStopped(); };
    setConfirming(dialog);
    // Runs at every exit after this point, so a failed upload also ends the loading state. The
    // comparison keeps a late press of a closed dialog from clearing the state of a newer one.
    const auto pressEnded = qScopeGuard([self, dialog] {
        if (self && self->m_confirming == dialog)
            self->setConfirming(nullptr);
    });
    const Options options = m_options;
    auto upload = options.upload(coverFileName(), cover);
    const std::optional<workspace::UploadedFile> uploaded = co_await std::move(upload);
    if (!self || !uploaded || cancelled())
        co_return;
    // Decided after the upload, not before: if the automatic first cover arrived meanwhile, the
    // crop replaces it instead of being added beside it.
    if (!m_cover) {
        logDebug(QStringLiteral("视频抽取封面完成，新增 url: ") + uploaded->url);
        std::optional<QString> id;
        if (options.onAdd) {
            auto add = options.onAdd(uploaded->objectKey, uploaded->url);
            id = co_await std::move(add);
        }
        // Only the editor is tested now, not the cancel: the owner has already been given the
        // cover, so the tile follows it even if the dialog was closed during the wait.
        if (!self)
            co_return;
        if (!id) {
            logWarn(kCoverTag + QStringLiteral("the cover was not added: ") + uploaded->url);
            // The dialog stays open after a refusal, so the user can press again. If it is already
            // gone, the message goes to the editor.
            showErrorToast(dialog ? static_cast<QWidget*>(dialog.data()) : self.data(), kAddRefused);
            co_return;
        }
        self->setCover(CoverSlot {*id, uploaded->url});
    } else {
        logDebug(QStringLiteral("视频抽取封面完成，替换 url: ") + uploaded->url);
        // Copied because m_cover can change while the owner replaces it. The id survives and only
        // the address changes: id 7 with address A becomes id 7 with address B.
        const CoverSlot old = *m_cover;
        bool replaced = false;
        if (options.onReplace) {
            auto replace = options.onReplace(uploaded->objectKey, uploaded->url, old);
            replaced = co_await std::move(replace);
        }
        if (!self)
            co_return;
        if (!replaced) {
            logWarn(kCoverTag + QStringLiteral("the cover was not replaced: ") + uploaded->url);
            showErrorToast(dialog ? static_cast<QWidget*>(dialog.data()) : self.data(), kReplaceRefused);
            co_return;
        }
        self->setCover(CoverSlot {old.id, uploaded->url});
    }
    if (dialog)
        dialog->close();
}

QCoro::Task<void> VideoCoverEditor::removeCover()
{
    if (!m_cover)
        co_return;
    QPointer<VideoCoverEditor> self(this);
    // The owner gets a copy, as m_cover may change during the wait. Without an onRemove callback
    // the cover is just cleared here.
    const CoverSlot cover = *m_cover;
    if (m_options.onRemove) {
        auto remove = m_options.onRemove(cover);
        co_await remove;
    }
    if (self)
        self->setCover(std::nullopt);
}

} // namespace ltt::publish

#include "moc_video_cover_editor.cpp"
