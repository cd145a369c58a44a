#pragma once

// The pictures and videos of a creation in the side column: while the creation runs and
// nothing has come, placeholders; then a column of 308 with a header, the first item large and
// up to four tiles below it, the last of which says "查看更多 <n>" when there are five items or
// more; finished with nothing, the notice. Any item opens its preview dialog.

#include "creation/instant/creation_record.h"
#include "creation/instant/ui/media_actions.h"
#include "kit/svg_icon.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QVBoxLayout;

namespace ltt::workspace {
class ImageCacheManager;
}

namespace ltt::creation {

class NetworkImageView;

struct MediaPanelMetrics {
    static constexpr int kColumnWidth = 308;
    static constexpr int kPlaceholderWidth = 292;
    static constexpr int kPlaceholderHeight = 228;
    static constexpr int kImageTileWidth = 134;
    static constexpr int kVideoPlaceholderTileWidth = 150;
    static constexpr int kPlaceholderTileWidth = 142;
    static constexpr int kPlaceholderTileHeight = 98;
    static constexpr int kTileWidth = 134;
    static constexpr int kTileHeight = 100;
    static constexpr int kMaxTiles = 4;
    static constexpr int kGap = 8;
    static constexpr int kHeaderSize = 14;
    static constexpr int kHeaderIcon = 20;
    static constexpr int kEmptyWidth = 288;
    static constexpr int kEmptyHeight = 44;
    static constexpr int kLargePlay = 64;
    static constexpr int kTilePlay = 36;
    static constexpr double kRadius = 10;
};

// What a panel shows now.
enum class MediaPanelShows { placeholders, loading, items, empty };

class MediaResultPanel : public QWidget {
    Q_OBJECT
public:
    MediaPanelShows shows() const { return m_shows; }
    // The large item and the tiles (the "more" tile last, when there is one).
    QWidget* largeItem() const { return m_large; }
    const std::vector<QWidget*>& tiles() const { return m_tiles; }
    // The text of the "more" tile, "" without one.
    QString moreText() const;
    void setFinished(bool finished);
    bool isFinished() const { return m_finished; }

protected:
    struct Look {
        QString header;
        IconAsset headerIcon;
        QString emptyText;
        IconAsset emptyIcon;
        int placeholderTileWidth;
    };
    MediaResultPanel(QString title, Look look, QWidget* parent);

    virtual std::size_t itemCount() const = 0;
    // The picture of item `index`, large or as a tile.
    virtual QWidget* makeItem(std::size_t index, bool large) = 0;
    virtual void openPreview(std::size_t index) = 0;
    void rebuild();

    QString m_title;
    std::shared_ptr<workspace::ImageCacheManager> m_cache;

private:
    void clear();

    Look m_look;
    bool m_finished = false;
    bool m_ready = false;
    MediaPanelShows m_shows = MediaPanelShows::placeholders;
    QVBoxLayout* m_column;
    QWidget* m_body = nullptr;
    QWidget* m_large = nullptr;
    std::vector<QWidget*> m_tiles;
};

class ImageResultPanel : public MediaResultPanel {
    Q_OBJECT
public:
    struct Options {
        QString title; // the page's topic
        QString header;
        IconAsset headerIcon;
        QString emptyText;
        IconAsset emptyIcon;
        ImageQuoteCallback onQuote;
    };
    // The web pictures ("图片来自于网络", "图片解析失败") and the Pixabay pictures
    // ("图片来自于 pixabay (免费正版图片)", "没有找到图片") differ in these only.
    static Options webPictures(QString title, ImageQuoteCallback onQuote);
    static Options pixabayPictures(QString title, ImageQuoteCallback onQuote);

    explicit ImageResultPanel(Options options, QWidget* parent = nullptr);

    // A list other than the one shown rebuilds the panel.
    void setImages(std::vector<ReferenceImage> images);
    const std::vector<ReferenceImage>& images() const { return m_images; }

protected:
    std::size_t itemCount() const override { return m_images.size(); }
    QWidget* makeItem(std::size_t index, bool large) override;
    void openPreview(std::size_t index) override;

private:
    std::vector<ReferenceImage> m_images;
    ImageQuoteCallback m_onQuote;
};

class VideoResultPanel : public MediaResultPanel {
    Q_OBJECT
public:
    VideoResultPanel(QString title, IconAsset emptyIcon, QWidget* parent = nullptr);

    void setVideos(std::vector<PixabayVideo> videos);
    const std::vector<PixabayVideo>& videos() const { return m_videos; }

protected:
    std::size_t itemCount() const override { return m_videos.size(); }
    QWidget* makeItem(std::size_t index, bool large) override;
    void openPreview(std::size_t index) override;

private:
    std::vector<PixabayVideo> m_videos;
};

} // namespace ltt::creation
