/*
 * Draws a rounded button with a text and a download icon over a pink-to-orange gradient, and
 * passes a tap on to the callback given at construction. The constructor builds the row and the
 * shadow once; painting only fills the background, and the child widgets draw themselves on top.
 */
#include "shell/new_version_button.h"

#include "kit/app_text.h"
#include "kit/kit_widget.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

namespace ltt {

namespace {
const QColor kPink(0xFF, 0x6B, 0x9D);
const QColor kOrange(0xFF, 0x8A, 0x3D);
} // namespace

NewVersionButton::NewVersionButton(std::function<void()> onTap, QWidget* parent)
    : PressableWidget(parent), m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("NewVersionButton"));
    setFixedHeight(kHeight);
    setClickCursor(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 3, 8, 3);
    row->setSpacing(4);
    AppText::Options text;
    text.fontSize = 13;
    text.fontWeight = 500;
    text.color = QColor(Qt::white);
    row->addWidget(new AppText(QStringLiteral("新版可用"), text, this), 0, Qt::AlignVCenter);
    auto* icon = new SvgIcon(QStringLiteral("assets/icons/24x/sidebar-cloud-download.svg"), 20, QColor(Qt::white),
                             IconBlendMode::srcIn, this);
    icon->setFixedSize(20, 20);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    // The widget takes ownership of the effect, which renders the button together with its
    // children to derive the shadow.
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(10);
    shadow->setOffset(0, 2);
    shadow->setColor(withAlpha(kOrange, 0.35));
    setGraphicsEffect(shadow);
}

QSize NewVersionButton::sizeHint() const
{
    // The width follows the row's text, icon and margins, while the height stays at the fixed
    // value whatever the row asks for.
    return QSize(layout()->sizeHint().width(), kHeight);
}

void NewVersionButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    // Under the pointer both ends of the gradient become 8 percent brighter.
    gradient.setColorAt(0, isHovered() ? kPink.lighter(108) : kPink);
    gradient.setColorAt(1, isHovered() ? kOrange.lighter(108) : kOrange);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
}

void NewVersionButton::onTap()
{
    // Calling an empty std::function would throw, so a button without a callback ignores the tap.
    if (m_onTap)
        m_onTap();
}

} // namespace ltt

#include "moc_new_version_button.cpp"
