#pragma once

// The full-window previews of the side column, over a black backdrop: the topic as title, the
// item on show in a large area that zooms and pans, and a grid of every item of the list in
// which a tap chooses the item on show. Pictures have the source chip and the sync, download
// and quote buttons; videos play in the large area, with the source chip and a download button;
// charts have neither. A tap outside the content closes the dialog.

#include "creation/instant/creation_record.h"
#include "creation/instant/ui/media_actions.h"
#include "desktop/network_video_player.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace ltt {
class AppIconButton;
class ModalPanel;
}
namespace ltt::workspace {
class ImageCacheManager;
}

namespace ltt::creation {

class SourceSiteChip;
class ZoomPanView;

struct PreviewDialogMetrics {
    static constexpr int kHeaderSide = 16;
    static constexpr int kHeaderTop = 36;
    static constexpr int kTitleIcon = 36;
    static constexpr int kTitleSize = 32;
    static constexpr int kCloseSize = 36;
    static constexpr int kGap = 16;
    static constexpr int kGridSpacing = 8;
    static constexpr int kButtonTop = 16;
    static constexpr int kButtonBox = 36;
    static constexpr double kTileRadius = 8;
    static constexpr int kTransitionMs = 100;
};

// A tile of a preview grid: the item, its hover effect and, when chosen, a 3-thick blue outline.
class PreviewTile : public QWidget {
    Q_OBJECT
public:
    PreviewTile(QWidget* item, std::function<void()> onTap, QWidget* parent = nullptr, std::function<void(double)> applyScale = {});
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QWidget* item() const { return m_item; }

protected:
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QWidget* m_item;
    QWidget* m_hover;
    QWidget* m_outline;
    std::function<void()> m_onTap;
    bool m_selected = false;
    bool m_pressed = false;
};

// The frame the three dialogs share.
class PreviewDialogFrame : public QWidget {
    Q_OBJECT
public:
    PreviewDialogFrame(const QString& title, int gridColumns, QWidget* parent = nullptr);

    ZoomPanView* largeArea() const { return m_large; }
    const std::vector<PreviewTile*>& tiles() const { return m_tiles; }
    SourceSiteChip* chip() const { return m_chip; }
    QString title() const { return m_title; }
    // The buttons over the large area's top right corner, by their tooltip.
    AppIconButton* actionButton(const QString& tooltip) const;
    void close();

    QSize sizeHint() const override;

protected:
    void showSourceChip(const QString& url);
    AppIconButton* addAction(const QString& tooltip, const QString& icon, int iconSize, int right, std::function<void()> onTap);
    void addTile(PreviewTile* tile);
    void markSelected(std::size_t index);
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeActions();
    void placeTiles();

    QString m_title;
    int m_columns;
    QWidget* m_header;
    SourceSiteChip* m_chip = nullptr;
    ZoomPanView* m_large;
    QWidget* m_grid;
    std::vector<PreviewTile*> m_tiles;
    std::vector<std::pair<AppIconButton*, int>> m_actions; // with their distance from the right edge
    bool m_pressedOnBackground = false;
};

class ImagePreviewDialog : public PreviewDialogFrame {
    Q_OBJECT
public:
    static inline const QString kSyncTip = QStringLiteral("同步到我的云空间");
    static inline const QString kDownloadTip = QStringLiteral("下载图片到本地");
    static inline const QString kQuoteTip = QStringLiteral("引用该图片到正文");

    ImagePreviewDialog(std::vector<ReferenceImage> images, ReferenceImage initial, const QString& title,
                       std::function<void(const ReferenceImage&)> onSelect, ImageQuoteCallback onQuote,
                       QWidget* parent = nullptr);
    static ModalPanel* open(const QWidget* context, std::vector<ReferenceImage> images, ReferenceImage initial,
                            const QString& title, std::function<void(const ReferenceImage&)> onSelect,
                            ImageQuoteCallback onQuote);

    const ReferenceImage& selected() const { return m_selected; }
    void select(std::size_t index);

private:
    void showSelected();

    std::vector<ReferenceImage> m_images;
    ReferenceImage m_selected;
    std::function<void(const ReferenceImage&)> m_onSelect;
    ImageQuoteCallback m_onQuote;
    std::shared_ptr<workspace::ImageCacheManager> m_cache;
};

class VideoPreviewDialog : public PreviewDialogFrame {
    Q_OBJECT
public:
    static inline const QString kDownloadTip = QStringLiteral("下载视频");

    VideoPreviewDialog(std::vector<PixabayVideo> videos, PixabayVideo initial, const QString& title,
                       std::function<void(const PixabayVideo&)> onSelect, QWidget* parent = nullptr);
    static ModalPanel* open(const QWidget* context, std::vector<PixabayVideo> videos, PixabayVideo initial,
                            const QString& title, std::function<void(const PixabayVideo&)> onSelect);
    // The players of every later dialog (tests make silent ones that show nothing).
    static void setPlayerOptions(desktop::NetworkVideoPlayer::Options options);

    const PixabayVideo& selected() const { return m_selected; }
    void select(std::size_t index);
    desktop::NetworkVideoPlayer* player() const;

private:
    void showSelected();

    std::vector<PixabayVideo> m_videos;
    PixabayVideo m_selected;
    std::function<void(const PixabayVideo&)> m_onSelect;
    std::shared_ptr<workspace::ImageCacheManager> m_cache;
};

class ChartPreviewDialog : public PreviewDialogFrame {
    Q_OBJECT
public:
    ChartPreviewDialog(std::vector<ChartRecord> charts, ChartRecord initial, const QString& title,
                       std::function<void(const ChartRecord&)> onSelect, QWidget* parent = nullptr);
    static ModalPanel* open(const QWidget* context, std::vector<ChartRecord> charts, ChartRecord initial,
                            const QString& title, std::function<void(const ChartRecord&)> onSelect);

    const ChartRecord& selected() const { return m_selected; }
    void select(std::size_t index);

private:
    void showSelected();

    std::vector<ChartRecord> m_charts;
    ChartRecord m_selected;
    std::function<void(const ChartRecord&)> m_onSelect;
};

} // namespace ltt::creation
