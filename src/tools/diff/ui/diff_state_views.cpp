/*
 * Builds the full-pane views shown in place of a comparison: tips, analysing, identical and error.
 * Each constructor takes its colours from the palette, has centredColumn install the layouts, then
 * stacks a badge, a title and a message into the column it gets back. The shared base paints the
 * background and reads title and message back from the labels the constructors stored. Heights of
 * wrapped labels are fixed once during construction, so text and font have to be set before a
 * label is fitted.
 */
#include "tools/diff/ui/diff_state_views.h"

#include "kit/buttons.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "tools/diff/ui/comparison_palette.h"
#include "tools/diff/ui/diff_compare_metrics.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace ltt::diff {

namespace {

using SV = ComparisonMetrics;

const QString kLeftLabel = QStringLiteral("左侧文件");
const QString kRightLabel = QStringLiteral("右侧文件");

// Only an absent name falls back to the label; a name that is present but empty is kept and shows
// as a bare pair of quotes.
QString quoted(const std::optional<QString>& name, const QString& missing)
{
    return QLatin1Char('"') + name.value_or(missing) + QLatin1Char('"');
}

// Plain text format keeps a file name such as <b>a</b>.txt literal, where automatic detection
// could render it as markup. Word wrap is on by default here, which is what gives the label a
// height that depends on its width.
QLabel* textLabel(const QString& text, double size, int weight, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(uiFont(size, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

// A filled circle in the accent colour with a white glyph, or a spinner, in its middle.
class StateBadge : public QWidget {
public:
    // Takes over a content widget made without a parent and centres it by its size hint. No layout
    // is involved, so the content is placed once and does not move if its hint changes later.
    StateBadge(const QColor& accent, QWidget* content, QWidget* parent) : QWidget(parent), m_accent(accent)
    {
        setFixedSize(SV::kBadge, SV::kBadge);
        content->setParent(this);
        const QSize size = content->sizeHint();
        content->setGeometry((SV::kBadge - size.width()) / 2, (SV::kBadge - size.height()) / 2, size.width(), size.height());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_accent);
        painter.drawEllipse(rect());
    }

private:
    QColor m_accent;
};

StateBadge* glyphBadge(const QColor& accent, const QString& icon, QWidget* parent)
{
    return new StateBadge(accent, new SvgIcon(icon, 30, QColor(Qt::white), IconBlendMode::srcIn), parent);
}

// The rounded card the analysing, identical and error views centre their content on.
class StateCard : public QWidget {
public:
    // Without a border colour the card uses the palette's own. The width is fixed here, so a card
    // nested inside another column has to release it again.
    StateCard(const ComparisonPalette& palette, std::optional<QColor> border, QWidget* parent)
        : QWidget(parent), m_fill(palette.card), m_border(border.value_or(palette.cardBorder))
    {
        setFixedWidth(SV::kStateCardWidth);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(m_border, 1));
        painter.setBrush(m_fill);
        // A 1 px pen is centred on its path, so the path is moved in by half a pixel: on a card
        // 100 px wide it runs from 0.5 to 99.5 and the stroke covers 0 to 100, with nothing cut
        // off at the edges.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), SV::kCardRadius, SV::kCardRadius);
    }

private:
    QColor m_fill;
    QColor m_border;
};

// The message box of the error view, in the colours of removed text.
class MessageBox : public QLabel {
public:
    MessageBox(const QString& text, bool dark, QWidget* parent) : QLabel(text, parent), m_colors(diffTypeColors(DiffBlockType::removed, dark))
    {
        setObjectName(QStringLiteral("errorMessage"));
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setAlignment(Qt::AlignCenter);
        setFont(uiFont(13));
        setContentsMargins(12, 10, 12, 10);
        setTextInteractionFlags(Qt::TextSelectableByMouse);
        QPalette palette = this->palette();
        palette.setColor(QPalette::WindowText, m_colors.text);
        setPalette(palette);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        {
            // The box is painted first so that the text lands on top of it. The inner scope ends
            // this painter before QLabel opens its own, since a widget takes only one active
            // painter at a time.
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(m_colors.background);
            painter.drawRoundedRect(rect(), 8, 8);
        }
        QLabel::paintEvent(event);
    }

private:
    DiffTypeColors m_colors;
};

// Nested word-wrapped labels are laid out at their one-line height: a card of fixed width
// knows the width its lines get, so the height they need is fixed here.
void fitToCardWidth(QLabel* label)
{
    // The padding is taken off twice because centredColumn puts it on both sides of the column; if
    // the margins there change, this width has to change with them, or the lines wrap differently
    // from what was measured.
    const int width = SV::kStateCardWidth - 2 * SV::kCardPadding;
    label->setMinimumHeight(label->heightForWidth(width));
}

// The centred column of a state view: on a card, or straight on the background.
QVBoxLayout* centredColumn(QWidget* view, QWidget* holder)
{
    // Equal stretches above and below keep the holder in the vertical middle, and the alignment
    // flag keeps it at its own width instead of stretching it across the view.
    auto* outer = new QVBoxLayout(view);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->addStretch(1);
    outer->addWidget(holder, 0, Qt::AlignHCenter);
    outer->addStretch(1);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(SV::kCardPadding, SV::kCardPadding, SV::kCardPadding, SV::kCardPadding);
    column->setSpacing(12);
    return column;
}

} // namespace

// With "a.txt" on the left and no name on the right this gives: 正在分析"a.txt" 和 "右侧文件" 的差异.
QString analyzingText(const std::optional<QString>& leftName, const std::optional<QString>& rightName)
{
    return QStringLiteral("正在分析") + quoted(leftName, kLeftLabel) + QStringLiteral(" 和 ") + quoted(rightName, kRightLabel)
           + QStringLiteral(" 的差异");
}

QString identicalText(const std::optional<QString>& leftName, const std::optional<QString>& rightName)
{
    return QStringLiteral("选中的两个文件 ") + quoted(leftName, kLeftLabel) + QStringLiteral(" 和 ")
           + quoted(rightName, kRightLabel) + QStringLiteral(" 内容完全相同，没有发现任何差异");
}

DiffStateView::DiffStateView(bool dark, QWidget* parent) : QWidget(parent), m_dark(dark) {}

// Empty as long as no title label has been stored.
QString DiffStateView::title() const
{
    return m_title ? m_title->text() : QString();
}

QString DiffStateView::message() const
{
    return m_message ? m_message->text() : QString();
}

void DiffStateView::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), comparisonPalette(m_dark).background);
}

// Both labels must arrive with their final text, font and margins: their minimum height is
// measured here and is not updated if the text changes afterwards.
void DiffStateView::addCardTitleAndMessage(QVBoxLayout* column, QLabel* title, QLabel* message)
{
    m_title = title;
    column->addWidget(m_title);
    m_message = message;
    fitToCardWidth(m_title);
    fitToCardWidth(m_message);
    column->addWidget(m_message);
}

// Unlike the other views, the outer holder is a plain widget without a card, and only the tips
// below the message sit on one. Title and message are therefore added by hand, and only the
// message is fitted to the width.
DiffTipsView::DiffTipsView(bool dark, QWidget* parent) : DiffStateView(dark, parent)
{
    const ComparisonPalette& palette = comparisonPalette(dark);
    auto* holder = new QWidget(this);
    holder->setFixedWidth(SV::kStateCardWidth);
    QVBoxLayout* column = centredColumn(this, holder);
    column->addWidget(glyphBadge(palette.blue, QStringLiteral("assets/icons/diff/compare.svg"), holder), 0, Qt::AlignHCenter);
    m_title = textLabel(QStringLiteral("文件对比"), 20, 600, palette.text, holder);
    column->addWidget(m_title);
    m_message = textLabel(QStringLiteral("在左侧双击选择文件进行对比，选择两个文件后将显示详细的差异对比"), 14, 400,
                          palette.secondaryText, holder);
    column->addWidget(m_message);

    auto* tipCard = new StateCard(palette, std::nullopt, holder);
    // StateCard fixed its width to that of the holder, which is wider than the space left between
    // the holder's margins. Lifting both limits lets the column decide the width.
    tipCard->setMinimumWidth(0);
    tipCard->setMaximumWidth(QWIDGETSIZE_MAX);
    auto* tipColumn = new QVBoxLayout(tipCard);
    tipColumn->setContentsMargins(16, 14, 16, 14);
    tipColumn->setSpacing(8);
    auto* heading = new QHBoxLayout();
    heading->setSpacing(6);
    heading->addWidget(new SvgIcon(QStringLiteral("assets/icons/diff/tip.svg"), 16, palette.orange, IconBlendMode::srcIn, tipCard));
    heading->addWidget(textLabel(QStringLiteral("使用技巧"), 14, 600, palette.text, tipCard));
    heading->addStretch(1);
    tipColumn->addLayout(heading);
    m_tip = textLabel(QStringLiteral(" 支持切换渲染模式和差异视图\n• 单击文件智能选择对比位置"), 13, 400, palette.secondaryText, tipCard);
    // Its two lines are its own: no wrapping, so that both keep their height.
    m_tip->setWordWrap(false);
    // Room for both lines plus 2 px to spare: a line spacing of 17 gives 36. It has to come after
    // the font is set, as the metrics are taken from it.
    m_tip->setMinimumHeight(2 * QFontMetrics(m_tip->font()).lineSpacing() + 2);
    m_tip->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    tipColumn->addWidget(m_tip);
    fitToCardWidth(m_message);
    // Taken only once the heading and the tip are in the layout, since the size hint counts just
    // what has been added so far.
    tipCard->setMinimumHeight(tipColumn->sizeHint().height());
    column->addSpacing(8);
    column->addWidget(tipCard);
}

QString DiffTipsView::tipText() const
{
    return m_tip->text();
}

// The spinner is made without a parent because the badge adopts it, just as it does with a glyph.
DiffAnalyzingView::DiffAnalyzingView(bool dark, const std::optional<QString>& leftName,
                                     const std::optional<QString>& rightName, QWidget* parent)
    : DiffStateView(dark, parent)
{
    const ComparisonPalette& palette = comparisonPalette(dark);
    auto* card = new StateCard(palette, std::nullopt, this);
    QVBoxLayout* column = centredColumn(this, card);
    column->addWidget(new StateBadge(palette.blue, new Spinner(30, 3, QColor(Qt::white)), card), 0, Qt::AlignHCenter);
    QLabel* title = textLabel(QStringLiteral("正在计算差异..."), 18, 600, palette.text, card);
    addCardTitleAndMessage(column, title, textLabel(analyzingText(leftName, rightName), 14, 400, palette.secondaryText, card));
}

DiffIdenticalView::DiffIdenticalView(bool dark, const std::optional<QString>& leftName,
                                     const std::optional<QString>& rightName, QWidget* parent)
    : DiffStateView(dark, parent)
{
    const ComparisonPalette& palette = comparisonPalette(dark);
    auto* card = new StateCard(palette, std::nullopt, this);
    QVBoxLayout* column = centredColumn(this, card);
    column->addWidget(glyphBadge(palette.orange, QStringLiteral("assets/icons/diff/identical.svg"), card), 0, Qt::AlignHCenter);
    QLabel* title = textLabel(QStringLiteral("文件内容相同"), 18, 600, palette.text, card);
    addCardTitleAndMessage(column, title, textLabel(identicalText(leftName, rightName), 14, 400, palette.secondaryText, card));
}

DiffErrorView::DiffErrorView(bool dark, const QString& errorMessage, std::function<void()> onRetry, QWidget* parent)
    : DiffStateView(dark, parent)
{
    const ComparisonPalette& palette = comparisonPalette(dark);
    // Passing a border colour replaces the palette's default one, so the card is outlined in the
    // same red as its badge.
    auto* card = new StateCard(palette, palette.red, this);
    QVBoxLayout* column = centredColumn(this, card);
    column->addWidget(glyphBadge(palette.red, QStringLiteral("assets/icons/diff/error.svg"), card), 0, Qt::AlignHCenter);
    QLabel* title = textLabel(QStringLiteral("对比计算失败"), 18, 600, palette.text, card);
    // The message box takes the place of the usual message label, so message() returns the error
    // text exactly as it was passed in. Its own content margins are part of the height measured
    // for it.
    addCardTitleAndMessage(column, title, new MessageBox(errorMessage, dark, card));

    AppButtonOptions options;
    options.text = QStringLiteral("重试");
    options.icon = new SvgIcon(QStringLiteral("assets/icons/diff/retry.svg"), 16, QColor(Qt::white), IconBlendMode::srcIn);
    options.backgroundColor = palette.blue;
    options.foregroundColor = QColor(Qt::white);
    options.textColor = QColor(Qt::white);
    auto* retry = new AppButton(ButtonSize::medium, ButtonType::primary, options, card);
    // The callback is moved into the button, so onRetry must not be used after this line.
    retry->setOnTap(std::move(onRetry));
    retry->setObjectName(QStringLiteral("retryButton"));
    m_retry = retry;
    column->addSpacing(4);
    column->addWidget(retry, 0, Qt::AlignHCenter);
}

} // namespace ltt::diff

#include "moc_diff_state_views.cpp"
