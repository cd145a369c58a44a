/*
 * Builds the side column's panels of pictures and videos. All display goes through rebuild(),
 * which throws the old body away and fills a new one according to the item count, m_finished and
 * m_ready. The subclasses hold the lists and supply the count, the item widgets and the preview
 * dialog, while the base class decides the arrangement. A changed list or finished flag leads back
 * to rebuild(), and a tap on the large item or a tile ends in openPreview() with the index of the
 * item to show first.
 */
#include "creation/instant/ui/media_result_panels.h"

#include "creation/instant/media_formats.h"
#include "creation/instant/ui/chart_error_view.h"
#include "creation/instant/ui/creation_view_parts.h"
#include "creation/instant/ui/hover_builder.h"
#include "creation/instant/ui/media_preview_dialogs.h"
#include "creation/instant/ui/network_image_view.h"
#include "kit/avatars.h"
#include "kit/buttons.h"
#include "kit/kit_widget.h"
#include "kit/theme.h"
#include "kit/wrap_layout.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace ltt::creation {

namespace {

using PanelMetrics = MediaPanelMetrics;

// A tappable box around an item of a panel.
class MediaPanelTap : public QWidget {
public:
    // The item goes into a HoverBuilder, which also receives applyScale, so that the hover effect
    // can scale the picture within its frame instead of the whole box.
    MediaPanelTap(QWidget* item, std::function<void()> onTap, QWidget* parent, std::function<void(double)> applyScale)
        : QWidget(parent), m_onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new HoverBuilder(item, this, std::move(applyScale)));
        // Taking over the item's policy carries its height-for-width flag outwards; a large
        // picture needs it for the column to give it a height that matches its width.
        setSizePolicy(item->sizePolicy());
    }
    // Both answers come from the inner layout, so the box has no height rule of its own.
    bool hasHeightForWidth() const override { return layout()->hasHeightForWidth(); }
    int heightForWidth(int width) const override { return layout()->heightForWidth(width); }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // A press with another button clears the flag. Accepting the event keeps it from
        // travelling on to the widgets behind the box.
        m_pressed = event->button() == Qt::LeftButton;
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        event->accept();
        // The flag is cleared before the callback runs, so one press gives at most one tap.
        // Letting go outside the box cancels it.
        if (std::exchange(m_pressed, false) && rect().contains(event->position().toPoint()))
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
    bool m_pressed = false;
};

// "查看更多 <n>" in the card colour, without hover effect.
class MoreMediaTile : public QWidget {
public:
    // The count is that of the whole list, not of the items left out: with 7 items the tile reads
    // "查看更多 7".
    MoreMediaTile(int count, std::function<void()> onTap, QWidget* parent)
        : QWidget(parent), m_text(QStringLiteral("查看更多 ") + QString::number(count)), m_onTap(std::move(onTap))
    {
        setFixedSize(PanelMetrics::kTileWidth, PanelMetrics::kTileHeight);
        setCursor(Qt::PointingHandCursor);
        setObjectName(QStringLiteral("more"));
        // The colours are read from the theme while painting, so a repaint is all that a theme
        // change needs.
        onThemeChanged(this, [this] { update(); });
    }
    const QString& text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(applicationTheme().cardColor);
        p.drawRoundedRect(QRectF(rect()), PanelMetrics::kRadius, PanelMetrics::kRadius);
        p.setPen(appColors().text);
        p.setFont(uiFont(14));
        p.drawText(rect(), Qt::AlignCenter, m_text);
    }
    // Accepting the press makes this widget the receiver of the matching release; an ignored press
    // would pass to the parent and the release with it.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        event->accept();
        if (rect().contains(event->position().toPoint()))
            m_onTap();
    }

private:
    QString m_text;
    std::function<void()> m_onTap;
};

// The header: the icon, 8 and the text at size 14 in at most two lines, above a thin rule.
QWidget* mediaPanelHeader(const IconAsset& icon, const QString& text, QWidget* parent)
{
    auto* header = new QWidget(parent);
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* row = new QHBoxLayout;
    row->setSpacing(PanelMetrics::kGap);
    // Top alignment keeps the icon beside the first line when the text runs to two.
    row->addWidget(new SvgIcon(icon, PanelMetrics::kHeaderIcon, std::nullopt, IconBlendMode::srcIn, header), 0, Qt::AlignTop);
    AppText::Options look;
    look.fontSize = PanelMetrics::kHeaderSize;
    look.maxLines = 2;
    look.overflow = TextOverflow::ellipsis;
    row->addWidget(new AppText(text, look, header), 1);
    column->addLayout(row);
    QWidget* rule = dividerRule(header);
    column->addWidget(rule);
    return header;
}

// A large picture sets only a minimum width and lets its height follow from the picture, while a
// tile is fixed at 134 by 100 and crops. The view is made without a parent, because the
// MediaPanelTap around it takes it in.
NetworkImageView* panelPicture(const QString& url, const std::shared_ptr<workspace::ImageCacheManager>& cache, bool large,
                               workspace::RequestHeaders headers = {}, std::optional<int> playSymbol = std::nullopt)
{
    NetworkImageOptions options;
    options.fit = large ? NetworkImageOptions::Fit::width : NetworkImageOptions::Fit::cover;
    options.radius = PanelMetrics::kRadius;
    options.headers = std::move(headers);
    options.playSymbolSize = playSymbol;
    auto* view = new NetworkImageView(url, cache, options);
    if (large)
        view->setMinimumWidth(PanelMetrics::kColumnWidth);
    else
        view->setFixedSize(PanelMetrics::kTileWidth, PanelMetrics::kTileHeight);
    return view;
}

} // namespace

// The body is not built here: rebuild() calls pure virtual methods, which cannot reach a subclass
// during base construction. Each subclass constructor therefore calls rebuild() itself, once its
// own members exist.
MediaResultPanel::MediaResultPanel(QString title, Look look, QWidget* parent)
    : QWidget(parent), m_title(std::move(title)), m_cache(mediaImageCache()), m_look(std::move(look))
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    // The cache manager is at hand once the panel has it.
    m_ready = true;
}

QString MediaResultPanel::moreText() const
{
    // MoreMediaTile has no Q_OBJECT macro, so dynamic_cast is what tells it from the other tiles.
    for (QWidget* tile : m_tiles)
        if (auto* more = dynamic_cast<MoreMediaTile*>(tile))
            return more->text();
    return {};
}

void MediaResultPanel::setFinished(bool finished)
{
    // Without this check a repeated call would discard pictures already on show and make their
    // views again.
    if (m_finished == finished)
        return;
    m_finished = finished;
    rebuild();
}

void MediaResultPanel::clear()
{
    // The old body is hidden at once but deleted only from the event loop, so a rebuild started by
    // a handler of one of its children does not destroy a widget that is still running. m_large
    // and m_tiles point into that body and have to be dropped with it.
    if (m_body) {
        m_column->removeWidget(m_body);
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = nullptr;
    m_large = nullptr;
    m_tiles.clear();
}

void MediaResultPanel::rebuild()
{
    clear();
    const std::size_t count = itemCount();
    m_body = new QWidget(this);
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(PanelMetrics::kGap);
    // With no items, m_finished alone separates "still to come" from "nothing found"; once there
    // are items the flag no longer affects what is shown.
    if (count == 0 && !m_finished) {
        m_shows = MediaPanelShows::placeholders;
        column->addWidget(new CardWrapGrid(1, PanelMetrics::kPlaceholderWidth, PanelMetrics::kPlaceholderHeight, m_body));
        column->addWidget(new CardWrapGrid(2, m_look.placeholderTileWidth, PanelMetrics::kPlaceholderTileHeight, m_body));
    } else if (count == 0) {
        m_shows = MediaPanelShows::empty;
        column->addWidget(new ChartErrorView(m_look.emptyIcon, m_look.emptyText, PanelMetrics::kEmptyWidth,
                                             PanelMetrics::kEmptyHeight, m_body));
    } else if (!m_ready) {
        m_shows = MediaPanelShows::loading;
        column->addWidget(new Spinner(24, 2, std::nullopt, m_body), 0, Qt::AlignCenter);
    } else {
        m_shows = MediaPanelShows::items;
        m_body->setFixedWidth(PanelMetrics::kColumnWidth);
        column->addWidget(mediaPanelHeader(m_look.headerIcon, m_look.header, m_body));
        QWidget* large = makeItem(0, true);
        // The cast gives null if a subclass returns another kind of widget, and the scale callback
        // then does nothing.
        auto* largePicture = qobject_cast<NetworkImageView*>(large);
        m_large = new MediaPanelTap(large, [this] { openPreview(0); }, m_body,
                                    [largePicture](double scale) { if (largePicture) largePicture->setZoom(scale); });
        column->addWidget(m_large);
        // The count is at least 1 here, so the subtraction cannot wrap around. With 4 items the
        // rest is 3 and all get tiles; with 5 the rest is 4 and the fourth place goes to the
        // "more" tile.
        const std::size_t rest = count - 1;
        const std::size_t tiles = std::min<std::size_t>(PanelMetrics::kMaxTiles, rest);
        if (tiles > 0) {
            auto* wrapHost = new QWidget(m_body);
            // Two tiles and a gap take 134 + 8 + 134 = 276 of the 308 available, and a third would
            // need 418, so four tiles form two rows.
            auto* wrap = new WrapLayout(PanelMetrics::kGap, PanelMetrics::kGap, wrapHost);
            for (std::size_t j = 0; j < tiles; ++j) {
                QWidget* tile = nullptr;
                // Only j == 3 gets here, which takes at least 5 items. With 5, the tiles j = 0 to
                // 2 show items 1 to 3, and item 4 is reached through the preview, which opens at
                // item 0.
                if (j == PanelMetrics::kMaxTiles - 1) {
                    tile = new MoreMediaTile(int(count), [this] { openPreview(0); }, wrapHost);
                } else {
                    QWidget* item = makeItem(j + 1, false);
                    auto* picture = qobject_cast<NetworkImageView*>(item);
                    // Item 0 is the large one, so tile j stands for item j + 1. The index is
                    // captured by value because j changes with the loop.
                    tile = new MediaPanelTap(item, [this, j] { openPreview(j + 1); }, wrapHost,
                                             [picture](double scale) { if (picture) picture->setZoom(scale); });
                    tile->setFixedSize(PanelMetrics::kTileWidth, PanelMetrics::kTileHeight);
                }
                wrap->addWidget(tile);
                m_tiles.push_back(tile);
            }
            column->addWidget(wrapHost);
        }
    }
    m_column->addWidget(m_body);
    // A child added to a panel that is already visible starts out hidden, so it has to be shown
    // explicitly.
    m_body->show();
}

ImageResultPanel::Options ImageResultPanel::webPictures(QString title, ImageQuoteCallback onQuote)
{
    // The values fill Options by position, so their order must match the order of its fields.
    return {std::move(title), QStringLiteral("图片来自于网络"), QStringLiteral("assets/icons/creation/web_images.svg"),
            QStringLiteral("图片解析失败"), QStringLiteral("assets/icons/creation/empty_media.svg"), std::move(onQuote)};
}

ImageResultPanel::Options ImageResultPanel::pixabayPictures(QString title, ImageQuoteCallback onQuote)
{
    return {std::move(title), QStringLiteral("图片来自于 pixabay (免费正版图片)"), QStringLiteral("assets/icons/creation/pixabay_images.svg"),
            QStringLiteral("没有找到图片"), QStringLiteral("assets/icons/creation/empty_media.svg"), std::move(onQuote)};
}

// The base class is initialised first and copies what it needs, and only then is onQuote moved out
// of options.
ImageResultPanel::ImageResultPanel(Options options, QWidget* parent)
    : MediaResultPanel(options.title,
                       Look {options.header, options.headerIcon, options.emptyText, options.emptyIcon,
                             PanelMetrics::kPlaceholderTileWidth},
                       parent),
      m_onQuote(std::move(options.onQuote))
{
    rebuild();
}

void ImageResultPanel::setImages(std::vector<ReferenceImage> images)
{
    // Comparing the whole lists keeps the loaded pictures when the same list is handed in again; a
    // difference in one item replaces every view.
    if (images == m_images)
        return;
    m_images = std::move(images);
    rebuild();
}

QWidget* ImageResultPanel::makeItem(std::size_t index, bool large)
{
    // There is no range check: index must be below itemCount(), which the loop in rebuild()
    // ensures.
    return panelPicture(m_images[index].url, m_cache, large);
}

void ImageResultPanel::openPreview(std::size_t index)
{
    // The dialog may outlive the panel, so the callback holds a guarded pointer and does nothing
    // once the panel is gone. The dialog takes the list by value, so a later setImages() leaves an
    // open preview unchanged.
    const QPointer<ImageResultPanel> self(this);
    ImagePreviewDialog::open(this, m_images, m_images[index], m_title, [self](const ReferenceImage&) {
        if (self)
            self->update();
    }, m_onQuote);
}

VideoResultPanel::VideoResultPanel(QString title, IconAsset emptyIcon, QWidget* parent)
    : MediaResultPanel(std::move(title),
                       Look {QStringLiteral("视频来自于 pixabay (免费正版视频)"), QStringLiteral("assets/icons/creation/pixabay_videos.svg"),
                             QStringLiteral("没有找到视频"), std::move(emptyIcon), PanelMetrics::kVideoPlaceholderTileWidth},
                       parent)
{
    rebuild();
}

void VideoResultPanel::setVideos(std::vector<PixabayVideo> videos)
{
    if (videos == m_videos)
        return;
    m_videos = std::move(videos);
    rebuild();
}

QWidget* VideoResultPanel::makeItem(std::size_t index, bool large)
{
    const QString& thumbnail = m_videos[index].thumbnailUrl;
    // The request carries a Referer derived from the thumbnail's own address. The play symbol is
    // 64 on the large item and 36 on a tile.
    return panelPicture(thumbnail, m_cache, large, {{QByteArrayLiteral("Referer"), refererOf(thumbnail).toUtf8()}},
                        large ? PanelMetrics::kLargePlay : PanelMetrics::kTilePlay);
}

void VideoResultPanel::openPreview(std::size_t index)
{
    const QPointer<VideoResultPanel> self(this);
    VideoPreviewDialog::open(this, m_videos, m_videos[index], m_title, [self](const PixabayVideo&) {
        if (self)
            self->update();
    });
}

} // namespace ltt::creation

#include "moc_media_result_panels.cpp"
