/*
 * Builds the parts of a card's conversation: the welcome panel, the time chip, the request bubble
 * and the input area. Each lays itself out once in its constructor from the values passed in,
 * leaving out what is empty, and has no path here for changing its texts later. The input area
 * differs in that its generating flag can be switched afterwards, which it hands on to the form
 * inside. Painted backgrounds ask for the theme's colours at each paint, while the text colours
 * set here are read during construction.
 */
#include "market/page/conversation_pieces.h"

#include "core/formatting.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "market/form/card_config_form.h"
#include "market/page/agent_icon.h"
#include "market/page/market_page_metrics.h"
#include "market/page/market_painting.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace ltt::market {

namespace {

constexpr const char* kOpenHistoryIcon = "assets/icons/market/history_open.svg";
constexpr const char* kContinueHistoryIcon = "assets/icons/market/history_continue.svg";

// The round frame of the welcome icon with its glow in the primary colour.
class WelcomeIconHalo : public QWidget {
public:
    // Takes over the icon as a child and centres it by its actual size. The frame is 24 pixels
    // larger than the nominal icon, which leaves 12 on each side for the glow.
    WelcomeIconHalo(QWidget* icon, QWidget* parent) : QWidget(parent)
    {
        const int side = ConversationMetrics::kWelcomeIcon + 24;
        setFixedSize(side, side);
        icon->setParent(this);
        icon->move((side - icon->width()) / 2, (side - icon->height()) / 2);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // QRectF gives the true middle. For a side of 84 it is 42, where the integer QRect centre
        // would be 41 and the glow would sit off centre.
        const QPointF centre = QRectF(rect()).center();
        QRadialGradient glow(centre, width() / 2.0);
        // Inside 60% of the radius the gradient keeps this first colour; from there it fades to
        // full transparency at the rim, so the circle has no hard edge.
        glow.setColorAt(0.6, withAlpha(appColors().primary, 0.28));
        glow.setColorAt(1, withAlpha(appColors().primary, 0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(glow);
        painter.drawEllipse(centre, width() / 2.0, height() / 2.0);
    }
};

// A rounded background for child widgets. The fill is a function called at each paint, so a
// repaint after a theme change picks up the new colour; it must not be empty, since calling an
// empty std::function throws.
class TintedBox : public QWidget {
public:
    TintedBox(double radius, std::function<QColor()> fill, QWidget* parent)
        : QWidget(parent), m_radius(radius), m_fill(std::move(fill))
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintMarketPanel(painter, QRectF(rect()), {m_radius, m_fill()});
    }

private:
    double m_radius;
    std::function<QColor()> m_fill;
};

} // namespace

CardWelcomePanel::CardWelcomePanel(const AICard& card, const std::vector<QdwIMAiCardCallRecord>& historyRecords,
                                   bool historyOpenedBefore, std::function<void()> onOpenHistory, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("cardWelcomePanel"));
    // These margins are the gap outside the painted panel, and the layout's own margins are the
    // padding inside it. They add up: the first child starts 16 + 24 = 40 pixels below the
    // widget's top.
    setContentsMargins(ConversationMetrics::kSideSpace, 16, ConversationMetrics::kSideSpace, 16);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    const QString remote = card.remoteIcon.value_or(QString());
    // Either a bundled icon or a remote one is enough. With neither, the halo and its extra
    // spacing are left out and the title comes first.
    if (!card.icon.isEmpty() || !remote.isEmpty()) {
        QWidget* picture = buildAgentIcon(card.icon, remote, QSize(ConversationMetrics::kWelcomeIcon, ConversationMetrics::kWelcomeIcon),
                                          ConversationMetrics::kWelcomeIconRadius);
        m_icon = new WelcomeIconHalo(picture, this);
        column->addWidget(m_icon, 0, Qt::AlignHCenter);
        column->addSpacing(8);
    }
    AppText::Options titleStyle;
    titleStyle.fontSize = 22;
    titleStyle.fontWeight = 600;
    titleStyle.textAlign = Qt::AlignCenter;
    column->addWidget(new AppText(card.title, titleStyle, this));
    if (!card.description.isEmpty()) {
        AppText::Options descriptionStyle;
        descriptionStyle.fontSize = 14;
        descriptionStyle.maxLines = 6;
        descriptionStyle.overflow = TextOverflow::ellipsis;
        descriptionStyle.textAlign = Qt::AlignCenter;
        descriptionStyle.color = appColors().secondaryText;
        column->addWidget(new AppText(card.description, descriptionStyle, this));
    }
    if (card.greeting && !card.greeting->isEmpty()) {
        auto* box = new TintedBox(12, [] { return withAlpha(appColors().primary, 0.08); }, this);
        auto* boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(16, 10, 16, 10);
        auto* greeting = new QLabel(*card.greeting, box);
        QFont font = uiFont(13);
        font.setItalic(true);
        greeting->setFont(font);
        greeting->setWordWrap(true);
        greeting->setAlignment(Qt::AlignCenter);
        boxLayout->addWidget(greeting);
        column->addWidget(box);
    }
    // The button and the count appear when there is at least one stored record; otherwise the
    // callback is dropped unused. Whether the history was opened before changes the label and
    // icon, not what the tap does.
    if (!historyRecords.empty()) {
        const QString label = historyOpenedBefore ? QStringLiteral("继续对话历史") : QStringLiteral("查看历史对话");
        AppButton::Options options;
        options.text = label;
        options.icon = new SvgIcon(QString::fromLatin1(historyOpenedBefore ? kContinueHistoryIcon : kOpenHistoryIcon), 16,
                                   std::nullopt, IconBlendMode::srcIn);
        m_history = new AppButton(ButtonSize::medium, ButtonType::outline, options, this);
        m_history->setObjectName(QStringLiteral("openHistoryButton"));
        m_history->setOnTap(std::move(onOpenHistory));
        column->addWidget(m_history, 0, Qt::AlignHCenter);
        AppText::Options countStyle;
        countStyle.fontSize = 11;
        countStyle.textAlign = Qt::AlignCenter;
        countStyle.color = appColors().hint;
        // Counts the records handed to the constructor, so three of them give "已缓存 3 条对话记录". The
        // number stays as it is for the life of the panel.
        m_cached = new AppText(QStringLiteral("已缓存 ") + QString::number(historyRecords.size()) + QStringLiteral(" 条对话记录"),
                               countStyle, this);
        column->addWidget(m_cached);
    }
}

void CardWelcomePanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const AppColors& colors = appColors();
    // Paints within contentsRect so that the outer margins stay clear. The half-pixel inset puts
    // the edge on pixel centres: a rectangle from 0 to 100 becomes 0.5 to 99.5.
    paintMarketPanel(painter, QRectF(contentsRect()).adjusted(0.5, 0.5, -0.5, -0.5),
                     {20, withAlpha(colors.card, 0.85), withAlpha(colors.border, 0.8), 3, 0.025});
}

ConversationTimeChip::ConversationTimeChip(const QString& time, std::optional<QString> label, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("conversationTimeChip"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 12, 0, 12);
    auto* pill = new TintedBox(12, [] { return withAlpha(appColors().secondaryText, 0.10); }, this);
    auto* pillRow = new QHBoxLayout(pill);
    pillRow->setContentsMargins(12, 5, 12, 5);
    AppText::Options style;
    style.fontSize = 11;
    style.fontWeight = 500;
    style.color = appColors().hint;
    // A given label replaces the time, even when the label is empty; the time is formatted when
    // there is none.
    m_text = new AppText(label ? *label : formatDateTime(time), style, pill);
    // The minimum of 24 applies when there is no label and formatting gave an empty text, which
    // keeps the pill from shrinking to its padding. In the other cases the text sets the width.
    m_text->setMinimumWidth(label || !m_text->text().isEmpty() ? 0 : 24);
    pillRow->addWidget(m_text);
    // Equal stretches on both sides keep the pill centred.
    row->addStretch(1);
    row->addWidget(pill);
    row->addStretch(1);
}

QString ConversationTimeChip::text() const
{
    return m_text->text();
}

RequestBubble::RequestBubble(const QString& text, QWidget* parent) : QWidget(parent), m_text(text)
{
    setObjectName(QStringLiteral("requestBubble"));
    // An empty request still yields a widget, but with zero height and no layout or label, so it
    // takes up no height of its own in a list.
    if (m_text.isEmpty()) {
        setFixedHeight(0);
        return;
    }
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(ConversationMetrics::kSideSpace, 4, ConversationMetrics::kSideSpace, 4);
    // The stretch takes the spare width and pushes the bubble to the right side.
    row->addStretch(1);
    auto* bubble = new TintedBox(18, [] { return appColors().primary; }, this);
    auto* bubbleLayout = new QVBoxLayout(bubble);
    bubbleLayout->setContentsMargins(14, 8, 14, 8);
    auto* label = new QLabel(m_text, bubble);
    label->setObjectName(QStringLiteral("requestBubbleText"));
    label->setFont(uiFont(15));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // QLabel draws plain text in the WindowText colour. The palette is changed on a copy, so it
    // has to be set back on the label to take effect.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    bubbleLayout->addWidget(label);
    row->addWidget(bubble, 0, Qt::AlignRight);
}

// The form is a child of this widget and is deleted with it. Both callbacks move straight into the
// form; nothing is kept here.
CardInputArea::CardInputArea(const AICard& card, bool isGenerating, std::function<void(const Json&)> onSubmit,
                             std::function<void()> onStop, QWidget* parent)
    : QWidget(parent), m_form(new CardConfigForm(card, isGenerating, std::move(onSubmit), std::move(onStop), this))
{
    setObjectName(QStringLiteral("cardInputArea"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(m_form);
}

void CardInputArea::setGenerating(bool isGenerating)
{
    // Updates the existing form instead of building a new one; the constructor's flag was just the
    // starting value.
    m_form->setGenerating(isGenerating);
}

} // namespace ltt::market

#include "moc_conversation_pieces.cpp"
