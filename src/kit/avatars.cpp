/*
 * Paints round and rounded-square user pictures and a grid of loading placeholders. The two
 * widgets that can wait for data own a looping animation whose ticks only ask for a repaint; the
 * paint handlers read its current value as the sheen phase. A network avatar moves between phases
 * in setUrl and in the loader's callback, and painting depends on the phase alone. The loader is
 * shared by all network avatars, so it has to be installed before the first address is set.
 */
#include "kit/avatars.h"

#include "core/translator.h"
#include "kit/painting.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVariantAnimation>

namespace ltt {

namespace {

// The animation is a child of the owner and is deleted with it. It loops without end once started,
// but starting is left to the caller.
QVariantAnimation* makeSheenAnimation(QWidget* owner)
{
    auto* animation = new QVariantAnimation(owner);
    animation->setDuration(kSheenPeriodMs);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setLoopCount(-1);
    QObject::connect(animation, &QVariantAnimation::valueChanged, owner, [owner] { owner->update(); });
    return animation;
}

// A stopped animation keeps its last value, so the state is checked to get a fixed phase of 0 when
// nothing runs.
double sheenPhase(const QVariantAnimation* animation)
{
    return animation->state() == QAbstractAnimation::Running ? animation->currentValue().toDouble() : 0.0;
}

// A function-local static, made on first use and empty until setImageLoader fills it.
NetworkAvatar::ImageLoader& imageLoader()
{
    static NetworkAvatar::ImageLoader loader;
    return loader;
}

} // namespace

UserAvatar::UserAvatar(QString emoji, QString name, bool large, QWidget* parent)
    : QWidget(parent), m_emoji(std::move(emoji)), m_name(std::move(name)), m_large(large)
{
    const int side = m_large ? 48 : 24;
    setFixedSize(side, side);
}

void UserAvatar::setUser(const QString& emoji, const QString& name)
{
    m_emoji = emoji;
    m_name = name;
    update();
}

// "anna maria lopez" gives "AM". Two spaces in a row make an empty part that still counts as one
// of the two, so "Anna  Lopez" gives only "A".
QString UserAvatar::initialsOf(const QString& name)
{
    const QString display = name.isEmpty() ? translate(QStringLiteral("defaultUsername")) : name;
    const QStringList parts = display.split(QLatin1Char(' '));
    QString initials;
    for (qsizetype i = 0; i < parts.size() && i < 2; ++i) {
        // A character outside the basic plane takes two UTF-16 units; taking one would leave half
        // a surrogate pair.
        if (!parts[i].isEmpty())
            initials += parts[i].left(parts[i].at(0).isHighSurrogate() ? 2 : 1).toUpper();
    }
    return initials;
}

QColor UserAvatar::colorOf(const QString& name)
{
    // FNV-1a over the UTF-8 bytes: qHash is seeded per process and would change the colour
    // from run to run.
    quint32 hash = 2166136261u;
    for (const char byte : name.toUtf8()) {
        // The cast keeps bytes from 0x80 up from being sign-extended, which would flip the upper
        // bits of the hash where char is signed.
        hash ^= quint8(byte);
        hash *= 16777619u;
    }
    // The top eight bits are dropped. An empty name skips the loop and leaves 0x811C9DC5, so its
    // colour is (28, 157, 197).
    QColor color(int((hash >> 16) & 0xFF), int((hash >> 8) & 0xFF), int(hash & 0xFF));
    color.setAlphaF(0.5f);
    return color;
}

// A name without a matching icon asset falls back to the initials instead of an empty square.
bool UserAvatar::showsEmoji() const
{
    return !m_emoji.isEmpty() && iconAssetExists(QStringLiteral("emoji/") + m_emoji);
}

int UserAvatar::initialsPixelSize() const
{
    if (m_large)
        return 20;
    // Two letters need the smaller size to fit 24 px. The count is in UTF-16 units, so one
    // surrogate pair also gets 10.
    return initials().size() >= 2 ? 10 : 16;
}

void UserAvatar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    if (showsEmoji()) {
        QPainterPath clip;
        clip.addRoundedRect(box, 5, 5);
        p.setClipPath(clip);
        p.drawPixmap(rect(), renderSvgIcon(QStringLiteral("emoji/") + m_emoji, size(), {}, IconBlendMode::none,
                                           devicePixelRatioF()));
        return;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(colorOf(m_name));
    p.drawEllipse(box);
    p.setPen(Qt::white);
    p.setFont(uiFont(initialsPixelSize(), 400));
    p.drawText(box, Qt::AlignCenter, initials());
}

void NetworkAvatar::setImageLoader(ImageLoader loader)
{
    imageLoader() = std::move(loader);
}

NetworkAvatar::NetworkAvatar(QString url, QWidget* parent) : QWidget(parent), m_sheen(makeSheenAnimation(this))
{
    setFixedSize(48, 48);
    setUrl(url);
}

// Drops the old picture at once, then picks the phase. An avatar that failed for lack of a loader
// stays so until setUrl is called again.
void NetworkAvatar::setUrl(const QString& url)
{
    m_url = url;
    m_image = {};
    m_sheen->stop();
    if (url.isEmpty()) {
        m_phase = Phase::empty;
    } else if (!imageLoader()) {
        m_phase = Phase::failed;
    } else {
        // Phase and sheen are set before the loader is called, so a callback that arrives during
        // the call is not overwritten by "loading".
        m_phase = Phase::loading;
        m_sheen->start();
        QPointer<NetworkAvatar> self(this);
        const QString requested = url;
        imageLoader()(QUrl(url), this, [self, requested](QImage image) {
            // The answer may come after the avatar is gone or has moved to another address; both
            // cases are dropped.
            if (!self || self->m_url != requested)
                return;
            self->m_sheen->stop();
            self->m_image = std::move(image);
            self->m_phase = self->m_image.isNull() ? Phase::failed : Phase::loaded;
            self->update();
        });
    }
    update();
}

void NetworkAvatar::setGrayscale(bool grayscale)
{
    if (m_grayscale == grayscale)
        return;
    m_grayscale = grayscale;
    update();
}

void NetworkAvatar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The half-pixel inset keeps the smoothed edge inside the widget: 48 px gives a circle 47
    // across.
    const QRectF circle = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    switch (m_phase) {
    case Phase::empty:
    case Phase::failed:
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(QColor(0x9E9E9E), 0.4));
        p.drawEllipse(circle);
        break;
    case Phase::loading:
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(QColor(0x9E9E9E), 0.1));
        p.drawEllipse(circle);
        p.setBrush(sheenBrush(circle, {withAlpha(Qt::black, 0.12), applicationTheme().colorScheme.surface},
                              sheenPhase(m_sheen)));
        p.drawEllipse(circle);
        break;
    case Phase::loaded: {
        QPainterPath clip;
        clip.addEllipse(circle);
        p.setClipPath(clip);
        // Cover: scale to fill, centred.
        const QSizeF scaled = QSizeF(m_image.size()).scaled(circle.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(circle.center().x() - scaled.width() / 2, circle.center().y() - scaled.height() / 2,
                            scaled.width(), scaled.height());
        p.drawImage(target, m_grayscale ? m_image.convertToFormat(QImage::Format_Grayscale8) : m_image);
        break;
    }
    }
}

CardWrapGrid::CardWrapGrid(int count, double boxWidth, double boxHeight, QWidget* parent)
    : QWidget(parent), m_count(count), m_boxWidth(boxWidth), m_boxHeight(boxHeight), m_sheen(makeSheenAnimation(this))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag a layout would not ask heightForWidth, and wrapped runs would not get
    // their height.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_sheen->start();
}

QList<QRectF> CardWrapGrid::boxRects(int width) const
{
    QList<QRectF> rects;
    const double boxWidth = m_boxWidth > 0 ? m_boxWidth : width;
    double x = 0, y = 0;
    for (int i = 0; i < m_count; ++i) {
        // With width 300 and boxes of 140, the second ends at 288 and stays, while the third would
        // end at 436 and wraps. The x > 0 test keeps a box wider than the grid on the run it
        // starts.
        if (x > 0 && x + boxWidth > width) {
            x = 0;
            y += m_boxHeight + kSpacing;
        }
        rects << QRectF(x, y, boxWidth, m_boxHeight);
        x += boxWidth + kSpacing;
    }
    return rects;
}

QSize CardWrapGrid::sizeHint() const
{
    if (m_boxWidth <= 0)
        return QSize(kFullWidthHint, heightForWidth(kFullWidthHint));
    // Prefers up to three boxes in a run: three of 100 ask for 300 + 2 * 8 = 316.
    const int width = int(m_boxWidth * qMin(m_count, 3) + kSpacing * qMax(0, qMin(m_count, 3) - 1));
    return QSize(width, heightForWidth(width));
}

int CardWrapGrid::heightForWidth(int width) const
{
    const auto rects = boxRects(width);
    // Boxes are equally high and laid top to bottom, so the last one has the lowest edge.
    return rects.isEmpty() ? 0 : int(rects.last().bottom());
}

void CardWrapGrid::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const SheenColors colors = isDarkTheme() ? SheenColors {QColor(0x424242), QColor(0x757575)}
                                             : SheenColors {QColor(0xE0E0E0), QColor(0xF5F5F5)};
    // One brush made from the whole widget's rectangle fills all boxes, so the gradient is not
    // restarted in each.
    p.setBrush(sheenBrush(rect(), colors, sheenPhase(m_sheen)));
    for (const QRectF& box : boxRects(width()))
        p.drawRoundedRect(box, kRadius, kRadius);
}

} // namespace ltt

#include "moc_avatars.cpp"
