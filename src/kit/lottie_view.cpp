/*
 * Loads JSON animations from compiled-in resources, renders their frames into a shared cache and
 * plays them in widgets. A view asks the store which asset it will show; each clock tick then
 * turns elapsed time into a frame number, and a changed number schedules a repaint that takes the
 * frame from the cache or renders it. Views join the clock while they play and are visible, and
 * leave it when stopped, hidden or destroyed. The store and the clock are process-wide and hold no
 * locks, so calls belong on the GUI thread.
 */
#include "kit/lottie_view.h"

#include "core/logging.h"

#include <QCache>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <rlottie.h>

#include <memory>
#include <vector>

namespace ltt {

namespace {

// The cached frames of all views together; the oldest go first past this many kilobytes.
constexpr int kFrameCacheKb = 64 * 1024;
// Integer division gives 33 ms. This sets how often views look at the clock, not how fast they
// play, which comes from each animation's own rate.
constexpr int kTickMs = 1000 / 30;

// Only compiled-in assets: a path that came over the wire never opens a file of the disk.
QString resourceOfAsset(const QString& asset)
{
    if (asset.startsWith(QLatin1String(":/assets/")))
        return asset;
    // "assets/a.json" becomes ":/assets/a.json"; a path holding ".." ends as an empty string,
    // which find() treats as not loadable.
    if (asset.startsWith(QLatin1String("assets/")) && !asset.contains(QLatin1String("..")))
        return QStringLiteral(":/") + asset;
    return {};
}

struct LoadedAnimation {
    std::unique_ptr<rlottie::Animation> animation;
    int frames = 1;
    double rate = 30;
};

class AnimationStore {
public:
    static AnimationStore& instance()
    {
        static AnimationStore store;
        return store;
    }

    // The animation of the asset, or none when it does not load (remembered, logged once).
    LoadedAnimation* find(const QString& asset)
    {
        // A null entry is a hit too: it marks an asset that failed before, so the file is not read
        // or logged again.
        if (auto it = m_loaded.find(asset); it != m_loaded.end())
            return it->get();
        LoadedAnimation* loaded = nullptr;
        const QString resource = resourceOfAsset(asset);
        QFile file(resource);
        if (!resource.isEmpty() && file.open(QIODevice::ReadOnly)) {
            const QByteArray data = file.readAll();
            // The last argument turns off rlottie's own model cache, since m_loaded already keeps
            // the animation.
            std::unique_ptr<rlottie::Animation> animation
                = rlottie::Animation::loadFromData(data.toStdString(), resource.toStdString(), "", false);
            if (animation && animation->totalFrame() > 0) {
                auto entry = std::make_unique<LoadedAnimation>();
                entry->frames = int(animation->totalFrame());
                entry->rate = animation->frameRate() > 0 ? animation->frameRate() : 30;
                entry->animation = std::move(animation);
                // Taken before the entry moves into the map. The object stays where it is on the
                // heap and entries are never removed, so the pointer handed out holds even when
                // the hash grows.
                loaded = entry.get();
                m_loaded.insert(asset, std::move(entry));
                return loaded;
            }
        }
        if (!asset.isEmpty())
            logInfo(QStringLiteral("[LottieView] 动画无法加载，改用默认动画: ") + asset);
        m_loaded.insert(asset, nullptr);
        return nullptr;
    }

    // The asset's animation, else the default's; `shown` names the one used.
    LoadedAnimation* resolve(const QString& asset, QString* shown = nullptr)
    {
        if (LoadedAnimation* a = find(asset)) {
            if (shown)
                *shown = asset;
            return a;
        }
        // The default goes through the same find(), so its failure is remembered as well. The
        // result can then be null while `shown` still names the default.
        const QString fallback = QString::fromLatin1(kDefaultAnimationAsset);
        if (shown)
            *shown = fallback;
        return find(fallback);
    }

    // The cache key uses the asset really shown, so all paths that fall back share the default's
    // frames.
    QImage frame(const QString& asset, int frame, QSize pixelSize)
    {
        QString shown;
        LoadedAnimation* a = resolve(asset, &shown);
        if (!a || pixelSize.isEmpty())
            return {};
        // % keeps the sign in C++, hence the second step: with 60 frames, -1 stays -1, then
        // becomes 59; 61 becomes 1.
        frame = ((frame % a->frames) + a->frames) % a->frames;
        const QString key = QStringLiteral("%1|%2x%3|%4").arg(shown).arg(pixelSize.width()).arg(pixelSize.height()).arg(frame);
        if (QImage* cached = m_frames.object(key))
            return *cached;
        auto* image = new QImage(pixelSize, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised memory, and the strips left over by keeping the aspect
        // ratio must be transparent.
        image->fill(Qt::transparent);
        rlottie::Surface surface(reinterpret_cast<uint32_t*>(image->bits()), std::size_t(image->width()),
                                 std::size_t(image->height()), std::size_t(image->bytesPerLine()));
        a->animation->renderSync(std::size_t(frame), surface, true);
        // insert() takes ownership and deletes the image at once if it costs more than the whole
        // cache, so the result is taken first. The copy shares the pixels.
        const QImage copy = *image;
        // The cost is in kilobytes: 240x240 pixels take 230400 bytes, so 225, and 291 such frames
        // fit. Images below 1 KB count as 1, or they would never fill the cache.
        m_frames.insert(key, image, qMax<qsizetype>(1, image->sizeInBytes() / 1024));
        return copy;
    }

private:
    AnimationStore() { m_frames.setMaxCost(kFrameCacheKb); }

    QHash<QString, std::shared_ptr<LoadedAnimation>> m_loaded;
    QCache<QString, QImage> m_frames;
};

} // namespace

// The one clock of all playing views; it runs only while a playing view is shown.
class LottieClock : public QObject {
public:
    static LottieClock& instance()
    {
        // Never deleted, so a view destroyed late in shutdown can still detach.
        static LottieClock* clock = new LottieClock;
        return *clock;
    }

    qint64 now() const { return m_elapsed.elapsed(); }

    void attach(LottieView* view)
    {
        // setPlaying() and showEvent() may both attach the same view; it is listed once.
        if (!m_views.contains(view))
            m_views.push_back(view);
        if (!m_timer.isActive())
            m_timer.start();
    }
    // Removing a view that is not listed does nothing, so callers need no check. The timer stops
    // with the last view, but m_elapsed runs on.
    void detach(LottieView* view)
    {
        m_views.removeAll(view);
        if (m_views.isEmpty())
            m_timer.stop();
    }
    void tick()
    {
        const qint64 t = now();
        // advance() only schedules repaints, so the list does not change during this walk.
        for (LottieView* view : std::as_const(m_views))
            view->advance(t);
    }

private:
    LottieClock()
    {
        m_elapsed.start();
        m_timer.setInterval(kTickMs);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
    }

    QElapsedTimer m_elapsed;
    QTimer m_timer;
    QList<LottieView*> m_views;
};

bool lottieAssetLoads(const QString& assetPath)
{
    return AnimationStore::instance().find(assetPath) != nullptr;
}

QImage renderLottieFrame(const QString& assetPath, int frame, QSize pixelSize)
{
    return AnimationStore::instance().frame(assetPath, frame, pixelSize);
}

int lottieFrameCount(const QString& assetPath)
{
    LoadedAnimation* a = AnimationStore::instance().resolve(assetPath);
    return a ? a->frames : 0;
}

double lottieFrameRate(const QString& assetPath)
{
    LoadedAnimation* a = AnimationStore::instance().resolve(assetPath);
    return a ? a->rate : 0;
}

LottieView::LottieView(QString assetPath, QWidget* parent) : QWidget(parent)
{
    setAsset(assetPath);
}

LottieView::~LottieView()
{
    LottieClock::instance().detach(this);
}

void LottieView::setAsset(const QString& assetPath)
{
    m_asset = assetPath;
    AnimationStore::instance().resolve(m_asset, &m_shown);
    m_frame = 0;
    // Marks the start as open: the next tick's time becomes the animation's zero.
    m_startedMs = -1;
    update();
}

QString LottieView::shownAsset() const
{
    return m_shown;
}

void LottieView::setPlaying(bool playing)
{
    if (m_playing == playing)
        return;
    m_playing = playing;
    m_frame = 0;
    m_startedMs = -1;
    // A hidden view is attached later, by showEvent().
    if (m_playing && isVisible())
        LottieClock::instance().attach(this);
    else
        LottieClock::instance().detach(this);
    update();
}

void LottieView::setContentSize(std::optional<QSize> size)
{
    m_contentSize = size && !size->isEmpty() ? size : std::nullopt;
    updateGeometry();
    update();
}

QSize LottieView::sizeHint() const
{
    return m_contentSize.value_or(QSize(120, 120));
}

void LottieView::tickAll()
{
    LottieClock::instance().tick();
}

// Picks the frame from the time since the start, not by counting ticks, so a late tick skips
// frames instead of slowing the animation. At 30 frames per second and 60 frames, 500 ms gives 15,
// and 2500 ms gives 75 % 60 = 15.
void LottieView::advance(qint64 elapsedMs)
{
    if (!m_playing)
        return;
    if (m_startedMs < 0)
        m_startedMs = elapsedMs;
    const int frames = lottieFrameCount(m_shown);
    const double rate = lottieFrameRate(m_shown);
    if (frames <= 0)
        return;
    const int next = int(double(elapsedMs - m_startedMs) * rate / 1000.0) % frames;
    // Ticks that stay on the same frame cost no repaint.
    if (next != m_frame) {
        m_frame = next;
        update();
    }
}

QRect LottieView::contentRect() const
{
    QSize size = rect().size();
    // Shrinks to fit but does not grow past the requested size: 200x100 in a 100x100 view becomes
    // 100x50.
    if (m_contentSize)
        size = m_contentSize->scaled(rect().size().boundedTo(*m_contentSize).expandedTo(QSize(1, 1)), Qt::KeepAspectRatio);
    QRect r(QPoint(0, 0), size);
    r.moveCenter(rect().center());
    return r;
}

void LottieView::paintEvent(QPaintEvent*)
{
    const QRect target = contentRect();
    const double dpr = devicePixelRatioF();
    // Rendered in device pixels: 120 logical pixels at a ratio of 1.5 need 180.
    QImage image = renderLottieFrame(m_shown, m_frame, (QSizeF(target.size()) * dpr).toSize());
    if (image.isNull())
        return;
    // Brings the image back to its logical size when drawn. The write detaches this copy, so the
    // cached image keeps its own ratio.
    image.setDevicePixelRatio(dpr);
    QPainter p(this);
    p.drawImage(target.topLeft(), image);
}

void LottieView::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (m_playing)
        LottieClock::instance().attach(this);
}

// m_startedMs is kept, so a view shown again jumps to where it would be had it played on while
// hidden.
void LottieView::hideEvent(QHideEvent* e)
{
    QWidget::hideEvent(e);
    LottieClock::instance().detach(this);
}

} // namespace ltt

#include "moc_lottie_view.cpp"
