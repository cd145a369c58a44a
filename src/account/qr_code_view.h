#pragma once

// QR codes painted from their text: the module matrix comes from libqrencode, the painting is
// ours, dark modules on a light field with the quiet zone the standard asks for.

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QPainter;

namespace ltt::account {

class QrCodeMatrix {
public:
    // Four modules of light border around the code.
    static constexpr int kQuietZone = 4;

    // The matrix of `text` (UTF-8, error correction level M), or none when the text cannot be
    // encoded (empty, or too long for the largest version).
    static std::optional<QrCodeMatrix> encode(const QString& text);

    int size() const { return m_size; } // modules per side, without the quiet zone
    bool isDark(int x, int y) const { return m_dark[std::size_t(y * m_size + x)]; }

    // Paints the code centred in `area`, quiet zone included, with whole-pixel modules so that
    // no module blurs into its neighbour.
    void paint(QPainter& painter, const QRectF& area, QColor dark, QColor light) const;

private:
    int m_size = 0;
    std::vector<bool> m_dark;
};

// A square that shows the code of a text; nothing but its light field while the text is empty
// or cannot be encoded.
class QrCodeView : public QWidget {
    Q_OBJECT
public:
    explicit QrCodeView(int side, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_text; }
    bool hasCode() const { return m_matrix.has_value(); }
    const std::optional<QrCodeMatrix>& matrix() const { return m_matrix; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_text;
    std::optional<QrCodeMatrix> m_matrix;
};

} // namespace ltt::account
