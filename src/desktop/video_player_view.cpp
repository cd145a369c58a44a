/*
 * Draws a MediaPlayer's video into a widget through libmpv's OpenGL render API. When Qt has a GL
 * context ready, a render context is made on the player's handle. From then on libmpv's update
 * callback queues requestRepaint, which schedules a paint if a new frame is due, and paintGL draws
 * it. The render context goes when the player announces its disposal or the widget is destroyed,
 * whichever comes first.
 */
#include "desktop/video_player_view.h"

#include "core/logging.h"
#include "desktop/media_player.h"
#include "desktop/mpv_library.h"

#include <QMetaObject>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

namespace ltt::desktop {

namespace {

void* procAddress(void*, const char* name)
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void*>(context->getProcAddress(name)) : nullptr;
}

void onRenderUpdate(void* context)
{
    // Called on a libmpv thread: the repaint is asked for on the UI thread.
    QMetaObject::invokeMethod(static_cast<VideoPlayerView*>(context), "requestRepaint", Qt::QueuedConnection);
}

} // namespace

VideoPlayerView::VideoPlayerView(MediaPlayer* player, QWidget* parent) : QOpenGLWidget(parent), m_player(player)
{
    setMinimumSize(16, 9);
    if (m_player)
        connect(m_player, &MediaPlayer::aboutToDispose, this, &VideoPlayerView::releaseRenderContext);
}

VideoPlayerView::~VideoPlayerView()
{
    // Done here because QOpenGLWidget's own destructor takes the GL context away.
    releaseRenderContext();
}

void VideoPlayerView::initializeGL()
{
    if (!m_player || m_player->isDisposed() || m_renderContext)
        return;
    mpv_opengl_init_params glInit {procAddress, nullptr};
    int advanced = 0;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_OPENGL)},
        {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &glInit},
        {MPV_RENDER_PARAM_ADVANCED_CONTROL, &advanced},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (mpv().renderContextCreate(&m_renderContext, m_player->handle(), params) < 0) {
        m_renderContext = nullptr;
        logWarn(QStringLiteral("[VideoPlayerView] libmpv could not render into this OpenGL context"));
        return;
    }
    mpv().renderContextSetUpdateCallback(m_renderContext, onRenderUpdate, this);
}

void VideoPlayerView::paintGL()
{
    if (!m_renderContext) {
        QOpenGLFunctions* gl = context()->functions();
        gl->glClearColor(0, 0, 0, 1);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    // Widget sizes are logical, the framebuffer's are in device pixels: 640 by 360 at ratio 1.5
    // draws 960 by 540.
    const qreal ratio = devicePixelRatioF();
    mpv_opengl_fbo fbo {int(defaultFramebufferObject()), int(width() * ratio), int(height() * ratio), 0};
    // OpenGL counts rows from the bottom, so the picture is flipped to stand upright.
    int flipY = 1;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
        {MPV_RENDER_PARAM_FLIP_Y, &flipY},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    mpv().renderContextRender(m_renderContext, params);
    ++m_framesRendered;
    Q_EMIT frameRendered();
}

void VideoPlayerView::requestRepaint()
{
    // A queued request may arrive after the release, hence the null test.
    if (m_renderContext && (mpv().renderContextUpdate(m_renderContext) & MPV_RENDER_UPDATE_FRAME))
        update();
}

void VideoPlayerView::releaseRenderContext()
{
    if (!m_renderContext)
        return;
    // libmpv frees its GL objects: the widget's context must be current.
    if (context())
        makeCurrent();
    // The callback goes first, so libmpv stops reporting to this widget before the context is
    // freed.
    mpv().renderContextSetUpdateCallback(m_renderContext, nullptr, nullptr);
    mpv().renderContextFree(std::exchange(m_renderContext, nullptr));
}

} // namespace ltt::desktop

#include "moc_video_player_view.cpp"
