/*
 * Builds a two-part screen: a fixed-width gradient panel with translated texts, and beside it a
 * column that centres whatever content widget the caller hands in. The frame takes that widget
 * over as its child, fixes its width and makes it the area for toasts. Both parts read the theme
 * colours while painting, so a theme change needs no more than a repaint.
 */
#include "account/auth_screen_frame.h"

#include "account/account_metrics.h"
#include "core/translator.h"
#include "kit/app_text.h"
#include "kit/kit_widget.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "kit/toasts.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace ltt::account {

namespace {

// The product's side of the screen: its name, what it does, on a deep brand gradient. The
// texts are white in both themes, the gradient only darkens in the dark one.
class BrandPanel : public QWidget {
public:
    explicit BrandPanel(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("brandPanel"));
        setFixedWidth(AuthMetrics::kBrandPanelWidth);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(44, 40, 44, 36);
        column->setSpacing(0);

        auto* top = new QHBoxLayout;
        top->setSpacing(10);
        top->addWidget(new SvgIcon(QStringLiteral("assets/images/logo/app_logo.svg"), 32, std::nullopt, IconBlendMode::none, this));
        top->addWidget(text(translate(QStringLiteral("appName")), 20, 700, 1.0));
        top->addStretch(1);
        column->addLayout(top);
        // The free height is shared 3 to 4 between this stretch and the one above the footer, so
        // the headline block sits a little above the middle.
        column->addStretch(3);

        auto* headline = text(translate(QStringLiteral("signIn.brandTitle")), 28, 700, 1.0, 2);
        column->addWidget(headline);
        column->addSpacing(12);
        column->addWidget(text(translate(QStringLiteral("signIn.brandSubtitle")), 14, 400, 0.78, 2));
        column->addSpacing(32);
        for (int i = 1; i <= 4; ++i) {
            auto* row = new QHBoxLayout;
            row->setSpacing(10);
            row->addWidget(new SvgIcon(QStringLiteral("assets/icons/16x/check_circle.svg"), 18, QColor(Qt::white),
                                       IconBlendMode::srcIn, this));
            row->addWidget(text(translate(QStringLiteral("signIn.brandFeature%1").arg(i)), 14, 500, 0.92), 1);
            column->addLayout(row);
            column->addSpacing(14);
        }
        column->addStretch(4);
        column->addWidget(text(translate(QStringLiteral("signIn.brandFooter")), 12, 400, 0.6));
        onThemeChanged(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor primary = appColors().primary;
        const bool dark = appColors().brightness == Brightness::dark;
        QLinearGradient fill(0, 0, width(), height());
        fill.setColorAt(0, lerpColor(primary, QColor(Qt::white), dark ? 0.0 : 0.08));
        // The light theme runs from the primary colour 8% towards white to 30% towards black; the
        // dark one starts at the primary colour itself and ends 55% towards black.
        fill.setColorAt(1, lerpColor(primary, QColor(Qt::black), dark ? 0.55 : 0.30));
        p.fillRect(rect(), fill);
        // Two soft rings for depth, clipped by the panel.
        p.setPen(QPen(QColor(255, 255, 255, 28), 36));
        p.setBrush(Qt::NoBrush);
        // The pen straddles the ellipse's line: 36 wide on a radius of 150, it fills the band from
        // 132 to 168 around a centre near the top right corner.
        p.drawEllipse(QPointF(width() * 0.92, height() * 0.16), 150, 150);
        p.setPen(QPen(QColor(255, 255, 255, 18), 24));
        p.drawEllipse(QPointF(width() * 0.05, height() * 0.98), 120, 120);
    }

private:
    // `opacity` becomes the alpha of the white, so 0.78 lets some of the gradient through. The
    // colour does not come from the theme, which is why no label is restyled when the theme
    // changes.
    AppText* text(const QString& content, double size, int weight, double opacity, int lines = 1)
    {
        QColor white(Qt::white);
        white.setAlphaF(float(opacity));
        auto* label = new AppText(content, textLook(size, weight, Qt::AlignLeft | Qt::AlignVCenter, lines, white), this);
        return label;
    }
};

} // namespace

// `content` must not be null: it is used below without a check.
AuthScreenFrame::AuthScreenFrame(QWidget* content, QWidget* parent) : QWidget(parent), m_content(content)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_brand = new BrandPanel(this);
    row->addWidget(m_brand);

    auto* right = new QVBoxLayout;
    right->setContentsMargins(40, 24, 40, 24);
    right->addStretch(1);
    content->setParent(this);
    content->setFixedWidth(AuthMetrics::kCardWidth);
    // The brand panel takes the left of the window: a toast centred on the window would straddle it.
    setToastArea(content);
    right->addWidget(content, 0, Qt::AlignHCenter);
    right->addStretch(1);
    // The brand panel has a fixed width, so this stretch gives the rest of the window to the right
    // column.
    row->addLayout(right, 1);
    onThemeChanged(this, [this] { update(); });
}

void AuthScreenFrame::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), appColors().surface);
}

} // namespace ltt::account

#include "moc_auth_screen_frame.cpp"
