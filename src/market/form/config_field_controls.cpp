/*
 * Supplies the editors of a card's fields, one FieldControl subclass for each supported config
 * type, chosen by buildFieldControl(). A control builds its input, has frameInput() wrap it with
 * label and error text, and then calls sync() to show the model's value. User edits go out through
 * report() to the form's callback; the form updates the model and calls sync() again, during which
 * reports are held back. The multi-line FormTextArea and the LengthCounter are also used by the
 * form's main panel. The small classes at the top only paint and handle presses; the values stay
 * in the model.
 */
#include "market/form/config_field_controls.h"

#include "kit/buttons.h"
#include "kit/kit_widget.h"
#include "kit/popover.h"
#include "kit/scroll_frame.h"
#include "kit/text_fields.h"
#include "kit/theme.h"
#include "market/card_form_model.h"
#include "market/form/card_form_metrics.h"
#include "market/form/config_field_label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSlider>
#include <QStyle>
#include <QTextBlock>
#include <QValidator>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace ltt::market {

namespace {

using M = CardFormMetrics;

const QString kClearIcon = QStringLiteral("assets/icons/16x/close.svg");
const QString kCheckIcon = QStringLiteral("assets/icons/16x/check.svg");

// Refuses an edit that makes the text longer than the limit, in code points.
class CodePointLimit : public QValidator {
public:
    CodePointLimit(qint64 limit, QObject* parent) : QValidator(parent), m_limit(limit) {}
    State validate(QString& input, int&) const override
    {
        // Invalid makes the line edit refuse the change, where Intermediate would let it through.
        // A text exactly at the limit is still accepted.
        return codePointCount(input) <= m_limit ? Acceptable : Invalid;
    }

private:
    qint64 m_limit;
};

// `onTap` may be empty at first: makeLineInput() needs the button before the editor it clears
// exists, and sets the action later.
AppIconButton* clearIconButton(std::function<void()> onTap, QWidget* parent)
{
    AppIconButtonOptions options;
    options.iconSize = 12;
    options.hoverColor = appColors().hover;
    options.iconColor = appColors().secondaryText;
    auto* button = new AppIconButton(20, kClearIcon, std::move(onTap), options, parent);
    button->setObjectName(QStringLiteral("fieldClear"));
    return button;
}

InputDecoration fieldDecoration(const QString& hint)
{
    InputDecoration decoration;
    decoration.hintText = hint;
    decoration.borderRadius = M::kFieldRadius;
    decoration.fillColor = applicationTheme().inputFill;
    decoration.minimumHeight = 40;
    decoration.contentPadding = QMargins(12, 6, 8, 6);
    return decoration;
}

// The hint in italics: a QLineEdit draws its placeholder in its own font.
void italicWhileEmpty(QLineEdit* edit)
{
    // Runs at once, after each text change and after a theme change, so the slant goes with the
    // first character and returns when the text is emptied.
    const auto apply = [edit] {
        QFont font = edit->font();
        font.setItalic(edit->text().isEmpty());
        edit->setFont(font);
    };
    QObject::connect(edit, &QLineEdit::textChanged, edit, apply);
    onThemeChanged(edit, apply);
    apply();
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3. The value must be finite, which the
// slider checks before calling.
qint64 roundHalfAway(double value)
{
    return qint64(std::llround(value));
}

// QSlider works with int while the configs hold 64-bit limits; 5000000000 becomes 2147483647
// instead of wrapping.
int clampToInt(qint64 value)
{
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// A slider whose press puts the handle where it was pressed.
class JumpingSlider : public QSlider {
public:
    explicit JumpingSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {}

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && maximum() > minimum()) {
            // The handle's left edge can travel only the width less the handle's length. With a
            // width of 200, a handle of 20 and a range of 0 to 100, a press at x = 100 gives 100 -
            // 10 = 90 of 180, which is 50.
            const int span = width() - style()->pixelMetric(QStyle::PM_SliderLength, nullptr, this);
            const int at = int(event->position().x()) - style()->pixelMetric(QStyle::PM_SliderLength, nullptr, this) / 2;
            setValue(QStyle::sliderValueFromPosition(minimum(), maximum(), at, span));
        }
        // By now the handle lies under the pointer, so the base class treats the press as a grab
        // and the user can drag on from there.
        QSlider::mousePressEvent(event);
    }
};

// One choice of a row of options: a check mark and the primary colour while selected.
class ChoiceBox : public KitButtonBase {
public:
    ChoiceBox(QString label, QWidget* parent) : KitButtonBase(parent), m_label(std::move(label))
    {
        setFixedHeight(M::kChoiceRowHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setClickCursor(this);
        setAccessibleName(m_label);
    }
    // Called from showValue() and not from the tap, so the box shows what the model holds. The
    // property makes the state readable from outside.
    void setSelected(bool selected)
    {
        m_selected = selected;
        setProperty("selected", selected);
        update();
    }
    QSize sizeHint() const override { return {80, M::kChoiceRowHeight}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor primary = applicationTheme().primaryColor;
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(m_selected ? primary : appColors().border, 1));
        p.setBrush(m_selected ? withAlpha(primary, 0.08) : (isHovered() ? appColors().hover : applicationTheme().inputFill));
        p.drawRoundedRect(box, M::kFieldRadius, M::kFieldRadius);
        const QFont font = uiFont(13, m_selected ? 500 : 400);
        const QFontMetrics metrics(font);
        // The check mark is 14 wide with a gap of 2; an unselected box reserves nothing for it.
        const int check = m_selected ? 16 : 0;
        const QString shown = metrics.elidedText(m_label, Qt::ElideRight, width() - 8 - check);
        const int textWidth = metrics.horizontalAdvance(shown) + 1;
        // Centres mark and text as one group. In a box 80 wide with text of 30, a selected box
        // puts the mark at (80 - 30 - 16) / 2 = 17 and the text at 33.
        const int left = (width() - textWidth - check) / 2;
        if (m_selected)
            p.drawPixmap(QPoint(left, (height() - 14) / 2),
                         renderSvgIcon(kCheckIcon, QSize(14, 14), primary, IconBlendMode::srcIn, devicePixelRatioF()));
        p.setFont(font);
        p.setPen(m_selected ? primary : appColors().text);
        p.drawText(QRect(left + check, 0, textWidth, height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
    }

private:
    QString m_label;
    bool m_selected = false;
};

// The drop-down of six options or more: the shown option and a circular arrow badge, no underline.
class SelectDropdownButton : public KitButtonBase {
public:
    explicit SelectDropdownButton(QWidget* parent) : KitButtonBase(parent)
    {
        setFixedHeight(40);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setClickCursor(this);
    }
    // Changes the label only; it neither picks an option nor touches the model.
    void setShown(const QString& text)
    {
        m_text = text;
        setAccessibleName(text);
        update();
    }
    QString shown() const { return m_text; }
    QSize sizeHint() const override { return {200, 40}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(appColors().border, 1));
        p.setBrush(isHovered() ? appColors().hover : applicationTheme().inputFill);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), M::kFieldRadius, M::kFieldRadius);
        const QRectF badge(width() - 8 - 22, (height() - 22) / 2.0, 22, 22);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(applicationTheme().primaryColor, 0.12));
        p.drawEllipse(badge);
        p.drawPixmap(badge.topLeft() + QPointF(4, 4),
                     renderSvgIcon(QStringLiteral("assets/icons/kit/chevron_down.svg"), QSize(14, 14),
                                   applicationTheme().primaryColor, IconBlendMode::srcIn, devicePixelRatioF()));
        p.setFont(uiFont(14));
        p.setPen(appColors().text);
        // The text starts at 12 and ends 8 before the badge: at a width of 200 the badge starts at
        // 170, and the text gets 150, up to 162. Longer labels are elided.
        const QRect textRect(12, 0, int(badge.left()) - 20, height());
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetrics(p.font()).elidedText(m_text, Qt::ElideRight, textRect.width()));
    }

private:
    QString m_text;
};

// An item of the drop-down's list.
class SelectListItem : public KitButtonBase {
public:
    // The selection is fixed at construction; the list builder passes it in from the form's value
    // at that moment.
    SelectListItem(QString label, bool selected, QWidget* parent)
        : KitButtonBase(parent), m_label(std::move(label)), m_selected(selected)
    {
        setFixedHeight(36);
        setClickCursor(this);
        setAccessibleName(m_label);
        setProperty("selected", selected);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QColor primary = applicationTheme().primaryColor;
        if (m_selected)
            p.fillRect(rect(), withAlpha(primary, 0.10));
        else if (isHovered())
            p.fillRect(rect(), appColors().hover);
        int left = 12;
        if (m_selected) {
            p.drawPixmap(QPoint(left, (height() - 14) / 2),
                         renderSvgIcon(kCheckIcon, QSize(14, 14), primary, IconBlendMode::srcIn, devicePixelRatioF()));
            // 14 for the mark and a gap of 6.
            left += 20;
        }
        p.setFont(uiFont(14, m_selected ? 500 : 400));
        p.setPen(m_selected ? primary : appColors().text);
        p.drawText(QRect(left, 0, width() - left - 12, height()), Qt::AlignVCenter | Qt::AlignLeft, m_label);
    }

private:
    QString m_label;
    bool m_selected;
};

// The one-line editor of "input", and of "rich_text" of one line.
struct LineInput {
    KitTextField* field = nullptr;
    AppIconButton* clear = nullptr;
};

// The neutral case leaves the switch and shares the final return, so the function gives a colour
// on each path.
QColor counterColor(CounterTone tone)
{
    switch (tone) {
    case CounterTone::overMax: return M::errorRed();
    case CounterTone::belowMin: return M::amber();
    case CounterTone::neutral: break;
    }
    return appColors().hint;
}

} // namespace

LengthCounter::LengthCounter(QWidget* parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("lengthCounter"));
    setFont(uiFont(12));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

// Sets the text and its tone together. The colour is kept in the palette, from which color() reads
// it back.
void LengthCounter::showLength(const QString& text, qint64 min, qint64 max, bool required)
{
    setText(counterText(text, max));
    QPalette p = palette();
    p.setColor(QPalette::WindowText, counterColor(counterTone(text.size(), min, max, required)));
    setPalette(p);
}

QColor LengthCounter::color() const
{
    return palette().color(QPalette::WindowText);
}

// Wraps a plain text editor in a frame that this widget paints itself. The owner hears of user
// edits through `edited`, while setText() stays silent.
FormTextArea::FormTextArea(Options options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)), m_edit(new QPlainTextEdit(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 4, 4);
    row->setSpacing(4);
    m_edit->setFrameShape(QFrame::NoFrame);
    m_edit->setTabChangesFocus(true);
    m_edit->setPlaceholderText(m_options.hint);
    m_edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_edit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The editor must not paint a background, or it would cover the fill and the rounded corners
    // drawn in paintEvent(); restyle() makes its base colour transparent for the same reason.
    m_edit->viewport()->setAutoFillBackground(false);
    m_edit->document()->setDocumentMargin(4);
    m_edit->installEventFilter(this);
    row->addWidget(m_edit, 1);
    if (m_options.clearButton) {
        // setText() does not emit, so the cleared text is announced by hand.
        m_clear = clearIconButton([this] {
            setText(QString());
            Q_EMIT edited(QString());
        }, this);
        m_clear->hide();
        row->addWidget(m_clear, 0, Qt::AlignTop);
    }
    setFocusProxy(m_edit);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // QPlainTextEdit reports programmatic changes through the same signal as typing; m_setting
    // tells them apart.
    connect(m_edit, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_setting)
            userEdited();
    });
    onThemeChanged(this, [this] { restyle(); });
    restyle();
}

QString FormTextArea::text() const
{
    return m_edit->toPlainText();
}

// Replaces the text without emitting `edited`. An equal text returns at once, which matters
// because the form calls this after each keystroke: setting it again would throw the caret to the
// end.
void FormTextArea::setText(const QString& text)
{
    if (m_edit->toPlainText() == text)
        return;
    m_setting = true;
    m_edit->setPlainText(text);
    m_edit->moveCursor(QTextCursor::End);
    m_setting = false;
    // The new text becomes the one that a refused edit falls back to. No limit is applied to it
    // here.
    m_accepted = text;
    restyle();
}

// Accepts or refuses an edit as a whole. With a limit of 10 and a text of 8, pasting 5 more is not
// cut to fit: the text goes back to the 8 and `edited` is not emitted.
void FormTextArea::userEdited()
{
    const QString text = m_edit->toPlainText();
    if (m_options.limit && codePointCount(text) > *m_options.limit) {
        const int at = std::min(m_edit->textCursor().position(), int(m_accepted.size()));
        m_setting = true;
        m_edit->setPlainText(m_accepted);
        QTextCursor cursor = m_edit->textCursor();
        cursor.setPosition(std::max(0, at - int(text.size() - m_accepted.size())));
        m_edit->setTextCursor(cursor);
        m_setting = false;
        return;
    }
    // Stored before emitting, because the receiver may call setText() during the signal.
    m_accepted = text;
    restyle();
    Q_EMIT edited(text);
}

// Brings font, colours, clear button and height up to date. It runs after text changes as well as
// theme changes, since the italic hint, the button and the height depend on the text.
void FormTextArea::restyle()
{
    QFont font = uiFont(14);
    font.setItalic(m_options.italicHint && m_edit->toPlainText().isEmpty());
    m_edit->setFont(font);
    QPalette palette = m_edit->palette();
    palette.setColor(QPalette::Text, appColors().text);
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::PlaceholderText, applicationTheme().hintColor);
    palette.setColor(QPalette::Highlight, withAlpha(applicationTheme().primaryColor, 0.3));
    palette.setColor(QPalette::HighlightedText, appColors().text);
    m_edit->setPalette(palette);
    if (m_clear)
        m_clear->setVisible(!m_edit->toPlainText().isEmpty());
    fitHeight();
    update();
}

// Sets a fixed height, either for a set number of lines or, with growHeights, for the lines the
// text takes up now.
void FormTextArea::fitHeight()
{
    const QFontMetrics metrics(m_edit->font());
    // What surrounds the lines: 4 + 4 from the row's margins, the document margin of 4 twice, and
    // 2 to spare, 18 in all. Three fixed lines with a spacing of 20 thus give 78.
    const int chrome = 8 + 2 * int(m_edit->document()->documentMargin()) + 2;
    if (!m_options.growHeights) {
        setFixedHeight(metrics.lineSpacing() * std::max(1, m_options.lines) + chrome);
        return;
    }
    const auto [low, high] = *m_options.growHeights;
    int lines = 0;
    // Counts wrapped lines, not paragraphs. A block that has not been laid out reports none and
    // counts as one.
    for (QTextBlock block = m_edit->document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    // With the main input's limits of 36 and 100 and a line spacing of 20, one line gives 38, and
    // five would give 118 but stop at 100; from there on the editor scrolls.
    setFixedHeight(std::clamp(metrics.lineSpacing() * std::max(1, lines) + chrome, low, high));
}

bool FormTextArea::eventFilter(QObject* watched, QEvent* event)
{
    // The focus belongs to the editor, but its coloured border is painted here, so this widget has
    // to be repainted as well.
    if (watched == m_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    // A new width wraps the text differently. The filter runs before the editor handles the
    // resize, so the lines are counted later from the event queue, after the new wrapping.
    if (watched == m_edit && event->type() == QEvent::Resize)
        QMetaObject::invokeMethod(this, [this] { fitHeight(); }, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

void FormTextArea::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(m_edit->hasFocus() ? applicationTheme().primaryColor : appColors().border, 1));
    p.setBrush(applicationTheme().inputFill);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), M::kFieldRadius, M::kFieldRadius);
}

// Keeps its own copy of the config but only a reference to the model, so the model must still
// exist whenever sync() or showValue() runs.
FieldControl::FieldControl(AIConfig config, CardFormModel& model, FieldReport onChanged, QWidget* parent)
    : QWidget(parent), m_config(std::move(config)), m_model(model), m_onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("field_") + m_config.configKey);
}

// A subclass calls this once, when its input is built and before its first sync(), which needs
// m_frame. Label, required mark, description and the present error all go into the frame.
void FieldControl::frameInput(QWidget* input)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_frame = new ConfigFieldLabel(m_config.configName, m_config.required, input, m_model.errorOf(m_config.configKey),
                                   m_config.description, this);
    column->addWidget(m_frame);
}

// Pulls value and error from the model. The flag is set around showValue() because some widgets,
// such as the slider, signal a change when set from code. Subclasses call this in their own
// constructors, where their showValue() is already in place; the base constructor could not reach
// it.
void FieldControl::sync()
{
    m_syncing = true;
    showValue();
    m_syncing = false;
    m_frame->setErrorText(m_model.errorOf(m_config.configKey));
}

// The one way out for user edits. During a sync it drops the text, so showing a value cannot
// change the model again.
void FieldControl::report(const QString& text)
{
    if (!m_syncing && m_onChanged)
        m_onChanged(text);
}

// Builds the line editor with its hint, limit and clear button. `onEdited` hears of typing and
// clearing, not of texts set by code.
static LineInput makeLineInput(const AIConfig& config, std::function<void(const QString&)> onEdited, QWidget* parent)
{
    LineInput input;
    auto* clear = clearIconButton({}, nullptr);
    KitTextFieldOptions options;
    options.decoration = fieldDecoration(config.description);
    options.decoration.suffix = clear;
    input.field = new KitTextField(options, parent);
    input.field->setObjectName(QStringLiteral("inputField"));
    input.clear = clear;
    QLineEdit* edit = input.field->lineEdit();
    // A negative greatest length counts as 0, so that only an empty text fits.
    edit->setValidator(new CodePointLimit(std::max<qint64>(0, config.max), edit));
    italicWhileEmpty(edit);
    // Two handlers need the same callback, so they share one copy of it.
    auto shared = std::make_shared<std::function<void(const QString&)>>(std::move(onEdited));
    clear->setOnTap([edit, shared] {
        // clear() does not raise textEdited, which is for typing only, so the callback is called
        // by hand.
        edit->clear();
        (*shared)(QString());
    });
    QObject::connect(edit, &QLineEdit::textEdited, edit, [shared](const QString& text) { (*shared)(text); });
    // Follows textChanged rather than textEdited, so the button also appears when a sync fills the
    // field.
    QObject::connect(edit, &QLineEdit::textChanged, clear, [clear](const QString& text) { clear->setVisible(!text.isEmpty()); });
    // The field starts empty, and no change signal has come yet to hide the button.
    clear->hide();
    return input;
}

ConfigInputField::ConfigInputField(AIConfig config, CardFormModel& model, FieldReport onChanged, QWidget* parent)
    : FieldControl(std::move(config), model, std::move(onChanged), parent)
{
    const LineInput input = makeLineInput(m_config, [this](const QString& text) { report(text); }, this);
    m_field = input.field;
    m_clear = input.clear;
    frameInput(m_field);
    // Comes last, because it needs both the field and the frame.
    sync();
}

QLineEdit* ConfigInputField::lineEdit() const
{
    return m_field->lineEdit();
}

void ConfigInputField::showValue()
{
    const QString text = m_model.controllerText(m_config.configKey).value_or(QString());
    // Setting the text moves the caret to the end. A sync follows each keystroke, so without this
    // test typing in the middle of a text would jump.
    if (lineEdit()->text() != text)
        lineEdit()->setText(text);
}

// Builds one of two editors and leaves the other pointer null, which the accessors and showValue()
// test. The counter is made first without a parent and placed into the box below the editor.
ConfigRichTextField::ConfigRichTextField(AIConfig config, CardFormModel& model, FieldReport onChanged, QWidget* parent)
    : FieldControl(std::move(config), model, std::move(onChanged), parent), m_counter(new LengthCounter)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // maxLens is the number of lines here, while `max` limits the length; 0 or less also gives the
    // one-line editor.
    if (m_config.maxLens <= 1) {
        m_line = makeLineInput(m_config, [this](const QString& text) { report(text); }, box).field;
        column->addWidget(m_line);
    } else {
        FormTextArea::Options options;
        options.lines = int(m_config.maxLens);
        options.hint = m_config.description;
        options.italicHint = true;
        // Mirrors the one-line editor: a negative limit becomes 0.
        options.limit = std::max<qint64>(0, m_config.max);
        options.clearButton = true;
        m_area = new FormTextArea(options, box);
        m_area->setObjectName(QStringLiteral("richTextArea"));
        connect(m_area, &FormTextArea::edited, this, [this](const QString& text) { report(text); });
        column->addWidget(m_area);
    }
    m_counter->setParent(box);
    column->addWidget(m_counter);
    frameInput(box);
    sync();
}

QLineEdit* ConfigRichTextField::lineEdit() const
{
    return m_line ? m_line->lineEdit() : nullptr;
}

QPlainTextEdit* ConfigRichTextField::textEdit() const
{
    return m_area ? m_area->editor() : nullptr;
}

// Only the line editor needs a comparison here, since FormTextArea::setText() makes its own. The
// counter is refreshed in either case.
void ConfigRichTextField::showValue()
{
    const QString text = m_model.controllerText(m_config.configKey).value_or(QString());
    if (m_line && m_line->text() != text)
        m_line->setText(text);
    if (m_area)
        m_area->setText(text);
    m_counter->showLength(text, m_config.min, m_config.max, m_config.required);
}

// A number between a minus and a plus button. Typing goes through userEdited() and the buttons
// through step(); both leave the shown text in m_shown and report it.
ConfigNumberField::ConfigNumberField(AIConfig config, CardFormModel& model, FieldReport onChanged, QWidget* parent)
    : FieldControl(std::move(config), model, std::move(onChanged), parent)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // The new button is a child of the row at once; the layout places it later, after the field
    // exists.
    const auto stepButton = [row](const QString& icon, const QString& name, std::function<void()> onTap) {
        AppIconButtonOptions options;
        options.iconSize = 16;
        options.color = applicationTheme().inputFill;
        options.hoverColor = appColors().hover;
        auto* button = new AppIconButton(M::kStepButton, icon, std::move(onTap), options, row);
        button->setObjectName(name);
        return button;
    };
    m_minus = stepButton(QStringLiteral("assets/icons/creation/minus.svg"), QStringLiteral("numberMinus"), [this] { step(-1); });
    KitTextFieldOptions options;
    options.alignment = Qt::AlignHCenter;
    options.decoration = fieldDecoration(QStringLiteral("输入数值"));
    options.decoration.minimumHeight = M::kNumberHeight;
    options.decoration.contentPadding = QMargins(8, 4, 8, 4);
    m_field = new KitTextField(options, row);
    m_field->setObjectName(QStringLiteral("numberField"));
    m_field->setFixedHeight(M::kNumberHeight);
    lineEdit()->setInputMethodHints(Qt::ImhDigitsOnly);
    m_plus = stepButton(QStringLiteral("assets/icons/creation/plus.svg"), QStringLiteral("numberPlus"), [this] { step(1); });
    layout->addWidget(m_minus);
    layout->addWidget(m_field, 1);
    layout->addWidget(m_plus);
    // textEdited is not raised by setText(), so the corrections made in userEdited() do not call
    // it again.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) { userEdited(text); });
    frameInput(row);
    sync();
}

QLineEdit* ConfigNumberField::lineEdit() const
{
    return m_field->lineEdit();
}

void ConfigNumberField::showValue()
{
    QString text = m_model.controllerText(m_config.configKey).value_or(QString());
    // A field built empty shows its least value again; the form's value stays as it was reported.
    if (text.isEmpty()) {
        text = QString::number(m_config.min);
        m_model.setControllerText(m_config.configKey, text);
    }
    if (lineEdit()->text() != text)
        lineEdit()->setText(text);
    // Remembered as the text to restore when the next edit is refused.
    m_shown = text;
}

// numberFieldEdit() answers with nothing to refuse the edit, or with the text to use, which may
// differ from what was typed.
void ConfigNumberField::userEdited(const QString& text)
{
    const std::optional<QString> accepted = numberFieldEdit(text, m_config.min, m_config.max);
    if (!accepted) {
        // Puts the caret back where it was before the refused characters: with "12" shown and
        // "12a" typed, the caret at 3 goes to 3 - 1 = 2. The clamp keeps it inside the restored
        // text.
        const int at = lineEdit()->cursorPosition() - int(text.size() - m_shown.size());
        lineEdit()->setText(m_shown);
        lineEdit()->setCursorPosition(std::clamp(at, 0, int(m_shown.size())));
        return;
    }
    // The text was rewritten, so the old caret position may no longer fit; it goes to the end.
    if (*accepted != text) {
        lineEdit()->setText(*accepted);
        lineEdit()->setCursorPosition(int(accepted->size()));
    }
    m_shown = *accepted;
    report(*accepted);
}

// Steps by one from the text now in the field; `delta` is -1 or 1.
void ConfigNumberField::step(int delta)
{
    bool ok = false;
    qint64 value = lineEdit()->text().toLongLong(&ok);
    // An empty text, or one too large for 64 bits, counts as 0.
    if (!ok)
        value = 0;
    // At a limit the press does nothing and reports nothing: with a greatest value of 10, plus at
    // 10 leaves 10. As the value is below the maximum on the way up, adding 1 cannot overflow.
    if ((delta < 0 && value <= m_config.min) || (delta > 0 && value >= m_config.max))
        return;
    const QString text = QString::number(value + delta);
    lineEdit()->setText(text);
    lineEdit()->deselect();
    m_shown = text;
    // setText() raises no textEdited, so the step reports itself.
    report(text);
}

// A slider under a row with its least value, a badge with the current value and its greatest
// value. Slider and badge are created without a parent and get the box as theirs below.
ConfigSliderField::ConfigSliderField(AIConfig config, CardFormModel& model, FieldReport onChanged, QWidget* parent)
    : FieldControl(std::move(config), model, std::move(onChanged), parent), m_slider(new JumpingSlider(nullptr)),
      m_badge(new QLabel)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(M::kSliderGap);
    auto* ends = new QHBoxLayout;
    ends->setContentsMargins(0, 0, 0, 0);
    const auto endLabel = [box](qint64 value, const QString& name) {
        auto* label = new QLabel(QString::number(value), box);
        label->setObjectName(name);
        label->setFont(uiFont(12));
        return label;
    };
    ends->addWidget(endLabel(m_config.min, QStringLiteral("sliderMin")));
    ends->addStretch(1);
    m_badge->setParent(box);
    m_badge->setObjectName(QStringLiteral("sliderBadge"));
    m_badge->setAlignment(Qt::AlignCenter);
    m_badge->setMinimumWidth(40);
    m_badge->setFont(uiFont(13, 600));
    ends->addWidget(m_badge);
    ends->addStretch(1);
    ends->addWidget(endLabel(m_config.max, QStringLiteral("sliderMax")));
    column->addLayout(ends);
    m_slider->setParent(box);
    m_slider->setObjectName(QStringLiteral("slider"));
    // A field whose greatest value is not above its least has no steps: it stays at the least.
    const bool movable = m_config.max > m_config.min;
    // Set before valueChanged is connected: a range of 5 to 10 moves a new slider from 0 to 5, and
    // that must not be reported as a choice of the user.
    m_slider->setRange(clampToInt(m_config.min), clampToInt(movable ? m_config.max : m_config.min));
    m_slider->setSingleStep(1);
    m_slider->setPageStep(1);
    m_slider->setEnabled(movable);
    column->addWidget(m_slider);
    // Also fires when showValue() moves the handle; report() drops it then because of the syncing
    // flag.
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) { report(QString::number(value)); });
    // The badge's colours are written into a style sheet, so they have to be built again when the
    // theme changes.
    const auto restyle = [this] {
        const QColor primary = applicationTheme().primaryColor;
        m_badge->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 10px; padding: 2px 10px; }")
                                   .arg(primary.name(), withAlpha(primary, 0.12).name(QColor::HexArgb)));
    };
    restyle();
    onThemeChanged(this, restyle);
    frameInput(box);
    sync();
}

QString ConfigSliderField::badgeText() const
{
    return m_badge->text();
}

// Reads the form's value rather than a controller text. The badge shows it rounded but not
// limited, while the handle stays within the range: with a range of 0 to 10, "12.5" shows 13 and
// puts the handle at 10.
void ConfigSliderField::showValue()
{
    bool ok = false;
    double current = m_model.formValue(m_config.configKey).toDouble(&ok);
    // A missing or unreadable value, and also infinity or not-a-number, falls back to the least
    // value.
    if (!ok || !std::isfinite(current))
        current = double(m_config.min);
    m_badge->setText(QString::number(roundHalfAway(current)));
    const double low = double(m_config.min);
    // Keeps the upper bound from falling below the lower one, which std::clamp requires, when the
    // config's limits are reversed.
    const double high = std::max(low, double(m_config.max));
    m_slider->setValue(clampToInt(roundHalfAway(std::clamp(current, low, high))));
}

// Lays the options out as a row of boxes or as a drop-down, depending on their number; either
// m_choices or m_dropdown is filled. Both ways of picking end in choose().
ConfigSingleSelectField::ConfigSingleSelectField(AIConfig config, CardFormModel& model, FieldReport onChanged,
                                                 QWidget* parent)
    : FieldControl(std::move(config), model, std::move(onChanged), parent)
{
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    const std::vector<AIConfigOption>& options = m_config.aiOptions;
    if (int(options.size()) <= M::kMaxRowChoices) {
        for (int i = 0; i < int(options.size()); ++i) {
            // The box shows optionKey; what is stored and compared is optionValue. Boxes are kept
            // in option order, so an index means the same in m_choices and aiOptions.
            auto* choice = new ChoiceBox(options[std::size_t(i)].optionKey, box);
            choice->setObjectName(QStringLiteral("choice_") + QString::number(i));
            choice->setOnTap([this, i] { choose(i); });
            row->addWidget(choice, 1);
            m_choices.push_back(choice);
        }
    } else {
        auto* dropdown = new SelectDropdownButton(box);
        dropdown->setObjectName(QStringLiteral("selectDropdown"));
        m_dropdown = dropdown;
        AppPopoverOptions popoverOptions;
        popoverOptions.direction = PopoverDirection::bottomWithLeftAligned;
        popoverOptions.offset = QPoint(0, 4);
        popoverOptions.margin = QMargins(0, 6, 0, 6);
        m_popover = new AppPopover(
            dropdown,
            [this]() -> QWidget* {
                // Read when the list is built, so the mark is on the option in force at that time.
                // This function runs after the constructor has returned, which is why it captures
                // `this` and no local variables.
                const QString value = m_model.formValue(m_config.configKey);
                auto* list = new QWidget;
                auto* column = new QVBoxLayout(list);
                column->setContentsMargins(0, 0, 0, 0);
                column->setSpacing(0);
                for (int i = 0; i < int(m_config.aiOptions.size()); ++i) {
                    const AIConfigOption& option = m_config.aiOptions[std::size_t(i)];
                    auto* item = new SelectListItem(option.optionKey, option.optionValue == value, list);
                    item->setObjectName(QStringLiteral("option_") + QString::number(i));
                    item->setOnTap([this, i] { choose(i); });
                    column->addWidget(item);
                }
                auto* scroller = makeTransparentScrollArea();
                scroller->setObjectName(QStringLiteral("selectList"));
                scroller->setWidgetResizable(true);
                scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
                scroller->setWidget(list);
                // setWidget() turns the background fill on, so switching it off has to come
                // afterwards.
                list->setAutoFillBackground(false);
                // As wide as the button and at most 300 - 12 = 288 high, the 12 being the
                // popover's margins of 6 and 6. Items are 36 high, so eight fit exactly and a
                // ninth makes the list scroll.
                scroller->setFixedSize(m_dropdown->width(),
                                       std::min(list->sizeHint().height(), M::kDropdownListMax - 12));
                return scroller;
            },
            [&] {
                popoverOptions.constraints = BoxConstraints {0, QWIDGETSIZE_MAX, 0, M::kDropdownListMax};
                return popoverOptions;
            }(),
            dropdown);
        row->addWidget(dropdown, 1);
    }
    frameInput(box);
    sync();
}

QString ConfigSingleSelectField::shownOption() const
{
    return m_dropdown ? static_cast<SelectDropdownButton*>(m_dropdown)->shown() : QString();
}

// Null while the list is closed, and for a field shown as a row of boxes; otherwise the scroll
// area, found by its object name.
QWidget* ConfigSingleSelectField::openList() const
{
    if (!m_popover || !m_popover->isOpen())
        return nullptr;
    return m_popover->popupEntry() ? m_popover->popupEntry()->findChild<QWidget*>(QStringLiteral("selectList")) : nullptr;
}

// Reports the picked option and sets nothing on screen itself; the mark or label changes with the
// sync that follows the report. An index outside the options is ignored.
void ConfigSingleSelectField::choose(int index)
{
    if (index < 0 || index >= int(m_config.aiOptions.size()))
        return;
    if (m_popover && m_popover->isOpen())
        m_popover->dismiss();
    report(m_config.aiOptions[std::size_t(index)].optionValue);
}

// Marks each box whose value equals the form's, so with an unknown value no box is marked.
void ConfigSingleSelectField::showValue()
{
    const QString value = m_model.formValue(m_config.configKey);
    const std::vector<AIConfigOption>& options = m_config.aiOptions;
    for (std::size_t i = 0; i < m_choices.size(); ++i)
        static_cast<ChoiceBox*>(m_choices[i])->setSelected(options[i].optionValue == value);
    if (!m_dropdown || options.empty())
        return;
    // The drop-down always has to show something: an unknown value leaves the first option's label
    // there, without writing it to the model. If several options share the value, the last one's
    // label is shown.
    QString shown = options.front().optionKey;
    for (const AIConfigOption& option : options)
        if (option.optionValue == value)
            shown = option.optionKey;
    static_cast<SelectDropdownButton*>(m_dropdown)->setShown(shown);
}

// The type must match exactly, including case. The control copies the config but refers to
// `model`, and `parent` takes ownership as the Qt parent.
FieldControl* buildFieldControl(const AIConfig& config, CardFormModel& model, FieldReport onChanged, QWidget* parent)
{
    const QString& type = config.configType;
    if (type == u"input")
        return new ConfigInputField(config, model, std::move(onChanged), parent);
    if (type == u"rich_text")
        return new ConfigRichTextField(config, model, std::move(onChanged), parent);
    if (type == u"number")
        return new ConfigNumberField(config, model, std::move(onChanged), parent);
    if (type == u"slider")
        return new ConfigSliderField(config, model, std::move(onChanged), parent);
    if (type == u"single_select")
        return new ConfigSingleSelectField(config, model, std::move(onChanged), parent);
    // Any other type has no control; the caller must expect null, as the option panel does by
    // putting an empty widget there.
    return nullptr;
}

} // namespace ltt::market

#include "moc_config_field_controls.cpp"
