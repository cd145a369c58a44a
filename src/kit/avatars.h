#pragma once

// Avatars and the loading placeholder grid.

#include <QImage>
#include <QUrl>
#include <QWidget>

#include <functional>

class QVariantAnimation;

namespace ltt {

// The user's picture: an emoji icon when one is named, else the initials of the name on a
// circle whose colour comes from the name. 48 x 48 when large, else 24 x 24.
class UserAvatar : public QWidget {
    Q_OBJECT
public:
    UserAvatar(QString emoji, QString name, bool large = false, QWidget* parent = nullptr);

    void setUser(const QString& emoji, const QString& name);

    // Upper-cased first characters of the first two space-separated parts of the name (of the
    // translated "defaultUsername" when the name is empty).
    static QString initialsOf(const QString& name);
    // The same name always gives the same colour (a hash stable across runs), at opacity 0.5.
    static QColor colorOf(const QString& name);
    bool showsEmoji() const;
    QString initials() const { return initialsOf(m_name); }
    int initialsPixelSize() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_emoji;
    QString m_name;
    bool m_large;
};

// A round picture from an address; the grey circle while empty or after a failed load, a
// sheen while loading.
class NetworkAvatar : public QWidget {
    Q_OBJECT
public:
    enum class Phase { empty, loading, loaded, failed };

    // Fetches an image and calls back (a null image for a failure); the fetch ends with
    // `context`, the avatar asking. The application installs its one bounded fetch; without a
    // loader an avatar shows the grey circle of a failed load.
    using ImageLoader = std::function<void(const QUrl&, QObject* context, std::function<void(QImage)>)>;
    static void setImageLoader(ImageLoader loader);

    explicit NetworkAvatar(QString url = {}, QWidget* parent = nullptr);
    void setUrl(const QString& url);
    Phase phase() const { return m_phase; }
    // Drawn in grey scale, as for an account whose login has expired.
    void setGrayscale(bool grayscale);
    bool isGrayscale() const { return m_grayscale; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_url;
    QImage m_image;
    Phase m_phase = Phase::empty;
    bool m_grayscale = false;
    QVariantAnimation* m_sheen;
};
using AppAvatar = NetworkAvatar;

// Placeholder boxes (radius 10, 8 apart, wrapped into runs) under a sweeping sheen while
// something loads.
class CardWrapGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSpacing = 8;
    static constexpr int kRadius = 10;
    // A box width of kFullWidth makes every box as wide as the grid.
    static constexpr double kFullWidth = 0;
    static constexpr int kFullWidthHint = 300;

    CardWrapGrid(int count, double boxWidth, double boxHeight, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QList<QRectF> boxRects(int width) const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int m_count;
    double m_boxWidth;
    double m_boxHeight;
    QVariantAnimation* m_sheen;
};

} // namespace ltt
