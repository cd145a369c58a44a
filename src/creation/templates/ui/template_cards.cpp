/*
 * Builds the picker's cards and the row they scroll in, and passes taps on a card or on the
 * summary out through callbacks the owner supplied. A card is laid out once, in its constructor,
 * from a shared template and a fixed selected flag, so a change of either needs a new card; the
 * summary alone is refilled in place, by showTemplate. The row swaps its whole content in refill
 * and then restores the offset. Its hidden scroll bar holds the scroll state: the bar's signals
 * drive updateScrollState, which shows or hides the arrows, and a tap on an arrow animates the
 * same bar.
 */
#include "creation/templates/ui/template_cards.h"

#include "creation/templates/ui/template_picker_metrics.h"
#include "creation/templates/ui/template_view_parts.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/kit_widget.h"
#include "kit/scroll_frame.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace ltt::templates {

using TPM = TemplatePickerMetrics;

namespace {

// Handed over as a function and not as a colour, so the text can ask for the current colour again
// later.
QColor secondaryRole()
{
    return appColors().secondaryText;
}

QColor primaryRole()
{
    return appColors().primary;
}

// The template's emoji on a light tint of the primary colour.
TemplateBadge* iconBadge(QWidget* parent)
{
    TemplateBadgeLook look;
    look.side = TPM::kIconBox;
    look.radius = 8;
    look.fontSize = TPM::kIconFont;
    return new TemplateBadge(look, parent);
}

// The name above the section count, beside the icon.
QVBoxLayout* nameColumn(AppText** name, AppText** sections, const ArticleTemplate* tpl, int nameLines, QWidget* parent)
{
    // tpl may be null, as it is for the summary: both texts then start empty and are filled later.
    // The layout is made without a parent and is adopted by the caller's addLayout.
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    *name = templateText(tpl ? tpl->name : QString(), {}, {14, 600, nameLines, Qt::AlignLeft | Qt::AlignTop}, parent);
    column->addWidget(*name);
    *sections = templateText(tpl ? sectionCountText(*tpl) : QString(), secondaryRole, {12}, parent);
    column->addWidget(*sections);
    // Keeps both texts at the top when the icon or the buttons beside them are taller.
    column->addStretch(1);
    return column;
}

AppIconButton* cardIconButton(const QString& icon, const QString& tooltip, std::function<void()> onTap, QWidget* parent)
{
    AppIconButtonOptions look;
    look.iconSize = 16;
    look.tooltip = tooltip;
    return new AppIconButton(24, icon, std::move(onTap), look, parent);
}

// The pen is centred on the path, so the rectangle is pulled in by half the line width: 1 px for
// the 2 px selected border, 0.5 px for the plain one. Without this the outer half of the line
// would be clipped at the widget's edge.
void paintCardFrame(QWidget* card, bool selected)
{
    QPainter p(card);
    p.setRenderHint(QPainter::Antialiasing);
    const double width = selected ? 2 : 1;
    const double inset = width / 2;
    p.setPen(QPen(selected ? appColors().primary : appColors().border, width));
    p.setBrush(selected ? withAlpha(appColors().primary, 0.05) : QColor(Qt::transparent));
    p.drawRoundedRect(QRectF(card->rect()).adjusted(inset, inset, -inset, -inset), TPM::kCardRadius, TPM::kCardRadius);
}

} // namespace

QString sectionCountText(const ArticleTemplate& tpl)
{
    return QString::number(tpl.sections.size()) + QStringLiteral(" 个章节");
}

// tpl must not be null, since the constructor reads from it straight away. The selected flag
// decides both the button at the bottom and the frame drawn in paintEvent.
TemplateCard::TemplateCard(ArticleTemplatePtr tpl, bool selected, TemplateCardActions actions, QWidget* parent)
    : PressableWidget(parent), m_tpl(std::move(tpl)), m_selected(selected), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("templateCard"));
    setFixedSize(TPM::kCardWidth, TPM::kRowHeight);
    setClickCursor(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 16, 8, 16);
    column->setSpacing(0);

    auto* head = new QHBoxLayout;
    head->setSpacing(0);
    TemplateBadge* icon = iconBadge(this);
    icon->setText(m_tpl->icon);
    head->addWidget(icon, 0, Qt::AlignTop);
    head->addSpacing(12);
    // This call also sets m_name and m_sections through the pointers it is given.
    head->addLayout(nameColumn(&m_name, &m_sections, m_tpl.get(), 2, this), 1);
    const ArticleTemplatePtr shown = m_tpl;
    // For a system template m_edit stays null, so callers of editButton must allow for that.
    if (m_tpl->isCustom) {
        m_edit = cardIconButton(QStringLiteral("assets/icons/16x/edit.svg"), QStringLiteral("编辑模版"), [this, shown] {
            if (m_actions.onEdit)
                m_actions.onEdit(shown);
        }, this);
        head->addWidget(m_edit, 0, Qt::AlignTop);
    }
    m_details = cardIconButton(QStringLiteral("assets/icons/24x/sidebar-article04.svg"), QStringLiteral("模版详情"), [this, shown] {
        if (m_actions.onDetails)
            m_actions.onDetails(shown);
    }, this);
    head->addWidget(m_details, 0, Qt::AlignTop);
    column->addLayout(head);

    column->addSpacing(8);
    column->addWidget(templateText(m_tpl->description, secondaryRole, {13, 400, 4, Qt::AlignLeft | Qt::AlignTop}, this));

    // With a count of 0 there is no label at all, rather than a "0", and countLabel returns null.
    if (m_tpl->isCustom && m_tpl->creationCount > 0) {
        column->addSpacing(8);
        m_count = templateText(QString::number(m_tpl->creationCount) + QStringLiteral(" 次生成"), [] { return appColors().hint; },
                               {12, 400, 1, Qt::AlignRight | Qt::AlignVCenter}, this);
        column->addWidget(m_count);
    }
    // The card's height is fixed, so this stretch pushes the button to the bottom, where the
    // buttons of neighbouring cards line up however long their descriptions are.
    column->addStretch(1);

    // Choosing and undoing the choice report through the same callback with the same template; the
    // owner has to know which of the two is meant.
    const auto select = [this, shown] {
        if (m_actions.onSelect)
            m_actions.onSelect(shown);
    };
    if (m_selected) {
        AppButtonOptions o;
        o.text = QStringLiteral("取消选择");
        o.icon = new SvgIcon(QStringLiteral("assets/icons/templates/deselect.svg"), 18, std::nullopt, IconBlendMode::srcIn);
        auto* button = new AppButton(ButtonSize::small, ButtonType::none, o, this);
        // The constructor that takes options is given no tap handler, so the handler is attached
        // afterwards.
        button->setOnTap(select);
        m_select = button;
    } else {
        m_select = new AppButton(ButtonSize::small, ButtonType::primary, QStringLiteral("选择"), select, this);
    }
    m_select->setObjectName(QStringLiteral("templateSelectButton"));
    column->addWidget(m_select, 0, Qt::AlignHCenter);
}

QString TemplateCard::selectText() const
{
    return m_select->text();
}

// Makes the same report as the button, so a tap on a card that is already selected calls onSelect
// too.
void TemplateCard::onTap()
{
    if (m_actions.onSelect)
        m_actions.onSelect(m_tpl);
}

void TemplateCard::paintEvent(QPaintEvent*)
{
    paintCardFrame(this, m_selected);
}

NewTemplateCard::NewTemplateCard(std::function<void()> onCreate, QWidget* parent)
    : PressableWidget(parent), m_onCreate(std::move(onCreate))
{
    setObjectName(QStringLiteral("newTemplateCard"));
    // The same size as a template card, so both kinds fit the row's fixed height.
    setFixedSize(TPM::kCardWidth, TPM::kRowHeight);
    setClickCursor(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(12);
    column->addStretch(1);
    // The add mark: a primary plus on a light tint of it.
    TemplateBadgeLook circle;
    circle.side = 48;
    // Half the side, which turns the square badge into a circle.
    circle.radius = 24;
    auto* mark = new TemplateBadge(circle, this);
    // Placed by hand in the middle of the badge: (48 - 24) / 2 = 12 on both axes.
    templateIcon(QStringLiteral("assets/icons/24x/add.svg"), 24, primaryRole, mark)->setGeometry(12, 12, 24, 24);
    column->addWidget(mark, 0, Qt::AlignHCenter);
    column->addWidget(templateText(QStringLiteral("新建模版"), primaryRole, {14, 500}, this), 0, Qt::AlignHCenter);
    column->addStretch(1);
}

void NewTemplateCard::onTap()
{
    if (m_onCreate)
        m_onCreate();
}

void NewTemplateCard::paintEvent(QPaintEvent*)
{
    paintCardFrame(this, false);
}

TemplateSummary::TemplateSummary(std::function<void()> onExpand, QWidget* parent)
    : PressableWidget(parent), m_onExpand(std::move(onExpand))
{
    setObjectName(QStringLiteral("templateSummary"));
    setClickCursor(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(0);
    m_icon = iconBadge(this);
    row->addWidget(m_icon);
    row->addSpacing(12);
    // No template yet: the texts stay empty until showTemplate is called.
    row->addLayout(nameColumn(&m_name, &m_sections, nullptr, 1, this), 1);
    row->addSpacing(8);
    FlatTextButtonOptions look;
    look.textColor = appColors().primary;
    // Goes through onTap, so the button and the summary itself share one path to the callback.
    auto* change = new FlatTextButton(QStringLiteral("更改"), [this] { onTap(); }, look, this);
    // The look holds a plain colour read once, so the label must be recoloured by hand when the
    // theme changes.
    onThemeChanged(change, [change] { change->label()->setColor(appColors().primary); });
    m_change = change;
    row->addWidget(change, 0, Qt::AlignVCenter);
}

// Copies what it shows into the widgets and keeps no reference to tpl.
void TemplateSummary::showTemplate(const ArticleTemplate& tpl)
{
    m_icon->setText(tpl.icon);
    m_name->setText(tpl.name);
    m_sections->setText(sectionCountText(tpl));
}

void TemplateSummary::onTap()
{
    if (m_onExpand)
        m_onExpand();
}

void TemplateSummary::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(appColors().border, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

namespace {

// The strip over one edge of a row: the row's colour fading out towards the cards, a chevron
// in the middle.
class RowArrowStrip : public QWidget {
public:
    RowArrowStrip(bool forward, std::function<QColor()> fade, QWidget* parent)
        : QWidget(parent), m_forward(forward), m_fade(std::move(fade))
    {
        setFixedWidth(TPM::kArrowWidth);
    }
    void setFade(std::function<QColor()> fade)
    {
        m_fade = std::move(fade);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QColor base = m_fade ? m_fade() : appColors().surface;
        // The gradient starts at the outer edge, which is x = width for the forward strip and x =
        // 0 for the back one. Opacity falls from 0.9 there to 0 on the side of the cards, about
        // 0.45 halfway.
        QLinearGradient gradient(m_forward ? QPointF(width(), 0) : QPointF(0, 0), m_forward ? QPointF(0, 0) : QPointF(width(), 0));
        gradient.setColorAt(0, withAlpha(base, 0.9));
        gradient.setColorAt(1, withAlpha(base, 0));
        p.fillRect(rect(), gradient);
    }

private:
    bool m_forward;
    std::function<QColor()> m_fade;
};

// What the row scrolls. It paints the row's colour itself: a see-through scroll view shows
// black in a grab.
class RowContent : public QWidget {
public:
    // fill is called unchecked on each paint, so it must not be empty; refill passes a lambda that
    // has its own fallback.
    explicit RowContent(std::function<QColor()> fill) : m_fill(std::move(fill)) {}

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QPainter p(this);
        p.fillRect(e->rect(), m_fill());
    }

private:
    std::function<QColor()> m_fill;
};

} // namespace

TemplateCardRow::TemplateCardRow(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(TPM::kRowHeight);
    m_area = makeTransparentScrollArea(this);
    // Lets the content grow to the width of the view, which gives the stretches in refill room to
    // work.
    m_area->setWidgetResizable(true);
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QScrollBar* bar = m_area->horizontalScrollBar();
    bar->setSingleStep(24);
    connect(bar, &QScrollBar::valueChanged, this, &TemplateCardRow::updateScrollState);
    connect(bar, &QScrollBar::rangeChanged, this, &TemplateCardRow::updateScrollState);

    const auto arrow = [this](bool forward, AppIconButton** button) {
        auto* strip = new RowArrowStrip(forward, m_fade, this);
        AppIconButtonOptions look;
        look.iconSize = 20;
        *button = new AppIconButton(32, forward ? QStringLiteral("assets/icons/kit/chevron_right.svg")
                                                : QStringLiteral("assets/icons/kit/chevron_left.svg"),
                                    [this, forward] { scrollTemplateRow(forward); }, look, strip);
        (*button)->setGeometry((TPM::kArrowWidth - 32) / 2, (TPM::kRowHeight - 32) / 2, 32, 32);
        // Hidden until updateScrollState finds that the row can scroll this way.
        strip->hide();
        return strip;
    };
    m_back = arrow(false, &m_backButton);
    m_forward = arrow(true, &m_forwardButton);
    // Must come last: refill ends in updateScrollState, which needs both strips.
    refill({}, false);
}

QScrollBar* TemplateCardRow::scrollBar() const
{
    return m_area->horizontalScrollBar();
}

void TemplateCardRow::setItems(const QList<QWidget*>& items)
{
    refill(items, false);
}

void TemplateCardRow::setLoneItem(QWidget* item)
{
    refill({item}, true);
}

void TemplateCardRow::refill(const QList<QWidget*>& items, bool lone)
{
    // Read before the old content is taken out, because that changes the bar's range and may move
    // its value.
    const int offset = scrollBar()->value();
    // A running animation would go on pulling the bar towards a target chosen for the old items.
    if (m_animation)
        m_animation->stop();
    // m_fade is looked up at paint time, so a colour set after the refill still reaches the
    // content.
    auto* content = new RowContent([this] { return m_fade ? m_fade() : appColors().surface; });
    auto* row = new QHBoxLayout(content);
    // The spacing covers the gaps between items and this margin the gap after the last one: three
    // 280 px cards with 16 px gaps need 3 * 296 = 888 px. A lone item gets no margin, as it would
    // sit off centre.
    row->setContentsMargins(0, 0, lone ? 0 : TPM::kCardGap, 0);
    row->setSpacing(TPM::kCardGap);
    if (lone)
        row->addStretch(1);
    for (QWidget* item : items)
        row->addWidget(item, 0, Qt::AlignTop);
    row->addStretch(1);
    // The layout makes the items children of content, so they are deleted with it; m_items merely
    // points at them.
    m_items = items;
    // The old cards may be the ones whose tap led here: they go once that tap is delivered.
    if (QWidget* old = m_area->takeWidget()) {
        // takeWidget gives ownership back, so the old content has to be deleted here.
        old->hide();
        old->deleteLater();
    }
    m_area->setWidget(content);
    m_content = content;
    // The bar clamps the value to its range: an offset of 600 becomes 400 if the maximum is now
    // 400.
    scrollBar()->setValue(offset);
    // Called directly because the bar emits no signal when neither its value nor its range has
    // changed.
    updateScrollState();
}

void TemplateCardRow::updateScrollState()
{
    const QScrollBar* bar = scrollBar();
    // When everything fits, minimum and maximum are equal, so both flags are false and both arrows
    // are hidden.
    m_canBack = bar->value() > bar->minimum();
    m_canForward = bar->value() < bar->maximum();
    m_back->setVisible(m_canBack);
    m_forward->setVisible(m_canForward);
    placeArrows();
}

void TemplateCardRow::scrollTemplateRow(bool forward)
{
    QScrollBar* bar = scrollBar();
    // Counted from the present value, so a second tap during an animation starts from where the
    // row is now and not from the earlier target. With a step of 296 and a maximum of 400, a tap
    // at 250 goes to 400 and not to 546.
    const int target = forward ? qMin(bar->value() + TPM::kScrollStep, bar->maximum())
                               : qMax(bar->value() - TPM::kScrollStep, bar->minimum());
    if (m_animation)
        m_animation->stop();
    m_animation = animateScrollTo(bar, target, TPM::kScrollMs);
}

void TemplateCardRow::resizeEvent(QResizeEvent*)
{
    // The row has no layout of its own, so the scroll area and the strips are placed by hand on
    // each resize.
    m_area->setGeometry(rect());
    placeArrows();
}

void TemplateCardRow::placeArrows()
{
    // The members are plain QWidget pointers because the strip class is local to this file; the
    // constructor puts nothing else in them, which the casts rely on. setFadeColor merely stores
    // the colour, and this is where the strips receive it.
    static_cast<RowArrowStrip*>(m_back)->setFade(m_fade);
    static_cast<RowArrowStrip*>(m_forward)->setFade(m_fade);
    m_back->setGeometry(0, 0, TPM::kArrowWidth, height());
    m_forward->setGeometry(width() - TPM::kArrowWidth, 0, TPM::kArrowWidth, height());
    // The strips overlap the scroll area, their sibling, and must stay above it to be seen and
    // tapped.
    m_back->raise();
    m_forward->raise();
}

} // namespace ltt::templates

#include "moc_template_cards.cpp"
