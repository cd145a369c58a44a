#pragma once

// The player of JSON vector animations (rlottie). An asset path "assets/…" is the compiled-in
// resource ":/assets/…"; an empty, unknown or unreadable path plays the kit's default
// animation instead, so a stored path that names nothing still shows something. Frames are
// cached per path and device-pixel size and shared by every view; one timer drives every
// playing view, and only while one is shown. A view that does not play shows frame 0.

#include <QImage>
#include <QSize>
#include <QString>
#include <QWidget>

#include <optional>

namespace ltt {

inline constexpr const char* kDefaultAnimationAsset = "assets/animations/default_animation.json";

// Whether the asset loads as an animation (without falling back).
bool lottieAssetLoads(const QString& assetPath);
// Frame `frame` (wrapped into the animation's frames) of the asset, or of the default
// animation when the asset does not load, rendered at `pixelSize` device pixels with the
// aspect ratio kept; a null image when not even the default loads.
QImage renderLottieFrame(const QString& assetPath, int frame, QSize pixelSize);
// The number of frames and the frame rate of what the asset plays (the default's for a
// fallback).
int lottieFrameCount(const QString& assetPath);
double lottieFrameRate(const QString& assetPath);

class LottieView : public QWidget {
    Q_OBJECT
public:
    explicit LottieView(QString assetPath = {}, QWidget* parent = nullptr);
    ~LottieView() override;

    void setAsset(const QString& assetPath);
    QString asset() const { return m_asset; }
    // The asset drawn: the given one, or the default when that does not load.
    QString shownAsset() const;

    void setPlaying(bool playing);
    bool isPlaying() const { return m_playing; }
    int currentFrame() const { return m_frame; }

    // The animation's drawing size inside the view; none (or an empty size) fits the view.
    void setContentSize(std::optional<QSize> size);

    QSize sizeHint() const override;

    // Advances every playing view by one tick of the shared clock (the clock's own timer calls
    // it; benchmarks call it directly).
    static void tickAll();

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    friend class LottieClock;
    void advance(qint64 elapsedMs);
    QRect contentRect() const;

    QString m_asset;
    QString m_shown;
    bool m_playing = false;
    int m_frame = 0;
    qint64 m_startedMs = -1;
    std::optional<QSize> m_contentSize;
};

} // namespace ltt
