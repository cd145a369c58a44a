#include "publish/video_cover_editor.h"

#include "core/logging.h"
#include "publish/cover_from_video_dialog.h"
#include "shell/kit/buttons.h"
#include "shell/kit/theme.h"
#include "workspace/cloud_storage_service.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace ltt::publish {

namespace {
constexpr int kDialogButtonWidth = 96;
constexpr int kRemoveButtonSize = 20;
}

UploadNamedBytes uploadNamedBytes(std::shared_ptr<workspace::CloudStorageService> service)
{
    return [service](QString fileName, QByteArray bytes) -> QCoro::Task<std::optional<workspace::UploadedFile>> {
        auto task = service->uploadToCloudSpace(std::move(fileName), std::move(bytes));
        co_return co_await task;
    };
}

VideoCoverEditor::VideoCoverEditor(Options options, QWidget* parent) : QWidget(parent), m_options(std::move(options))
{
    setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, kTileHeight + 8, 0, 0);
    auto* button = new AppButton(ButtonSize::small, ButtonType::primary, QStringLiteral("截取封面"),
                                 [this] { openCoverDialog(); }, this);
    auto* buttonBox = new QHBoxLayout;
    buttonBox->setContentsMargins(0, 0, kWidth - kTileWidth, 0);
    buttonBox->addWidget(button, 0, Qt::AlignCenter);
    column->addLayout(buttonBox);
    column->addStretch();
    AppIconButton::Options look;
    look.color = QColor(0, 0, 0, 120);
    look.hoverColor = QColor(0, 0, 0, 170);
    look.iconColor = Qt::white;
    look.hoverIconColor = Qt::white;
    look.iconSize = 12;
    m_removeButton = new AppIconButton(kRemoveButtonSize, QStringLiteral("assets/icons/16x/close.svg"),
                                       [this] { (void)removeCover(); }, look, this);
    m_removeButton->move(kTileWidth - kRemoveButtonSize - 4, 4);
    m_removeButton->hide();

    if (m_options.cover)
        setCover(m_options.cover, {});
    else
        captureFirstFrameCover();
}

VideoCoverEditor::~VideoCoverEditor()
{
    if (m_dialog)
        delete m_dialog.data();
}

QString VideoCoverEditor::coverFileName() const
{
    const qint64 now = m_options.unixSeconds ? m_options.unixSeconds() : QDateTime::currentSecsSinceEpoch();
    return QStringLiteral("cover_%1.jpg").arg(now);
}

void VideoCoverEditor::setCover(std::optional<CoverSlot> cover, const QByteArray& picture)
{
    m_cover = std::move(cover);
    m_picture = QImage();
    if (m_cover)
        m_picture.loadFromData(picture);
    m_removeButton->setVisible(m_cover.has_value());
    update();
    Q_EMIT coverChanged();
}

QCoro::Task<void> VideoCoverEditor::captureFirstFrameCover()
{
    if (m_options.videoPath.isEmpty() || !m_options.upload)
        co_return;
    QPointer<VideoCoverEditor> self(this);
    const Options options = m_options;
    auto capture = captureFrameNearEnd(options.capture, options.videoPath, 0, 0);
    const std::optional<QByteArray> frame = co_await capture;
    if (!self || !frame)
        co_return;
    auto upload = options.upload(coverFileName(), *frame);
    const std::optional<workspace::UploadedFile> uploaded = co_await upload;
    if (!self || !uploaded)
        co_return;
    std::optional<QString> id;
    if (options.onAdd) {
        auto add = options.onAdd(uploaded->objectKey, uploaded->url);
        id = co_await add;
    }
    logDebug(QStringLiteral("视频第一帧封面上传完成，id: %1, url: %2").arg(id.value_or(QString()), uploaded->url));
    if (self && id)
        self->setCover(CoverSlot {*id, uploaded->url}, *frame);
}

void VideoCoverEditor::openCoverDialog()
{
    if (m_dialog) {
        m_dialog->raise();
        return;
    }
    auto* dialog = new QDialog(window());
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
    column->addWidget(m_dialogContent, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new AppButton(ButtonSize::medium, ButtonType::outline, QStringLiteral("取消"), [dialog] { dialog->close(); },
                                 dialog);
    auto* confirm = new AppButton(ButtonSize::medium, ButtonType::primary, QStringLiteral("确定"),
                                  [this] { (void)confirmCoverEdit(); }, dialog);
    for (AppButton* button : {cancel, confirm}) {
        button->setFixedWidth(kDialogButtonWidth);
        buttons->addWidget(button);
    }
    column->addLayout(buttons);
    m_dialog = dialog;
    dialog->show();
}

QCoro::Task<void> VideoCoverEditor::confirmCoverEdit()
{
    if (!m_dialogContent || !m_options.upload)
        co_return;
    const QByteArray cover = m_dialogContent->croppedCover();
    // Before the crop box has drawn its first picture there is nothing to upload.
    if (cover.isEmpty())
        co_return;
    QPointer<VideoCoverEditor> self(this);
    const Options options = m_options;
    auto upload = options.upload(coverFileName(), cover);
    const std::optional<workspace::UploadedFile> uploaded = co_await upload;
    if (!self || !uploaded)
        co_return;
    if (!m_cover) {
        logDebug(QStringLiteral("视频抽取封面完成，新增 url: ") + uploaded->url);
        std::optional<QString> id;
        if (options.onAdd) {
            auto add = options.onAdd(uploaded->objectKey, uploaded->url);
            id = co_await add;
        }
        if (self && id)
            self->setCover(CoverSlot {*id, uploaded->url}, cover);
    } else {
        logDebug(QStringLiteral("视频抽取封面完成，替换 url: ") + uploaded->url);
        const CoverSlot old = *m_cover;
        if (options.onReplace) {
            auto replace = options.onReplace(uploaded->objectKey, uploaded->url, old);
            co_await replace;
        }
        if (self)
            self->setCover(CoverSlot {old.id, uploaded->url}, cover);
    }
    if (self && self->m_dialog)
        self->m_dialog->close();
}

QCoro::Task<void> VideoCoverEditor::removeCover()
{
    if (!m_cover)
        co_return;
    QPointer<VideoCoverEditor> self(this);
    const CoverSlot cover = *m_cover;
    if (m_options.onRemove) {
        auto remove = m_options.onRemove(cover);
        co_await remove;
    }
    if (self)
        self->setCover(std::nullopt, {});
}

void VideoCoverEditor::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF tile(0.5, 0.5, kTileWidth - 1, kTileHeight - 1);
    QPainterPath shape;
    shape.addRoundedRect(tile, 6, 6);
    p.fillPath(shape, appColors().hover);
    if (!m_picture.isNull()) {
        p.save();
        p.setClipPath(shape);
        const QSizeF scaled = QSizeF(m_picture.size()).scaled(tile.size(), Qt::KeepAspectRatioByExpanding);
        p.drawImage(QRectF(tile.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled), m_picture);
        p.restore();
    } else {
        p.setPen(appColors().hint);
        p.drawText(tile, Qt::AlignCenter, m_cover ? QStringLiteral("封面") : QStringLiteral("+"));
    }
    p.setPen(QPen(appColors().border, 1));
    p.drawPath(shape);
}

} // namespace ltt::publish

#include "moc_video_cover_editor.cpp"
