/*
 * Supplies the parts the ability views are put together from: functions that return new widgets
 * without a parent, so the layout or host they are put into takes them over, and the base card of
 * the detail dialogs. The tag chip and the icon tile both stand on TintedBox, a fill that paints
 * itself. A derived sheet fills column() in its constructor; sizeHint() then measures that column,
 * and an action handed to closeThen() runs after the close.
 */
#include "virtual_humans/ui/capability_sheet.h"

#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/modal_panel.h"
#include "virtual_humans/ui/capability_metrics.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <map>

namespace ltt::virtual_humans {

IconAsset capabilityCategoryIcon(const QString& category)
{
    static const std::map<QString, QString> icons {
        {QStringLiteral("写作"), QStringLiteral("writing")},    {QStringLiteral("编程"), QStringLiteral("coding")},
        {QStringLiteral("分析"), QStringLiteral("analysis")},   {QStringLiteral("创意"), QStringLiteral("creative")},
        {QStringLiteral("客服"), QStringLiteral("service")},    {QStringLiteral("翻译"), QStringLiteral("translation")},
        {QStringLiteral("教育"), QStringLiteral("education")},  {QStringLiteral("娱乐"), QStringLiteral("entertainment")},
    };
    const auto it = icons.find(category);
    // "编程" gives category_coding.svg; a category missing from the table gives category_other.svg.
    // A key added above needs an icon file of the matching name.
    return QStringLiteral("assets/icons/abilities/category_%1.svg").arg(it == icons.end() ? QStringLiteral("other") : it->second);
}

AppText* capabilityPanelText(const QString& text, double size, int weight, QColor color, int lines)
{
    AppText::Options o;
    o.fontSize = size;
    o.fontWeight = weight;
    o.color = color;
    o.maxLines = lines;
    o.overflow = TextOverflow::ellipsis;
    // A single line sits in the middle of its height; a text of several lines hangs from the top,
    // so a short one starts where a long one would.
    o.textAlign = Qt::AlignLeft | (lines == 1 ? Qt::AlignVCenter : Qt::AlignTop);
    return new AppText(text, o);
}

namespace {

// A rounded box filled with `fill`, drawn by itself so a grab shows it as the screen does.
class TintedBox : public QWidget {
public:
    TintedBox(QColor fill, double radius, QWidget* parent = nullptr) : QWidget(parent), m_fill(fill), m_radius(radius) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_fill);
        p.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
    }

private:
    QColor m_fill;
    double m_radius;
};

} // namespace

QWidget* capabilityTagChip(const QString& text, QColor color, bool monospace)
{
    auto* chip = new TintedBox(withAlpha(color, 0.12), 6);
    chip->setObjectName(QStringLiteral("capabilityTagChip"));
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(6, 2, 6, 2);
    AppText* label = capabilityPanelText(text, 11, 500, color);
    if (monospace) {
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        // The system's fixed-width font brings its own size; 11 is the size the label was made
        // with.
        mono.setPixelSize(11);
        label->setFont(mono);
    }
    row->addWidget(label);
    // Holds the chip at the size its text asks for; a layout with room to spare cannot stretch it.
    chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return chip;
}

QWidget* capabilityActionMenu(const std::vector<CapabilityMenuEntry>& entries, std::function<void(const QString&)> choose,
                              int minimumWidth)
{
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    for (const CapabilityMenuEntry& entry : entries) {
        if (entry.ruleBefore) {
            auto* rule = new QWidget;
            rule->setFixedHeight(1);
            // A bare QWidget fills no background by itself, so without this the palette colour set
            // below would not show.
            rule->setAutoFillBackground(true);
            QPalette palette = rule->palette();
            palette.setColor(QPalette::Window, appColors().divider);
            rule->setPalette(palette);
            column->addWidget(rule);
        }
        HoverMenuRow::Options o;
        o.leading = new SvgIcon(entry.icon, 16, entry.color, IconBlendMode::srcIn);
        o.height = 36;
        // The row keeps copies of the callback and the value, since it is tapped after this call
        // has returned, when `entries` may be gone.
        auto* row = new HoverMenuRow(entry.label, [choose, value = entry.value] { choose(value); }, o);
        if (entry.color)
            row->label()->setColor(entry.color);
        column->addWidget(row);
    }
    list->setMinimumWidth(minimumWidth);
    return list;
}

QWidget* capabilityIconTile(const IconAsset& icon, QColor color, int size)
{
    // Corner and icon follow the tile's side: a size of 40 gives a radius of 10 and an icon of 20.
    auto* tile = new TintedBox(withAlpha(color, 0.12), size / 4.0);
    tile->setFixedSize(size, size);
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new SvgIcon(icon, size / 2.0, color, IconBlendMode::srcIn), 0, Qt::AlignCenter);
    return tile;
}

CapabilitySheet::CapabilitySheet(QWidget* parent) : QWidget(parent), m_column(new QVBoxLayout(this))
{
    setFixedWidth(CapabilityMetrics::kSheetWidth);
    m_column->setContentsMargins(CapabilityMetrics::kDialogPadding, CapabilityMetrics::kDialogPadding,
                                 CapabilityMetrics::kDialogPadding, CapabilityMetrics::kDialogPadding);
    m_column->setSpacing(16);
}

QSize CapabilitySheet::sizeHint() const
{
    const int width = CapabilityMetrics::kSheetWidth;
    // Wrapping texts grow taller as they get narrower, so the height is asked for at the sheet's
    // real width; the plain hint could assume another one.
    const int height = m_column->hasHeightForWidth() ? m_column->heightForWidth(width) : m_column->sizeHint().height();
    return {width, height};
}

void CapabilitySheet::closeThen(std::function<void()> action)
{
    closeModalPanel(this);
    // The timer has no context object, so the action runs even if the sheet is gone by then. The
    // action must therefore hold what it needs and not lean on the sheet.
    QTimer::singleShot(0, [action = std::move(action)] { action(); });
}

void CapabilitySheet::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors& c = appColors();
    p.setPen(QPen(c.border, 1));
    p.setBrush(c.surface);
    // A 1 px pen is centred on its path; moved in by half a pixel, the border covers whole pixels
    // and is not cut off at the widget's edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), CapabilityMetrics::kDialogRadius,
                      CapabilityMetrics::kDialogRadius);
}

} // namespace ltt::virtual_humans

#include "moc_capability_sheet.cpp"
