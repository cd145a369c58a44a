/*
 * Builds the cards for one page of presets and reports taps by signal, without acting on them. The
 * panel makes no card until showPresetCursor first hands it a cursor; after that a cursor with
 * another page replaces the cards, and the selection is set on the cards that are up whether the
 * page changed or not. A card turns its selected flag into visible details, another icon and a
 * look value that paintEvent mixes into fill and border. Taps travel upwards as preset indexes,
 * from card to panel to whoever listens.
 */
#include "studio/studios/ui/generation/studio_generation_preset_panel.h"

#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "studio/studios/ui/generation/generation_view_parts.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace ltt::studio {

namespace {

const QString kSelectedIcon = QStringLiteral("assets/icons/studio/check.svg");
const QString kRestIcon = QStringLiteral("assets/icons/templates/picker.svg");

// Mixes each channel, alpha included, from a at t = 0 to b at t = 1; an alpha going from 0.2 to
// 0.6 is 0.4 at t = 0.5. Keep t within 0 to 1, the range fromRgbF expects.
QColor blend(QColor a, QColor b, double t)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

} // namespace

// Everything is built up front, the details too, so selecting a card later only shows and
// recolours what already exists.
StudioGenerationPresetCard::StudioGenerationPresetCard(StudioFormTheme theme, const StudioGenerationPreset& preset,
                                                       int index, QWidget* parent)
    : QWidget(parent), m_theme(std::move(theme)), m_index(index), m_lookAnimation(new QVariantAnimation(this))
{
    setCursor(Qt::PointingHandCursor);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(6);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    m_icon = new SvgIcon(kRestIcon, 16, m_theme.secondaryText, IconBlendMode::srcIn);
    head->addWidget(m_icon, 0, Qt::AlignTop);
    head->addWidget(generationText(preset.name, 14, 700, m_theme.text, 2), 1);
    column->addLayout(head);
    column->addWidget(generationText(preset.description, 12, 400, m_theme.secondaryText, 3));

    m_details = new QWidget;
    auto* details = new QVBoxLayout(m_details);
    details->setContentsMargins(0, 4, 0, 0);
    details->setSpacing(6);
    auto* rule = new QWidget;
    rule->setFixedHeight(1);
    rule->setAutoFillBackground(true);
    QPalette rulePalette = rule->palette();
    rulePalette.setColor(QPalette::Window, m_theme.divider);
    rule->setPalette(rulePalette);
    details->addWidget(rule);
    // Adds one "label: text" row and returns the value's widget for goalLine() and audienceLine().
    // It captures locals by reference, so it must not outlive the constructor.
    const auto line = [&](const QString& label, const QString& text) {
        auto* row = new QHBoxLayout;
        row->setSpacing(0);
        row->addWidget(generationText(label + QStringLiteral(": "), 12, 700, m_theme.text), 0, Qt::AlignTop);
        AppText* value = generationText(text, 12, 400, m_theme.secondaryText, 2);
        row->addWidget(value, 1);
        details->addLayout(row);
        return value;
    };
    m_goal = line(QStringLiteral("目标"), preset.goal);
    m_audience = line(QStringLiteral("受众"), preset.audience);
    AppButtonOptions fill;
    fill.text = QStringLiteral("一键填充");
    fill.icon = new SvgIcon(IconAsset(QStringLiteral("assets/icons/studio/sparkles.svg")), 14, Qt::white, IconBlendMode::srcIn);
    fill.mainAxisMin = false;
    m_fill = new AppButton(ButtonSize::small, ButtonType::primary, fill);
    m_fill->setOnTap([this] { Q_EMIT fillTapped(m_index); });
    details->addWidget(m_fill);
    column->addWidget(m_details);
    m_details->hide();

    m_lookAnimation->setDuration(StudioFormMetrics::kPresetLookMs);
    connect(m_lookAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_look = v.toDouble();
        update();
    });
}

void StudioGenerationPresetCard::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    m_details->setVisible(selected);
    m_icon->setIcon(selected ? kSelectedIcon : kRestIcon);
    m_icon->setColor(selected ? m_theme.accent : m_theme.secondaryText);
    // A change in mid-run starts from the look reached so far, so the colours don't jump:
    // deselecting at 0.4 runs from 0.4 to 0.
    m_lookAnimation->stop();
    m_lookAnimation->setStartValue(m_look);
    m_lookAnimation->setEndValue(selected ? 1.0 : 0.0);
    // A card that isn't on screen yet, such as one rebuildPage has just added, takes its final
    // look at once instead of animating into it.
    if (isVisible())
        m_lookAnimation->start();
    else
        m_look = selected ? 1.0 : 0.0;
    update();
}

void StudioGenerationPresetCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset is half the widest pen, 1 + 0.5 * 1 = 1.5, so the border of a selected card still
    // falls inside the widget.
    const QRectF r = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    // Hover goes halfway to accentSoft and m_look covers the rest. At m_look = 1 both cases end at
    // accentSoft, so hovering a selected card changes nothing.
    const QColor restFill = m_hovered ? blend(m_theme.sectionFill, m_theme.accentSoft, 0.5) : m_theme.sectionFill;
    p.setBrush(blend(restFill, m_theme.accentSoft, m_look));
    p.setPen(QPen(blend(m_theme.border, m_theme.accent, m_look), 1 + 0.5 * m_look));
    p.drawRoundedRect(r, StudioFormMetrics::kCardRadius, StudioFormMetrics::kCardRadius);
}

void StudioGenerationPresetCard::mousePressEvent(QMouseEvent* event)
{
    // Taken here, so that the release comes back to the card and not to the scrolling pane.
    event->accept();
}

void StudioGenerationPresetCard::mouseReleaseEvent(QMouseEvent* event)
{
    // The release arrives even when the pointer has left the card, so the bounds test lets a user
    // slide off to cancel.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT tapped(m_index);
}

void StudioGenerationPresetCard::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    update();
}

void StudioGenerationPresetCard::leaveEvent(QEvent*)
{
    m_hovered = false;
    update();
}

StudioGenerationPresetPanel::StudioGenerationPresetPanel(StudioFormTheme theme, std::vector<StudioGenerationPreset> presets,
                                                         QWidget* parent)
    : QWidget(parent), m_theme(std::move(theme)), m_presets(std::move(presets))
{
    const int count = int(m_presets.size());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(StudioFormMetrics::kPaneMargin, StudioFormMetrics::kPaneMargin,
                               StudioFormMetrics::kPaneMargin, StudioFormMetrics::kPaneMargin);
    column->setSpacing(14);
    // Without presets the list, fade and button members are never created and stay null, which is
    // why showPresetCursor leaves early in the same case.
    if (m_presets.empty()) {
        column->addStretch(1);
        return;
    }
    auto* head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(new IconTile(QStringLiteral("assets/icons/abilities/idea.svg"), 32, m_theme.warning), 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(generationText(QStringLiteral("推荐模板"), 16, 700, m_theme.text));
    titles->addWidget(generationText(QStringLiteral("快速套用场景模板，自动填充表单内容"), 12, 400, m_theme.secondaryText, 2));
    head->addLayout(titles, 1);
    column->addLayout(head);
    if (StudioGenerationPresetCursor::pageCount(count) >= 2) {
        AppButtonOptions next;
        next.text = nextPresetPageLabel(0, count);
        next.icon = new SvgIcon(IconAsset(QStringLiteral("assets/icons/studio/refresh.svg")), 13, m_theme.accent,
                                IconBlendMode::srcIn);
        next.textColor = m_theme.accent;
        next.backgroundColor = Qt::transparent;
        next.borderColor = Qt::transparent;
        m_next = new AppButton(ButtonSize::small, ButtonType::none, next);
        m_next->setOnTap([this] { Q_EMIT nextPageTapped(); });
        column->addWidget(m_next, 0, Qt::AlignRight);
    }
    m_list = new QWidget;
    m_listColumn = new QVBoxLayout(m_list);
    m_listColumn->setContentsMargins(0, 0, 0, 0);
    m_listColumn->setSpacing(StudioFormMetrics::kPresetGap);
    m_fade = new QGraphicsOpacityEffect(m_list);
    m_fade->setOpacity(1);
    m_list->setGraphicsEffect(m_fade);
    m_fadeAnimation = new QVariantAnimation(this);
    m_fadeAnimation->setDuration(StudioFormMetrics::kPresetFadeMs);
    m_fadeAnimation->setStartValue(0.0);
    m_fadeAnimation->setEndValue(1.0);
    connect(m_fadeAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { m_fade->setOpacity(v.toDouble()); });
    column->addWidget(m_list);
    column->addStretch(1);
    // No real page is -1, so the first showPresetCursor counts as a page change and builds the
    // cards, even for page 0.
    m_cursor.page = -1;
}

void StudioGenerationPresetPanel::showPresetCursor(StudioGenerationPresetCursor cursor)
{
    if (m_presets.empty())
        return;
    // The old page is read before m_cursor is overwritten, and m_cursor is written before
    // rebuildPage, which takes its page from it. Going from -1 to 0 builds the cards without a
    // fade; going from 0 to 1 also fades them in.
    const bool pageChanged = cursor.page != m_cursor.page;
    const bool firstPage = m_cursor.page < 0;
    m_cursor = cursor;
    if (pageChanged) {
        rebuildPage();
        if (m_next)
            m_next->setText(nextPresetPageLabel(cursor.page, int(m_presets.size())));
        if (!firstPage)
            m_fadeAnimation->start();
    }
    for (StudioGenerationPresetCard* card : m_cards)
        card->setSelected(cursor.selected == card->index());
}

void StudioGenerationPresetPanel::rebuildPage()
{
    // A removed card is still a child of m_list and would stay painted at its old place, hence
    // hide(). deleteLater() keeps it alive until control is back in the event loop, which matters
    // if one of its own signals led here.
    for (StudioGenerationPresetCard* card : m_cards) {
        m_listColumn->removeWidget(card);
        card->hide();
        card->deleteLater();
    }
    m_cards.clear();
    const auto [first, end] = StudioGenerationPresetCursor::pageRange(m_cursor.page, int(m_presets.size()));
    m_list->setVisible(first < end);
    for (int i = first; i < end; ++i) {
        // i counts through the whole preset list, not within the page, so the signals need no page
        // offset: on a page that starts at 10 the third card reports 12.
        auto* card = new StudioGenerationPresetCard(m_theme, m_presets[std::size_t(i)], i);
        connect(card, &StudioGenerationPresetCard::tapped, this, &StudioGenerationPresetPanel::cardTapped);
        connect(card, &StudioGenerationPresetCard::fillTapped, this, &StudioGenerationPresetPanel::fillTapped);
        m_listColumn->addWidget(card);
        m_cards.push_back(card);
    }
}

} // namespace ltt::studio

#include "moc_studio_generation_preset_panel.cpp"
