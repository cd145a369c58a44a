/*
 * Shortens a web address to a small host label, draws that label as a themed chip, and passes web
 * addresses on to the system browser. The factory derives the label first and builds a chip only
 * when there is one, so a chip made through it has text. Sizing and painting share one font
 * helper, which keeps the measured box and the drawn text in step.
 */
#include "editor/convert/link_host_chip.h"

#include "core/logging.h"
#include "kit/kit_widget.h"
#include "kit/painting.h"
#include "kit/theme.h"
#include "settings/url_opener.h"

#include <QFontMetrics>
#include <QPainter>
#include <QUrl>

namespace ltt::convert {

namespace {

using Metrics = LinkHostChipMetrics;

QFont chipFont()
{
    return uiFont(Metrics::kFontSize);
}

} // namespace

QString linkHostLabel(const QString& address)
{
    // Without a scheme, "example.com/a" parses as a relative path: valid, but with an empty host,
    // so the result is "".
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.isValid())
        return {};
    QString host = url.host();
    if (host.startsWith(QLatin1String("www.")))
        host.remove(0, 4);
    if (host.size() > Metrics::kMaxHostLength)
        host = host.left(Metrics::kMaxHostLength) + QStringLiteral("...");
    return host;
}

LinkHostChip::LinkHostChip(const QString& label, QWidget* parent) : QWidget(parent), m_label(label)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip(label);
    // A repaint is enough, since paintEvent reads the colours afresh each time.
    onThemeChanged(this, [this] { update(); });
}

QSize LinkHostChip::sizeHint() const
{
    const QFontMetrics metrics(chipFont());
    return {metrics.horizontalAdvance(m_label) + 2 * Metrics::kPaddingX, metrics.height() + 2 * Metrics::kPaddingY};
}

void LinkHostChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor grey = appColors().secondaryText;
    BoxDecoration box;
    box.fill = withAlpha(grey, Metrics::kFillOpacity);
    box.radius = Metrics::kRadius;
    box.borderColor = appColors().border;
    box.borderWidth = Metrics::kBorderWidth;
    // Half of the 0.5 border is 0.25 per side, keeping a stroke centred on the edge inside the
    // widget.
    const double inset = Metrics::kBorderWidth / 2;
    paintBoxDecoration(painter, QRectF(rect()).adjusted(inset, inset, -inset, -inset), box);
    painter.setFont(chipFont());
    painter.setPen(grey);
    painter.drawText(rect(), Qt::AlignCenter, m_label);
}

QWidget* linkHostChip(const QString& address, QWidget* parent)
{
    const QString label = linkHostLabel(address);
    if (label.isEmpty()) {
        auto* empty = new QWidget(parent);
        empty->setFixedSize(0, 0);
        return empty;
    }
    return new LinkHostChip(label, parent);
}

void openLinkInBrowser(const QString& address)
{
    // Unlike the label's strict parsing, this completes "example.com" to an http address; an
    // absolute local path becomes a file: URL, which the scheme test below rejects.
    const QUrl url = QUrl::fromUserInput(address.trimmed());
    if (address.trimmed().isEmpty() || !url.isValid()) {
        logWarn(QStringLiteral("[Convert] a link that is no address was not opened"));
        return;
    }
    const QString scheme = url.scheme();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        logWarn(QStringLiteral("[Convert] a link of scheme \"%1\" was not opened").arg(scheme.left(20)));
        return;
    }
    // settings::openUrl logs a refusal of the desktop; nobody else needs to know.
    settings::openUrl(url);
}

} // namespace ltt::convert
