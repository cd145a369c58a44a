/*
 * Builds the panel for one publish job: a header with cover, title and close button above a
 * scrolling list of result rows. The cover loads itself in a coroutine started by its constructor,
 * and its phase decides what is painted: nothing under the spinner, the picture, or the
 * placeholder drawing. The loader is passed in from outside; the one offered here goes through the
 * registry's cloud storage cache. Rows are built once from the job's entries, which are moved out
 * of it.
 */
#include "publish/publish_job_panel.h"

#include "core/logging.h"
#include "core/service_registry.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/hover_tooltip.h"
#include "kit/scroll_frame.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "publish/publish_history_metrics.h"
#include "workspace/cloud_storage_service.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace ltt::publish {

using M = PublishHistoryMetrics;

namespace {

// No picture of the product's own ships for an empty cover: the kit's empty-state drawing stands in.
const IconAsset kEmptyCover = QStringLiteral("assets/images/empty_states/empty-states-4.svg");

// Returns the centred part of the image that fills the box without distortion. The larger ratio
// wins, so the overflow is cropped: an image of 400 × 200 in a box of 100 × 100 gives scale 0.5, a
// shown part of 200 × 200 and a left edge at 100. The image must not be empty, since its sides are
// divisors.
QRectF coverSource(QSize image, QSize box)
{
    const double scale = qMax(double(box.width()) / image.width(), double(box.height()) / image.height());
    const QSizeF shown(box.width() / scale, box.height() / scale);
    return {(image.width() - shown.width()) / 2, (image.height() - shown.height()) / 2, shown.width(), shown.height()};
}

} // namespace

// A missing service, a failed fetch and a file that does not decode all yield no image, which the
// cover shows as its placeholder.
PublishJobCover::Loader PublishJobCover::cachedImageLoader()
{
    return [](QString address) -> QCoro::Task<std::optional<QImage>> {
        auto& registry = ServiceRegistry::instance();
        if (!registry.isRegistered<workspace::CloudStorageService>()) {
            logWarn(QStringLiteral("[PublishJobPanel] no CloudStorageService is registered for the cover"));
            co_return std::nullopt;
        }
        const auto storage = registry.get<workspace::CloudStorageService>();
        const Result<QString> file = co_await storage->cacheRemoteImage(address);
        if (!file.ok())
            co_return std::nullopt;
        QImage image(file.value());
        if (image.isNull())
            co_return std::nullopt;
        co_return image;
    };
}

PublishJobCover::PublishJobCover(const QString& address, Loader loader, QWidget* parent) : QWidget(parent)
{
    setFixedSize(M::kCoverWidth, M::kCoverHeight);
    // Without an address or loader the cover keeps its initial phase and gets no spinner.
    if (address.isEmpty() || !loader)
        return;
    m_phase = Phase::loading;
    auto* spinner = new Spinner(20, 2, std::nullopt, this);
    spinner->move((width() - 20) / 2, (height() - 20) / 2);
    m_spinner = spinner;
    // The coroutine runs at once up to its first suspension and may even finish here, so the phase
    // and spinner must be set before this call.
    load(address, std::move(loader));
}

// Address and loader are taken by value so that they live in the coroutine's frame after the
// constructor's arguments are gone.
QCoro::Task<void> PublishJobCover::load(QString address, Loader loader)
{
    QPointer<PublishJobCover> self(this);
    const std::optional<QImage> image = co_await loader(address);
    // The cover may have been deleted during the wait; no member may be touched before this check.
    if (!self)
        co_return;
    delete m_spinner;
    m_spinner = nullptr;
    if (image && !image->isNull()) {
        m_image = *image;
        m_phase = Phase::loaded;
    } else {
        m_phase = Phase::placeholder;
    }
    update();
}

void PublishJobCover::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(rect()), M::kCoverRadius, M::kCoverRadius);
    p.setClipPath(rounded);
    if (m_phase == Phase::loaded) {
        p.drawImage(QRectF(rect()), m_image, coverSource(m_image.size(), size()));
    } else if (m_phase == Phase::placeholder) {
        // Fitted to the height, in the middle.
        const QSize shown(height(), height());
        // A square as high as the cover: at 60 × 40 it would be 40 wide and start at x = 10.
        const QRect at(QPoint((width() - shown.width()) / 2, 0), shown);
        p.drawPixmap(at, renderSvgIcon(kEmptyCover, shown, {}, IconBlendMode::none, devicePixelRatioF()));
    }
}

PublishJobPanel::PublishJobPanel(std::optional<PublishJobPanelJob> job, std::function<void()> onClose,
                                 PublishJobCover::Loader coverLoader, QWidget* parent)
    : QWidget(parent)
{
    // Without a job the panel takes no space and has no children, so the cover, title and close
    // button are not created.
    if (!job) {
        setFixedSize(0, 0);
        return;
    }
    setFixedWidth(M::kPanelWidth);
    setAutoFillBackground(true);
    QPalette ground = palette();
    ground.setColor(QPalette::Window, applicationTheme().colorScheme.surface);
    setPalette(ground);

    auto* header = new QWidget(this);
    header->setFixedHeight(M::kHeaderHeight);
    m_cover = new PublishJobCover(job->coverUrl, std::move(coverLoader), header);
    m_title = new AppText(job->title,
                          AppText::Options {.overflow = TextOverflow::ellipsis, .fontSize = M::kTitleSize, .maxLines = 2},
                          header);
    // The title's own width is ignored, so a long one is cut to the space left in the row instead
    // of pushing the close button out.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    HoverTooltip::attach(m_title, job->title);
    // Centred in a holder twice the lift taller than itself, with the button at its top: the
    // button sits the lift above the row's middle.
    auto* closeHolder = new QWidget(header);
    closeHolder->setFixedSize(24, 24 + 2 * M::kCloseLift);
    m_close = new AppIconButton(24, QStringLiteral("assets/icons/16x/close.svg"), std::move(onClose), {}, closeHolder);
    m_close->move(0, 0);
    auto* divider = new QWidget(this);
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette palette = divider->palette();
    palette.setColor(QPalette::Window, appColors().divider);
    divider->setPalette(palette);

    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(M::kGap, 0, M::kGap, 0);
    headerRow->setSpacing(M::kGap);
    headerRow->addWidget(m_cover);
    headerRow->addWidget(m_title, 1);
    headerRow->addWidget(closeHolder);

    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (PublishResultEntry& entry : job->entries) {
        // The job is the constructor's own copy, so its entries can be moved into the rows; they
        // must not be read after this loop.
        auto* row = new PublishResultRow(std::move(entry), list);
        m_rows.push_back(row);
        rows->addWidget(row);
    }
    // Takes up the spare height, so a few rows stay together at the top.
    rows->addStretch(1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header);
    column->addWidget(divider);
    auto* frame = new ScrollFrame(list, std::nullopt, this);
    fillScrollFrameBackground(frame, [] { return applicationTheme().colorScheme.surface; });
    // The frame alone stretches, so the header and divider stay in place while the rows scroll.
    column->addWidget(frame, 1);
}

} // namespace ltt::publish

#include "moc_publish_job_panel.cpp"
