/*
 * Builds the frame around a form field's control: a header row on top, the control under it and a
 * message line at the bottom. The constructor takes over the control and passes the first message
 * through the same setter that later updates use. That setter hands the text to the error line,
 * which shows itself only for non-empty text. The texts are kept in the child labels, and the
 * getters read them back from there.
 */
#include "market/form/config_field_label.h"

#include "kit/app_text.h"
#include "kit/hover_tooltip.h"
#include "kit/kit_widget.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "market/form/card_form_metrics.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace ltt::market {

namespace {

using M = CardFormMetrics;

// The 16 px circle behind the information icon.
class HelpCircle : public QWidget {
public:
    explicit HelpCircle(QWidget* parent) : QWidget(parent)
    {
        setFixedSize(M::kHelpCircle, M::kHelpCircle);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(new SvgIcon(QStringLiteral("assets/icons/ai/info.svg"), M::kHelpIcon, appColors().secondaryText,
                                   IconBlendMode::srcIn, this),
                       0, Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // The fill is looked up at each paint, so a repaint uses the colours current at that
        // moment.
        p.setBrush(withAlpha(appColors().secondaryText, 0.15));
        p.drawEllipse(QRectF(rect()));
    }
};

} // namespace

FieldErrorLine::FieldErrorLine(QWidget* parent) : QWidget(parent), m_text(new QLabel(this))
{
    setObjectName(QStringLiteral("fieldError"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 0, 0);
    row->setSpacing(4);
    // Top alignment keeps the icon beside the first line when a long message wraps.
    row->addWidget(new SvgIcon(QStringLiteral("assets/icons/24x/danger-circle.svg"), M::kErrorIcon,
                               M::errorRed(), IconBlendMode::srcIn, this),
                   0, Qt::AlignTop);
    // Plain text shows a message such as "<b>" literally instead of letting QLabel read it as
    // markup.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setFont(uiFont(M::kErrorSize, 500));
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::WindowText, M::errorRed());
    m_text->setPalette(palette);
    row->addWidget(m_text, 1);
    // An explicit hide keeps the line out of the layout when the parent is shown, until a message
    // arrives.
    hide();
}

// No value and an empty string count alike as no message. The old text is cleared too, so
// message() returns an empty string while the line is hidden.
void FieldErrorLine::setMessage(const std::optional<QString>& message)
{
    const bool shown = message && !message->isEmpty();
    m_text->setText(shown ? *message : QString());
    setVisible(shown);
}

QString FieldErrorLine::message() const
{
    return m_text->text();
}

ConfigFieldLabel::ConfigFieldLabel(const QString& label, bool required, QWidget* control,
                                   const std::optional<QString>& errorText, const QString& description, QWidget* parent)
    : QWidget(parent), m_control(control)
{
    setObjectName(QStringLiteral("configFieldLabel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, M::kFrameBottom);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(6);
    AppText::Options options;
    options.fontSize = M::kLabelSize;
    options.fontWeight = 500;
    // The marker becomes part of the label's text: a required "Name" is set as "Name *".
    m_label = new AppText(required ? label + QStringLiteral(" *") : label, options, this);
    m_label->setObjectName(QStringLiteral("fieldName"));
    const auto restyle = [this] {
        m_label->setColor(isDarkTheme() ? QColor(0xC9, 0xCD, 0xD4) : QColor(0x4B, 0x50, 0x59));
    };
    // Gives the first colour; the registration below reuses the lambda for theme changes. It
    // dereferences m_label, so the label must exist by now.
    restyle();
    onThemeChanged(this, restyle);
    header->addWidget(m_label);
    if (!description.isEmpty()) {
        m_help = new HelpCircle(this);
        m_help->setObjectName(QStringLiteral("fieldHelp"));
        HoverTooltip::attach(m_help, description);
        header->addWidget(m_help, 0, Qt::AlignVCenter);
    }
    header->addStretch(1);
    column->addLayout(header);
    column->addSpacing(M::kHeaderGap);
    // The frame becomes the control's Qt parent and deletes it with itself. The control must not
    // be null.
    control->setParent(this);
    column->addWidget(control);
    m_error = new FieldErrorLine(this);
    column->addWidget(m_error);
    // Runs last because it needs m_error to exist.
    setErrorText(errorText);
}

void ConfigFieldLabel::setErrorText(const std::optional<QString>& errorText)
{
    m_error->setMessage(errorText);
}

QString ConfigFieldLabel::labelText() const
{
    return m_label->text();
}

} // namespace ltt::market

#include "moc_config_field_label.cpp"
