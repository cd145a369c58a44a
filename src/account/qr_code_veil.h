#pragma once

// The light veil laid over a QR code while it cannot be scanned (expired, scanned, closed order).
// It stays light in both themes, like the code's field under it.

#include <QWidget>

namespace ltt::account {

class QrCodeVeil : public QWidget {
public:
    QrCodeVeil(int alpha, qreal radius, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int m_alpha;
    qreal m_radius;
};

} // namespace ltt::account
