/*
 * Builds the preview dialogs for pictures, videos and charts on one shared frame: a header, a
 * large zoomable view and a scrolling grid of tiles. Each dialog keeps its list and a copy of the
 * selected item. A tile tap calls select(index), which replaces that copy, redraws through
 * showSelected() and then tells onSelect. showSelected() refreshes the large view and passes the
 * item's position to markSelected(), which also puts the action buttons back on top. The
 * constructors call showSelected() last, because the outline needs its tile to exist.
 */
#include "creation/instant/ui/media_preview_dialogs.h"

#include "creation/charts/ui/chart_builders.h"
#include "creation/instant/media_formats.h"
#include "creation/instant/ui/hover_builder.h"
#include "creation/instant/ui/media_links.h"
#include "creation/instant/ui/network_image_view.h"
#include "creation/instant/ui/source_site_chip.h"
#include "creation/instant/ui/zoom_pan_view.h"
#include "kit/buttons.h"
#include "kit/modal_panel.h"
#include "kit/scroll_frame.h"
#include "kit/theme.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace ltt::creation {

namespace {

using DialogMetrics = PreviewDialogMetrics;

// The dialogs sit on black in both themes.
const QColor kDividerGrey(0x4B, 0x55, 0x63);
const QColor kSelectionBlue(0x25, 0x63, 0xEB);

// The selection frame of a tile, a widget of its own so that it can lie above the picture or
// chart.
class TileOutline : public QWidget {
public:
    // Mouse events pass through, otherwise the outline would take the presses meant for the tile
    // below it.
    explicit TileOutline(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(kSelectionBlue, 3));
        p.setBrush(Qt::NoBrush);
        // The 3 wide pen is centred on its path, so an inset of 1.5 keeps the whole stroke inside.
        // In a 200 wide tile the path runs from 1.5 to 198.5 and the stroke from 0 to 200.
        p.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), DialogMetrics::kTileRadius, DialogMetrics::kTileRadius);
    }
};

// Tiles in a number of columns at 16 : 9, 8 apart both ways.
class PreviewGrid : public QWidget {
public:
    // At least one column, since the layout arithmetic divides by the count.
    PreviewGrid(int columns, QWidget* parent) : QWidget(parent), m_columns(std::max(1, columns))
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    // Only resizeEvent places tiles, so a tile added here gets its geometry and becomes visible
    // with the next resize. updateGeometry() announces the changed height to the surrounding
    // layout.
    void add(QWidget* tile)
    {
        tile->setParent(this);
        m_tiles.push_back(tile);
        updateGeometry();
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // Rounds up to whole rows: 5 tiles in 2 columns give (5 + 2 - 1) / 2 = 3. At width 300
        // with gaps of 8 a tile is 146 by 82, so the height is 3 * 82 + 2 * 8 = 262.
        const int rows = (int(m_tiles.size()) + m_columns - 1) / m_columns;
        return rows == 0 ? 0 : rows * tileHeight(width) + (rows - 1) * DialogMetrics::kGridSpacing;
    }
    QSize sizeHint() const override { return {300, heightForWidth(300)}; }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        const int tileWidth = this->tileWidth(width());
        const int height = tileHeight(width());
        for (std::size_t i = 0; i < m_tiles.size(); ++i) {
            const int column = int(i) % m_columns;
            const int row = int(i) / m_columns;
            m_tiles[i]->setGeometry(column * (tileWidth + DialogMetrics::kGridSpacing), row * (height + DialogMetrics::kGridSpacing),
                                    tileWidth, height);
            // setParent() in add() left the tile hidden; it is shown once it has its place.
            m_tiles[i]->show();
        }
    }

private:
    // The lower bound of 1 keeps the width positive when the grid is narrower than its gaps.
    int tileWidth(int width) const { return std::max(1, (width - (m_columns - 1) * DialogMetrics::kGridSpacing) / m_columns); }
    // Integer division drops the fraction (146 * 9 / 16 = 82). heightForWidth() and resizeEvent()
    // both use this value, so the last row ends exactly at the reported height.
    int tileHeight(int width) const { return tileWidth(width) * 9 / 16; }

    int m_columns;
    // In the order of add(), which fixes row and column. The tiles belong to the grid as Qt
    // children, not to this vector.
    std::vector<QWidget*> m_tiles;
};

ModalPanelSettings previewPanelSettings()
{
    ModalPanelSettings settings;
    // Fully opaque, so the window behind the dialog is covered completely.
    settings.barrierColor = QColor(0, 0, 0);
    settings.barrierDismissible = true;
    settings.transitionMs = DialogMetrics::kTransitionMs;
    return settings;
}

// The view comes back without a parent; callers pass it straight on to a tile or to the large
// area.
NetworkImageView* previewPicture(const QString& url, const std::shared_ptr<workspace::ImageCacheManager>& cache,
                                 workspace::RequestHeaders headers = {}, std::optional<int> playSymbol = std::nullopt)
{
    NetworkImageOptions options;
    options.radius = DialogMetrics::kTileRadius;
    options.headers = std::move(headers);
    options.playSymbolSize = playSymbol;
    return new NetworkImageView(url, cache, options);
}

// The Referer is derived from the thumbnail's own address. Only the video tiles send it; pictures
// use the empty default.
workspace::RequestHeaders thumbnailHeaders(const QString& thumbnailUrl)
{
    return {{QByteArrayLiteral("Referer"), refererOf(thumbnailUrl).toUtf8()}};
}

// Shared by every video dialog and read whenever showSelected() makes a player, so a change
// applies from the next player on.
desktop::NetworkVideoPlayer::Options& previewPlayerOptions()
{
    static desktop::NetworkVideoPlayer::Options options;
    return options;
}

AppIconButton* whiteIconButton(int size, const QString& icon, double iconSize, const QString& tooltip, std::function<void()> onTap,
                               QWidget* parent)
{
    AppIconButton::Options look;
    look.iconSize = iconSize;
    look.iconColor = QColor(Qt::white);
    look.hoverIconColor = QColor(Qt::white);
    // Black at 110 of 255 (about 43 %), or 170 (about 67 %) under the pointer, sets the white icon
    // off from a bright picture.
    look.color = QColor(0, 0, 0, 110);
    look.hoverColor = QColor(0, 0, 0, 170);
    look.tooltip = tooltip;
    return new AppIconButton(size, icon, std::move(onTap), look, parent);
}

} // namespace

// The item goes into the hover wrapper, and the outline is created after it and therefore stacked
// above. applyScale is optional: picture and video tiles zoom through it, chart tiles pass none.
PreviewTile::PreviewTile(QWidget* item, std::function<void()> onTap, QWidget* parent, std::function<void(double)> applyScale)
    : QWidget(parent), m_item(item), m_onTap(std::move(onTap))
{
    m_hover = new HoverBuilder(item, this, std::move(applyScale));
    m_outline = new TileOutline(this);
    m_outline->hide();
    setCursor(Qt::PointingHandCursor);
}

void PreviewTile::setSelected(bool selected)
{
    m_selected = selected;
    m_outline->setVisible(selected);
    m_outline->raise();
}

void PreviewTile::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
    // An accepted press stops here. If it went on to the frame, it would count as a background
    // press and close the dialog.
    event->accept();
}

void PreviewTile::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    // A tap needs a left press and a release inside the tile. The flag is cleared wherever the
    // release happens, so a press dragged outside cannot complete a later tap.
    if (std::exchange(m_pressed, false) && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
}

void PreviewTile::resizeEvent(QResizeEvent*)
{
    m_hover->setGeometry(rect());
    m_outline->setGeometry(rect());
}

PreviewDialogFrame::PreviewDialogFrame(const QString& title, int gridColumns, QWidget* parent)
    : QWidget(parent), m_title(title), m_columns(gridColumns)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_header = new QWidget(this);
    auto* header = new QHBoxLayout(m_header);
    header->setContentsMargins(DialogMetrics::kHeaderSide, DialogMetrics::kHeaderTop, DialogMetrics::kHeaderSide, 12);
    header->setSpacing(8);
    header->addWidget(new SvgIcon(QStringLiteral("assets/icons/24x/ai_generate_text.svg"), DialogMetrics::kTitleIcon,
                                  QColor(Qt::white), IconBlendMode::srcIn, m_header));
    AppText::Options look;
    look.fontSize = DialogMetrics::kTitleSize;
    look.fontWeight = 700;
    look.color = QColor(Qt::white);
    look.overflow = TextOverflow::ellipsis;
    auto* titleText = new AppText(title, look, m_header);
    // With its own width ignored, a long title cannot widen the dialog; it gets the space left
    // over by the stretch and is cut with an ellipsis.
    titleText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    header->addWidget(titleText, 1);
    m_chip = new SourceSiteChip(QString(), m_header);
    // Hidden until showSourceChip() gives it an address; the chart dialog never does.
    m_chip->hide();
    header->addWidget(m_chip);
    header->addWidget(whiteIconButton(DialogMetrics::kCloseSize, QStringLiteral("assets/icons/creation/close.svg"), 28,
                                      QString(), [this] { close(); }, m_header));
    // The header is content: a tap on the title stays there.
    m_header->installEventFilter(this);
    column->addWidget(m_header);

    auto* divider = new QWidget(this);
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette palette = divider->palette();
    palette.setColor(QPalette::Window, kDividerGrey);
    divider->setPalette(palette);
    column->addWidget(divider);
    column->addSpacing(DialogMetrics::kGap);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(DialogMetrics::kGap);
    m_large = new ZoomPanView(this);
    // Both halves ignore their size hints, so the stretch factors 2 and 1 alone divide the width,
    // however large the content is.
    m_large->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    body->addWidget(m_large, 2);
    // Created without a parent because it is handed to the scroll frame on the next line.
    m_grid = new PreviewGrid(gridColumns, nullptr);
    auto* scroll = new ScrollFrame(m_grid, std::nullopt, this);
    fillScrollFrameBackground(scroll, [] { return QColor(Qt::black); });
    scroll->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    body->addWidget(scroll, 1);
    column->addLayout(body, 1);
}

QSize PreviewDialogFrame::sizeHint() const
{
    // As large as the window lets it be.
    return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
}

// Searches the added actions only, so the header's close button is never found; null when no
// tooltip matches.
AppIconButton* PreviewDialogFrame::actionButton(const QString& tooltip) const
{
    for (const auto& [button, right] : m_actions)
        if (button->tooltipText() == tooltip)
            return button;
    return nullptr;
}

void PreviewDialogFrame::close()
{
    closeModalPanel(this);
}

void PreviewDialogFrame::showSourceChip(const QString& url)
{
    m_chip->setUrl(url);
    m_chip->show();
}

// `right` is the distance between the right edges of the button and the large view. Buttons are
// children of that view, so they lie over its content.
AppIconButton* PreviewDialogFrame::addAction(const QString& tooltip, const QString& icon, int iconSize, int right,
                                             std::function<void()> onTap)
{
    // The icon is drawn at three quarters of the given size: 32 becomes 24 and 28 becomes 21.
    auto* button = whiteIconButton(DialogMetrics::kButtonBox, icon, iconSize * 0.75, tooltip, std::move(onTap), m_large);
    m_actions.emplace_back(button, right);
    placeActions();
    return button;
}

void PreviewDialogFrame::placeActions()
{
    for (const auto& [button, right] : m_actions) {
        // In an 800 wide view with right = 44, the button's right edge is at 756. Positions depend
        // on the view's width and must be set again after each resize.
        button->setGeometry(m_large->width() - right - DialogMetrics::kButtonBox, DialogMetrics::kButtonTop,
                            DialogMetrics::kButtonBox, DialogMetrics::kButtonBox);
        // New content in the large view may be stacked above the buttons, hence the raise on every
        // pass.
        button->raise();
    }
}

void PreviewDialogFrame::addTile(PreviewTile* tile)
{
    // The cast holds because the constructor is what fills m_grid, with a PreviewGrid.
    static_cast<PreviewGrid*>(m_grid)->add(tile);
    // Tiles must be added in the order of the dialog's items, as markSelected() takes an item
    // index for a tile index.
    m_tiles.push_back(tile);
}

// An index past the last tile clears every outline, which is how an item outside the list is
// shown.
void PreviewDialogFrame::markSelected(std::size_t index)
{
    for (std::size_t i = 0; i < m_tiles.size(); ++i)
        m_tiles[i]->setSelected(i == index);
    placeActions();
}

void PreviewDialogFrame::mousePressEvent(QMouseEvent* event)
{
    // Each press sets the flag anew, so a press with another button cancels it and its release
    // does not close the dialog.
    m_pressedOnBackground = event->button() == Qt::LeftButton;
    event->accept();
}

void PreviewDialogFrame::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    // Only presses that reached the frame itself: its content keeps its own taps.
    if (std::exchange(m_pressedOnBackground, false))
        close();
}

// Nothing is painted here; the dialog relies on the black barrier of previewPanelSettings() for
// its background.
void PreviewDialogFrame::paintEvent(QPaintEvent*) {}

bool PreviewDialogFrame::eventFilter(QObject* watched, QEvent* event)
{
    // Unhandled header presses would otherwise propagate to the frame and close the dialog. Only
    // events sent to m_header itself are swallowed, so the close button and the chip inside it
    // keep theirs.
    if (watched == m_header && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease))
        return true;
    return QWidget::eventFilter(watched, event);
}

void PreviewDialogFrame::resizeEvent(QResizeEvent*)
{
    // The layout has already processed the resize when this runs, so m_large has its new width.
    placeActions();
}

ImagePreviewDialog::ImagePreviewDialog(std::vector<ReferenceImage> images, ReferenceImage initial, const QString& title,
                                       std::function<void(const ReferenceImage&)> onSelect, ImageQuoteCallback onQuote,
                                       QWidget* parent)
    : PreviewDialogFrame(title, 2, parent), m_images(std::move(images)), m_selected(std::move(initial)),
      m_onSelect(std::move(onSelect)), m_onQuote(std::move(onQuote)), m_cache(mediaImageCache())
{
    // The actions read m_selected at the moment of the tap and copy it into the coroutine, so
    // selecting another picture does not redirect a running one. The discarded task runs on by
    // itself, and `this` is held weakly in case the dialog closes first.
    addAction(kSyncTip, QStringLiteral("assets/icons/24x/donwload_cloud.svg"), 32, 84, [this] {
        (void)syncImageToCloudSpace(m_selected, this);
    });
    addAction(kDownloadTip, QStringLiteral("assets/icons/24x/ai_download.svg"), 32, 44, [this] {
        (void)downloadImageToFolder(m_selected, this);
    });
    addAction(kQuoteTip, QStringLiteral("assets/icons/16x/relation.svg"), 34, 8, [this] {
        (void)quoteSelectedImage(m_selected, m_onQuote, this);
    });
    // The status can be dropped because the failure has already been logged.
    largeArea()->setOnTap([this] { (void)openLinkOrThrow(m_selected.website); });
    for (std::size_t i = 0; i < m_images.size(); ++i) {
        NetworkImageView* picture = previewPicture(m_images[i].url, m_cache);
        // The tile keeps the index, so m_images must not change after construction. The picture is
        // captured as a bare pointer and must live as long as the zoom callback.
        addTile(new PreviewTile(picture, [this, i] { select(i); }, nullptr, [picture](double scale) { picture->setZoom(scale); }));
    }
    showSelected();
}

ModalPanel* ImagePreviewDialog::open(const QWidget* context, std::vector<ReferenceImage> images, ReferenceImage initial,
                                     const QString& title, std::function<void(const ReferenceImage&)> onSelect,
                                     ImageQuoteCallback onQuote)
{
    return openModalPanel(new ImagePreviewDialog(std::move(images), std::move(initial), title, std::move(onSelect),
                                                 std::move(onQuote)),
                          context, previewPanelSettings());
}

// m_selected is replaced first because showSelected() reads nothing else, and onSelect comes last,
// when the dialog already shows the new picture. The initial picture is not reported.
void ImagePreviewDialog::select(std::size_t index)
{
    if (index >= m_images.size())
        return;
    m_selected = m_images[index];
    showSelected();
    if (m_onSelect)
        m_onSelect(m_selected);
}

void ImagePreviewDialog::showSelected()
{
    showSourceChip(m_selected.website);
    largeArea()->setContent(previewPicture(m_selected.url, m_cache));
    // The first item equal to m_selected gets the outline. If the initial picture is not in the
    // list, find() returns the end, the index equals the size and no tile is marked, though the
    // large view still shows it.
    const auto at = std::find(m_images.begin(), m_images.end(), m_selected);
    markSelected(std::size_t(at - m_images.begin()));
}

VideoPreviewDialog::VideoPreviewDialog(std::vector<PixabayVideo> videos, PixabayVideo initial, const QString& title,
                                       std::function<void(const PixabayVideo&)> onSelect, QWidget* parent)
    : PreviewDialogFrame(title, 2, parent), m_videos(std::move(videos)), m_selected(std::move(initial)),
      m_onSelect(std::move(onSelect)), m_cache(mediaImageCache())
{
    addAction(kDownloadTip, QStringLiteral("assets/icons/24x/ai_download.svg"), 28, 16, [this] {
        (void)downloadVideoToFolder(m_selected, this);
    });
    largeArea()->setOnTap([this] { (void)openLinkOrThrow(m_selected.pageUrl); });
    for (std::size_t i = 0; i < m_videos.size(); ++i) {
        // The tile loads only a still picture with a 48 play symbol; a player is made for the
        // selected video alone.
        NetworkImageView* thumbnail =
            previewPicture(m_videos[i].thumbnailUrl, m_cache, thumbnailHeaders(m_videos[i].thumbnailUrl), 48);
        addTile(new PreviewTile(thumbnail, [this, i] { select(i); }, nullptr, [thumbnail](double scale) { thumbnail->setZoom(scale); }));
    }
    showSelected();
}

ModalPanel* VideoPreviewDialog::open(const QWidget* context, std::vector<PixabayVideo> videos, PixabayVideo initial,
                                     const QString& title, std::function<void(const PixabayVideo&)> onSelect)
{
    return openModalPanel(new VideoPreviewDialog(std::move(videos), std::move(initial), title, std::move(onSelect)), context,
                          previewPanelSettings());
}

void VideoPreviewDialog::setPlayerOptions(desktop::NetworkVideoPlayer::Options options)
{
    previewPlayerOptions() = std::move(options);
}

// Null while the large area has no player yet, which showSelected() relies on for the first video.
desktop::NetworkVideoPlayer* VideoPreviewDialog::player() const
{
    return qobject_cast<desktop::NetworkVideoPlayer*>(largeArea()->content());
}

void VideoPreviewDialog::select(std::size_t index)
{
    if (index >= m_videos.size())
        return;
    m_selected = m_videos[index];
    showSelected();
    if (m_onSelect)
        m_onSelect(m_selected);
}

// The medium rendition is played here, while the download action takes the large one. A selection
// with the same medium address keeps the current player, so playback is not restarted.
void VideoPreviewDialog::showSelected()
{
    showSourceChip(m_selected.pageUrl);
    // One player per address: the former one stops with its widget.
    if (!player() || player()->url() != m_selected.mediumUrl)
        largeArea()->setContent(new desktop::NetworkVideoPlayer(m_selected.mediumUrl, previewPlayerOptions()));
    const auto at = std::find(m_videos.begin(), m_videos.end(), m_selected);
    markSelected(std::size_t(at - m_videos.begin()));
}

// Uses the frame with a single column and adds no action buttons, source chip or tap on the large
// view, as the other dialogs do.
ChartPreviewDialog::ChartPreviewDialog(std::vector<ChartRecord> charts, ChartRecord initial, const QString& title,
                                       std::function<void(const ChartRecord&)> onSelect, QWidget* parent)
    : PreviewDialogFrame(title, 1, parent), m_charts(std::move(charts)), m_selected(std::move(initial)),
      m_onSelect(std::move(onSelect))
{
    ChartStyle tileStyle = defaultChartStyle();
    // The tile decides the size: the preset's fixed box would not fit a 16 : 9 tile.
    tileStyle.width.reset();
    tileStyle.height.reset();
    for (std::size_t i = 0; i < m_charts.size(); ++i)
        addTile(new PreviewTile(buildChartView(m_charts[i], tileStyle), [this, i] { select(i); }));
    showSelected();
}

ModalPanel* ChartPreviewDialog::open(const QWidget* context, std::vector<ChartRecord> charts, ChartRecord initial,
                                     const QString& title, std::function<void(const ChartRecord&)> onSelect)
{
    return openModalPanel(new ChartPreviewDialog(std::move(charts), std::move(initial), title, std::move(onSelect)), context,
                          previewPanelSettings());
}

// Same order as in the other dialogs: copy, redraw, then report, with an index out of range
// ignored.
void ChartPreviewDialog::select(std::size_t index)
{
    if (index >= m_charts.size())
        return;
    m_selected = m_charts[index];
    showSelected();
    if (m_onSelect)
        m_onSelect(m_selected);
}

void ChartPreviewDialog::showSelected()
{
    ChartStyle large = largeViewChartStyle();
    // Only the preset's height is dropped and its width stays, unlike the tile style, which gives
    // up both.
    large.height.reset();
    largeArea()->setContent(buildChartView(m_selected, large));
    const auto at = std::find(m_charts.begin(), m_charts.end(), m_selected);
    markSelected(std::size_t(at - m_charts.begin()));
}

} // namespace ltt::creation

#include "moc_media_preview_dialogs.cpp"
