/*
 * Lays out a chart's title and body inside one child widget, keeps the action toolbar beside it,
 * and turns that child into an image to save, copy or upload. A derived class calls rebuildBody
 * once its own data is set; that runs buildBody and puts a label in its place if it throws. The
 * three actions share captureImage and get their file dialog, clipboard and cloud storage from
 * servicesWithDefaults. Saving and copying finish within the call, while the upload is a coroutine
 * that suspends at its co_await.
 */
#include "creation/charts/ui/chart_frame.h"

#include "core/logging.h"
#include "core/service_registry.h"
#include "creation/charts/chart_plots.h"
#include "editor/clipboard_service.h"
#include "kit/buttons.h"
#include "kit/kit_widget.h"
#include "kit/theme.h"
#include "kit/toasts.h"
#include "workspace/cloud_storage_service.h"

#include <QBuffer>
#include <QDateTime>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QSaveFile>
#include <QVBoxLayout>

namespace ltt::creation {

namespace {

const QString kCaptureFailed = QStringLiteral("图像捕获失败");

// The picture area: title and body on the surface colour, so a capture is opaque.
class ChartCaptureBoundary : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), applicationTheme().colorScheme.surface);
    }
};

// Gives no value when the buffer cannot be opened, the encoder fails or nothing was written. A
// quality of -1 leaves the choice to Qt's default for the format.
std::optional<QByteArray> encodeChartImage(const QImage& image, const char* format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, format, quality) || bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

QString chooseChartSavePath(QWidget* context, const QString& title, const QString& suggestedName)
{
    QFileDialog dialog(context, title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("PNG (*.png)"));
    dialog.setDefaultSuffix(QStringLiteral("png"));
    dialog.selectFile(suggestedName);
    // exec() blocks in its own event loop until the dialog closes; cancelling gives the empty path
    // that downloadChartImage takes as a quiet end.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().front();
}

void styleChartText(QLabel* label, const ChartTextStyle& style)
{
    label->setFont(uiFont(style.fontSize, style.fontWeight));
    // QLabel draws its text in the WindowText role, so a theme change has to write the colour into
    // the palette again.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, applicationTheme().colorScheme.onSurface);
    label->setPalette(palette);
}

} // namespace

// The body is not built here: buildBody is pure virtual and the derived class has no data yet.
// Each derived constructor calls rebuildBody itself, and m_body stays null until then.
ChartFrame::ChartFrame(ChartStyle style, QWidget* parent) : QWidget(parent), m_style(std::move(style))
{
    // A dimension the style leaves out is not fixed, so the frame can grow with its parent in that
    // direction.
    if (m_style.width)
        setFixedWidth(qRound(*m_style.width));
    if (m_style.height)
        setFixedHeight(qRound(*m_style.height));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    m_boundary = new ChartCaptureBoundary(this);
    m_boundary->setObjectName(QStringLiteral("chartCaptureBoundary"));
    auto* column = new QVBoxLayout(m_boundary);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_title = new QLabel(m_style.title, m_boundary);
    m_title->setObjectName(QStringLiteral("chartTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    // The padding sits around the text and once more around the title block.
    const ChartInsets& pad = m_style.titlePadding;
    // Hence the factor 2: a left padding of 4 becomes a margin of 8.
    m_title->setContentsMargins(qRound(2 * pad.left), qRound(2 * pad.top), qRound(2 * pad.right), qRound(2 * pad.bottom));
    column->addWidget(m_title);

    if (m_style.hasToolbar())
        buildToolbar();
    applyTheme();
    onThemeChanged(this, [this] { applyTheme(); });
}

ChartFrame::~ChartFrame() = default;

void ChartFrame::buildToolbar()
{
    m_toolbar = new QWidget(this);
    m_toolbar->setObjectName(QStringLiteral("chartToolbar"));
    auto* row = new QHBoxLayout(m_toolbar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The label is both tooltip and object name; actionButton finds a button by that name, so the
    // labels must differ from each other.
    const auto add = [&](const QString& label, const char* icon, double iconSize, std::function<void()> onTap) {
        AppIconButton::Options look;
        look.iconSize = iconSize;
        look.tooltip = label;
        auto* button = new AppIconButton(ChartFrameMetrics::kActionButtonSize, QString::fromLatin1(icon), std::move(onTap),
                                         look, m_toolbar);
        button->setObjectName(label);
        row->addWidget(button);
    };
    // The returned task is dropped on purpose: a QCoro task starts at the call and runs on without
    // its handle.
    if (m_style.showSyncAction)
        add(kSyncLabel, "assets/icons/24x/donwload_cloud.svg", ChartFrameMetrics::kSyncIconSize,
            [this] { (void)syncChartImageToCloud(); });
    if (m_style.showCopyAction)
        add(kCopyLabel, "assets/icons/24x/ai_save.svg", ChartFrameMetrics::kCopyIconSize, [this] { copyChartImage(); });
    if (m_style.showDownloadAction)
        add(kDownloadLabel, "assets/icons/24x/ai_download.svg", ChartFrameMetrics::kDownloadIconSize,
            [this] { downloadChartImage(); });
    m_toolbar->adjustSize();
    m_toolbar->raise();
}

QWidget* ChartFrame::actionButton(const QString& label) const
{
    // Without a toolbar there is nothing to search, and a button the style left out is not found;
    // both give null.
    return m_toolbar ? m_toolbar->findChild<QWidget*>(label, Qt::FindDirectChildrenOnly) : nullptr;
}

// Builds the new body before the old one is removed, so the layout changes in one go. An exception
// from buildBody ends here and becomes a label, which means m_body is set after this call whether
// or not the data could be drawn.
void ChartFrame::rebuildBody()
{
    QWidget* fresh = nullptr;
    try {
        fresh = buildBody();
        m_showsError = false;
    } catch (const std::exception& error) {
        logInfo(QStringLiteral("[Chart] the data of \"%1\" cannot be drawn: %2").arg(m_style.title, QString::fromUtf8(error.what())));
        auto* text = new QLabel(kChartDataErrorText);
        text->setObjectName(QStringLiteral("chartDataError"));
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        fresh = text;
        m_showsError = true;
    }
    // The cast holds because the constructor gave the boundary a QVBoxLayout.
    auto* column = static_cast<QVBoxLayout*>(m_boundary->layout());
    if (m_body) {
        column->removeWidget(m_body);
        // Deletion waits for the event loop, so a rebuild started from one of the old body's own
        // handlers does not destroy it while it is running.
        m_body->deleteLater();
    }
    m_body = fresh;
    m_body->setParent(m_boundary);
    // The stretch of 1 gives the body the height that the title does not need.
    column->addWidget(m_body, 1);
    applyTheme();
}

void ChartFrame::applyTheme()
{
    styleChartText(m_title, m_style.titleStyle);
    // The cast relies on m_showsError being true just when m_body is the error label. rebuildBody
    // sets both before it calls here; during the constructor's call m_body is still null.
    if (m_showsError && m_body)
        styleChartText(static_cast<QLabel*>(m_body), {applicationTheme().bodyMedium.fontSize, 400});
    update();
    m_boundary->update();
}

void ChartFrame::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), applicationTheme().colorScheme.surface);
}

void ChartFrame::resizeEvent(QResizeEvent*)
{
    const int padding = qRound(m_style.padding);
    // A frame of 400 by 300 with padding 16 leaves the boundary 368 by 268, starting at 16, 16.
    m_boundary->setGeometry(rect().adjusted(padding, padding, -padding, -padding));
    // Has to follow setGeometry, because the toolbar is placed from the boundary's new geometry.
    placeToolbar();
}

void ChartFrame::placeToolbar()
{
    if (!m_toolbar)
        return;
    const QRect stack = m_boundary->geometry();
    const QSize size = m_toolbar->sizeHint();
    // QRect::right() is left plus width minus 1, so 1 is added to reach the true edge. For a
    // boundary from 16 with width 368 the edge is 384; a toolbar 108 wide then starts at 384 - 8 -
    // 108 = 268.
    m_toolbar->setGeometry(stack.right() + 1 - ChartFrameMetrics::kToolbarInset - size.width(),
                           stack.bottom() + 1 - ChartFrameMetrics::kToolbarInset - size.height(), size.width(), size.height());
    m_toolbar->raise();
}

QString ChartFrame::suggestedImageName(const QString& title)
{
    return title.isEmpty() ? QStringLiteral("chart_image.png") : title + QStringLiteral(".png");
}

QString ChartFrame::cloudImageName(qint64 nowMs)
{
    return QStringLiteral("mychart_") + QString::number(nowMs) + QStringLiteral(".jpg");
}

// Fills the empty members in a copy and leaves m_services as it was set, so the defaults are
// looked up anew for each action.
ChartImageServices ChartFrame::servicesWithDefaults() const
{
    ChartImageServices services = m_services;
    if (!services.nowMs)
        services.nowMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
    if (!services.chooseSavePath)
        services.chooseSavePath = chooseChartSavePath;
    if (!services.clipboard)
        services.clipboard = [] { return editor::clipboardService(); };
    if (!services.cloudStorage) {
        services.cloudStorage = []() -> std::shared_ptr<workspace::CloudStorageService> {
            auto& registry = ServiceRegistry::instance();
            // Asking first turns a missing registration into a null pointer, which
            // syncChartImageToCloud handles as a failed sync.
            if (!registry.isRegistered<workspace::CloudStorageService>())
                return nullptr;
            return registry.get<workspace::CloudStorageService>();
        };
    }
    return services;
}

std::optional<QImage> ChartFrame::captureImage() const
{
    const QSize size = m_boundary->size();
    // A frame that has not been laid out can have an empty boundary, and an image of that size
    // could not be painted on.
    if (size.isEmpty())
        return std::nullopt;
    // One image pixel per logical pixel, whatever the screen's ratio.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(1);
    image.fill(applicationTheme().colorScheme.surface);
    QPainter painter(&image);
    // Renders the boundary and its children. The toolbar is a sibling of the boundary, not a
    // child, and so stays out of the picture.
    m_boundary->render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    painter.end();
    return image;
}

std::optional<QByteArray> ChartFrame::captureChartPng() const
{
    try {
        const std::optional<QImage> image = captureImage();
        return image ? encodeChartImage(*image, "PNG") : std::nullopt;
    } catch (const std::exception& error) {
        logError(QStringLiteral("[Chart] capture failed"), error);
        return std::nullopt;
    }
}

void ChartFrame::downloadChartImage()
{
    // The picture is taken before the dialog opens, so it shows the chart as it was when the
    // action began.
    const std::optional<QByteArray> bytes = captureChartPng();
    if (!bytes) {
        showErrorToast(this, kCaptureFailed);
        return;
    }
    const QString path = servicesWithDefaults().chooseSavePath(this, QStringLiteral("保存图表图片"), suggestedImageName(m_style.title));
    if (path.isEmpty())
        return;
    // QSaveFile writes to a temporary file and replaces the target at commit(), so a failed write
    // leaves an existing picture untouched.
    QSaveFile file(path);
    // The order matters: commit() is reached only when the file opened and the full number of
    // bytes was written. A short write counts as a failure.
    if (!file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size() || !file.commit()) {
        logError(QStringLiteral("[Chart] saving the picture failed"), file.errorString());
        showErrorToast(this, QStringLiteral("图片保存失败"));
        return;
    }
    showSuccessToast(this, QStringLiteral("图片已保存"));
}

void ChartFrame::copyChartImage()
{
    const std::optional<QByteArray> bytes = captureChartPng();
    if (!bytes) {
        showErrorToast(this, kCaptureFailed);
        return;
    }
    editor::ClipboardServiceData data;
    data.image = editor::ClipboardImage {QStringLiteral("png"), *bytes};
    const std::shared_ptr<editor::ClipboardService> clipboard = servicesWithDefaults().clipboard();
    // A missing clipboard becomes a failed Status, so it takes the same path as a failed write.
    const Status written = clipboard ? clipboard->setData(data) : Status(ApiError(ErrorCode::Internal, QStringLiteral("no clipboard")));
    if (!written.ok()) {
        logError(QStringLiteral("[Chart] copying the picture failed"), written.error().message);
        showErrorToast(this, QStringLiteral("图片复制失败"));
        return;
    }
    showSuccessToast(this, QStringLiteral("复制成功"));
}

QCoro::Task<bool> ChartFrame::syncChartImageToCloud()
{
    // Nothing of the frame is touched after the upload: the chart may be closed by then, and
    // the loading dialog and toasts belong to its window.
    QPointer<QWidget> window = this->window();
    // Taken as a local copy, which lives in the coroutine and not in the frame.
    const ChartImageServices services = servicesWithDefaults();
    showLoadingDialog(window);
    // Holds the guarded pointer by value: once the window is gone it reads null and there is no
    // dialog left to hide.
    const auto closeLoading = [window] {
        if (window)
            hideLoadingDialog(window);
    };
    // Stays empty when there was nothing to capture, when encoding failed or when either threw;
    // the check below treats these cases alike.
    std::optional<QByteArray> jpeg;
    try {
        // Stored under a ".jpg" name, so JPEG bytes: the storage labels the object by its name.
        if (const std::optional<QImage> image = captureImage())
            jpeg = encodeChartImage(image->convertToFormat(QImage::Format_RGB32), "JPEG", ChartFrameMetrics::kJpegQuality);
    } catch (const std::exception& error) {
        logError(QStringLiteral("[Chart] capture failed"), error);
    }
    // The storage is asked for only when there is a picture, so a null storage beside a filled
    // jpeg means that the service is missing.
    const std::shared_ptr<workspace::CloudStorageService> storage = jpeg ? services.cloudStorage() : nullptr;
    if (!jpeg || !storage) {
        if (jpeg)
            logError(QStringLiteral("[Chart] no cloud storage service to sync the picture to"));
        closeLoading();
        co_return false;
    }
    std::optional<workspace::UploadedFile> uploaded;
    try {
        auto upload = storage->uploadToCloudSpace(cloudImageName(services.nowMs()), *jpeg);
        // An exception from the upload is rethrown at this co_await, inside the try block, so the
        // dialog is closed on that path as well.
        uploaded = co_await upload;
    } catch (const std::exception& error) {
        logError(QStringLiteral("[Chart] syncing the picture failed"), error);
        closeLoading();
        co_return false;
    }
    // An upload can also end without an exception and yield no file, which counts as a failure
    // too.
    if (!uploaded) {
        showErrorToast(window, QStringLiteral("同步失败"));
        closeLoading();
        co_return false;
    }
    showSuccessToast(window, QStringLiteral("同步成功"));
    closeLoading();
    co_return true;
}

} // namespace ltt::creation

#include "moc_chart_frame.cpp"
