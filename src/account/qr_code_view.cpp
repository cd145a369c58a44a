/*
 * Turns a text into a square of dark and light modules and paints it at any size.
 * QrCodeView::setText encodes once and keeps the matrix, so a repaint only draws; without a matrix
 * the widget paints just its background.
 */
#include "account/qr_code_view.h"

#include "account/account_metrics.h"

#include <QPainter>

#include <qrencode.h>

#include <cmath>
#include <memory>

namespace ltt::account {

std::optional<QrCodeMatrix> QrCodeMatrix::encode(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    const QByteArray utf8 = text.toUtf8();
    // Version 0 lets the library pick the smallest version that fits. The unique_ptr frees the
    // code on each way out, and a failed encoding arrives as null.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString8bit(utf8.constData(), 0, QR_ECLEVEL_M), &QRcode_free);
    if (!code || code->width <= 0)
        return std::nullopt;
    QrCodeMatrix matrix;
    matrix.m_size = code->width;
    matrix.m_dark.resize(std::size_t(code->width) * std::size_t(code->width));
    // libqrencode keeps the module's colour in the lowest bit of each byte; the other bits
    // describe its role and must be masked off.
    for (std::size_t i = 0; i < matrix.m_dark.size(); ++i)
        matrix.m_dark[i] = (code->data[i] & 1) != 0;
    return matrix;
}

void QrCodeMatrix::paint(QPainter& painter, const QRectF& area, QColor dark, QColor light) const
{
    painter.fillRect(area, light);
    const int modules = m_size + 2 * kQuietZone;
    const double side = std::min(area.width(), area.height());
    // A 21-module code has 29 modules with its border. On a side of 200 starting at 0, a module is
    // about 6.9 wide and the first dark column starts at 27.6; edges round to 28, 34 and 41,
    // giving widths of 6 and 7.
    const double module = side / modules;
    const double left = area.center().x() - side / 2 + kQuietZone * module;
    const double top = area.center().y() - side / 2 + kQuietZone * module;
    // Module edges on whole pixels: the modules differ by a pixel at most, none blurs into its
    // neighbour, and the code fills the area whatever its version.
    const auto edge = [module](double origin, int index) { return std::round(origin + index * module); };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (int y = 0; y < m_size; ++y) {
        const double y0 = edge(top, y);
        const double y1 = edge(top, y + 1);
        for (int x = 0; x < m_size; ++x) {
            if (!isDark(x, y))
                continue;
            // Width comes from the next module's rounded edge, so neighbours share an edge and
            // leave no gap.
            const double x0 = edge(left, x);
            painter.fillRect(QRectF(x0, y0, edge(left, x + 1) - x0, y1 - y0), dark);
        }
    }
    painter.restore();
}

QrCodeView::QrCodeView(int side, QWidget* parent) : QWidget(parent)
{
    setFixedSize(side, side);
}

void QrCodeView::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    m_matrix = QrCodeMatrix::encode(text);
    update();
}

void QrCodeView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_matrix)
        m_matrix->paint(painter, rect(), FixedColors::qrModule(), FixedColors::qrBackground());
    else
        painter.fillRect(rect(), FixedColors::qrBackground());
}

} // namespace ltt::account

#include "moc_qr_code_view.cpp"
