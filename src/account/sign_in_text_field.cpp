/*
 * Wraps a line edit with an optional icon, an eye for passwords, an optional widget beside it and
 * a message line. Edits arrive in textEdited(), which keeps m_text as the copy that text() and the
 * eye rely on, clears the message and then calls the owner's onChanged. m_obscured drives both the
 * echo mode and the eye's icon, so the two change together in toggleObscured().
 */
#include "account/sign_in_text_field.h"

#include "account/account_metrics.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/kit_widget.h"
#include "kit/text_fields.h"
#include "kit/theme.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace ltt::account {

namespace {

constexpr const char* kEye = "assets/icons/16x/eye.svg";
constexpr const char* kEyeOff = "assets/icons/16x/eye_off.svg";

InputDecoration decoration(const SignInTextField::Options& options, QWidget* prefix, QWidget* suffix)
{
    InputDecoration d;
    d.border = InputBorder::outline;
    d.hintText = options.hint;
    d.contentPadding = QMargins(12, 0, 8, 0);
    d.fillColor = applicationTheme().inputFill;
    d.borderRadius = AuthMetrics::kFieldRadius;
    d.minimumHeight = AuthMetrics::kFieldHeight;
    d.focusedBorderWidth = 1.5;
    d.prefix = prefix;
    d.suffix = suffix;
    return d;
}

} // namespace

// Members are initialised in the order of their declaration, so m_obscured reads m_options after
// it is filled; `options` has been moved from by then.
SignInTextField::SignInTextField(Options options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)), m_obscured(m_options.password)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);

    QWidget* prefix = nullptr;
    if (!m_options.leadingIcon.isEmpty())
        prefix = new SvgIcon(m_options.leadingIcon, 16, std::nullopt, IconBlendMode::srcIn);
    if (m_options.password) {
        AppIconButton::Options look;
        look.iconSize = 16;
        look.tooltip = QString();
        m_toggle = new AppIconButton(28, QString::fromLatin1(kEye), [this] { toggleObscured(); }, look);
        m_toggle->setObjectName(QStringLiteral("obscureToggle"));
        // Without focus of its own the eye leaves the cursor in the line edit when it is clicked,
        // and Tab skips it.
        m_toggle->setFocusPolicy(Qt::NoFocus);
    }
    KitTextField::Options fieldOptions;
    fieldOptions.decoration = decoration(m_options, prefix, m_toggle);
    fieldOptions.onSubmit = m_options.onSubmit;
    m_field = new KitTextField(fieldOptions, this);
    m_field->setFixedHeight(AuthMetrics::kFieldHeight);
    m_field->lineEdit()->setEchoMode(m_obscured ? QLineEdit::Password : QLineEdit::Normal);

    if (m_options.trailing) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        row->addWidget(m_field, 1);
        // The widget may have been made without a parent; from here it belongs to this field and
        // is deleted with it.
        m_options.trailing->setParent(this);
        row->addWidget(m_options.trailing);
        column->addLayout(row);
    } else {
        column->addWidget(m_field);
    }

    m_error = new AppText(QString(), textLook(12, 400, Qt::AlignLeft | Qt::AlignVCenter, 1, errorTextColor()), this);
    m_error->setObjectName(QStringLiteral("fieldError"));
    m_error->setFixedHeight(AuthMetrics::kErrorLineHeight);
    column->addWidget(m_error);

    connect(m_field, &KitTextField::textChanged, this, &SignInTextField::textEdited);
    // This handler serves later theme changes, so the colour is also set once directly below.
    // Without an icon `prefix` is null and the cast yields null as well.
    onThemeChanged(this, [prefix] {
        if (auto* icon = qobject_cast<SvgIcon*>(prefix))
            icon->setColor(appColors().hint);
    });
    if (auto* icon = qobject_cast<SvgIcon*>(prefix))
        icon->setColor(appColors().hint);
    refreshToggle();
}

void SignInTextField::setText(const QString& text)
{
    m_field->setText(text);
}

bool SignInTextField::showsObscureToggle() const
{
    // isHidden() tells the eye's own state; isVisible() would also be false while the page around
    // it is not on screen.
    return m_toggle && !m_toggle->isHidden();
}

void SignInTextField::toggleObscured()
{
    if (!m_options.password || m_text.isEmpty())
        return;
    m_obscured = !m_obscured;
    m_field->lineEdit()->setEchoMode(m_obscured ? QLineEdit::Password : QLineEdit::Normal);
    refreshToggle();
}

void SignInTextField::setError(const QString& message)
{
    m_error->setText(message);
    m_field->setError(!message.isEmpty());
}

QString SignInTextField::errorText() const
{
    return m_error->text();
}

QLineEdit* SignInTextField::lineEdit() const
{
    return m_field->lineEdit();
}

void SignInTextField::textEdited(const QString& text)
{
    m_text = text;
    // The old message goes before onChanged runs, so a message the callback sets stays.
    setError(QString());
    refreshToggle();
    if (m_options.onChanged)
        m_options.onChanged(text);
}

void SignInTextField::refreshToggle()
{
    if (!m_toggle)
        return;
    m_toggle->setVisible(!m_text.isEmpty());
    // The icon shows the present state: eye_off while the text is masked, eye while it can be
    // read.
    m_toggle->setIcon(QString::fromLatin1(m_obscured ? kEyeOff : kEye));
}

} // namespace ltt::account

#include "moc_sign_in_text_field.cpp"
