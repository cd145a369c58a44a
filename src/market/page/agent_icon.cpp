/*
 * Picks the picture of a card or category and draws it with rounded corners. buildAgentIcon
 * prefers a compiled-in resource, then a remote address, then an empty widget. AgentIconView reads
 * a resource right in its constructor; for an address it shows a spinner while a coroutine fetches
 * the file through the image cache. Both ways fill m_image, and paintEvent draws nothing while
 * that is null.
 */
#include "market/page/agent_icon.h"

#include "core/logging.h"
#include "kit/buttons.h"
#include "kit/svg_icon.h"
#include "workspace/image_cache_downloader.h"
#include "workspace/image_cache_manager.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

#include <qcorotask.h>

namespace ltt::market {

namespace {

QImage readAgentPicture(const QString& path, QSize bound)
{
    QImageReader reader(path);
    // An SVG has no pixels of its own: ask for it at the box's size.
    if (!bound.isEmpty())
        reader.setScaledSize(reader.size().isValid() ? reader.size().scaled(bound, Qt::KeepAspectRatio) : bound);
    return reader.read();
}

} // namespace

std::optional<QString> agentIconResource(const QString& icon)
{
    QString path = icon.trimmed();
    // ":/assets/a.svg" and "assets/a.svg" are the same picture; the prefix goes so that one check
    // covers both forms.
    if (path.startsWith(QLatin1String(":/")))
        path = path.mid(2);
    // The ".." test keeps a name that starts with assets/ from climbing out of that folder.
    if (!path.startsWith(QLatin1String("assets/")) || path.contains(QLatin1String("..")))
        return std::nullopt;
    const QString resource = assetResourcePath(path);
    if (!QFile::exists(resource))
        return std::nullopt;
    return resource;
}

AgentIconView::AgentIconView(QString resource, QString remoteUrl, QSize size, double cornerRadius, QWidget* parent)
    : QWidget(parent), m_remoteUrl(std::move(remoteUrl)), m_radius(cornerRadius),
      m_phase(resource.isEmpty() ? Phase::loading : Phase::local)
{
    setObjectName(QStringLiteral("agentIcon"));
    setFixedSize(size);
    if (m_phase == Phase::local) {
        // Read at twice the widget's size, so that a 40 x 40 icon has pixels enough for a display
        // scale of 2.
        m_image = readAgentPicture(resource, size * 2);
        return;
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_spinner = new Spinner(std::min(size.width(), 20), 2, std::nullopt, this);
    layout->addWidget(m_spinner, 0, Qt::AlignCenter);
    load();
}

void AgentIconView::load()
{
    const QPointer<AgentIconView> self(this);
    const QString url = m_remoteUrl;
    const QSize bound = size() * 2;
    // The lambda captures nothing and takes its values as parameters. Parameters are copied into
    // the coroutine's frame, while captures would die with the temporary lambda at the end of this
    // statement, before the download resumes. The returned task is dropped on purpose: a QCoro
    // task starts at once and runs on without it.
    [](QPointer<AgentIconView> self, QString url, QSize bound) -> QCoro::Task<> {
        QImage picture;
        // Any other address leaves the picture null and ends in Phase::failed without waiting.
        if (workspace::ImageCacheDownloader::isWebAddress(url)) {
            const auto cache = workspace::webImageCache(QStringLiteral("market_icons"));
            auto getting = cache->getSingleFile(url);
            const Result<QString> file = co_await std::move(getting);
            if (file.ok())
                picture = readAgentPicture(file.value(), bound);
            else
                logDebug(QStringLiteral("[AIMarket] icon not loaded: ") + file.error().message);
        }
        // The view may have been destroyed during the wait, so its members are touched only after
        // this check.
        if (!self)
            co_return;
        self->m_image = picture;
        self->m_phase = picture.isNull() ? Phase::failed : Phase::loaded;
        if (self->m_spinner)
            self->m_spinner->hide();
        self->update();
    }(self, url, bound);
}

void AgentIconView::paintEvent(QPaintEvent*)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    painter.setClipPath(clip);
    // An 80 x 40 picture in a 40 x 40 widget is shown at 40 x 20, with 10 pixels free above and
    // below.
    const QSizeF shown = QSizeF(m_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    const QRectF box((width() - shown.width()) / 2, (height() - shown.height()) / 2, shown.width(), shown.height());
    painter.drawImage(box, m_image);
}

QWidget* buildAgentIcon(const QString& icon, const QString& remoteIcon, QSize size, double cornerRadius,
                        QWidget* parent)
{
    // An icon text that names no existing resource falls through to the address. The address is
    // not checked here: one that is no web address still gives a view of full size, which stays
    // blank.
    if (const std::optional<QString> resource = agentIconResource(icon))
        return new AgentIconView(*resource, {}, size, cornerRadius, parent);
    if (!remoteIcon.isEmpty())
        return new AgentIconView({}, remoteIcon, size, cornerRadius, parent);
    auto* empty = new QWidget(parent);
    empty->setObjectName(QStringLiteral("agentIconEmpty"));
    return empty;
}

} // namespace ltt::market

#include "moc_agent_icon.cpp"
