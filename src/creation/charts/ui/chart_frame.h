#pragma once

// The frame every chart view shares: the title above the chart body inside a capture boundary,
// and, outside it at the bottom right, the toolbar of the three image actions (download, copy,
// sync to the cloud space). Captured pictures show the title and the chart, never the toolbar.
// A body that cannot be built (its data fails the view's checks) gives way to the error text.

#include "creation/charts/chart_style.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QLabel;

namespace ltt::editor {
class ClipboardService;
}
namespace ltt::workspace {
class CloudStorageService;
}

namespace ltt::creation {

// The outside world of the image actions; each empty member takes the application's own.
struct ChartImageServices {
    std::function<qint64()> nowMs; // milliseconds since the epoch
    // The chosen path, or empty when cancelled.
    std::function<QString(QWidget* context, const QString& title, const QString& suggestedName)> chooseSavePath;
    std::function<std::shared_ptr<editor::ClipboardService>()> clipboard;
    std::function<std::shared_ptr<workspace::CloudStorageService>()> cloudStorage;
};

struct ChartFrameMetrics {
    static constexpr int kToolbarInset = 8;
    static constexpr int kActionButtonSize = 36;
    static constexpr double kSyncIconSize = 24;
    static constexpr double kCopyIconSize = 20;
    static constexpr double kDownloadIconSize = 24;
    static constexpr int kJpegQuality = 90;
};

class ChartFrame : public QWidget {
    Q_OBJECT
public:
    static inline const QString kSyncLabel = QStringLiteral("同步到我的云空间");
    static inline const QString kCopyLabel = QStringLiteral("复制图片");
    static inline const QString kDownloadLabel = QStringLiteral("下载图片");

    ~ChartFrame() override;

    const ChartStyle& style() const { return m_style; }
    void setImageServices(ChartImageServices services) { m_services = std::move(services); }

    QWidget* captureBoundary() const { return m_boundary; }
    QWidget* toolbar() const { return m_toolbar; }
    QWidget* body() const { return m_body; }
    QLabel* titleLabel() const { return m_title; }
    // The toolbar's buttons by their label; null for one the style leaves out.
    QWidget* actionButton(const QString& label) const;
    // Whether the body is the error text instead of a chart.
    bool showsDataError() const { return m_showsError; }

    // The capture boundary at one image pixel per logical pixel, PNG-encoded; none when nothing
    // could be rendered or encoded.
    [[nodiscard]] std::optional<QByteArray> captureChartPng() const;
    void downloadChartImage();
    void copyChartImage();
    // True when the picture reached the cloud space. The loading dialog closes on every path.
    QCoro::Task<bool> syncChartImageToCloud();

    // The name the save dialog suggests: the title and ".png", else "chart_image.png".
    static QString suggestedImageName(const QString& title);
    // "mychart_<ms>.jpg"
    static QString cloudImageName(qint64 nowMs);

protected:
    ChartFrame(ChartStyle style, QWidget* parent);

    // Builds the chart body; throws when the data cannot be drawn. Called by rebuildBody().
    virtual QWidget* buildBody() = 0;
    // Replaces the body with a fresh build, or with the error text when the build throws.
    void rebuildBody();

    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void buildToolbar();
    void placeToolbar();
    void applyTheme();
    std::optional<QImage> captureImage() const;
    ChartImageServices servicesWithDefaults() const;

    ChartStyle m_style;
    ChartImageServices m_services;
    QWidget* m_boundary = nullptr;
    QLabel* m_title = nullptr;
    QWidget* m_body = nullptr;
    QWidget* m_toolbar = nullptr;
    bool m_showsError = false;
};

} // namespace ltt::creation
