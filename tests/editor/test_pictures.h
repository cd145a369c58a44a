#pragma once

// Small PNG pictures made on the spot for the image tests.

#include <QBuffer>
#include <QByteArray>
#include <QImage>

namespace ltt::editor::testing {

inline QByteArray pngBytes(int width, int height, Qt::GlobalColor fill = Qt::red)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(fill);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace ltt::editor::testing
