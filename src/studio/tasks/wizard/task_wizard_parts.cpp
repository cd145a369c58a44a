/*
 * Builds and paints the parts of the task wizard: the header with its buttons and step marks, the
 * form page, the studio page with its grid and confirmation card, and the small controls inside
 * them. State comes down through show() calls, and user actions go up through handlers given at
 * construction. A tapped chip, switch or studio card does not change its own look; it reports the
 * tap and waits for its owner to show the new state. The title and description are different:
 * their text lives in the editors of TaskInfoStep, which reads it back for errors and counters.
 */
#include "studio/tasks/wizard/task_wizard_parts.h"

#include "core/logging.h"
#include "kit/studio_palette.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "kit/toggle_switch.h"
#include "kit/wrap_layout.h"
#include "studio/capabilities/capability_type_icon.h"
#include "studio/studios/generation/studio_generation_form.h"
#include "studio/studios/ui/studio_views.h"

#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTextBlock>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace ltt::studio {

namespace {

using M = TaskWizardMetrics;

QColor grey()
{
    return studioPalette().secondaryText;
}

QColor neutralFill()
{
    const StudioPalette& p = studioPalette();
    return p.dark ? QColor(0x2C, 0x2C, 0x2E) : QColor(0xF8, 0xF9, 0xFA);
}

// QColor::fromRgb() ignores the top byte and returns an opaque colour, so table values need no
// alpha. Callers that want a tint apply withAlpha() afterwards.
QColor colourOf(quint32 rgb)
{
    return QColor::fromRgb(QRgb(rgb));
}

// The colour is written into the label's own palette once, at creation. A label already built
// therefore keeps its colour when the theme changes, until it is built again.
QLabel* makeLabel(const QString& text, double size, int weight, QColor colour, QWidget* parent = nullptr)
{
    auto* label = new QLabel(text, parent);
    label->setFont(uiFont(size, weight));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colour);
    label->setPalette(pal);
    return label;
}

// The light card both steps are built of: neutral fill, grey border at 20 %, radius 16.
class WizardCard : public QWidget {
public:
    // The icon and labels are created without a parent. They become children of the card when the
    // row joins m_column, which is installed on this widget.
    WizardCard(const QString& icon, const QString& title, const QString& subtitle = {}, QWidget* parent = nullptr)
        : QWidget(parent)
    {
        m_column = new QVBoxLayout(this);
        m_column->setContentsMargins(M::kCardInset, M::kCardInset, M::kCardInset, M::kCardInset);
        m_column->setSpacing(0);
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(new SvgIcon(icon, 20, accentBlue(), IconBlendMode::srcIn));
        row->addWidget(makeLabel(title, 18, 600, studioPalette().text));
        row->addStretch();
        m_column->addLayout(row);
        if (!subtitle.isEmpty()) {
            m_column->addSpacing(8);
            m_column->addWidget(makeLabel(subtitle, 14, 400, grey()));
        }
        // The constructor ends with the gap below the heading, so callers append their content to
        // column() without adding a first spacing.
        m_column->addSpacing(M::kFieldGap);
    }
    QVBoxLayout* column() const { return m_column; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(withAlpha(studioPalette().outlineGrey, 0.2), 1));
        p.setBrush(neutralFill());
        // The half-pixel inset puts the middle of the 1 px pen on pixel centres, which keeps the
        // border sharp and inside the widget. The other bordered cards and chips here do the same.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), M::kCardRadius, M::kCardRadius);
    }

private:
    QVBoxLayout* m_column;
};

// The tick is three points given as fractions of the box, so it scales with it. A 14 by 14 box at
// the origin gives (2.8, 7.28), (5.88, 10.08) and (11.2, 4.2). The painter keeps the pen and the
// empty brush set here, so callers must set their own before drawing more.
void drawCheck(QPainter& p, const QRectF& box, QColor colour, double width)
{
    QPainterPath path;
    path.moveTo(box.left() + box.width() * 0.2, box.top() + box.height() * 0.52);
    path.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.72);
    path.lineTo(box.left() + box.width() * 0.8, box.top() + box.height() * 0.3);
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

QString counterText(int count, int limit)
{
    return QStringLiteral("%1/%2").arg(count).arg(limit);
}

} // namespace

// Takes 85 % of the window height, but not less than 500. A window of 1000 gives 850; one of 560
// would give 476 and is raised to 500. Below a window height of 500 the result is taller than the
// window.
int taskCreationPanelHeight(int windowHeight)
{
    const double preferred = 0.85 * windowHeight;
    const double upper = 0.9 * windowHeight;
    return int(std::lround(std::max(500.0, std::min(preferred, upper))));
}

// Builds a one-segment curve from the two control points. The start (0, 0) is implied by
// QEasingCurve, and the end must be (1, 1) for an animation to finish on its end value.
QEasingCurve bezierCurve(double x1, double y1, double x2, double y2)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
    return curve;
}

// ---- WizardButton

WizardButton::WizardButton(QString text, bool filled, std::function<void()> onTap, QWidget* parent)
    : KitButtonBase(parent), m_text(std::move(text)), m_filled(filled), m_spinner(new Spinner(14, 2, Qt::white, this))
{
    setOnTap(std::move(onTap));
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(36);
    // The spinner is a child that stays hidden until setBusy(true). It is not in a layout, so
    // resizeEvent() has to place it.
    m_spinner->hide();
}

void WizardButton::setHighlighted(bool highlighted)
{
    if (m_highlighted != highlighted) {
        m_highlighted = highlighted;
        update();
    }
}

// Swaps the text for the spinner and nothing more: the button still takes presses while busy
// unless the caller also disables it, as CreationHeader::show() does.
void WizardButton::setBusy(bool busy)
{
    m_busy = busy;
    m_spinner->setVisible(busy);
    update();
}

QSize WizardButton::sizeHint() const
{
    // Measured with the same font paintEvent() draws with, plus 20 px on either side. If one font
    // changes, the other must too, or the text no longer fits its button.
    return {QFontMetrics(uiFont(14, 500)).horizontalAdvance(m_text) + 40, 36};
}

void WizardButton::resizeEvent(QResizeEvent*)
{
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
}

void WizardButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const StudioPalette& pal = studioPalette();
    QColor textColour = accentBlue();
    if (m_filled) {
        // Highlighting is separate from being enabled: a filled button that is not highlighted is
        // grey with grey text, whether or not it can be pressed.
        const QColor fill = m_highlighted ? accentBlue() : (pal.dark ? QColor(0x3A, 0x3A, 0x3C) : QColor(0xE5, 0xE7, 0xEB));
        p.setPen(Qt::NoPen);
        p.setBrush(isHovered() && isEnabled() ? fill.lighter(108) : fill);
        p.drawRoundedRect(QRectF(rect()), 8, 8);
        textColour = m_highlighted ? QColor(Qt::white) : grey();
    } else {
        if (isHovered()) {
            p.setPen(Qt::NoPen);
            p.setBrush(withAlpha(accentBlue(), 0.08));
            p.drawRoundedRect(QRectF(rect()), 8, 8);
        }
        // The cancel button is recognised by its label, not by a flag. If the label given in
        // CreationHeader changes, this comparison must change with it, or the text turns blue.
        textColour = m_text == QStringLiteral("取消") ? grey() : accentBlue();
    }
    // The background is already painted at this point, so a busy button keeps its fill and loses
    // just the text, leaving the centre to the spinner.
    if (m_busy)
        return;
    p.setPen(textColour);
    p.setFont(uiFont(14, 500));
    p.drawText(rect(), Qt::AlignCenter, m_text);
}

// ---- TaskStepIndicator

TaskStepIndicator::TaskStepIndicator(QWidget* parent) : QWidget(parent)
{
    // The circles take the top 24 px, an 8 px gap follows, and the labels start at 32 in
    // paintEvent(), which leaves them the last 20 px.
    setFixedHeight(44 + 8);
}

// paintEvent() indexes this list with 0 and 1, so it must hold at least two entries, in step
// order.
QStringList TaskStepIndicator::labels()
{
    return {QStringLiteral("任务信息和配置"), QStringLiteral("工作室选择和确认")};
}

void TaskStepIndicator::setStep(int step)
{
    m_step = step;
    update();
}

void TaskStepIndicator::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QWidget* top = window();
    // A step takes a third of the indicator or a fifth of the window, whichever is smaller. With
    // an indicator of 900 in a window of 1000 that is min(300, 200) = 200, so the steps cover x
    // from 0 and from 700.
    const int stepWidth = std::min(width() / 3, (top ? top->width() : width()) / 5);
    const QStringList names = labels();
    const QColor blue = accentBlue();
    const QRect steps[2] = {QRect(0, 0, stepWidth, height()), QRect(width() - stepWidth, 0, stepWidth, height())};
    p.setPen(QPen(m_step > 0 ? blue : withAlpha(grey(), 0.3), 2));
    // The line runs at the circles' middle height and stops 8 px short of each 12 px radius. With
    // steps 200 wide at 0 and 700, the centres are 99 and 799, so it goes from x = 119 to 779.
    p.drawLine(QPointF(steps[0].center().x() + 12 + 8, 12), QPointF(steps[1].center().x() - 12 - 8, 12));
    for (int i = 0; i < 2; ++i) {
        // Steps before the current one are done and get a tick instead of a number. With m_step 1,
        // circle 0 is ticked and circle 1 shows a white 2.
        const bool done = i < m_step;
        const bool current = i == m_step;
        // A 22 px circle placed 1 px in, so that its 2 px pen fills exactly 24 px and is not cut
        // off at the top edge.
        const QRectF circle(steps[i].center().x() - 12 + 1, 1, 22, 22);
        p.setPen(QPen(done || current ? blue : withAlpha(grey(), 0.5), 2));
        p.setBrush(done || current ? blue : neutralFill());
        p.drawEllipse(circle);
        if (done) {
            drawCheck(p, circle.adjusted(4, 4, -4, -4), Qt::white, 2);
        } else {
            p.setPen(current ? QColor(Qt::white) : grey());
            p.setFont(uiFont(12, 600));
            p.drawText(circle, Qt::AlignCenter, QString::number(i + 1));
        }
        p.setPen(done || current ? blue : grey());
        p.setFont(uiFont(12, done || current ? 600 : 400));
        const QRect text(steps[i].left(), 32, steps[i].width(), height() - 32);
        p.drawText(text, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                   QFontMetrics(p.font()).elidedText(names[i], Qt::ElideRight, text.width() * 2));
    }
}

// ---- CreationHeader

CreationHeader::CreationHeader(CreationHeaderInputs inputs, QWidget* parent)
    : QWidget(parent), m_inputs(std::move(inputs)),
      m_cancel(new WizardButton(QStringLiteral("取消"), false, [this] {
          // The four buttons look up their handler at the moment of the press, and an empty
          // handler makes the press do nothing.
          if (m_inputs.onCancel)
              m_inputs.onCancel();
      })),
      m_previous(new WizardButton(QStringLiteral("上一步"), false, [this] {
          if (m_inputs.onPrevious)
              m_inputs.onPrevious();
      })),
      m_next(new WizardButton(QStringLiteral("下一步"), true, [this] {
          // Logs the values from the last show() call, before onNext runs, so the line describes
          // what the user saw when pressing and not the step that follows.
          writeConsoleLine(QStringLiteral("CreationHeader: Next button pressed - CanGoNext: %1, CurrentStep: %2, IsLoading: %3")
                        .arg(m_canSubmit ? QStringLiteral("true") : QStringLiteral("false"))
                        .arg(m_step)
                        .arg(m_isLoading ? QStringLiteral("true") : QStringLiteral("false")));
          if (m_inputs.onNext)
              m_inputs.onNext();
      })),
      m_create(new WizardButton(QStringLiteral("创建任务"), true, [this] {
          if (m_inputs.onCreate)
              m_inputs.onCreate();
      }))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(16);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* square = new QWidget;
    // The 6 px margins set below leave 20 px of the 32, exactly the size of the icon.
    square->setFixedSize(32, 32);
    auto* squareLayout = new QHBoxLayout(square);
    squareLayout->setContentsMargins(6, 6, 6, 6);
    squareLayout->addWidget(new SvgIcon(QStringLiteral("assets/icons/tasks/history_created.svg"), 20, accentBlue(),
                                        IconBlendMode::srcIn));
    // paintEvent() finds the square by this name to paint the tint behind it. Renaming it in one
    // place makes the tint disappear without an error.
    square->setObjectName(QStringLiteral("headerSquare"));
    // The square must not fill its own background: the tint is painted by the header, its parent,
    // and has to show through behind the icon.
    square->setAutoFillBackground(false);
    row->addWidget(square);
    row->addSpacing(4);
    row->addWidget(makeLabel(QStringLiteral("创建新任务"), 18, 600, studioPalette().text));
    row->addStretch();
    for (WizardButton* b : {m_cancel, m_previous, m_next, m_create})
        row->addWidget(b);
    column->addLayout(row);
    // In fixed-studio mode there is a single step, so no indicator is made; show() checks the
    // pointer before using it.
    if (!m_inputs.fixedStudioMode) {
        m_indicator = new TaskStepIndicator;
        column->addWidget(m_indicator);
    }
    // Must come after the row has joined the column. Until then the buttons have no parent, and
    // setVisible(true) would open them as windows of their own.
    show(0, false, false);
}

// Decides the buttons from mode and step. Fixed-studio mode shows Create and treats the step as 0
// whatever is passed; otherwise step 0 shows Next, and step 1 shows Previous and Create. Cancel is
// not touched here, so it stays available while loading.
void CreationHeader::show(int step, bool isLoading, bool canSubmit)
{
    m_step = m_inputs.fixedStudioMode ? 0 : step;
    m_isLoading = isLoading;
    m_canSubmit = canSubmit;
    const bool fixed = m_inputs.fixedStudioMode;
    m_previous->setVisible(!fixed && m_step == 1);
    m_next->setVisible(!fixed && m_step == 0);
    m_create->setVisible(fixed || m_step == 1);
    // Next needs a valid form, no running load and a handler. Its highlight follows canSubmit
    // alone, so it does not turn grey during a load.
    m_next->setEnabled(canSubmit && !isLoading && m_inputs.onNext);
    m_next->setHighlighted(canSubmit);
    // Unlike Next, Create is not held back by canSubmit. A press with an incomplete form still
    // reaches onCreate, so that handler has to check the form itself.
    m_create->setEnabled(!isLoading);
    m_create->setBusy(isLoading);
    if (m_indicator)
        m_indicator->setStep(m_step);
}

void CreationHeader::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(studioPalette().divider, 1));
    p.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
    // The square is a direct child of the header, so its geometry() is already in the coordinates
    // this painter uses.
    if (const QWidget* square = findChild<QWidget*>(QStringLiteral("headerSquare"))) {
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(accentBlue(), 0.1));
        p.drawRoundedRect(QRectF(square->geometry()), 8, 8);
    }
}

// ---- AdvancedModelSwitch

AdvancedModelSwitch::AdvancedModelSwitch(std::function<void(bool)> onChanged, QWidget* parent)
    : KitButtonBase(parent), m_onChanged(std::move(onChanged)), m_knob(new QVariantAnimation(this)),
      m_check(new QVariantAnimation(this))
{
    setCursor(Qt::PointingHandCursor);
    m_knob->setDuration(M::kLookMs);
    m_knob->setEasingCurve(bezierCurve(0.42, 0, 0.58, 1));
    m_check->setDuration(150);
    // Both animations run from 0 (off) to 1 (on), and switching off plays them backwards. The
    // values are not stored anywhere; each change just asks for a repaint, and paintEvent() reads
    // them.
    for (QVariantAnimation* a : {m_knob, m_check}) {
        a->setStartValue(0.0);
        a->setEndValue(1.0);
        connect(a, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    }
    // A tap reports the opposite of the current state and leaves m_on alone. The switch moves when
    // the owner calls setOn(), so a change the owner refuses leaves it where it was.
    setOnTap([this] {
        if (m_onChanged)
            m_onChanged(!m_on);
    });
    setMinimumHeight(sizeHint().height());
}

void AdvancedModelSwitch::setOn(bool on)
{
    if (m_on == on)
        return;
    m_on = on;
    for (QVariantAnimation* a : {m_knob, m_check}) {
        // Turning the direction of a running animation makes it go back from where it is, without
        // a jump. It is started just when it stands still, because a start from rest begins at the
        // end that fits the direction.
        a->setDirection(on ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
        if (a->state() != QAbstractAnimation::Running)
            a->start();
    }
    update();
}

QSize AdvancedModelSwitch::sizeHint() const
{
    // The height is 16 padding, 22 for the heading, 4 gap, 36 for the explanation and 16 padding,
    // 94 in all. paintEvent() places the texts by the same numbers, with the explanation starting
    // 26 below the heading's top.
    return {360, 16 + 22 + 4 + 36 + 16};
}

void AdvancedModelSwitch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const StudioPalette& pal = studioPalette();
    const QColor blue = accentBlue();
    // At rest the value comes from m_on and not from the animation, so the switch is drawn
    // correctly even if the animation has not run yet.
    const auto animated = [](QVariantAnimation* a, bool on) {
        return a->state() == QAbstractAnimation::Running ? a->currentValue().toDouble() : (on ? 1.0 : 0.0);
    };
    const double knob = animated(m_knob, m_on);
    const double check = animated(m_check, m_on);
    p.setPen(QPen(m_on ? withAlpha(blue, 0.3) : withAlpha(pal.outlineGrey, 0.3), 1));
    p.setBrush(m_on ? withAlpha(blue, 0.08) : pal.cardFill);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);

    // The track sits 16 px from the right edge, centred in height, and the texts get what is left.
    // At 360 by 94 the track starts at (296, 33) and the texts are 264 wide, ending 16 px before
    // it.
    const QRectF track(width() - 16 - 48, (height() - 28) / 2.0, 48, 28);
    const QRectF texts(16, 16, track.left() - 16 - 16, height() - 32);
    // The 3 px centre a 16 px icon on the 22 px heading line.
    p.drawPixmap(QPointF(texts.left(), texts.top() + 3),
                 renderSvgIcon(QStringLiteral("assets/icons/tasks/advanced_model.svg"), QSize(16, 16),
                               m_on ? blue : grey(), IconBlendMode::srcIn, devicePixelRatioF()));
    p.setPen(m_on ? blue : pal.text);
    p.setFont(uiFont(15, 600));
    p.drawText(QRectF(texts.left() + 22, texts.top(), texts.width() - 22, 22), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("启用高级模型"));
    p.setPen(grey());
    p.setFont(uiFont(13));
    p.drawText(QRectF(texts.left(), texts.top() + 26, texts.width(), texts.height() - 26), Qt::TextWordWrap,
               QStringLiteral("启用后积分消耗 x2，但可以获得更好的任务执行效果"));

    SwitchLook look;
    look.knobGap = 4;
    look.onColour = [blue] { return blue; };
    look.offColour = [dark = pal.dark] { return dark ? QColor(0x48, 0x48, 0x4A) : QColor(0xE5, 0xE7, 0xEB); };
    look.blendsTrack = false;
    look.borderWidth = 1.5;
    look.borderColour = [blue, grey = pal.outlineGrey](bool on) { return withAlpha(on ? blue : grey, 0.3); };
    look.knobShadow = true;
    // paintSwitch() returns the box it drew the knob in, so the tick travels with the knob while
    // it slides.
    const QRectF knobBox = paintSwitch(p, track, look, m_on, knob);
    if (check > 0) {
        // The opacity stays set on the painter. Nothing is drawn after the tick, so it is not
        // reset; new drawing has to go before this or restore it.
        p.setOpacity(check);
        drawCheck(p, knobBox.adjusted(4, 4, -4, -4), blue, 1.8);
    }
}

// ---- TaskTypeChip

TaskTypeChip::TaskTypeChip(TaskType type, std::function<void(TaskType)> onChosen, QWidget* parent)
    : KitButtonBase(parent), m_type(type), m_look(new QVariantAnimation(this))
{
    setCursor(Qt::PointingHandCursor);
    m_look->setDuration(M::kLookMs);
    m_look->setStartValue(0.0);
    m_look->setEndValue(1.0);
    connect(m_look, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    // The tap reports the type and does not mark the chip. TaskInfoStep::show() then calls
    // setChosen() on all chips, which also clears the one chosen before.
    setOnTap([this, onChosen = std::move(onChosen)] {
        if (onChosen)
            onChosen(m_type);
    });
    setFixedSize(sizeHint());
}

void TaskTypeChip::setChosen(bool chosen)
{
    if (m_chosen == chosen)
        return;
    m_chosen = chosen;
    m_look->setDirection(chosen ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
    if (m_look->state() != QAbstractAnimation::Running)
        m_look->start();
    update();
}

// Measured with the bold weight even when the chip is not chosen. The size is fixed in the
// constructor, so a chip neither grows nor moves its neighbours to another row when its label
// turns bold.
QSize TaskTypeChip::sizeHint() const
{
    return {12 + 16 + 6 + QFontMetrics(uiFont(13, 600)).horizontalAdvance(enumInfo(m_type).label) + 12, 8 + 18 + 8};
}

void TaskTypeChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double t = m_look->state() == QAbstractAnimation::Running ? m_look->currentValue().toDouble() : (m_chosen ? 1 : 0);
    const TaskEnumInfo& info = enumInfo(m_type);
    const QColor colour = colourOf(info.colour);
    // Blends each channel in a straight line, alpha included. Halfway between an alpha of 0.2 and
    // one of 0.3, the border has 0.25.
    const auto mix = [t](QColor a, QColor b) {
        return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                                float(a.blueF() + (b.blueF() - a.blueF()) * t),
                                float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
    };
    p.setPen(QPen(mix(withAlpha(grey(), 0.2), withAlpha(colour, 0.3)), 1));
    p.setBrush(mix(studioPalette().cardFill, withAlpha(colour, 0.1)));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    const QColor ink = mix(grey(), colour);
    p.drawPixmap(QPointF(12, (height() - 16) / 2.0),
                 renderSvgIcon(info.icon, QSize(16, 16), ink, IconBlendMode::srcIn, devicePixelRatioF()));
    // The label changes colour and weight at once, while the border, fill and icon follow the
    // animation.
    p.setPen(m_chosen ? colour : studioPalette().text);
    p.setFont(uiFont(13, m_chosen ? 600 : 400));
    p.drawText(QRectF(12 + 16 + 6, 0, width() - 34, height()), Qt::AlignVCenter | Qt::AlignLeft, info.label);
}

// ---- TaskInfoStep

TaskInfoStep::TaskInfoStep(TaskInfoHandlers handlers, QWidget* parent) : QWidget(parent), m_handlers(std::move(handlers))
{
    const StudioPalette& pal = studioPalette();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* basic = new WizardCard(QStringLiteral("assets/icons/tasks/details.svg"), QStringLiteral("基本信息"));
    QVBoxLayout* b = basic->column();
    b->addWidget(makeLabel(QStringLiteral("任务标题"), 14, 500, pal.text));
    b->addSpacing(8);
    m_title = new QLineEdit;
    m_title->setPlaceholderText(QStringLiteral("请输入任务标题，简洁明确..."));
    m_title->setFont(uiFont(16));
    // setMaxLength() counts UTF-16 units, while the counter below the field uses characterCount().
    // The title limit is therefore left to cutToLimit(), and this is just the widest length a
    // QLineEdit has by default.
    m_title->setMaxLength(32767);
    m_title->setMinimumHeight(48);
    b->addWidget(m_title);
    auto* titleUnder = new QHBoxLayout;
    m_titleError = makeLabel({}, 12, 400, QColor(0xEF, 0x44, 0x44));
    m_titleCounter = makeLabel({}, 12, 400, grey());
    // The stretch goes to the error label, so the counter stays at the right edge whether or not
    // there is an error.
    titleUnder->addWidget(m_titleError, 1);
    titleUnder->addWidget(m_titleCounter);
    b->addSpacing(4);
    b->addLayout(titleUnder);
    b->addSpacing(M::kFieldGap);
    b->addWidget(makeLabel(QStringLiteral("任务描述"), 14, 500, pal.text));
    b->addSpacing(8);
    m_description = new QPlainTextEdit;
    m_description->setPlaceholderText(QStringLiteral("详细描述任务内容、目标和要求..."));
    m_description->setFont(uiFont(16));
    // Room for six lines of the field's font, plus 24 px for the frame and padding around them.
    // The height is fixed, so longer text scrolls inside the field.
    m_description->setFixedHeight(QFontMetrics(uiFont(16)).lineSpacing() * 6 + 24);
    b->addWidget(m_description);
    auto* descriptionUnder = new QHBoxLayout;
    m_descriptionError = makeLabel({}, 12, 400, QColor(0xEF, 0x44, 0x44));
    m_descriptionCounter = makeLabel({}, 12, 400, grey());
    descriptionUnder->addWidget(m_descriptionError, 1);
    descriptionUnder->addWidget(m_descriptionCounter);
    b->addSpacing(4);
    b->addLayout(descriptionUnder);
    b->addSpacing(M::kFieldGap);
    b->addWidget(makeLabel(QStringLiteral("任务类型"), 16, 500, pal.text));
    b->addSpacing(8);
    auto* chips = new QWidget;
    auto* chipLayout = new WrapLayout(8, 8, chips);
    // The order here is the order on screen. A type missing from this list cannot be picked, and a
    // form that holds it would show no chip as chosen.
    for (TaskType type : {TaskType::contentCreation, TaskType::dataAnalysis, TaskType::design, TaskType::research,
                          TaskType::development, TaskType::marketing, TaskType::other}) {
        auto* chip = new TaskTypeChip(type, [this](TaskType chosen) {
            if (m_handlers.type)
                m_handlers.type(chosen);
        });
        chipLayout->addWidget(chip);
        m_chips.push_back(chip);
    }
    b->addWidget(chips);
    column->addWidget(basic);
    column->addSpacing(M::kCardGap);

    auto* config = new WizardCard(QStringLiteral("assets/icons/studio/settings.svg"), QStringLiteral("执行配置"));
    QVBoxLayout* c = config->column();
    auto* pair = new QHBoxLayout;
    pair->setSpacing(16);
    // Makes one titled drop-down, stores it in the member passed by reference and gives it half of
    // the row. It must run before the items are added below, because the member points to nothing
    // useful until then.
    const auto box = [&](const QString& title, QComboBox*& combo) {
        auto* col = new QVBoxLayout;
        col->setSpacing(8);
        col->addWidget(makeLabel(title, 16, 500, pal.text));
        combo = new QComboBox;
        combo->setFont(uiFont(14));
        combo->setMinimumHeight(48);
        const StudioPalette& p = studioPalette();
        // The border is written with HexArgb because plain name() drops the alpha, which would
        // make the faint outline opaque.
        combo->setStyleSheet(QStringLiteral("QComboBox { border: 1px solid %1; border-radius: 12px; padding: 0 16px;"
                                            " background: %2; color: %3; }"
                                            " QComboBox::drop-down { border: none; width: 28px; }")
                                 .arg(withAlpha(p.outlineGrey, 0.3).name(QColor::HexArgb), p.cardFill.name(), p.text.name()));
        col->addWidget(combo);
        pair->addLayout(col, 1);
    };
    box(QStringLiteral("优先级"), m_priority);
    box(QStringLiteral("复杂度"), m_complexity);
    // The enum value is stored as item data, and both show() and the handlers below go through it.
    // The order of the entries can thus change without touching the enum's numbers.
    for (TaskPriority v : {TaskPriority::low, TaskPriority::medium, TaskPriority::high, TaskPriority::urgent})
        m_priority->addItem(QIcon(renderSvgIcon(QStringLiteral("assets/icons/tasks/priority.svg"), QSize(16, 16),
                                                colourOf(enumInfo(v).colour), IconBlendMode::srcIn, 2.0)),
                            enumInfo(v).label, int(v));
    for (TaskComplexity v : {TaskComplexity::simple, TaskComplexity::medium, TaskComplexity::complex})
        m_complexity->addItem(QIcon(renderSvgIcon(QStringLiteral("assets/icons/tasks/complexity.svg"), QSize(16, 16),
                                                  colourOf(enumInfo(v).colour), IconBlendMode::srcIn, 2.0)),
                              enumInfo(v).label, int(v));
    // The activated signal comes from a user's choice and not from setCurrentIndex(), and it also
    // comes when the same entry is picked again. The m_showing check keeps values written by
    // show() from being reported as edits.
    connect(m_priority, &QComboBox::activated, this, [this](int index) {
        if (!m_showing && index >= 0 && m_handlers.priority)
            m_handlers.priority(TaskPriority(m_priority->itemData(index).toInt()));
    });
    connect(m_complexity, &QComboBox::activated, this, [this](int index) {
        if (!m_showing && index >= 0 && m_handlers.complexity)
            m_handlers.complexity(TaskComplexity(m_complexity->itemData(index).toInt()));
    });
    c->addLayout(pair);
    c->addSpacing(M::kFieldGap);
    c->addWidget(makeLabel(QStringLiteral("执行模型"), 16, 500, pal.text));
    c->addSpacing(8);
    m_switch = new AdvancedModelSwitch([this](bool on) {
        if (m_handlers.primaryModel)
            m_handlers.primaryModel(on);
    });
    c->addWidget(m_switch);
    column->addWidget(config);
    column->addSpacing(M::kCardGap);
    column->addStretch();

    // The filter sees the fields lose focus, which is what marks them as touched, without
    // subclassing either editor.
    m_title->installEventFilter(this);
    m_description->installEventFilter(this);
    showFieldLooks();
}

// Brings the chips, drop-downs and switch in line with the form. It does not write form.title or
// form.description into the editors: those keep their own text, and showFieldLooks() reads it from
// them.
void TaskInfoStep::show(const TaskCreationForm& form)
{
    m_showing = true;
    for (TaskTypeChip* chip : m_chips)
        chip->setChosen(chip->type() == form.type);
    // findData() gives -1 for a value that has no entry, and the drop-down then shows no
    // selection.
    m_priority->setCurrentIndex(m_priority->findData(int(form.priority)));
    m_complexity->setCurrentIndex(m_complexity->findData(int(form.complexity)));
    m_switch->setOn(form.isPrimaryModel);
    m_showing = false;
    showFieldLooks();
}

// From the first call on, the title's error may be shown. std::exchange() returns the old flag, so
// later calls leave at once and do not set the style sheets again.
void TaskInfoStep::touchTitle()
{
    if (std::exchange(m_titleTouched, true))
        return;
    showFieldLooks();
}

void TaskInfoStep::touchDescription()
{
    if (std::exchange(m_descriptionTouched, true))
        return;
    showFieldLooks();
}

// Reveals the errors of both fields together, even if the user has not been in them. Unlike the
// two methods above, it refreshes the looks on each call.
void TaskInfoStep::touchAll()
{
    m_titleTouched = true;
    m_descriptionTouched = true;
    showFieldLooks();
}

// Recomputes errors, counters and borders from the editors' present text. An untouched field has
// no error, so a fresh form does not open in red, while the counters are shown from the start.
// Whoever changes the text must call a method that ends here, or the counters go stale.
void TaskInfoStep::showFieldLooks()
{
    std::optional<QString> titleError;
    if (m_titleTouched)
        titleError = TaskCreationForm::titleError(m_title->text());
    std::optional<QString> descriptionError;
    if (m_descriptionTouched)
        descriptionError = TaskCreationForm::descriptionError(m_description->toPlainText());
    m_titleError->setText(titleError.value_or(QString()));
    m_descriptionError->setText(descriptionError.value_or(QString()));
    m_titleCounter->setText(counterText(characterCount(m_title->text()), M::kTitleLimit));
    m_descriptionCounter->setText(counterText(characterCount(m_description->toPlainText()), M::kDescriptionLimit));
    const StudioPalette& pal = studioPalette();
    // The border colour puts an error before focus, and the width follows focus alone: 2 px with
    // it, 1 px without. A focused field with an error is thus red and 2 px wide.
    const auto look = [&](QWidget* field, bool error) {
        const bool focused = field->hasFocus();
        const QString border = error ? QStringLiteral("#EF4444") : focused ? accentBlue().name() : withAlpha(pal.outlineGrey, 0.3).name(QColor::HexArgb);
        const int width = (error || focused) ? (focused ? 2 : 1) : 1;
        // The selector names the field's own class, so one lambda serves both editors and the rule
        // does not spread to inner parts such as scroll bars.
        field->setStyleSheet(QStringLiteral("%1 { border: %2px solid %3; border-radius: 12px; padding: 8px 12px;"
                                            " background: %4; color: %5; }")
                                 .arg(QString::fromLatin1(field->metaObject()->className()))
                                 .arg(width)
                                 .arg(border, pal.cardFill.name(), pal.text.name()));
    };
    look(m_title, titleError.has_value());
    look(m_description, descriptionError.has_value());
}

// Leaving a field marks it as touched before the looks are refreshed, so its error appears in the
// same step. The event is passed on to the base class and not consumed, since the editors still
// need it for their cursor.
bool TaskInfoStep::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && watched == m_title)
        m_titleTouched = true;
    if (event->type() == QEvent::FocusOut && watched == m_description)
        m_descriptionTouched = true;
    if ((watched == m_title || watched == m_description)
        && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        showFieldLooks();
    return QWidget::eventFilter(watched, event);
}

// Returns what is on screen, so it is empty for an invalid title that has not been touched yet.
// The description's version works the same way.
QString TaskInfoStep::titleErrorText() const
{
    return m_titleError->text();
}
QString TaskInfoStep::descriptionErrorText() const
{
    return m_descriptionError->text();
}
QString TaskInfoStep::titleCounterText() const
{
    return m_titleCounter->text();
}
QString TaskInfoStep::descriptionCounterText() const
{
    return m_descriptionCounter->text();
}

// Returns true if the text was too long and has been cut. setText() emits textChanged again, so a
// slot on that signal that calls this is entered a second time before the first call returns. It
// also clears the undo history.
bool TaskInfoStep::cutToLimit(QLineEdit* edit, int limit)
{
    if (characterCount(edit->text()) <= limit)
        return false;
    edit->setText(limitToCharacters(edit->text(), limit));
    edit->setCursorPosition(int(edit->text().size()));
    return true;
}

bool TaskInfoStep::cutToLimit(QPlainTextEdit* edit, int limit)
{
    const QString text = edit->toPlainText();
    if (characterCount(text) <= limit)
        return false;
    edit->setPlainText(limitToCharacters(text, limit));
    // setPlainText() leaves the cursor at the start, so without this the user's next character
    // would land in front of the text.
    edit->moveCursor(QTextCursor::End);
    return true;
}

// ---- StudioChoiceCard

namespace {

// A small badge of an enabled system capability: the capability type's icon in blue.
class CapabilityBadge : public QWidget {
public:
    CapabilityBadge(const QString& icon, const QString& tooltip, QWidget* parent = nullptr) : QWidget(parent), m_icon(icon)
    {
        setToolTip(tooltip);
        // The 6 and 3 px around the 12 px icon are the offsets paintEvent() draws it at; change
        // them together.
        setFixedSize(6 + 12 + 6, 3 + 12 + 3);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor blue = accentBlue();
        p.setPen(QPen(withAlpha(blue, 0.2), 1));
        p.setBrush(withAlpha(blue, 0.1));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        p.drawPixmap(QPointF(6, 3), renderSvgIcon(m_icon, QSize(12, 12), blue, IconBlendMode::srcIn, devicePixelRatioF()));
    }

private:
    QString m_icon;
};

// The check circle at the card's top right.
class SelectionMark : public QWidget {
public:
    // The state is fixed for the mark's lifetime. A new selection replaces the whole card, and the
    // mark with it.
    SelectionMark(bool selected, QWidget* parent = nullptr) : QWidget(parent), m_selected(selected) { setFixedSize(24, 24); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // One pixel inside the 24 px widget, so that half of the 2 px pen still fits outside the
        // circle's path.
        const QRectF circle = QRectF(rect()).adjusted(1, 1, -1, -1);
        if (m_selected) {
            p.setPen(Qt::NoPen);
            p.setBrush(accentBlue());
            p.drawEllipse(circle);
            drawCheck(p, circle.adjusted(5, 5, -5, -5), Qt::white, 2);
        } else {
            p.setPen(QPen(withAlpha(grey(), 0.5), 2));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(circle);
        }
    }

private:
    bool m_selected;
};

} // namespace

// The card is built once from the studio and the selection and has no way to update either.
// TaskStudioStep::show() makes new cards when the studios or the chosen id change.
StudioChoiceCard::StudioChoiceCard(const Studio& studio, bool selected, std::function<void(const QString&)> onChosen,
                                   QWidget* parent)
    : KitButtonBase(parent), m_studioId(studio.id), m_selected(selected)
{
    setCursor(Qt::PointingHandCursor);
    setOnTap([this, onChosen = std::move(onChosen)] {
        if (onChosen)
            onChosen(m_studioId);
    });
    const StudioPalette& pal = studioPalette();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(0);
    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(new StudioInitialsAvatar(studio.name, 36, 12));
    auto* name = makeLabel(studio.name, 18, 600, pal.text);
    name->setMinimumWidth(20);
    // With an Ignored width the name's length does not count in the layout, so a long name cannot
    // push the mark out of the card.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The name is shortened once, at 400 px, whatever width the label gets later. The full name
    // stays available in the fullText property.
    name->setText(QFontMetrics(name->font()).elidedText(studio.name, Qt::ElideRight, 400));
    name->setProperty("fullText", studio.name);
    top->addWidget(name, 1);
    top->addWidget(new SelectionMark(selected));
    column->addLayout(top);
    column->addSpacing(16);
    auto* description = makeLabel(studio.description, 14, 400, grey());
    description->setWordWrap(true);
    // Caps the description at two lines with 6 px to spare; further lines are cut off by the
    // label's edge.
    description->setMaximumHeight(QFontMetrics(description->font()).lineSpacing() * 2 + 6);
    description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column->addWidget(description);
    column->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(8);
    if (!studio.members.empty()) {
        m_showsMembers = true;
        bottom->addWidget(new MemberAvatarStack(studio.members, 3, 32, 1.0 / 3));
        bottom->addWidget(makeLabel(QString::number(studio.members.size()) + QStringLiteral(" 成员"), 12, 400, grey()));
    }
    bottom->addStretch();
    auto* badges = new QWidget;
    auto* badgeLayout = new WrapLayout(6, 4, badges);
    for (const StudioSystemCapabilityEnable& enable : studio.enabledSystemCapabilities()) {
        if (!enable.systemCapability)
            continue;
        const QString tip = QStringLiteral("已启用") + enable.systemCapability->displayName;
        badgeLayout->addWidget(new CapabilityBadge(capabilityTypeIcon(enable.systemCapability->type), tip));
        m_badgeTooltips << tip;
        m_badgeIcons << capabilityTypeIcon(enable.systemCapability->type);
    }
    // The badges widget gets its parent from the layout. With no badges it is not added, so
    // nothing else would delete it.
    if (!m_badgeTooltips.isEmpty())
        bottom->addWidget(badges, 0, Qt::AlignRight | Qt::AlignBottom);
    else
        delete badges;
    column->addLayout(bottom);
}

QStringList StudioChoiceCard::badgeTooltips() const
{
    return m_badgeTooltips;
}

void StudioChoiceCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const StudioPalette& pal = studioPalette();
    const QColor blue = accentBlue();
    // The margins leave room for the shadow. Its largest layer, i = 4, is moved down 4 and grown
    // by 4, so it reaches 8 px below the box, where 10 are free, and 4 px to the sides, where 6
    // are free. Its top lies 2 px below the box's top, hidden by the card.
    const QRectF box = QRectF(rect()).adjusted(6, 2, -6, -10);
    // The soft shadow below the card.
    for (int i = 4; i >= 1; --i) {
        p.setPen(Qt::NoPen);
        // Four translucent layers overlap, so the shadow is darkest near the card and fades
        // outwards. Unselected, their alphas are 12, 9, 6 and 3 of 255 from the largest layer to
        // the smallest; a selected card uses blue instead.
        p.setBrush(m_selected ? withAlpha(blue, 0.025 * i / 4) : QColor(0, 0, 0, int(12.0 * i / 4)));
        p.drawRoundedRect(box.translated(0, 4).adjusted(-i, -i + 2, i, i), 16 + i, 16 + i);
    }
    p.setPen(m_selected ? QPen(withAlpha(blue, 0.4), 2) : QPen(withAlpha(grey(), 0.2), 1));
    // Mixes 95 % card colour with 5 % blue into an opaque fill. A translucent blue would let the
    // shadow below show through the card. A selected card does not change on hover.
    p.setBrush(m_selected ? QColor::fromRgbF(float(pal.cardFill.redF() * 0.95 + blue.redF() * 0.05),
                                             float(pal.cardFill.greenF() * 0.95 + blue.greenF() * 0.05),
                                             float(pal.cardFill.blueF() * 0.95 + blue.blueF() * 0.05))
                          : (isHovered() ? pal.cardHoverFill : pal.cardFill));
    p.drawRoundedRect(box, 16, 16);
}

// ---- StudioGridFooter

StudioGridFooter::StudioGridFooter(std::function<void()> onLoadMore, QWidget* parent)
    : QWidget(parent), m_stack(new QStackedWidget),
      m_loadMore(new WizardButton(QStringLiteral("加载更多工作室"), true, std::move(onLoadMore))),
      m_done(makeLabel(QStringLiteral("已加载全部工作室"), 14, 400, grey()))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    row->addWidget(m_stack);
    row->addStretch();
    auto* spinnerBox = new QWidget;
    auto* spinnerRow = new QHBoxLayout(spinnerBox);
    spinnerRow->setContentsMargins(0, 0, 0, 0);
    spinnerRow->addWidget(new Spinner(24, 2, accentBlue()), 0, Qt::AlignCenter);
    // The order of adding sets the page numbers: spinner 0, load-more button 1, closing text 2.
    // show(), doneText() and showsSpinner() rely on them.
    m_stack->addWidget(spinnerBox);
    m_stack->addWidget(m_loadMore);
    m_done->setAlignment(Qt::AlignCenter);
    m_stack->addWidget(m_done);
    m_stack->setFixedHeight(40);
}

// Loading comes first: while more studios are being fetched the spinner replaces the button even
// though hasMore is still true, so a second press is not possible.
void StudioGridFooter::show(bool hasMore, bool isLoadingMore)
{
    m_stack->setCurrentIndex(isLoadingMore ? 0 : hasMore ? 1 : 2);
}

QString StudioGridFooter::doneText() const
{
    return m_stack->currentIndex() == 2 ? m_done->text() : QString();
}

bool StudioGridFooter::showsSpinner() const
{
    return m_stack->currentIndex() == 0;
}

// ---- TaskConfirmationCard

namespace {

class ConfirmationChip : public QWidget {
public:
    ConfirmationChip(const QString& icon, const QString& text, QColor colour, QWidget* parent = nullptr)
        : QWidget(parent), m_icon(icon), m_text(text), m_colour(colour)
    {
        // The width is that of the text plus 34 px: 8 padding, 14 icon, 4 gap, 8 padding. The text
        // is drawn from 26 on with the same font as measured here.
        setFixedSize(8 + 14 + 4 + QFontMetrics(uiFont(12, 500)).horizontalAdvance(text) + 8, 4 + 16 + 4);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(withAlpha(m_colour, 0.2), 1));
        p.setBrush(withAlpha(m_colour, 0.1));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        p.drawPixmap(QPointF(8, 5), renderSvgIcon(m_icon, QSize(14, 14), m_colour, IconBlendMode::srcIn, devicePixelRatioF()));
        p.setPen(m_colour);
        p.setFont(uiFont(12, 500));
        p.drawText(QRectF(8 + 14 + 4, 0, width() - 26, height()), Qt::AlignVCenter | Qt::AlignLeft, m_text);
    }

private:
    QString m_icon;
    QString m_text;
    QColor m_colour;
};

// Returns a layout without a parent, which the caller must add to its own so that the icon, label
// and value get an owner. Top alignment keeps the icon and label beside the first line when the
// value wraps.
QHBoxLayout* confirmationRow(const QString& icon, const QString& label, QLabel* value)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(new SvgIcon(icon, 16, grey(), IconBlendMode::srcIn), 0, Qt::AlignTop);
    row->addWidget(makeLabel(label + QStringLiteral(":"), 14, 500, grey()), 0, Qt::AlignTop);
    row->addWidget(value, 1, Qt::AlignTop);
    return row;
}

} // namespace

TaskConfirmationCard::TaskConfirmationCard(QWidget* parent)
    : QWidget(parent), m_title(makeLabel({}, 14, 400, studioPalette().text)),
      m_description(makeLabel({}, 14, 400, studioPalette().text)), m_chips(new QWidget),
      m_chipLayout(new WrapLayout(12, 8, m_chips)), m_studioRow(new QWidget),
      m_studioName(makeLabel({}, 14, 600, studioPalette().text))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(M::kCardInset, M::kCardInset, M::kCardInset, M::kCardInset);
    column->setSpacing(0);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(new SvgIcon(QStringLiteral("assets/icons/studio/check.svg"), 20, accentBlue(), IconBlendMode::srcIn));
    head->addWidget(makeLabel(QStringLiteral("任务配置确认"), 18, 600, studioPalette().text));
    head->addStretch();
    column->addLayout(head);
    column->addSpacing(M::kFieldGap);
    // Ignored widths keep long texts from widening the card. showTexts() works the other way round
    // and cuts the texts to the width the labels are given.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_description->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_description->setWordWrap(true);
    column->addLayout(confirmationRow(QStringLiteral("assets/icons/tasks/type_content_creation.svg"), QStringLiteral("标题"), m_title));
    column->addSpacing(12);
    column->addLayout(confirmationRow(QStringLiteral("assets/icons/tasks/details.svg"), QStringLiteral("详情"), m_description));
    column->addSpacing(16);
    column->addWidget(m_chips);
    auto* studioRow = new QVBoxLayout(m_studioRow);
    // The 16 px gap above the studio line is inside m_studioRow, so hiding the row takes the gap
    // away too.
    studioRow->setContentsMargins(0, 16, 0, 0);
    studioRow->addLayout(confirmationRow(QStringLiteral("assets/icons/tasks/studio.svg"), QStringLiteral("执行工作室"), m_studioName));
    column->addWidget(m_studioRow);
}

// Redraws the summary from the state. The uncut texts are kept in members because the labels may
// hold shortened ones, and a later resize has to start from the full text again.
void TaskConfirmationCard::show(const TaskCreationState& state)
{
    const TaskCreationForm& form = state.data;
    m_fullTitle = form.title;
    m_fullDescription = form.description;
    showTexts();
    // takeAt() hands over the layout item but not its widget, so both must be deleted. The chips
    // have no handlers, so no chip can be in the middle of its own event here.
    while (QLayoutItem* item = m_chipLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_chipTexts.clear();
    const auto chip = [this](const QString& icon, const QString& text, QColor colour) {
        m_chipLayout->addWidget(new ConfirmationChip(icon, text, colour));
        m_chipTexts << text;
    };
    chip(QStringLiteral("assets/icons/tasks/priority.svg"), QStringLiteral("优先级：") + enumInfo(form.priority).label,
         colourOf(enumInfo(form.priority).colour));
    chip(QStringLiteral("assets/icons/tasks/complexity.svg"), QStringLiteral("复杂度：") + enumInfo(form.complexity).label,
         colourOf(enumInfo(form.complexity).colour));
    chip(enumInfo(form.type).icon, enumInfo(form.type).label, colourOf(enumInfo(form.type).colour));
    if (form.isPrimaryModel)
        chip(QStringLiteral("assets/icons/tasks/advanced_model.svg"), QStringLiteral("高级模型"), QColor(0x8B, 0x5C, 0xF6));
    else
        chip(QStringLiteral("assets/icons/tasks/advanced_model.svg"), QStringLiteral("标准模型"), grey());
    // The row is hidden when nothing is chosen, and also when the chosen id is not among the
    // studios in the state, since there is no name to show then.
    const Studio* chosen = form.selectedStudioId ? state.studio(*form.selectedStudioId) : nullptr;
    m_studioRow->setVisible(chosen != nullptr);
    m_studioName->setText(chosen ? chosen->name : QString());
}

void TaskConfirmationCard::showTexts()
{
    // Before the first layout the label may be very narrow; 40 px is the least width measured
    // with. The resize that follows calls this again with the real one.
    const int width = std::max(40, m_title->width());
    m_title->setText(QFontMetrics(m_title->font()).elidedText(m_fullTitle, Qt::ElideRight, width));
    // At most five lines: the text is cut where the fifth line ends.
    const QFontMetrics metrics(m_description->font());
    const int lineHeight = metrics.lineSpacing();
    // Measures the wrapped height in a box as wide as the label and tall enough not to limit it.
    // The search below uses the same box, so both results can be compared.
    const QRect all = metrics.boundingRect(QRect(0, 0, std::max(40, m_description->width()), 100000), Qt::TextWordWrap,
                                           m_fullDescription);
    QString shown = m_fullDescription;
    if (all.height() > lineHeight * 5) {
        // Binary search for the longest beginning that, with the ellipsis, still fits five lines.
        // If 6 of 10 characters fit, it tries 5 (fits), 8 (too long), 6 (fits) and 7 (too long),
        // and stops with low at 6.
        int low = 0;
        int high = int(shown.size());
        while (low < high) {
            // Rounded up on purpose. With low 5 and high 6, rounding down would give 5 again, low
            // would not move and the loop would not end.
            const int mid = (low + high + 1) / 2;
            const QRect r = metrics.boundingRect(QRect(0, 0, std::max(40, m_description->width()), 100000), Qt::TextWordWrap,
                                                 m_fullDescription.left(mid) + QStringLiteral("…"));
            if (r.height() <= lineHeight * 5)
                low = mid;
            else
                high = mid - 1;
        }
        shown = m_fullDescription.left(low) + QStringLiteral("…");
    }
    m_description->setText(shown);
}

QString TaskConfirmationCard::titleText() const
{
    return m_title->text();
}
QString TaskConfirmationCard::descriptionText() const
{
    return m_description->text();
}
QString TaskConfirmationCard::studioRowText() const
{
    // isVisibleTo() asks whether the row is hidden within the card, so this also works while the
    // card itself is not on screen.
    return m_studioRow->isVisibleTo(const_cast<TaskConfirmationCard*>(this)) ? QStringLiteral("执行工作室:") + m_studioName->text()
                                                                             : QString();
}

void TaskConfirmationCard::resizeEvent(QResizeEvent*)
{
    // Both texts are cut to their labels' widths, so a new card width needs them cut again from
    // the full versions.
    showTexts();
}

void TaskConfirmationCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(withAlpha(studioPalette().outlineGrey, 0.2), 1));
    p.setBrush(neutralFill());
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), M::kCardRadius, M::kCardRadius);
}

// ---- TaskStudioStep

TaskStudioStep::TaskStudioStep(TaskStudioHandlers handlers, QWidget* parent)
    : QWidget(parent), m_handlers(std::move(handlers)), m_body(new QStackedWidget), m_gridBox(new QWidget),
      m_grid(new QGridLayout(m_gridBox)), m_footer(new StudioGridFooter([this] {
          if (m_handlers.loadMore)
              m_handlers.loadMore();
      })),
      m_confirmation(new TaskConfirmationCard)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* studios = new WizardCard(QStringLiteral("assets/icons/tasks/studio.svg"), QStringLiteral("选择目标工作室"),
                                   QStringLiteral("选择一个工作室来执行这个任务"));
    QVBoxLayout* s = studios->column();

    auto* loading = new QWidget;
    auto* loadingRow = new QHBoxLayout(loading);
    loadingRow->addWidget(new Spinner(32, 3, accentBlue()), 0, Qt::AlignCenter);
    loading->setMinimumHeight(120);

    auto* gridPage = new QWidget;
    auto* gridColumn = new QVBoxLayout(gridPage);
    gridColumn->setContentsMargins(0, 0, 0, 0);
    gridColumn->setSpacing(24);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(M::kGridGap);
    // The cells are sized from the step's width: their sizes must not hold the step wide.
    m_grid->setSizeConstraint(QLayout::SetNoConstraint);
    // The height is fixed because layoutCards() computes it from the number of rows and sets it on
    // the box.
    m_gridBox->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    gridColumn->addWidget(m_gridBox);
    gridColumn->addWidget(m_footer);

    auto* empty = new QWidget;
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->setSpacing(0);
    auto* square = new QWidget;
    square->setFixedSize(64, 64);
    square->setObjectName(QStringLiteral("emptySquare"));
    auto* squareRow = new QHBoxLayout(square);
    squareRow->setContentsMargins(16, 16, 16, 16);
    squareRow->addWidget(new SvgIcon(QStringLiteral("assets/icons/tasks/studio.svg"), 32, accentBlue(), IconBlendMode::srcIn));
    square->setAutoFillBackground(true);
    QPalette squarePalette = square->palette();
    squarePalette.setColor(QPalette::Window, withAlpha(accentBlue(), 0.1));
    square->setPalette(squarePalette);
    square->setStyleSheet(QStringLiteral("#emptySquare { border-radius: 16px; background: %1; }")
                              .arg(withAlpha(accentBlue(), 0.1).name(QColor::HexArgb)));
    square->setAttribute(Qt::WA_StyledBackground);
    emptyColumn->addWidget(square, 0, Qt::AlignHCenter);
    emptyColumn->addSpacing(16);
    emptyColumn->addWidget(makeLabel(QStringLiteral("暂无可用的工作室"), 16, 500, studioPalette().text), 0, Qt::AlignHCenter);
    emptyColumn->addSpacing(8);
    emptyColumn->addWidget(makeLabel(QStringLiteral("请先创建一个工作室"), 14, 400, grey()), 0, Qt::AlignHCenter);

    // The pages must be added in the order of the View values, because show() uses int(m_view) as
    // the page index: loading 0, grid 1, empty 2.
    m_body->addWidget(loading);
    m_body->addWidget(gridPage);
    m_body->addWidget(empty);
    s->addWidget(m_body);
    column->addWidget(studios);
    column->addSpacing(M::kCardGap);
    column->addWidget(m_confirmation);
    column->addStretch();
}

// Picks the page, then updates the footer, the cards and the confirmation. Loading wins even when
// studios are already present, and the empty page appears just when loading has ended without any.
void TaskStudioStep::show(const TaskCreationState& state)
{
    m_view = state.isLoadingStudios ? View::loading : !state.studios.empty() ? View::grid : View::empty;
    m_body->setCurrentIndex(int(m_view));
    m_footer->show(state.hasMoreStudios, state.isLoadingMoreStudios);
    // Cards are rebuilt only if the studios or the chosen id differ from those shown last. Other
    // changes, such as an edited title, leave them alone and go to the confirmation card.
    if (state.studios != m_shownStudios || state.data.selectedStudioId != m_shownSelection) {
        m_shownStudios = state.studios;
        m_shownSelection = state.data.selectedStudioId;
        // deleteLater() is needed because show() can run from inside a card's own tap: the tap
        // reports the choice, the owner shows the new state, and the card must still exist when
        // its handler returns.
        for (StudioChoiceCard* card : m_cards)
            card->deleteLater();
        m_cards.clear();
        for (const Studio& studio : state.studios) {
            auto* card = new StudioChoiceCard(studio, state.data.selectedStudioId == studio.id, [this](const QString& id) {
                if (m_handlers.studioChosen)
                    m_handlers.studioChosen(id);
            }, m_gridBox);
            m_cards.push_back(card);
        }
        layoutCards();
    }
    m_confirmation->show(state);
    // A stacked widget asks for the height of its tallest page. Fixing it to the current page
    // keeps the short loading and empty pages from leaving a large gap above the confirmation
    // card.
    m_body->setFixedHeight(m_body->currentWidget()->sizeHint().height());
}

// Computes the columns, cell size and box height afresh and puts the existing cards back in place.
// The column count depends on the window's width, the cell width on this step's own. The count is
// a divisor below, so studioGridColumns() must return at least 1.
void TaskStudioStep::layoutCards()
{
    const QWidget* top = window();
    m_columns = studioGridColumns(top ? top->width() : width());
    // Deletes the layout items only; the cards stay children of m_gridBox and are added again
    // below.
    while (QLayoutItem* item = m_grid->takeAt(0))
        delete item;
    // The grid sits inside the studio card, whose inset is taken off on both sides.
    const int available = std::max(200, width() - 2 * M::kCardInset);
    // The gaps between columns come off before dividing. With 632 available, 3 columns and a gap
    // of 16, a cell is (632 - 32) / 3 = 200 wide.
    const int cellWidth = std::max(120, (available - (m_columns - 1) * M::kGridGap) / m_columns);
    const int cellHeight = int(cellWidth / M::kCellAspect);
    for (int i = 0; i < int(m_cards.size()); ++i) {
        m_cards[std::size_t(i)]->setFixedSize(cellWidth, cellHeight);
        // Fills row by row: in 3 columns, card 4 goes to row 1, column 1.
        m_grid->addWidget(m_cards[std::size_t(i)], i / m_columns, i % m_columns, Qt::AlignLeft | Qt::AlignTop);
        // A child created after its parent is already on screen stays hidden until it is shown.
        m_cards[std::size_t(i)]->show();
    }
    // Rounds up to whole rows: 7 cards in 3 columns give (7 + 2) / 3 = 3. No cards give 0 rows,
    // and the box gets height 0.
    const int rows = (int(m_cards.size()) + m_columns - 1) / m_columns;
    m_gridBox->setFixedHeight(rows > 0 ? rows * cellHeight + (rows - 1) * M::kGridGap : 0);
    // The grid box has a new height, so the body, which show() fixed to the old one, must follow.
    // The other two pages do not depend on the cards.
    if (m_view == View::grid)
        m_body->setFixedHeight(m_body->currentWidget()->sizeHint().height());
}

void TaskStudioStep::resizeEvent(QResizeEvent*)
{
    // The new heights can resize this step again. Its width is the same then, so the second pass
    // sets the same sizes and the process settles.
    layoutCards();
}

void TaskStudioStep::showEvent(QShowEvent*)
{
    // Until the step is placed in its window, window() returns another widget and the column count
    // may be wrong, so the grid is laid out again when the step appears.
    layoutCards();
}

} // namespace ltt::studio

#include "moc_task_wizard_parts.cpp"
