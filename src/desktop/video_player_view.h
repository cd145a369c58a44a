#pragma once

#include <QOpenGLWidget>
#include <QPointer>

struct mpv_render_context;

namespace ltt::desktop {

class MediaPlayer;

// Shows a MediaPlayer's video through libmpv's render API, scaled to fit on black. The player
// must be made with the "libmpv" video output; the view does not own it.
class VideoPlayerView : public QOpenGLWidget {
    Q_OBJECT
public:
    explicit VideoPlayerView(MediaPlayer* player, QWidget* parent = nullptr);
    ~VideoPlayerView() override;

    MediaPlayer* player() const { return m_player; }
    // Frames drawn so far (tests, diagnostics).
    int framesRendered() const { return m_framesRendered; }

Q_SIGNALS:
    void frameRendered();

protected:
    void initializeGL() override;
    void paintGL() override;

private Q_SLOTS:
    void requestRepaint();

private:
    void releaseRenderContext();

    QPointer<MediaPlayer> m_player;
    mpv_render_context* m_renderContext = nullptr;
    int m_framesRendered = 0;
};

} // namespace ltt::desktop
