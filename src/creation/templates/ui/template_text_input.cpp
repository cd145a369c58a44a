/*
 * Keeps a text input and the field bound to it in step in both directions. Typing goes through
 * userEdited() into the field and then out as edited(); a change of the field comes back through
 * the connection made in bind() and ends in setText(). Comparisons with the current text and the
 * m_syncing flag stop a change from circling between the two. The constructor creates either
 * m_line or m_area, and the other methods choose by which one is set.
 */
#include "creation/templates/ui/template_text_input.h"

#include "creation/templates/template_editor_controller.h"
#include "kit/app_text.h"
#include "kit/input_length_limit.h"
#include "kit/kit_widget.h"
#include "kit/plain_text_length_limit.h"
#include "kit/theme.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace ltt::templates {

namespace {

constexpr QColor kInputErrorRed = QColor(0xF4, 0x43, 0x36);

// The filled box of the input, outlined in the primary colour while it has the focus and in red
// while its field has a message.
class InputBox : public QWidget {
public:
    // Both conditions are asked again at every paint, so a change of focus or message needs no
    // more than an update() of the box.
    InputBox(std::function<bool()> focused, std::function<bool()> failed, QWidget* parent)
        : QWidget(parent), m_focused(std::move(focused)), m_failed(std::move(failed))
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ApplicationTheme& theme = applicationTheme();
        // A message wins over the focus, so a focused input with an error stays red. Transparent
        // stands for no outline and leads to no pen at all.
        const QColor border = m_failed() ? kInputErrorRed : m_focused() ? theme.primaryColor : Qt::transparent;
        p.setPen(border.alpha() ? QPen(border, 1) : Qt::NoPen);
        p.setBrush(theme.inputFill);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }

private:
    std::function<bool()> m_focused;
    std::function<bool()> m_failed;
};

} // namespace

TemplateTextInput::TemplateTextInput(const QString& label, const QString& hint, int limit, int lines, QWidget* parent)
    : QWidget(parent), m_limit(limit)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    if (!label.isEmpty()) {
        AppTextOptions look;
        look.fontSize = 14;
        look.fontWeight = 500;
        column->addWidget(new AppText(label, look, this));
    }
    // The callback uses m_error, which is created further down. That works because it runs at
    // paint time, after the constructor has finished.
    m_box = new InputBox([this] { return hasInputFocus(); }, [this] { return !m_error->isHidden(); }, this);
    auto* inner = new QVBoxLayout(m_box);
    inner->setContentsMargins(16, 12, 16, 12);
    if (lines <= 1) {
        m_line = new QLineEdit(m_box);
        m_line->setFrame(false);
        m_lineLimit = InputLengthLimit::install(m_line, limit);
        m_line->setPlaceholderText(hint);
        m_line->setFont(uiFont(14));
        m_line->installEventFilter(this);
        // QLineEdit emits textEdited for the user's changes but not for setText(), so this branch
        // needs no check of m_syncing.
        connect(m_line, &QLineEdit::textEdited, this, &TemplateTextInput::userEdited);
        connect(m_line, &QLineEdit::returnPressed, this, [this] {
            if (m_onSubmit)
                m_onSubmit();
        });
        inner->addWidget(m_line);
    } else {
        m_area = new QPlainTextEdit(m_box);
        m_area->setFrameShape(QFrame::NoFrame);
        m_area->setPlaceholderText(hint);
        m_area->setFont(uiFont(14));
        m_area->setTabChangesFocus(true);
        m_area->installEventFilter(this);
        // The height follows the font: with a line spacing of 17, two lines give 44 pixels, and
        // longer text scrolls.
        m_area->setFixedHeight(QFontMetrics(m_area->font()).lineSpacing() * lines + 10);
        // A stored text longer than the limit is shown and kept whole; only typing past it is refused.
        m_areaLimit = PlainTextLengthLimit::install(m_area, limit);
        // Unlike textEdited, this signal also fires when the program sets the text, so m_syncing
        // has to filter those changes out.
        connect(m_area, &QPlainTextEdit::textChanged, this, [this] {
            if (m_syncing)
                return;
            userEdited(m_area->toPlainText());
        });
        inner->addWidget(m_area);
    }
    column->addWidget(m_box);
    AppTextOptions errorLook;
    errorLook.fontSize = 12;
    errorLook.color = kInputErrorRed;
    m_error = new AppText(QString(), errorLook, this);
    m_error->setObjectName(QStringLiteral("templateFieldError"));
    m_error->hide();
    column->addWidget(m_error);
    setFocusProxy(input());
    onThemeChanged(this, [this] { restyle(); });
    restyle();
}

void TemplateTextInput::restyle()
{
    const QString sheet = QStringLiteral("background: transparent; color: %1;").arg(appColors().text.name());
    if (m_line)
        m_line->setStyleSheet(QStringLiteral("QLineEdit { %1 }").arg(sheet));
    else
        m_area->setStyleSheet(QStringLiteral("QPlainTextEdit { %1 }").arg(sheet));
}

QWidget* TemplateTextInput::input() const
{
    return m_line ? static_cast<QWidget*>(m_line) : static_cast<QWidget*>(m_area);
}

// The old connection is cut first, or the previous field would go on writing into this input. With
// no field, typing is still announced through edited().
void TemplateTextInput::bind(TemplateTextField* field)
{
    disconnect(m_follow);
    m_field = field;
    if (!field)
        return;
    setText(field->text());
    m_follow = connect(field, &TemplateTextField::textChanged, this, [this](const QString& text) {
        // Text typed here comes back as the field's own change. Setting it again could move the
        // cursor, so equal text is ignored.
        if (text != this->text())
            setText(text);
    });
}

QString TemplateTextInput::text() const
{
    return m_line ? m_line->text() : m_area->toPlainText();
}

void TemplateTextInput::setText(const QString& text)
{
    if (text == this->text())
        return;
    // The area reports its change during the call below. Without the flag that would pass for
    // typing and be sent back to the field.
    m_syncing = true;
    if (m_line)
        m_lineLimit->setText(text);
    else
        m_areaLimit->setPlainText(text);
    m_syncing = false;
}

// The field is written before the signal goes out, so listeners of edited() find it up to date. A
// destroyed field reads as null here and is skipped.
void TemplateTextInput::userEdited(const QString& text)
{
    if (m_field)
        m_field->setText(text);
    Q_EMIT edited(text);
}

// Whether the message label is hidden is the error state itself, read by error() and the box's
// outline. An empty message therefore still counts as an error; only nullopt clears it.
void TemplateTextInput::setError(const std::optional<QString>& message)
{
    m_error->setText(message.value_or(QString()));
    m_error->setVisible(message.has_value());
    m_box->update();
}

std::optional<QString> TemplateTextInput::error() const
{
    // isHidden() tells whether the label itself was hidden, so a message is still reported while
    // the whole editor is off screen.
    return !m_error->isHidden() ? std::optional<QString>(m_error->text()) : std::nullopt;
}

bool TemplateTextInput::hasInputFocus() const
{
    return input()->hasFocus();
}

void TemplateTextInput::focusInput()
{
    // With this reason a QLineEdit keeps its cursor, whereas focus by Tab would select all its
    // text.
    input()->setFocus(Qt::OtherFocusReason);
}

bool TemplateTextInput::eventFilter(QObject* watched, QEvent* event)
{
    // The box draws the focus outline but does not get the input's focus events, so it is
    // repainted from here. The event itself still goes on to the input.
    if (watched == input() && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        m_box->update();
    return QWidget::eventFilter(watched, event);
}

void TemplateTextInput::paintEvent(QPaintEvent*) {}

} // namespace ltt::templates

#include "moc_template_text_input.cpp"
