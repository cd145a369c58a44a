/*
 * Reads SVG icons from the linked-in resources and draws them in a given colour, straight onto a
 * painter or into pixmaps. Every path goes through iconSource, which registers the resources once
 * and remembers the bytes it read. Sources and finished pixmaps stay cached until the process
 * ends.
 */
#include "editor/view/editor_icons.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

#include <memory>

// Resources of a static library are linked in only when something refers to them.
static void initEditorIconResources()
{
    // The macro declares an external function, so it must be used outside any namespace.
    Q_INIT_RESOURCE(editor_icons);
}

namespace ltt::editor {

namespace {

const QString kPrefix = QStringLiteral(":/ltt/editor/icons/");

QByteArray iconSource(const QString& name)
{
    // The static's initialiser runs once, before the first file is opened.
    static const bool initialised = (initEditorIconResources(), true);
    Q_UNUSED(initialised);
    static QHash<QString, QByteArray> sources;
    if (auto it = sources.constFind(name); it != sources.constEnd())
        return *it;
    QFile file(kPrefix + name + QStringLiteral(".svg"));
    QByteArray data = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    // A file that could not be opened is remembered as empty bytes, which callers read as "no such
    // icon".
    sources.insert(name, data);
    return data;
}

void collect(const QString& dir, const QString& prefix, QStringList* names)
{
    QDir d(dir);
    for (const QString& sub : d.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        collect(d.filePath(sub), prefix + sub + u'/', names);
    // Dropping the four characters of ".svg" gives names iconSource accepts, such as "editor/add".
    for (const QString& file : d.entryList({QStringLiteral("*.svg")}, QDir::Files))
        names->append(prefix + file.chopped(4));
}

} // namespace

QStringList editorIconNames()
{
    // Called only to register the resources before the folders are listed.
    iconSource(QStringLiteral("editor/add"));
    QStringList names;
    collect(kPrefix, QString(), &names);
    names.sort();
    return names;
}

bool hasEditorIcon(const QString& name)
{
    return !iconSource(name).isEmpty();
}

void paintEditorIcon(QPainter& painter, const QRectF& rect, const QString& name, const QColor& color)
{
    QByteArray svg = iconSource(name);
    if (svg.isEmpty())
        return;
    // HexRgb leaves out alpha, so it is applied as opacity below, multiplied with the painter's
    // own: 0.5 and 0.5 give 0.25. The cached source keeps its placeholder, as svg is a copy.
    svg.replace("currentColor", color.name(QColor::HexRgb).toLatin1());
    QSvgRenderer renderer(svg);
    painter.save();
    painter.setOpacity(painter.opacity() * color.alphaF());
    renderer.render(&painter, rect);
    painter.restore();
}

QPixmap editorIconPixmap(const QString& name, const QSize& size, const QColor& color, qreal dpr)
{
    static QHash<QString, QPixmap> cache;
    const QString key = QStringLiteral("%1|%2x%3|%4|%5").arg(name).arg(size.width()).arg(size.height()).arg(color.rgba()).arg(dpr);
    if (auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    // A 16x16 icon at ratio 2 gets 32x32 pixels but is still drawn in 16x16 logical units.
    QPixmap pixmap(size * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    {
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        paintEditorIcon(p, QRectF(QPointF(0, 0), QSizeF(size)), name, color);
    }
    cache.insert(key, pixmap);
    return pixmap;
}

QIcon editorIcon(const QString& name, const QColor& color, const QSize& size)
{
    QIcon icon;
    icon.addPixmap(editorIconPixmap(name, size, color, 1.0));
    icon.addPixmap(editorIconPixmap(name, size, color, 2.0));
    return icon;
}

} // namespace ltt::editor
